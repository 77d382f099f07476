#pragma once
// The splash scene's component. The splash has nothing to decide: the start
// flow moves on to the loading scene by itself.
#include "engine/core/Component.h"

class SplashManager : public engine::Component {
  ZEM_COMPONENT(SplashManager)
};
