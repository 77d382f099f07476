/*
 * Registers the progression's component types with the engine's type registry, one call for each
 * type. The call has to come before data that names one of these types is loaded, since the
 * registry is what turns a name into a component. A new component needs both its include and its
 * line in the function. MysteryBoxPrize and ShopGoods are plain rule classes, not components, and
 * so are not registered.
 */
#include "game/progression/ProgressionTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/progression/AddChangeMesh.h"
#include "game/progression/ButtonBuyItem.h"
#include "game/progression/ButtonDownItem.h"
#include "game/progression/ButtonUpgradesItem.h"
#include "game/progression/BuyItemController.h"
#include "game/progression/ChallengeController.h"
#include "game/progression/ChangeImageClick.h"
#include "game/progression/ChangeMeshHoverboard.h"
#include "game/progression/ItemBonusInformation.h"
#include "game/progression/ListCharacterUse.h"
#include "game/progression/MissionsController.h"
#include "game/progression/RotateZModels.h"
#include "game/progression/SkisController.h"
#include "game/progression/UpgradesController.h"

void RegisterProgressionTypes() {
  engine::TypeRegistry::Register<BuyItemController>();
  engine::TypeRegistry::Register<ButtonBuyItem>();
  engine::TypeRegistry::Register<UpgradesController>();
  engine::TypeRegistry::Register<ButtonUpgradesItem>();
  engine::TypeRegistry::Register<ButtonDownItem>();
  engine::TypeRegistry::Register<ChangeImageClick>();
  engine::TypeRegistry::Register<RotateZModels>();
  engine::TypeRegistry::Register<SkisController>();
  engine::TypeRegistry::Register<ListCharacterUse>();
  engine::TypeRegistry::Register<ChangeMeshHoverboard>();
  engine::TypeRegistry::Register<AddChangeMesh>();
  engine::TypeRegistry::Register<MissionsController>();
  engine::TypeRegistry::Register<ChallengeController>();
  engine::TypeRegistry::Register<ItemBonusInformation>();
}
