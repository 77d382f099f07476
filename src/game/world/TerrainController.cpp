/*
 * Keeps the road running under a hero that stays in place: a row of pooled segments slides past,
 * the one left behind is hidden and the next is placed at the other end. ResetTerrain,
 * SetBonusScene and SetNewScene each choose a scene and fill the row through AddNewTerrain.
 * OnLateUpdate then moves and recycles it, with `runFront` giving the direction, 1 forwards and -1
 * backwards. UpdateIndexRunTerrain saves the row's place and codes, which ResetTerrain later
 * replays. Speed steps, score and the score-to-beat plate run alongside.
 */
#include "game/world/TerrainController.h"
#include "game/base/GameHooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/anim/ParticleEmitter.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/Modules.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/TerrainInformation.h"

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

// The routine names are the strings that Invoke and CancelInvoke use further down, so the two must
// be spelled alike.
void TerrainController::Declare(engine::TypeBuilder<TerrainController>& t) {
  t.Field("indexScenesNow", &TerrainController::indexScenesNow)
      .Field("listIndexScenesNormal", &TerrainController::listIndexScenesNormal)
      .Field("listIndexScenesBonus", &TerrainController::listIndexScenesBonus)
      .Field("maxShowTerrainFront", &TerrainController::maxShowTerrainFront)
      .Field("maxShowTerrainBack", &TerrainController::maxShowTerrainBack)
      .Field("numEditSpeed", &TerrainController::numEditSpeed)
      .Field("pointBySpeed", &TerrainController::pointBySpeed)
      .Field("timeChangeSpeed", &TerrainController::timeChangeSpeed)
      .Field("stepSpeedMove", &TerrainController::stepSpeedMove)
      .Field("destanShowMore", &TerrainController::destanShowMore)
      .Field("effectAvatar", &TerrainController::effectAvatar)
      .Field("containEffectAvatar", &TerrainController::containEffectAvatar)
      .Routine("ResetTerrain", &TerrainController::ResetTerrain)
      .Routine("SetBonusScene", &TerrainController::SetBonusScene)
      .Routine("UpdateSpeedMap", &TerrainController::UpdateSpeedMap)
      .Routine("UpdateSpeedBack", &TerrainController::UpdateSpeedBack)
      .Routine("GetListCodeTerrainNow", &TerrainController::GetListCodeTerrainNow);
}

