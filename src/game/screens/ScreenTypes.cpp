/*
 * Registers each screen component class with the engine's type registry in one pass, from the two
 * loading components to the cooldown ones. The function takes no arguments and keeps no state of
 * its own; what it leaves behind is the filled registry. Each class registered here has its own
 * header included above, so a new screen component needs both an include and a Register line.
 */
#include "game/screens/ScreenTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/screens/ButtonItemBuy.h"
#include "game/screens/ButtonLanguage.h"
#include "game/screens/CooldownKey.h"
#include "game/screens/CooldownSkis.h"
#include "game/screens/LoadController.h"
#include "game/screens/LoadDataGame.h"
#include "game/screens/MessageBonusFirst.h"
#include "game/screens/MessageBuyKeys.h"
#include "game/screens/MessageListLanguage.h"
#include "game/screens/MessagePauseGame.h"
#include "game/screens/MessageSaveMe.h"
#include "game/screens/MessageTimeCount.h"
#include "game/screens/PageAchievement.h"
#include "game/screens/PageConstructHero.h"
#include "game/screens/PageHighScore.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/PageOpenMysteryBox.h"
#include "game/screens/PageShopItems.h"
#include "game/screens/PlaceholderScreen.h"
#include "game/screens/SplashManager.h"
#include "game/screens/UpdateCountTime.h"

void RegisterScreenTypes() {
  engine::TypeRegistry::Register<LoadController>();
  engine::TypeRegistry::Register<LoadDataGame>();
  engine::TypeRegistry::Register<PageMainGame>();
  engine::TypeRegistry::Register<PageShopItems>();
  engine::TypeRegistry::Register<PageConstructHero>();
  // One registered type serves several frames: isPage, resumeTime and title, set on each instance,
  // decide whether closing resets the main screen or closes a box.
  engine::TypeRegistry::Register<PlaceholderScreen>();
  // Has no fields or routines of its own; registering it lets data that names the component still
  // find a type.
  engine::TypeRegistry::Register<SplashManager>();
  engine::TypeRegistry::Register<ButtonItemBuy>();
  engine::TypeRegistry::Register<MessageSaveMe>();
  engine::TypeRegistry::Register<MessageBuyKeys>();
  engine::TypeRegistry::Register<MessageBonusFirst>();
  engine::TypeRegistry::Register<PageHighScore>();
  engine::TypeRegistry::Register<MessageTimeCount>();
  engine::TypeRegistry::Register<MessagePauseGame>();
  engine::TypeRegistry::Register<UpdateCountTime>();
  engine::TypeRegistry::Register<MessageListLanguage>();
  engine::TypeRegistry::Register<ButtonLanguage>();
  engine::TypeRegistry::Register<PageAchievement>();
  engine::TypeRegistry::Register<PageOpenMysteryBox>();
  engine::TypeRegistry::Register<CooldownKey>();
  engine::TypeRegistry::Register<CooldownSkis>();
}
