#pragma once
// Plays the bonus-text sound each time its object is shown (the in-run
// banners).
#include "engine/core/Component.h"

class PlayAudioOnEnable : public engine::Component {
  ZEM_COMPONENT(PlayAudioOnEnable)
  void OnEnable() override;
};
