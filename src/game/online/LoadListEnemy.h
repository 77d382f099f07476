#pragma once
// The rivals of a run: at each run's start (the game reset calls CallStart)
// the player's record is posted, and once the service has acknowledged it
// the country list gives the rivals: every player at or above the player's
// best, in the list's order. The run shows them one by one as it passes
// their scores. A service that never answers leaves the list empty and the
// run plays on: nothing here waits in a frame.
#include "engine/core/Component.h"
#include "game/online/ScoreService.h"

class LoadListEnemy : public engine::Component {
  ZEM_COMPONENT(LoadListEnemy)
  static void Declare(engine::TypeBuilder<LoadListEnemy>& t) {
    t.Routine("CallStart", &LoadListEnemy::CallStart)
        .Routine("PostScoreWorld", &LoadListEnemy::PostScoreWorld)
        .Routine("CheckPost", &LoadListEnemy::CheckPost)
        .Routine("CheckCountry", &LoadListEnemy::CheckCountry);
  }

  bool statusPost = false;

  void CallStart();
  // The wait-for-post step: once a second until the post is acknowledged,
  // then the country list.
  void PostScoreWorld();
  void CheckPost();
  void CheckCountry();

 private:
  score_service::Exchange post_, country_;
};
