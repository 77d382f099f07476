/*
 * Hides its own object once the checked image has a sprite; a null image changes nothing.
 */
#include "game/presentation/AutoDisableMe.h"

#include "engine/core/GameObject.h"

void AutoDisableMe::OnFixedUpdate() {
  const engine::Image* image = imageCheck.Get();
  if (image && !image->sprite.empty()) gameObject()->SetActive(false);
}
