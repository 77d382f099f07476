/*
 * Registers the presentation components with the engine's type registry, one templated call per
 * type, so that data naming them can be turned into objects. The call must therefore come before
 * any such data is loaded. The function keeps no state of its own. Adding a component takes two
 * edits here: its header above and its line in the function.
 */
#include "game/presentation/PresentationTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/presentation/AutoDisableMe.h"
#include "game/presentation/AutoScaleUILabel.h"
#include "game/presentation/CallAniRandom.h"
#include "game/presentation/CheckActiveMain.h"
#include "game/presentation/ColorBGWinLose.h"
#include "game/presentation/CurvedWorldSwitch.h"
#include "game/presentation/DeactiveMessageBox.h"
#include "game/presentation/DeactiveObject.h"
#include "game/presentation/DebugController.h"
#include "game/presentation/DisableMe.h"
#include "game/presentation/EffectUpScore.h"
#include "game/presentation/FlightBadges.h"
#include "game/presentation/FootstepSound.h"
#include "game/presentation/Gradient.h"
#include "game/presentation/LocalizedText.h"
#include "game/presentation/MessageRate.h"
#include "game/presentation/MessageSetting.h"
#include "game/presentation/PlayAudioOnEnable.h"
#include "game/presentation/RunEffectPanel.h"
#include "game/presentation/TextLoading.h"
#include "game/presentation/WidePlacement.h"

void RegisterPresentationTypes() {
  // Register is instantiated with the type itself and needs the complete class, so a forward
  // declaration in place of the header is not enough.
  engine::TypeRegistry::Register<TextLoading>();
  engine::TypeRegistry::Register<DebugController>();
  engine::TypeRegistry::Register<EffectUpScore>();
  engine::TypeRegistry::Register<DeactiveObject>();
  engine::TypeRegistry::Register<LocalizedText>();
  engine::TypeRegistry::Register<DeactiveMessageBox>();
  // This type declares no fields or routines, yet it needs its line too, or data could not create
  // it by name.
  engine::TypeRegistry::Register<PlayAudioOnEnable>();
  engine::TypeRegistry::Register<CurvedWorldSwitch>();
  engine::TypeRegistry::Register<MessageSetting>();
  engine::TypeRegistry::Register<MessageRate>();
  engine::TypeRegistry::Register<FootstepSound>();
  engine::TypeRegistry::Register<AutoDisableMe>();
  engine::TypeRegistry::Register<AutoScaleUILabel>();
  engine::TypeRegistry::Register<CallAniRandom>();
  engine::TypeRegistry::Register<CheckActiveMain>();
  engine::TypeRegistry::Register<ColorBGWinLose>();
  engine::TypeRegistry::Register<DisableMe>();
  engine::TypeRegistry::Register<Gradient>();
  engine::TypeRegistry::Register<RunEffectPanel>();
  engine::TypeRegistry::Register<FlightBadges>();
  engine::TypeRegistry::Register<WidePlacement>();
}
