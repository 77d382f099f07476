#pragma once
// The live-view panel's result effect: "YOU WIN" or "YOU LOSE" over the
// opponent's picture, the race's counters and the win milestones (3, 10 and
// 30 wins pay coins), then the result stage and box when its animation ends.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class RunEffectViewEnemy : public engine::Component {
  ZEM_COMPONENT(RunEffectViewEnemy)
  static void Declare(engine::TypeBuilder<RunEffectViewEnemy>& t);

  using ObjRef = engine::Ref<engine::GameObject>;
  ObjRef textMessage;
  engine::Color colorWin{0.0f, 0.85f, 0.2f, 1.0f}, colorLose{0.95f, 0.15f, 0.15f, 1.0f};
  std::string audioEffect;
  ObjRef avatarEnemy, imageCheck, imageLoading;
  ObjRef myAni;  // holds the animator (this object when empty)
  bool statusRun = false;
  ObjRef modelResultOnline;  // the result hero model now shown
  bool mesWin = true;
  std::string stringTitle;
  int bonusCoins = 0;

  // The milestone a win reaches: coins paid and the milestone after it,
  // from the wins counted (already including this one) and the milestone
  // paid before. Coins 0 when nothing is due.
  struct Milestone {
    int coins = 0;
    int bonusWin = 0;
    int shownWins = 0;  // the milestone's number of wins, 0 for none
  };
  static Milestone MilestoneFor(int totalWin, int bonusWin);

  void ResetView();
  void StartView(bool gameWin);
  void HideEffect();
};
