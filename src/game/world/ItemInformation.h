#pragma once
// A collectible on a segment or in an air line. Each time it is placed it
// decides whether it shows up or gives way to `objectOther`; while live it
// spins its model, pops its coin parts into view when near, and hides once
// it has fallen behind the hero. What a pickup does is the hero's business.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/base/TypeItems.h"

class ItemInformation : public engine::Component {
  ZEM_COMPONENT(ItemInformation)
  static void Declare(engine::TypeBuilder<ItemInformation>& t);

  TypeItems typeItem = TypeItems::coin;
  int percentShow = 100;
  engine::Ref<engine::GameObject> objectOther;
  engine::Ref<engine::GameObject> pointFllow;  // the gate's point for the camera
  engine::Ref<engine::GameObject> meshShow;    // the model that spins
  float speedRotate = 50.0f;                   // degrees per second about up
  bool heightItem = false;                     // belongs to the air: kept while the jetpack or cable runs
  std::string valueText;                       // challenge letter carried
  int indexText = -1;
  bool checkShowItems = false;  // coin parts still waiting to pop in
  bool startNow = false;

  // Coins and air collectibles keep their visible parts as children, which
  // stay hidden until the collectible comes near.
  bool CoinLike() const { return typeItem == TypeItems::coin || heightItem; }

  // Decides whether the collectible shows up.
  void CallStart();
  // No longer live; the model faces forward again.
  void ResetItem();
  void OnFixedUpdate() override;

  // A crash on the hoverboard or a revival clears the road: a collectible
  // other than gates and tunnel markers is reset and hidden. True when
  // `object` is a collectible at all.
  static bool ClearForReborn(engine::GameObject& object);

 private:
  void SetChildrenShown(bool on);
  // A copy of a goal model becomes the spinning model; false without one.
  bool SetGoalModel(engine::GameObject* model);
};
