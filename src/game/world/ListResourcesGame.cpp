/*
 * Reads the scene's pictures, goal models and sound clips from data and, when the component
 * starts, copies them into the static registry `Modules`. OnStart calls HandOver, which fills the
 * registry, sets the waiting label and ends with PrepareForPlay, where clips, animators, texts and
 * buffers are made ready before the first run. The two goal readers share one layout, a key of
 * their own beside a "model", and the same small helpers check and read it.
 */
#include "game/world/ListResourcesGame.h"

#include <nlohmann/json.hpp>

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundDevice.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"

namespace {

// An absent "model" is passed on as a JSON null instead of being skipped, so the reference reader
// alone settles what having no model means.
void ReadModel(const nlohmann::json& v, engine::Ref<engine::GameObject>& model, engine::DataReader& r) {
  r.Push("model");
  engine::FieldOps<engine::Ref<engine::GameObject>>::Read(v.contains("model") ? v["model"] : nlohmann::json(), model,
                                                          r);
  r.Pop();
}

// Refuses anything but an object whose keys are `a` or "model". Neither key has to be present: for
// "icon", an empty object passes, while a misspelt "icno" fails with its name in the message.
void RequireKeys(const nlohmann::json& v, const char* a, engine::DataReader& r) {
  if (!v.is_object()) r.Fail(std::string("expected {\"") + a + "\": ..., \"model\": ...}");
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.key() != a && it.key() != "model") r.Fail("unknown key \"" + it.key() + "\"");
}

// Reads the optional key into out, leaving out as it is when the key is absent.
template <class V>
void ReadIfPresent(const nlohmann::json& v, const char* key, V& out, engine::DataReader& r) {
  if (!v.contains(key)) return;
  r.Push(key);
  engine::ReadData(v[key], out, r);
  r.Pop();
}

}  // namespace

// An entry without "icon" keeps the picture it already has, while its model goes through the
// reader either way.
void engine::FieldOps<ListMissionsClass>::Read(const nlohmann::json& v, ListMissionsClass& out, DataReader& r) {
  RequireKeys(v, "icon", r);
  ReadIfPresent(v, "icon", out.icon, r);
  ReadModel(v, out.model, r);
}

void engine::FieldOps<ListChallengeClass>::Read(const nlohmann::json& v, ListChallengeClass& out, DataReader& r) {
  RequireKeys(v, "value", r);
  ReadIfPresent(v, "value", out.value, r);
  ReadModel(v, out.model, r);
}

// The strings are the names the fields carry outside the code. They follow the members' spelling,
// odd ones included, so renaming a member should not change its string unless the data changes
// with it.
void ListResourcesGame::Declare(engine::TypeBuilder<ListResourcesGame>& t) {
  using L = ListResourcesGame;
  t.Field("listIconLang", &L::listIconLang)
      .Field("listFontLangA", &L::listFontLangA)
      .Field("listFontLangB", &L::listFontLangB)
      .Field("listIconItem", &L::listIconItem)
      .Field("listIconBonus", &L::listIconBonus)
      .Field("listMissions", &L::listMissions)
      .Field("listChallenge", &L::listChallenge)
      .Field("iconHeadStart", &L::iconHeadStart)
      .Field("iconScoreBooster", &L::iconScoreBooster)
      .Field("iconAvatarNull", &L::iconAvatarNull)
      .Field("audioSource", &L::audioSource)
      .Field("audioBackgrond", &L::audioBackgrond)
      .Field("audioRoadBonus", &L::audioRoadBonus)
      .Field("audioButton", &L::audioButton)
      .Field("audioTapPlay", &L::audioTapPlay)
      .Field("audioOpenBox", &L::audioOpenBox)
      .Field("audioSwipeMove", &L::audioSwipeMove)
      .Field("audioSwipeUp", &L::audioSwipeUp)
      .Field("audioSwipeDown", &L::audioSwipeDown)
      .Field("audioUpSkis", &L::audioUpSkis)
      .Field("audioCollider", &L::audioCollider)
      .Field("audioColliderDie", &L::audioColliderDie)
      .Field("audioSurprise", &L::audioSurprise)
      .Field("audioShowMessage", &L::audioShowMessage)
      .Field("audioRocket", &L::audioRocket)
      .Field("audioCable", &L::audioCable)
      .Field("audioTrapoline", &L::audioTrapoline)
      .Field("audioBrokenGlass", &L::audioBrokenGlass)
      .Field("audioParReborn", &L::audioParReborn)
      .Field("audioParColSkis", &L::audioParColSkis)
      .Field("audioBonusText", &L::audioBonusText)
      .Field("audioEatBonusBox", &L::audioEatBonusBox)
      .Field("audioPoStart", &L::audioPoStart)
      .Field("audioPoNear", &L::audioPoNear)
      .Field("audioPoFar", &L::audioPoFar)
      .Field("textWaitAMoment", &L::textWaitAMoment);
}

