#include "game/GameApp.h"

#include <filesystem>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/core/DebugController.h"
#include "game/core/GameAudio.h"
#include "game/core/GameTexts.h"
#include "game/core/LoadController.h"
#include "game/core/Modules.h"
#include "game/core/PageMainGame.h"
#include "game/core/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/hero/HeroLinks.h"
#include "game/hero/PanelShowUseItem.h"
#include "game/hero/PlaySparksSkis.h"
#include "game/world/BarrierInformation.h"
#include "game/world/HighItemsController.h"
#include "game/world/ItemInformation.h"
#include "game/world/TerrainController.h"
#include "game/world/WorldTypes.h"

namespace fs = std::filesystem;

namespace {
// A folder that is not there yet holds no data.
std::vector<std::string> JsonFilesIn(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {};
  return content::DataLoader::ListJsonFiles(folder);
}
}  // namespace

GameApp::GameApp(engine::World& world, Options options)
    : world_(world),
      options_(std::move(options)),
      physics_(std::make_unique<engine::PhysicsWorld>(world)),
      animation_(std::make_unique<engine::AnimationSystem>(world)) {}

GameApp::~GameApp() {
  LoadController::hookLoadScene = nullptr;
  LoadController::hookSetTrigger = nullptr;
}

void GameApp::BindHooks() {
  LoadController::hookLoadScene = [this](const std::string& name) { RequestScene(name); };
  LoadController::hookSetTrigger = [](engine::GameObject& o, const std::string& trigger) {
    UiControl::FireTrigger(&o, trigger);
  };
  TerrainController::hookPlayHighScore = [] { return GameTexts::Get("playHighScore"); };
  HeroLinks::fireTrigger = [](engine::GameObject& o, const std::string& trigger) { UiControl::FireTrigger(&o, trigger); };
  HeroLinks::localizedText = [](const std::string& key) {
    return GameTexts::Has(key) ? GameTexts::Get(key) : std::string();
  };
  HeroLinks::setAllowHoverbike = [](bool on) { PageMainGame::SetAllowHoverbike(on); };
  HeroLinks::playAudioClip = [](const std::string& clip) { GameAudio::PlayOnce(clip); };
  HeroLinks::flightPanelShown = [] {
    return PanelShowUseItem::RunningOf(TypeItems::jetpack) || PanelShowUseItem::RunningOf(TypeItems::hoverbike);
  };
  HeroLinks::playSparksSkis = [](bool left) {
    engine::GameObject* h = Modules::mainCharacter.Get();
    HeroController* hero = h ? h->GetComponent<HeroController>() : nullptr;
    engine::GameObject* board = hero ? hero->skisNow.Get() : nullptr;
    if (auto* sparks = board ? board->GetComponentInChildren<PlaySparksSkis>() : nullptr) sparks->PlayParticle(left);
  };
  Modules::hookResetCollectibles = [](engine::GameObject& pool) {
    if (auto* high = pool.GetComponent<HighItemsController>()) high->ResetAllItems();
  };
  // A save-me clears the road: obstacles and collectibles around the hero.
  Modules::hookClearForReborn = [](engine::GameObject& o) {
    if (!BarrierInformation::ClearForReborn(o)) ItemInformation::ClearForReborn(o);
  };
  // The saved terrain state keeps the hero's ground.
  TerrainController::hookGroundNear = [] {
    engine::GameObject* h = Modules::mainCharacter.Get();
    HeroController* hero = h ? h->GetComponent<HeroController>() : nullptr;
    return hero ? hero->GetGroundNear() : 0.0f;
  };
  HeroLinks::hideChallengeLater = [](float delay) {
    if (PageMainGame* page = PageMainGame::Current()) page->Invoke("AudoHideChallenge", delay);
  };
}

void GameApp::LoadData() {
  const std::string& dir = options_.contentDir;
  for (const std::string& f : JsonFilesIn(dir + "/texts")) GameTexts::LoadFile(f);
  // Segments before the terrain scenes that name them; heroes and the
  // interface templates before the scenes that copy them.
  LoadTerrainData(world_, dir);
  std::vector<std::string> files;
  for (const char* folder : {"/heroes", "/actors", "/ui", "/items"})
    for (const std::string& f : JsonFilesIn(dir + folder)) files.push_back(f);
  const content::LoadResult loaded = content::DataLoader(world_).LoadFiles(files);

  // The selectable heroes are the hero templates, in file order.
  Modules::listHeroUse.clear();
  for (engine::GameObject* t : loaded.templates)
    if (t->GetComponent<HeroController>()) Modules::listHeroUse.push_back(t);
  // The hoverboards are the templates that carry their wall-ride sparks.
  Modules::listSkisUse.clear();
  for (engine::GameObject* t : loaded.templates)
    if (t->GetComponent<PlaySparksSkis>()) Modules::listSkisUse.push_back(t);
}

void GameApp::Start() {
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  BindHooks();
  LoadData();
  if (options_.showFps) {
    if (engine::GameObject* overlay = world_.FindTemplate("DebugOverlay")) {
      engine::GameObject* shown = world_.Instantiate(overlay);
      shown->name = "DebugOverlay";
      world_.KeepAcrossScenes(shown);
    }
  }
  LoadScene(kFirstScene);
}

void GameApp::LoadScene(const std::string& name) {
  world_.ClearScene();
  world_.FlushDestroys();
  const std::string path = options_.contentDir + "/main/" + name + ".json";
  const content::LoadResult loaded = content::DataLoader(world_).LoadFile(path);
  sceneName_ = name;
  // The pools were loaded with the terrain data and outlive every scene;
  // a loading screen that names none builds those.
  std::vector<LoadController*> loaders;
  for (engine::GameObject* root : loaded.objects) root->GetComponentsInChildren<LoadController>(loaders, true);
  for (LoadController* l : loaders) {
    if (!l->poolTerrains) l->poolTerrains = world_.Find("PoolTerrains");
    if (!l->poolOthers) l->poolOthers = world_.Find("PoolOthers");
  }
}

void GameApp::AfterFrame() {
  if (pendingScene_.empty()) return;
  const std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  LoadScene(name);
}
