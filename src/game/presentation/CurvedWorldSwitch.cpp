/*
 * Hides its own object at creation unless the curved-world setting equals 1.
 */
#include "game/presentation/CurvedWorldSwitch.h"

#include "engine/core/GameObject.h"
#include "game/base/Modules.h"

void CurvedWorldSwitch::OnCreate() {
  if (Modules::curvedWorld != 1) gameObject()->SetActive(false);
}
