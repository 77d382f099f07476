/*
 * Runs each game floor's register function, from world up to screens. GameApp::Start calls it
 * after the engine's own registration and before LoadData creates objects.
 */
#include "game/GameTypes.h"

#include "game/hero/HeroTypes.h"
#include "game/online/OnlineTypes.h"
#include "game/presentation/PresentationTypes.h"
#include "game/progression/ProgressionTypes.h"
#include "game/screens/ScreenTypes.h"
#include "game/services/ServicesTypes.h"
#include "game/world/WorldTypes.h"

void RegisterGameTypes() {
  RegisterWorldTypes();
  RegisterHeroTypes();
  RegisterOnlineTypes();
  RegisterPresentationTypes();
  RegisterProgressionTypes();
  RegisterServicesTypes();
  RegisterScreenTypes();
}