void ListResourcesGame::OnStart() { HandOver(); }

// Later changes to this component's lists do not reach the registry unless this runs again. A
// second run overwrites the entries and does not add to them.
void ListResourcesGame::HandOver() {
  // The language pictures and the two font lists are not copied below. The hook gets the whole
  // object instead, and without a hook they go nowhere from here.
  if (GameHooks::languageResources) GameHooks::languageResources(*gameObject());
  Modules::listIconItem = listIconItem;
  Modules::listIconBonus = listIconBonus;
  Modules::listMissions = listMissions;
  Modules::listChallenge = listChallenge;
  Modules::iconHeadStart = iconHeadStart;
  Modules::iconScoreBooster = iconScoreBooster;
  Modules::iconAvatarNull = iconAvatarNull;
  // assign replaces the whole list, so a repeated hand-over leaves no old or doubled entries.
  Modules::audioSource.assign(audioSource.begin(), audioSource.end());
  Modules::audioBackgrond = audioBackgrond;
  Modules::audioRoadBonus = audioRoadBonus;
  Modules::audioButton = audioButton;
  Modules::audioTapPlay = audioTapPlay;
  Modules::audioOpenBox = audioOpenBox;
  Modules::audioSwipeMove = audioSwipeMove;
  Modules::audioSwipeUp = audioSwipeUp;
  Modules::audioSwipeDown = audioSwipeDown;
  Modules::audioUpSkis = audioUpSkis;
  Modules::audioCollider = audioCollider;
  Modules::audioColliderDie = audioColliderDie;
  Modules::audioSurprise = audioSurprise;
  Modules::audioShowMessage = audioShowMessage;
  Modules::audioRocket = audioRocket;
  Modules::audioCable = audioCable;
  Modules::audioTrapoline = audioTrapoline;
  Modules::audioBrokenGlass = audioBrokenGlass;
  Modules::audioParReborn = audioParReborn;
  Modules::audioParColSkis = audioParColSkis;
  Modules::audioBonusText = audioBonusText;
  Modules::audioEatBonusBox = audioEatBonusBox;
  Modules::audioPoStart = audioPoStart;
  Modules::audioPoNear = audioPoNear;
  Modules::audioPoFar = audioPoFar;
  // Both the label and the hook may be missing, and then the label keeps the text it has. The
  // language is the one set at this moment; a later change is not followed here.
  if (engine::GameObject* label = textWaitAMoment.Get()) {
    if (GameHooks::menuWaitMoment)
      UiControl::SetTextInFont(label, GameHooks::menuWaitMoment(Modules::indexLanguage), 'B');
  }
  PrepareForPlay();
}

// Comes last in HandOver. The walk below reaches just the objects that hang under a root at this
// moment, so anything created later has to be prepared by whoever creates it, as TerrainController
// does for its effect copies.
void ListResourcesGame::PrepareForPlay() {
  // Play frames allocate nothing: the clips are made, every animator bound and
  // every emitter and sound player given its room before the first run.
  engine::Sound::LoadBuiltInClips();
  Modules::PrepareEffectAddPoint(4);
  if (engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world())) physics->ReserveForAll();
  // Coins pulled by a magnet leave their segment for the top level.
  world().ReserveRoots(128);
  for (engine::GameObject* root : world().Roots()) {
    engine::PrepareAnimated(*root);
    // With 48 reserved, a later clip value of up to that length can be set without the buffer
    // growing.
    root->ForEachComponentInChildren<engine::AudioSource>([](engine::AudioSource* a) { a->clip.reserve(48); }, true);
    // Texts split into their coloured runs now: a label first shown in play
    // (the score-to-beat plate sizes itself by them) would take the room then.
    root->ForEachComponentInChildren<engine::Text>([](engine::Text* t) { t->Runs(); }, true);
  }
}
