#pragma once
// A pooled pickup sparkle: its particle systems hang below it, one per
// direct child, and it plays its own sound with them. The sparkle pools take
// the first one that is not playing.
#include <string>

#include "engine/core/Component.h"

class PlayParticle : public engine::Component {
  ZEM_COMPONENT(PlayParticle)
  static void Declare(engine::TypeBuilder<PlayParticle>& t) { t.Field("audioPlay", &PlayParticle::audioPlay); }
  std::string audioPlay;  // empty: a silent sparkle

  // The first child's particles are still showing. A sparkle switched off
  // with its carrier (a coin recycled mid-sparkle) is never advanced again,
  // so it counts as not playing.
  bool IsPlay() const;
  // The sound (with the coin pitch streak when isCoins), then every direct
  // child's particles from their start.
  void Play(bool isCoins);
};