namespace {

// Callers here use the result without a check, so a precondition holds for the pool: its segments
// are alive and carry a TerrainInformation.
TerrainInformation* Info(const Ref<GameObject>& segment) {
  GameObject* o = segment.Get();
  return o ? o->GetComponent<TerrainInformation>() : nullptr;
}

float CentreZ(const Ref<GameObject>& segment) { return segment->transform().position().z; }

void MoveZ(const Ref<GameObject>& segment, float dz) {
  engine::Transform& t = segment->transform();
  Vec3 p = t.position();
  p.z += dz;
  t.SetPosition(p);
}

void SetActive(const GameObjectRef& ref, bool on) {
  if (GameObject* o = ref.Get()) o->SetActive(on);
}

bool Shown(const GameObjectRef& ref) {
  GameObject* o = ref.Get();
  return o && o->activeInHierarchy();
}

// Halves round away from zero: 2.5 gives 3 and -0.5 gives -1, which UpdateIndexRunTerrain then
// takes as no position.
int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void TerrainController::OnCreate() {
  Pool();
  // Kept because SetBonusScene widens both counts; the other two scene changes return to these.
  originMaxShowFront = maxShowTerrainFront;
  originMaxShowBack = maxShowTerrainBack;
  // The bonus scene shows one segment more each way than the normal ones.
  listShowTerrain.reserve(static_cast<size_t>(std::max(maxShowTerrainFront, maxShowTerrainBack) + 2));
  mainTerrain = this;
}

// Cleared only while it still points here, so a controller created later keeps its place when this
// one goes.
void TerrainController::OnDestroy() {
  if (mainTerrain.Get() == this) mainTerrain.Reset();
}

// Looked up on first use and remembered. It stays null until the registry names a pool object with
// the component, and callers treat that as having no scenes.
CreatePoolTerrains* TerrainController::Pool() {
  if (!poolTerrains)
    if (GameObject* o = Modules::poolTerrains.Get()) poolTerrains = o->GetComponent<CreatePoolTerrains>();
  return poolTerrains.Get();
}

// The segments stay in the pool. Being hidden is what makes them free for AddNewTerrain to use as
// variants.
void TerrainController::HideShownTerrains() {
  for (const Ref<GameObject>& s : listShowTerrain)
    if (GameObject* o = s.Get()) o->SetActive(false);
  listShowTerrain.clear();
}

void TerrainController::ResetTerrain() {
  // One effect may start every 0.2 s and each is shown for 1.0 s: six copies.
  PrepareEffectAvatar(6);
  // Steps still pending from the last run would otherwise go on beside the one started at the end,
  // and the speed would rise too fast.
  CancelInvoke("UpdateSpeedBack");
  CancelInvoke("UpdateSpeedMap");
  oldIndexScenesNow = -1;
  shownScore_ = shownDifference_ = -1;  // the labels are written afresh in the next run
  SetActive(Modules::panelFakeCity, true);
  maxShowTerrainFront = originMaxShowFront;
  maxShowTerrainBack = originMaxShowBack;
  indexScenesNow = Modules::indexTypeTerrain;
  runCodeTerrain = Modules::indexRunTerrain;
  pointCodeTerrain = Modules::pointRunTerrain;
  listCodeTerrain = Modules::listCodeTerrain;
  runFront = 1;
  // A save from a build with other level data may name a scene or a position
  // that no longer exists; start the first normal scene then, rather than
  // leave the hero without ground.
  CreatePoolTerrains* pool = Pool();
  const bool sceneExists = pool && indexScenesNow >= 0 &&
                           indexScenesNow < static_cast<int>(pool->listUseTerrain.size()) &&
                           !pool->listUseTerrain[static_cast<size_t>(indexScenesNow)].listTerrain.empty();
  // A valid scene with a negative position keeps its scene and just restarts its row. The saved
  // codes are dropped in both cases, since they describe a row that began elsewhere.
  if (!sceneExists || runCodeTerrain < 0) {
    if (!sceneExists) indexScenesNow = listIndexScenesNormal.empty() ? 0 : listIndexScenesNormal.front();
    runCodeTerrain = 0;
    pointCodeTerrain = 0.0f;
    listCodeTerrain.clear();
  }
  HideShownTerrains();
  // Only the segment under the hero is re-rolled at once; the rest spread
  // their work over the next frames.
  for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(i != 0);
  Invoke("UpdateSpeedMap", timeChangeSpeed);
}

// Takes the segment at runCodeTerrain, perhaps swaps it for a variant, sets it edge to edge behind
// the last shown one and moves the index on in the running direction. It places nothing when the
// scene is missing or empty, or when the bonus road has reached its end, so a call does not
// promise a longer row.
void TerrainController::AddNewTerrain(bool handleSafe) {
  CreatePoolTerrains* pool = Pool();
  if (!pool || indexScenesNow < 0 || indexScenesNow >= static_cast<int>(pool->listUseTerrain.size())) return;
  const std::vector<Ref<GameObject>>& segments = pool->listUseTerrain[static_cast<size_t>(indexScenesNow)].listTerrain;
  const int count = static_cast<int>(segments.size());
  if (count == 0) return;

  if (runCodeTerrain >= count) {
    if (Modules::useBonus) return;  // the bonus road holds the row until the hero lets go
    runCodeTerrain = 0;
  } else if (runCodeTerrain < 0) {
    // The bonus scene ran out backwards: turn round and run forwards again.
    runCodeTerrain = static_cast<int>(listShowTerrain.size());
    // Going backwards, the row holds falling indices down to 0, so after the turn the next index
    // equals the row's size: 3, 2, 1, 0 becomes 0, 1, 2, 3 and 4 follows.
    std::reverse(listShowTerrain.begin(), listShowTerrain.end());
    // The ramp must stop before the old speed returns, or a pending step would add to it.
    CancelInvoke("UpdateSpeedBack");
    Modules::speedGame = oldSpeedGame;
    Modules::startBonusRoad = true;
    runFront = 1;
    // Recurses only once: the index is now zero or more, so this branch cannot be entered again.
    AddNewTerrain(handleSafe);
    if (GameHooks::showMessageBonusRoad) GameHooks::showMessageBonusRoad(2);
    return;
  }
  // The guide loops over the scene's opening segments: with maxShowTerrainFront at 5, indices 0 to
  // 4 repeat.
  if (Modules::gameGuide == "YES" && runCodeTerrain >= maxShowTerrainFront) runCodeTerrain = 0;

  const int idx = runCodeTerrain;
  Ref<GameObject> chosenSegment = segments[static_cast<size_t>(idx)];
  if (runFront >= 1) {
    const TerrainInformation* candidate = Info(chosenSegment);
    const std::vector<std::string>& ran = candidate->listTerrainRan;
    int chosen = -1;
    if (!listCodeTerrain.empty()) {
      // Replaying a saved row: its codes say which variant stood here.
      const size_t sep = listCodeTerrain.find(';');
      const std::string_view first = std::string_view(listCodeTerrain).substr(0, sep);
      auto it = std::find(ran.begin(), ran.end(), first);
      // A code that is not among the variants gives -1, and the planned segment stands as it is.
      // Either way one code is used up per placement: "B01;A02" leaves "A02" for the next call.
      chosen = it == ran.end() ? -1 : static_cast<int>(it - ran.begin());
      if (sep == std::string::npos)
        listCodeTerrain.clear();
      else
        listCodeTerrain.erase(0, sep + 1);
    } else {
      // The draw is 0 to 99, so a percentRan of 30 picks a variant for 30 of the 100 values and 0
      // picks none.
      const int r = engine::Random::Range(0, 100);
      if (!ran.empty() && r < candidate->percentRan) chosen = engine::Random::Range(0, static_cast<int>(ran.size()));
    }
    // A variant is another pooled segment with the wanted code. It must be hidden, as one object
    // cannot stand in two places; if none is free, the planned segment is used.
    if (chosen >= 0) {
      const std::string& want = ran[static_cast<size_t>(chosen)];
      auto freeMatch = [&](int p) {
        const Ref<GameObject>& s = segments[static_cast<size_t>(p)];
        return s && !s->activeSelf() && Info(s)->codeTerrain == want;
      };
      // The next maxShowTerrainFront positions are the ones the list itself
      // needs next, counted round the end of the list too.
      auto reserved = [&](int p) { return ((p - idx) % count + count) % count < maxShowTerrainFront; };
      // With 10 segments, idx 8 and 5 to show, positions 8, 9, 0, 1 and 2 are reserved, so only 3
      // to 7 are searched.
      int found = -1;
      for (int p = 0; p < count && found < 0; ++p)
        if (!reserved(p) && freeMatch(p)) found = p;
      if (found >= 0) chosenSegment = segments[static_cast<size_t>(found)];
    }
  }

  TerrainInformation* info = Info(chosenSegment);
  // Only the first segment of an empty row uses this point; the others are placed from their
  // neighbour.
  float z = pointCodeTerrain;
  if (!listShowTerrain.empty()) {
    const Ref<GameObject>& last = listShowTerrain.back();
    // Half of each length separates the centres. After a segment of length 60 at z 30, one of
    // length 40 goes to 80 when running forwards and to -20 when running backwards.
    z = CentreZ(last) + runFront * 0.5f * Info(last)->lengthTerrain + runFront * 0.5f * info->lengthTerrain;
  }
  chosenSegment->transform().SetPosition(Vec3(0.0f, 0.0f, z));
  chosenSegment->SetActive(true);
  info->Restart(handleSafe);
  listShowTerrain.push_back(chosenSegment);
  runCodeTerrain += runFront >= 1 ? 1 : -1;
}

// Moves the row by one frame according to the game's state: the slide after a crash, then nothing
// while another state or the bonus panel holds it, and otherwise the run with its recycling, score
// and plate.
void TerrainController::OnLateUpdate() {
  // Crash slide: the world bounces back about 3 units, a fixed step per frame.
  if (Modules::statusGame == StatusGame::over && !Modules::runGameOverEffect) {
    if (listShowTerrain.empty()) return;
    // The flag makes the slide's starting point be taken once. This class does not clear it, so it
    // has to be false again before the next crash.
    if (!Modules::getPointFirst) {
      Modules::getPointFirst = true;
      pointFirst = CentreZ(listShowTerrain.front());
    }
    for (const Ref<GameObject>& s : listShowTerrain) MoveZ(s, speedEffect);
    if (CentreZ(listShowTerrain.front()) > pointFirst + distanEffect) Modules::runGameOverEffect = true;
    return;
  }
  if (Modules::statusGame != StatusGame::play && Modules::statusGame != StatusGame::bonusEffect) return;
  if (Shown(Modules::panelBGEffectBonus) && !Modules::runAffterDownBonus) return;
  if (listShowTerrain.empty()) return;

  // The step carries no direction. The score below adds it as it is, while the move takes its sign
  // from runFront.
  const float step = RunSpeed() * engine::Time::deltaTime();
  for (const Ref<GameObject>& s : listShowTerrain) MoveZ(s, -static_cast<float>(runFront) * step);

  // At most one segment leaves and one is placed per frame.
  if (runFront >= 1) {
    const Ref<GameObject>& first = listShowTerrain.front();
    // The segment leaves once its far edge is destanShowMore behind z 0: with length 60 and a
    // margin of 10, at a centre of -40 or less.
    if (CentreZ(first) <= -0.5f * Info(first)->lengthTerrain - destanShowMore) {
      // `first` refers into the vector, so the segment is hidden before the erase; afterwards the
      // reference would mean its neighbour.
      first->SetActive(false);
      listShowTerrain.erase(listShowTerrain.begin());
      AddNewTerrain(true);
    }
  } else if (CentreZ(listShowTerrain.back()) >= -destanShowMore) {
    // Running backwards, the row falls in z from front to back. The front one is furthest ahead
    // and goes, and the new one joins behind the last.
    listShowTerrain.front()->SetActive(false);
    listShowTerrain.erase(listShowTerrain.begin());
    AddNewTerrain(true);
  }

  // Neither the guide nor the backward stretch of the bonus road scores.
  if (Modules::gameGuide != "YES" && runFront >= 0) {
    Modules::scorePlayer += step * pointBySpeed * static_cast<float>(Modules::xPointPlayer);
    // The label is rewritten only when the rounded score differs from the one on show, which
    // spares the text work in the frames between.
    const long rounded = std::lround(Modules::scorePlayer);
    if (rounded != shownScore_ && Modules::textScorePlay) {
      char text[24];
      FormatScore(Modules::scorePlayer, text);
      Modules::SetText(Modules::textScorePlay.Get(), text);
      shownScore_ = rounded;
    }
  }
  if (Shown(Modules::panelHighScoreNow)) UpdateHighScoreMarker();
}

// Pads to at least seven digits, so 1234.6 becomes "0001235"; longer scores are shown whole. The
// 24 characters hold any 64-bit value with its sign and terminator.
void TerrainController::FormatScore(float score, char (&out)[24]) {
  std::snprintf(out, sizeof out, "%07ld", std::lround(score));
}

// Shows the points still missing until the score to beat is reached. Then it plays the effect for
// the beaten entry and either moves on to the next rival or hides the plate.
void TerrainController::UpdateHighScoreMarker() {
  GameObject* panel = Modules::panelHighScoreNow.Get();
  if (Modules::scorePlayer < Modules::totalScoreNow) {
    const long difference = std::lround(Modules::totalScoreNow - Modules::scorePlayer);
    if (difference != shownDifference_) {
      Modules::SetText(Modules::textHighScore.Get(), std::to_string(difference));
      shownDifference_ = difference;
    }
    return;
  }
  // Forgotten so that the next rival's difference is written even if the same number was shown
  // last.
  shownDifference_ = -1;
  GameObject* avatar = panel->FindDescendant("Avatar");
  GameObject* label = panel->FindDescendant("TextHighScore");
  auto* avatarImage = avatar ? avatar->GetComponent<engine::Image>() : nullptr;
  // Copied now, because the plate's picture is replaced below while the effect still has to show
  // the beaten one.
  const std::string picture = avatarImage ? avatarImage->sprite : std::string();
  if (Modules::fbHighScore.empty()) {
    CreateEffectAvatar(picture, GameHooks::playHighScore ? GameHooks::playHighScore() : std::string("HIGH SCORE"));
    panel->SetActive(false);
    return;
  }
  auto* labelText = label ? label->GetComponent<engine::Text>() : nullptr;
  CreateEffectAvatar(picture, labelText ? labelText->text : std::string());
  // The last entry is the rival just beaten and the one before it comes next: with scores 500,
  // 300, 100, the 100 is done, 300 becomes the target and 100 is dropped.
  const size_t n = Modules::fbHighScore.size();
  if (n < 2) {
    panel->SetActive(false);
  } else {
    // The placeholder goes in before the picture is asked for, so it stays if the load is skipped,
    // late or comes back empty.
    if (avatarImage) avatarImage->sprite = Modules::iconAvatarNull;
    if (n - 2 < Modules::fbAvatarEnemy.size()) LoadImage(Modules::fbAvatarEnemy[n - 2]);
    if (n - 2 < Modules::fbNameEnemy.size()) {
      std::string name = Modules::fbNameEnemy[n - 2];
      // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      Modules::SetText(label, name);
    }
    Modules::totalScoreNow = Modules::fbHighScore[n - 2];
  }
  // The lists drop their last entries together, so that lists of equal length keep one index for
  // one rival.
  Modules::fbHighScore.pop_back();
  if (!Modules::fbAvatarEnemy.empty()) Modules::fbAvatarEnemy.pop_back();
  if (!Modules::fbNameEnemy.empty()) Modules::fbNameEnemy.pop_back();
}

// A call within 0.2 s of the last accepted one is dropped without a trace. The caller moves on to
// the next rival all the same, so rivals passed in quick succession may share one effect.
void TerrainController::CreateEffectAvatar(const std::string& picture, const std::string& caption) {
  if (engine::Time::time() - oldTimeEffect < 0.2f) return;
  oldTimeEffect = engine::Time::time();
  GameObject* source = effectAvatar.Get();
  if (!source) return;
  // A hidden copy whose hide is done is shown again; only when none is free
  // is a new one made (and kept).
  const double now = world().time().time;
  GameObject* copy = nullptr;
  // Being hidden is not enough for reuse. A copy hidden early still has its delayed hide pending,
  // which would cut the next showing short; freeAt waits that out.
  for (EffectCopy& e : effectCopies_)
    if (GameObject* c = e.copy.Get(); c && !c->activeSelf() && now >= e.freeAt) {
      copy = c;
      e.freeAt = now + 1.0;
      break;
    }
  if (!copy) copy = NewEffectAvatar(now + 1.0);
  // As a fresh copy: at the origin with no rotation, drawn over the older ones.
  copy->transform().SetLocalPosition(Vec3(0.0f));
  copy->transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  copy->transform().SetLocalScale(source->transform().localScale());
  copy->transform().SetSiblingIndex(copy->transform().parent() ? copy->transform().parent()->childCount() - 1 : 0);
  if (GameObject* avatar = copy->FindDescendant("Avatar"))
    if (auto* image = avatar->GetComponent<engine::Image>()) image->sprite = picture;
  Modules::SetText(copy->FindDescendant("TextHighScore"), caption);
  copy->SetActive(true);
  world().DeactivateLater(copy, 1.0f);
}

// Tops the pool up to `count` copies and leaves them hidden. Records of destroyed copies go first,
// so repeated resets do not pile up copies: with four of six left, two are made.
void TerrainController::PrepareEffectAvatar(int count) {
  std::erase_if(effectCopies_, [](const EffectCopy& e) { return !e.copy.Get(); });
  effectCopies_.reserve(static_cast<size_t>(std::max(count, 0)) + 4);
  if (GameObject* holder = containEffectAvatar.Get())
    holder->transform().ReserveChildren(holder->transform().childCount() + count + 4);
  for (int have = static_cast<int>(effectCopies_.size()); have < count; ++have) {
    // A freeAt of zero makes the copy available at once.
    GameObject* copy = NewEffectAvatar(0.0);
    if (!copy) return;
    copy->SetActive(false);
  }
}

// Gives null when there is no source to copy. The new copy is recorded for reuse but not hidden
// here; that is left to the caller.
GameObject* TerrainController::NewEffectAvatar(double freeAt) {
  GameObject* source = effectAvatar.Get();
  if (!source) return nullptr;
  GameObject* copy = world().Instantiate(source, Vec3(0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f), nullptr);
  if (GameObject* parent = containEffectAvatar.Get()) copy->transform().SetParent(&parent->transform(), false);
  engine::PrepareAnimated(*copy);
  effectCopies_.push_back({copy, freeAt});
  return copy;
}

// Requests less than 0.2 s after the last are dropped, and the time is noted even when there is no
// hook or the address is "Null".
void TerrainController::LoadImage(const std::string& url) {
  if (engine::Time::time() - oldTimeLoad < 0.2f) return;
  oldTimeLoad = engine::Time::time();
  if (!GameHooks::downloadPicture || url == "Null") return;
  // The callback captures nothing and looks the plate up afresh, so it depends neither on this
  // controller nor on a panel that may be gone by then.
  GameHooks::downloadPicture(url, [](const std::string& picture) {
    if (picture.empty()) return;  // the placeholder stays
    GameObject* panel = Modules::panelHighScoreNow.Get();
    GameObject* avatar = panel ? panel->FindDescendant("Avatar") : nullptr;
    if (auto* image = avatar ? avatar->GetComponent<engine::Image>() : nullptr) image->sprite = picture;
  });
}

// Keeps rescheduling itself outside play, but raises the speed only in play. The limit is tested
// before the step: with a limit of 20 and steps of 0.5, the speed goes from 20 to 20.5, then back
// to 20, where the steps end.
void TerrainController::UpdateSpeedMap() {
  if (Modules::statusGame == StatusGame::play) {
    if (Modules::speedGame > Modules::maxSpeedGame) {
      Modules::speedGame = Modules::maxSpeedGame;
      return;  // no more steps until the next reset
    }
    Modules::speedGame += stepSpeedMove;
  }
  Invoke("UpdateSpeedMap", timeChangeSpeed);
}

// Brings the speed up from the standstill set by SetBonusScene: 0.75 every quarter second, ending
// at the first value of 10 or more. From 0 that is 14 steps, to 10.5.
void TerrainController::UpdateSpeedBack() {
  Modules::speedGame += 0.75f;
  if (Modules::speedGame < 10.0f) Invoke("UpdateSpeedBack", 0.25f);
}

// Starts a bonus scene from its last segment, running backwards and at first standing still. The
// speed and scene are noted before they are overwritten: AddNewTerrain gives the speed back at the
// turn, and SetNewScene the scene.
void TerrainController::SetBonusScene() {
  SetActive(Modules::panelFakeCity, false);
  maxShowTerrainFront = originMaxShowFront + 1;
  maxShowTerrainBack = originMaxShowBack + 1;
  oldSpeedGame = Modules::speedGame;
  Modules::speedGame = 0.0f;
  runFront = -1;
  HideShownTerrains();
  oldIndexScenesNow = indexScenesNow;
  if (!listIndexScenesBonus.empty())
    indexScenesNow = listIndexScenesBonus[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(listIndexScenesBonus.size())))];
  CreatePoolTerrains* pool = Pool();
  const int count = pool && indexScenesNow >= 0 && indexScenesNow < static_cast<int>(pool->listUseTerrain.size())
                        ? static_cast<int>(pool->listUseTerrain[static_cast<size_t>(indexScenesNow)].listTerrain.size())
                        : 0;
  // A missing or empty scene gives -1 here, which does no harm: AddNewTerrain returns on such a
  // scene before it looks at the index.
  runCodeTerrain = count - 1;
  pointCodeTerrain = 0.0f;
  listCodeTerrain.clear();
  for (int i = 0; i < maxShowTerrainBack; ++i) AddNewTerrain(true);
  Invoke("UpdateSpeedBack", Modules::timeShowChest);
}

