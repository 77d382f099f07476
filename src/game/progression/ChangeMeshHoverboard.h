#pragma once
// Lets one hoverboard model take the look of the chosen hoverboard: each
// time it is shown, its parent's mesh, size, colour and material become
// those of the record whose id is the chosen code (no record: no change).
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

struct SetupMeshHoverboard {
  std::string id;
  std::string mesh;
  engine::Vec3 size{1.0f};
  engine::Color color{1.0f};
  std::string material = "standard";
};

template <>
struct engine::FieldOps<SetupMeshHoverboard> {
  static void Read(const nlohmann::json& v, SetupMeshHoverboard& out, DataReader& r);
  static void Copy(const SetupMeshHoverboard& s, SetupMeshHoverboard& d, const CopyMap&) { d = s; }
};

class ChangeMeshHoverboard : public engine::Component {
  ZEM_COMPONENT(ChangeMeshHoverboard)
  static void Declare(engine::TypeBuilder<ChangeMeshHoverboard>& t) {
    t.Field("listHoverboard", &ChangeMeshHoverboard::listHoverboard);
  }
  std::vector<SetupMeshHoverboard> listHoverboard;

  void OnEnable() override;
};
