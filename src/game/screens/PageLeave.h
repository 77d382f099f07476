#pragma once
// The three ways out of the shop and the selection page: play at once, the
// home screen, the results page. Leaving after a purchase or a new choice
// (statusGame over) rebuilds the home screen first.
#include "engine/core/GameObject.h"

namespace page_leave {

void Play(engine::GameObject* page);
void Home(engine::GameObject* page);
void Results(engine::GameObject* page);

}  // namespace page_leave
