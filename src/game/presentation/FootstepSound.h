#pragma once
// The hero's footsteps: one step sound per stride while it runs on its own
// feet (not in the air, rolling, on a board or flying), the strides coming
// faster as the run speeds up. Scaled time, so a pause silences them.
#include "engine/core/Component.h"
#include "game/base/Modules.h"

class FootstepSound : public engine::Component {
  ZEM_COMPONENT(FootstepSound)
  static void Declare(engine::TypeBuilder<FootstepSound>& t) {
    t.Field("clip", &FootstepSound::clip).Field("strideSeconds", &FootstepSound::strideSeconds);
  }
  SoundClip clip = "audioFootstep";
  float strideSeconds = 0.3f;  // at speedGame 1

  void OnUpdate() override;

 private:
  float untilNext_ = 0.0f;
};
