#pragma once
// The hero and hoverboard catalogues in display order, set in the scene;
// copied into the registry when the scene is made, before anything of its
// first frame looks for the chosen hero.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class ListCharacterUse : public engine::Component {
  ZEM_COMPONENT(ListCharacterUse)
  static void Declare(engine::TypeBuilder<ListCharacterUse>& t) {
    t.Field("listHeroUse", &ListCharacterUse::listHeroUse).Field("listSkisUse", &ListCharacterUse::listSkisUse);
  }
  std::vector<engine::Ref<engine::GameObject>> listHeroUse;
  std::vector<engine::Ref<engine::GameObject>> listSkisUse;

  void OnCreate() override;
};
