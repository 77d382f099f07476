#include "game/base/GameHooks.h"
#include "game/base/Modules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

using engine::GameObject;

void Modules::ResetToDefaults() {
#define ZEM_MODULES_RESET(type, name, value) name = value;
  ZEM_MODULES_ALL(ZEM_MODULES_RESET)
#undef ZEM_MODULES_RESET
}

void Modules::SetServiceAddresses(const std::string& scoreServiceBase, const std::string& linkServiceBase) {
  linkPost = scoreServiceBase + "/PostScoreZR.php";
  linkGet = scoreServiceBase + "/GetScoreZR.php";
  linkGetCountry = scoreServiceBase + "/GetScoreCountryZR.php";
  linkGetDataMultiplayer = scoreServiceBase + "/GetDataMultiplayerZR.php";
  linkGetMissions = scoreServiceBase + "/GetMissions.php";
  linkGetChallenge = scoreServiceBase + "/GetChallenge.php";
  linkChange = linkServiceBase + "/Others/ChangeLink.php";
  linkIconGame = linkServiceBase + "/Others/IconGame.png";
}

namespace {

void Deactivate(const GameObjectRef& ref) {
  if (GameObject* o = ref.Get()) o->SetActive(false);
}

void DestroyChildren(const GameObjectRef& ref) {
  GameObject* parent = ref.Get();
  if (!parent) return;
  for (engine::Transform* child : parent->transform().children()) parent->world().Destroy(child->gameObject());
}

}  // namespace

void Modules::SetText(GameObject* label, const std::string& text) {
  if (!label) return;
  if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
}

void Modules::ResetGame() {
  statusGame = StatusGame::menu;
  startBonusRoad = false;
  speedGame = 0.78f;
  speedAddMoreUse = 1.0f;
  coinPlayer = 0;
  scorePlayer = 0.0f;
  xPointPlayer = 1;
  numberXpoint = 1;
  useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus = false;
  allowUseHoverbike = true;
  distanceEnemy = 1;
  timeSaveMe = 0;
  totalMysteryBox = 0;
  pitchCoin = 0.95f;
  oldTime = 0.0f;
  showScorePlay = false;
  runBanked = 0;
  runGameOverEffect = false;
  getPointFirst = false;

  if (GameHooks::resetMissions) GameHooks::resetMissions();
  if (GameHooks::resetChallenge) GameHooks::resetChallenge();

  Deactivate(panelCrackGlass);
  if (GameObject* holder = listResources.Get(); holder && GameHooks::reloadRivals) GameHooks::reloadRivals(*holder);

  for (const GameObjectRef* panel : {&panelHighScoreNow, &panelViewEnemy, &panelBonus, &panelBGEffectBonus,
                                     &panelTextEffectBonus, &panelTextEffectWinLose, &parentResultOnline})
    Deactivate(*panel);

  if (GameObject* guide = panelGameGuide.Get(); guide && gameGuide == "YES") {
    stepGuide = 0;
    for (engine::Transform* child : guide->transform().children()) child->gameObject()->SetActive(true);
    SetText(GetChildObject(guide, "TextGuide"), "Swipe left");
    if (GameObject* arrow = GetChildObject(guide, "ArrowGuide"))
      arrow->transform().SetRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (GameObject* icon = GetChildObject(guide, "IconItemBuy"))
      if (auto* picture = icon->GetComponent<engine::Image>()) picture->SetEnabled(false);
  }

  DestroyChildren(containButtonBuy);
  DestroyChildren(containMesItems);

  SetText(textXPointPlay.Get(), "x" + std::to_string(xPointPlayer));

  if (GameObject* pool = poolOthers.Get(); pool && GameHooks::resetCollectibles) GameHooks::resetCollectibles(*pool);

  startViewOnline = false;
}

void Modules::RebornGame() {
  statusGame = StatusGame::play;
  speedAddMoreUse = 1.0f;
  useSkis = usePower = useMagnet = useRocket = useJumper = useXPoint = useCable = useBonus = false;
  distanceEnemy = 2;
  timeSaveMe += 1;
  Deactivate(panelCrackGlass);
  runGameOverEffect = false;
  getPointFirst = false;
}

int Modules::SecondsToTimePerFrame(int seconds) {
  // Kept in 32-bit floats on purpose: 3 / 0.02f must come out as 150, not 151.
  const float steps = static_cast<float>(seconds) / engine::Time::fixedDeltaTime();
  return static_cast<int>(std::ceil(steps));
}

int Modules::IntParseFast(const std::string& value) {
  // Unsigned so that an over-long text wraps instead of overflowing.
  uint32_t result = 0;
  for (char c : value)
    result = result * 10u + static_cast<uint32_t>(static_cast<int>(static_cast<unsigned char>(c)) - '0');
  return static_cast<int>(result);
}

GameObject* Modules::GetChildObject(GameObject* obj, const std::string& name) {
  return obj ? obj->FindDescendant(name) : nullptr;
}

void Modules::SetAllRenderer(GameObject* obj, const std::vector<std::string>& nameStop, bool on) {
  if (!obj) return;
  for (engine::Component* c : obj->Components())
    if (auto* r = dynamic_cast<engine::Renderer*>(c)) r->SetEnabled(on);
  for (engine::Transform* child : obj->transform().children()) {
    GameObject* g = child->gameObject();
    if (std::find(nameStop.begin(), nameStop.end(), g->name) == nameStop.end()) SetAllRenderer(g, nameStop, on);
  }
}

void Modules::SetLayer(GameObject* obj, const std::string& layerName, bool includeChildren) {
  if (!obj) return;
  obj->SetLayerByName(layerName);
  if (!includeChildren) return;
  for (engine::Transform* child : obj->transform().children()) SetLayer(child->gameObject(), layerName, true);
}

void Modules::ShowPanelEffectAddPoint(int pointAdd, const engine::Vec3& location, GameObject* parent,
                                      float timeDestroy) {
  GameObject* original = panelEffectAddPoint.Get();
  if (!original) return;
  engine::World& world = original->world();
  GameObject* copy = world.Instantiate(original, location, original->transform().rotation());
  // Local placement kept: the location is taken relative to the parent.
  if (parent) copy->transform().SetParent(&parent->transform(), false);
  SetText(GetChildObject(copy, "TextXPoint"), "+" + std::to_string(pointAdd));
  world.Destroy(copy, timeDestroy);
}
