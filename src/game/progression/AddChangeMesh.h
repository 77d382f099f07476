#pragma once
// Copies its template under itself when it is made (a hoverboard model that
// then takes the chosen hoverboard's look through ChangeMeshHoverboard).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class AddChangeMesh : public engine::Component {
  ZEM_COMPONENT(AddChangeMesh)
  static void Declare(engine::TypeBuilder<AddChangeMesh>& t) { t.Field("objectCheck", &AddChangeMesh::objectCheck); }
  engine::Ref<engine::GameObject> objectCheck;

  void OnCreate() override;
};