// Picks the scene in a fixed order: the one left for the bonus road, then `indexScene` if it is
// not negative, then a random normal scene other than the current one.
void TerrainController::SetNewScene(int indexScene) {
  SetActive(Modules::panelFakeCity, true);
  maxShowTerrainFront = originMaxShowFront;
  maxShowTerrainBack = originMaxShowBack;
  runFront = 1;
  HideShownTerrains();
  if (oldIndexScenesNow != -1) {
    indexScenesNow = oldIndexScenesNow;
    // Back to -1, which marks that no scene waits, so that the return happens once.
    oldIndexScenesNow = -1;
  } else if (indexScene >= 0) {
    indexScenesNow = indexScene;
  } else if (!listIndexScenesNormal.empty()) {
    const int before = indexScenesNow;
    // The draw repeats until the scene changes; with no other scene to
    // change to it would never end, so then the current one stays.
    const bool anotherExists = std::any_of(listIndexScenesNormal.begin(), listIndexScenesNormal.end(),
                                           [before](int s) { return s != before; });
    if (anotherExists) {
      do {
        indexScenesNow = listIndexScenesNormal[static_cast<size_t>(
            engine::Random::Range(0, static_cast<int>(listIndexScenesNormal.size())))];
      } while (indexScenesNow == before);
    }
  }
  pointCodeTerrain = 0.0f;
  listCodeTerrain.clear();
  for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(true);
}

