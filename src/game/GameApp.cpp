#include "game/GameApp.h"

#include <filesystem>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/ui/Graphic.h"
#include "game/GameHooksBind.h"
#include "game/GameTypes.h"
#include "game/base/GameHooks.h"
#include "game/base/GameSettings.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "game/hero/PlaySparksSkis.h"
#include "game/online/AvatarDownload.h"
#include "game/screens/LoadController.h"
#include "game/world/WorldTypes.h"
#include "platform/Http.h"
#include "platform/Multiplayer.h"
#ifndef __EMSCRIPTEN__
#include "platform/RoomClient.h"
#endif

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
  if (rooms_ && platform::Multiplayer::Current() == rooms_.get()) platform::Multiplayer::SetCurrent(nullptr);
  GameHooks::Reset();
  AvatarDownload::Clear();
  if (platform::AdNetwork::Current() == &houseAds_) platform::AdNetwork::SetCurrent(nullptr);
}

void GameApp::LoadData() {
  const std::string& dir = options_.contentDir;
  std::error_code ec;
  if (fs::is_directory(dir + "/texts", ec)) GameTexts::LoadFolder(dir + "/texts");
  try {
    houseAds_.SetCatalogue(platform::HouseAds::ReadCatalogue(dir + "/ads/house_ads.json"));
  } catch (const platform::HouseAdsError& e) {
    throw engine::DataError(e.file, e.where, e.reason);
  }
  platform::AdNetwork::SetCurrent(&houseAds_);
  // Offline (headless runs, recordings) the fetch fails at once and the
  // bundled catalogue stays, so every run plays the same ads.
  houseAdServer_ = std::make_unique<platform::HouseAdServer>(
      houseAds_, GameSettings::Get("services.ads"), [](const platform::HouseAdCreative& c) {
        return GameTexts::Has(c.headline) && (c.body.empty() || GameTexts::Has(c.body));
      });
  houseAdServer_->Fetch();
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
#ifndef __EMSCRIPTEN__
  // The browser page installs its own room client before the game starts.
  if (options_.rooms && !platform::Multiplayer::Current()) {
    rooms_ = std::make_unique<platform::RoomClient>();
    platform::Multiplayer::SetCurrent(rooms_.get());
  }
#endif
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  BindGameHooks([this](const std::string& name) { RequestScene(name); });
  // A hook the running game needs and nobody bound is a wiring fault: say so
  // now rather than have a feature do nothing in play.
  GameHooks::RequireBound();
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
  // Network transfers move on between frames; none is waited for.
  platform::Http::Poll();
  AvatarDownload::Poll();
  if (platform::Multiplayer* rooms = platform::Multiplayer::Current()) rooms->Poll();
  if (houseAdServer_) houseAdServer_->Poll();
  if (pendingScene_.empty()) return;
  const std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  LoadScene(name);
}
