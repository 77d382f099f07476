/*
 * Supplies the name tables for the hero's enums and registers the hero's component types with the
 * engine's type registry. Each table is a function-local static, built on the first call and
 * shared by later ones, so callers get a pointer to one unchanging list. The tables hold names
 * alone, which leaves an entry's position as the only link to an enumerator. RegisterHeroTypes
 * does not touch them: it is an ordinary function, so its registrations happen when it is called
 * and not at program load.
 */
#include "game/hero/HeroTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroController.h"
#include "game/hero/ItemAddHero.h"
#include "game/hero/MenuCameraMove.h"
#include "game/hero/PanelShowUseItem.h"
#include "game/hero/PlaySparksSkis.h"
#include "game/hero/ShadowFixed.h"

// Gives the list by address, so looking up a name copies no strings. The static lives until the
// program shuts down, which keeps the pointer good for callers that hold on to it.
const std::vector<std::string>* engine::EnumNames<StatusHero>::Get() {
  // Counted from 0, "fall" is entry 6 and "fallA" entry 7. A name put in the middle shifts the
  // ones after it: one added before "fall" would move "fallA" to 8.
  static const std::vector<std::string> names = {"idle",  "run",  "jump",  "down",  "left",
                                                 "right", "fall", "fallA", "fallB", "fallC"};
  return &names;
}

const std::vector<std::string>* engine::EnumNames<TypeCollider>::Get() {
  // Right comes before left here (entries 2 and 3), the reverse of the StatusHero table, where
  // left is 4 and right is 5. An index from one table does not fit the other.
  static const std::vector<std::string> names = {"top", "bottom", "right", "left", "front", "slower"};
  return &names;
}

const std::vector<std::string>* engine::EnumNames<TypeAniRun>::Get() {
  // The move names run through the same eight variants for left and then for right, so
  // "moveNormalLeft" is entry 27 and "moveNormalRight" entry 35. That offset of eight holds for
  // the move names only: the wall names alternate left and right, and the fall names have no
  // magnet form for rocket, cable or jumper.
  static const std::vector<std::string> names = {"none",
                                                 "idleMenu",
                                                 "runNormal",
                                                 "runMagnet",
                                                 "runSkis",
                                                 "runSkisMagnet",
                                                 "runRocket",
                                                 "runRocketMagnet",
                                                 "runCable",
                                                 "runCableMagnet",
                                                 "runJumper",
                                                 "runBonus",
                                                 "jumpNormal",
                                                 "jumpPower",
                                                 "jumpMagnet",
                                                 "jumpMagnetPower",
                                                 "jumpSkis",
                                                 "jumpSkisPower",
                                                 "jumpSkisMagnet",
                                                 "jumpSkisMagnetPower",
                                                 "fallNormal",
                                                 "fallMagnet",
                                                 "fallSkis",
                                                 "fallSkisMagnet",
                                                 "fallRocket",
                                                 "fallCable",
                                                 "fallJumper",
                                                 "moveNormalLeft",
                                                 "moveMagnetLeft",
                                                 "moveSkisLeft",
                                                 "moveSkisMagnetLeft",
                                                 "moveRocketLeft",
                                                 "moveRocketMagnetLeft",
                                                 "moveCableLeft",
                                                 "moveCableMagnetLeft",
                                                 "moveNormalRight",
                                                 "moveMagnetRight",
                                                 "moveSkisRight",
                                                 "moveSkisMagnetRight",
                                                 "moveRocketRight",
                                                 "moveRocketMagnetRight",
                                                 "moveCableRight",
                                                 "moveCableMagnetRight",
                                                 "downNormal",
                                                 "downMagnet",
                                                 "downSkis",
                                                 "downSkisMagnet",
                                                 "callSkis",
                                                 "balloonUp",
                                                 "balloonDown",
                                                 "balloonDriver",
                                                 "seeSideLeft",
                                                 "seeSideRight",
                                                 "wallLeftSkis",
                                                 "wallRightSkis",
                                                 "wallLeftSkisMagnet",
                                                 "wallRightSkisMagnet",
                                                 "dieFront",
                                                 "dieBack",
                                                 "dieBackScene",
                                                 "dieCatch"};
  return &names;
}

void RegisterHeroTypes() {
  engine::TypeRegistry::Register<HeroController>();
  engine::TypeRegistry::Register<PanelShowUseItem>();
  engine::TypeRegistry::Register<PlaySparksSkis>();
  engine::TypeRegistry::Register<ItemAddHero>();
  // No include above bears the name of CheckUseSkis; its declaration comes in through one of the
  // other headers.
  engine::TypeRegistry::Register<CheckUseSkis>();
  engine::TypeRegistry::Register<EnemyController>();
  engine::TypeRegistry::Register<CameraController>();
  engine::TypeRegistry::Register<MenuCameraMove>();
  engine::TypeRegistry::Register<ShadowFixed>();
}