// Joins the shown codes from front to back, as in "A00;B01;A02", the form AddNewTerrain takes
// apart when it replays a row.
void TerrainController::GetListCodeTerrainNow() {
  listCodeTerrain.clear();
  for (size_t i = 0; i < listShowTerrain.size(); ++i) {
    if (i > 0) listCodeTerrain += ';';
    listCodeTerrain += Info(listShowTerrain[i])->codeTerrain;
  }
}

// Packs the place to resume from: x the scene, y the position in its row, z the centre of the
// first segment, w the ground from the hook. A y of -1 means no fitting segment was found. For a
// normal scene it also rewrites listCodeTerrain, which stays empty when the row is to start
// further back.
engine::Vec4 TerrainController::GetPointRunTerrain() {
  engine::Vec4 out(0.0f);
  if (std::find(listIndexScenesNormal.begin(), listIndexScenesNormal.end(), indexScenesNow) ==
      listIndexScenesNormal.end())
    return out;  // the bonus scene runs
  CreatePoolTerrains* pool = Pool();
  const std::vector<Ref<GameObject>>* segments =
      pool && indexScenesNow >= 0 && indexScenesNow < static_cast<int>(pool->listUseTerrain.size())
          ? &pool->listUseTerrain[static_cast<size_t>(indexScenesNow)].listTerrain
          : nullptr;
  const float scene = static_cast<float>(indexScenesNow);
  // runCodeTerrain is the next segment to place, so the first shown one lies a full row earlier:
  // 12 with 5 shown gives 7.
  float position = static_cast<float>(runCodeTerrain - maxShowTerrainFront);
  const float ground = GameHooks::groundNear ? GameHooks::groundNear() : 0.0f;
  listCodeTerrain.clear();
  // The row has wrapped round. With 20 segments, index 2 and 5 shown, -3 becomes 17; in the guide,
  // which loops over the first 5, it becomes 2.
  if (position < 0.0f)
    position += Modules::gameGuide == "YES" ? static_cast<float>(maxShowTerrainFront)
                                            : static_cast<float>(segments ? segments->size() : 0);

  if (listShowTerrain.size() >= 2) {
    const TerrainInformation* first = Info(listShowTerrain[0]);
    const TerrainInformation* second = Info(listShowTerrain[1]);
    // The second segment may lack menu support only if its near edge is at least destanShowMore
    // ahead of z 0: with length 60 and a margin of 10, at a centre of 40 or more.
    const bool backdropOk =
        first->supportMenu &&
        (second->supportMenu || CentreZ(listShowTerrain[1]) >= 0.5f * second->lengthTerrain + destanShowMore);
    if (!backdropOk) {
      const int rounded = RoundToInt(position);
      // Only the second segment is in the way. Resuming with the first one centred at z 0 keeps
      // the same row.
      if (first->supportMenu) {
        GetListCodeTerrainNow();
        return {scene, static_cast<float>(rounded), 0.0f, 0.0f};
      }
      // Start the next home screen further back, on a segment the hero can stand on.
      if (segments)
        for (int p = std::min(rounded - 1, static_cast<int>(segments->size()) - 1); p >= 0; --p)
          if (Info((*segments)[static_cast<size_t>(p)])->supportMenu) return {scene, static_cast<float>(p), 0.0f, 0.0f};
      return {scene, -1.0f, 0.0f, 0.0f};
    }
  }
  const float z = listShowTerrain.empty() ? 0.0f : CentreZ(listShowTerrain[0]);
  GetListCodeTerrainNow();
  return {scene, position, z, ground};
}

// Writes nothing unless a position was found, so the five saved values go on describing one and
// the same row. They are set together for that reason, codes included.
void TerrainController::UpdateIndexRunTerrain() {
  TerrainController* terrain = mainTerrain.Get();
  if (!terrain) return;
  const engine::Vec4 state = terrain->GetPointRunTerrain();
  const int position = RoundToInt(state.y);
  if (position < 0) return;  // no backdrop segment: keep the previous state
  Modules::indexTypeTerrain = RoundToInt(state.x);
  Modules::indexRunTerrain = position;
  Modules::pointRunTerrain = state.z;
  Modules::pointHeroTerrain = state.w;
  Modules::listCodeTerrain = terrain->listCodeTerrain;
  Modules::SaveIndexTypeTerrain();
  Modules::SaveIndexRunTerrain();
  Modules::SavePointRunTerrain();
  Modules::SavePointHeroTerrain();
  Modules::SaveCodeRunTerrain();
}
