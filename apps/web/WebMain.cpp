// zembrick in a browser: the page's main. Binds the browser's platform
// (store on local storage, fetch, language, geolocation, house ads, pages in
// a new tab), opens the WebGL2 driver on the page's canvas and hands the
// frames to the browser's main loop. The game's services are those of the
// server the page came from, so one address serves the game, its scores and
// its rooms with no cross-origin set-up.
//
// The page (shell.html) reads the game's state through zem_state(): scene,
// loading progress, status, lane, score, frames per second, rooms, whether
// the page is in front. Tests and
// the page's own loading bar use it; nothing in it is secret.
// zem_rooms_open() makes a room on the page's own server, so a check can see
// the page's room binding reach the service without playing to a race.
#include <emscripten.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/EngineTypes.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/UiRenderer.h"
#include "engine/backends/web/WebDriver.h"
#include "engine/core/AppFocus.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/GameApp.h"
#include "game/base/GameSettings.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/online/FacebookController.h"
#include "platform/Config.h"
#include "platform/Entropy.h"
#include "platform/SettingsStore.h"
#include "platform/SocialServiceNetwork.h"
#include "platform/web/BrowserDevice.h"
#include "platform/web/WebRoomClient.h"
#include "platform/web/WebSecretStore.h"

namespace {

// clang-format off
EM_JS(char*, zem_page_origin, (), {
  var o = location.origin && location.origin !== "null" ? location.origin : "http://127.0.0.1:8080";
  var n = lengthBytesUTF8(o) + 1, p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});

// The page shows what stopped the game instead of a frozen canvas.
EM_JS(void, zem_page_fail, (const char* why), {
  var text = UTF8ToString(why);
  console.error("zembrick: " + text);
  if (Module.onGameFailed) Module.onGameFailed(text);
});

EM_JS(void, zem_page_ready, (), {
  if (Module.onGameReady) Module.onGameReady();
});
// clang-format on

constexpr const char* kContent = "/data";

struct Game {
  platform::SettingsStore store{"zembrick"};
  platform::BrowserDeviceIdentity identity;
  platform::BrowserDeviceLanguage language;
  platform::BrowserLocation location;
  platform::BrowserTabOpener tabs;
  platform::WebRoomClient rooms;
  std::unique_ptr<platform::SocialServiceNetwork> social;
  std::string roomsAddress;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::WebDriver> driver;
  std::unique_ptr<GameApp> app;
  int64_t frames = 0;
  bool stopped = false;
  bool askedLocation = false;
};
Game* gGame = nullptr;

// The services of the server the page came from: every address whose
// default is the local server's is the page's own origin instead (ws:// and
// wss:// for sockets), so a new service setting follows without an edit here.
std::string PageOrigin() {
  char* p = zem_page_origin();
  const std::string origin = p;
  std::free(p);
  return origin;
}
std::string SocketOrigin(const std::string& origin) {
  return origin.rfind("https://", 0) == 0 ? "wss://" + origin.substr(8)
                                          : "ws://" + origin.substr(origin.find("://") + 3);
}

platform::Config PageConfig() {
  const std::string origin = PageOrigin();
  const std::string socketOrigin = SocketOrigin(origin);
  const std::string localHttp = "http://127.0.0.1:8080", localSocket = "ws://127.0.0.1:8080";
  std::map<std::string, std::string> bySection;
  for (const auto& [key, value] : platform::Config::Defaults()) {
    std::string moved;
    if (value.rfind(localHttp, 0) == 0)
      moved = origin + value.substr(localHttp.size());
    else if (value.rfind(localSocket, 0) == 0)
      moved = socketOrigin + value.substr(localSocket.size());
    else
      continue;
    const size_t dot = key.find('.');
    bySection[key.substr(0, dot)] += key.substr(dot + 1) + " = " + nlohmann::json(moved).dump() + "\n";
  }
  std::string text;
  for (const auto& [section, lines] : bySection) text += "[" + section + "]\n" + lines;
  return platform::Config::Parse(text, "the page's address");
}

// The room service of the server the page came from.
std::string RoomsAddress() { return SocketOrigin(PageOrigin()) + "/rooms"; }

void Stop(const std::string& why) {
  gGame->stopped = true;
  emscripten_cancel_main_loop();
  zem_page_fail(why.c_str());
}

void Frame() {
  Game& g = *gGame;
  if (g.stopped) return;
  try {
    // The browser asks the player about location only after a first touch,
    // so the question never greets a page that was just opened.
    if (!g.askedLocation && engine::Input::GetMouseButtonDown()) {
      g.askedLocation = true;
      g.location.Ask();
    }
    // The race rooms' events and calls run here, before the frame's update.
    g.rooms.Poll();
    g.driver->Frame(*g.world);
    g.app->AfterFrame();
    if (++g.frames == 1) zem_page_ready();
  } catch (const std::exception& e) {
    Stop(e.what());
  }
}

float LoadingProgress(engine::World& world) {
  engine::GameObject* fill = world.Find("LoadingCanvas/Bar/Fill");
  if (!fill) return -1.0f;
  const engine::Image* image = fill->GetComponent<engine::Image>();
  return image ? image->fillAmount : -1.0f;
}

}  // namespace

extern "C" {

// The game's state as one JSON line (the caller must not free it; valid
// until the next call).
EMSCRIPTEN_KEEPALIVE const char* zem_state() {
  static std::string out;
  if (!gGame || !gGame->app) return "{}";
  Game& g = *gGame;
  nlohmann::json s = {{"scene", g.app->SceneName()},
                      {"frames", g.frames},
                      {"fps", g.driver->fps()},
                      {"workMs", g.driver->workMs()},
                      {"width", g.driver->width()},
                      {"height", g.driver->height()},
                      {"statusGame", static_cast<int>(Modules::statusGame)},
                      {"score", Modules::scorePlayer},
                      {"best", Modules::totalScore},
                      {"guideStep", Modules::gameGuide == "YES" ? Modules::stepGuide : -1},
                      {"loading", LoadingProgress(*g.world)},
                      {"stopped", g.stopped},
                      {"inFront", engine::AppFocus::InFront()}};
  if (engine::GameObject* hero = Modules::mainCharacter.Get())
    if (const HeroController* h = hero->GetComponent<HeroController>()) s["lane"] = h->numberLaneNew;
  s["rooms"] = {{"connected", g.rooms.IsConnected()}, {"lobby", g.rooms.InLobby()},
                {"room", g.rooms.CurrentRoom().name}, {"players", g.rooms.Players().size()},
                {"master", g.rooms.IsMasterClient()}, {"pingMs", g.rooms.PingMs()}};
  const engine::RenderStats& stats = g.driver->renderer().Stats();
  s["drawCalls"] = stats.drawCalls;
  s["social"] = {{"loggedIn", FacebookController::LoggedIn()},
                 {"name", Modules::fbName},
                 {"id", Modules::fbID},
                 {"postDone", FacebookController::Instance() && FacebookController::Instance()->isPostDone},
                 {"loginWaiting", g.social && g.social->LoginWaiting()},
                 {"bonus", Modules::bonusFacebook},
                 {"shareHero", Modules::CheckReceivedFB()},
                 {"coins", Modules::totalCoin}};
  // The friends board as its rows show it.
  FacebookController* fb = FacebookController::Instance();
  if (engine::GameObject* board = fb && fb->isGetDone ? fb->panelGetInfo.Get() : nullptr) {
    s["social"]["board"] = nlohmann::json::array();
    if (engine::GameObject* content = board->FindDescendant("Content"))
      for (const engine::Transform* row : content->transform().children())
        if (engine::GameObject* r = row->gameObject(); r->activeSelf() && r->FindDescendant("Name"))
          s["social"]["board"].push_back({{"index", UiControl::GetText(r->FindDescendant("Index"))},
                                          {"name", UiControl::GetText(r->FindDescendant("Name"))},
                                          {"score", UiControl::GetText(r->FindDescendant("Score"))}});
  }
  out = s.dump();
  return out.c_str();
}

// Connects to the page's room service (when not connected yet) as a player
// of `gameVersion` and makes the room `roomName` once in the lobby.
EMSCRIPTEN_KEEPALIVE void zem_rooms_open(const char* gameVersion, const char* roomName) {
  if (!gGame) return;
  Game& g = *gGame;
  const std::string room = roomName;
  platform::MultiplayerEvents events;
  events.connectedToLobby = [&g, room] { g.rooms.CreateRoom(room, 2); };
  events.createRoomFailed = [](const std::string& why) { engine::Log("rooms: no room made: " + why); };
  events.disconnected = [](const std::string& why) { engine::Log("rooms: " + why); };
  g.rooms.SetEvents(std::move(events));
  if (g.rooms.InLobby())
    g.rooms.CreateRoom(room, 2);
  else if (!g.rooms.IsConnected())
    g.rooms.Connect(g.roomsAddress, gameVersion, "Browser");
}

// What the social controller does for the results page: "login" (its
// login button), "post" (the best-score post), "board" (the friends' scores).
EMSCRIPTEN_KEEPALIVE void zem_social(const char* what) {
  FacebookController* fb = FacebookController::Instance();
  if (!fb) return;
  const std::string w = what;
  if (w == "login") fb->FBlogin();
  if (w == "post") fb->PostScore(true);
  if (w == "board") {
    fb->isGetDone = false;
    fb->GetScores();
  }
}

}  // extern "C"

int main() {
  gGame = new Game();  // lives as long as the page
  Game& g = *gGame;
  try {
    GameSettings::Use(PageConfig());
    engine::Random::Seed(platform::EntropyBits());
    platform::SettingsStore::SetCurrent(&g.store);
    platform::Device::SetIdentity(&g.identity);
    platform::Device::SetLanguage(&g.language);
    platform::Device::SetLocation(&g.location);
    platform::WebBrowser::SetCurrent(&g.tabs);
    platform::Multiplayer::SetCurrent(&g.rooms);
    g.roomsAddress = RoomsAddress();
    // The social network of the page's server (social.graph follows the
    // page's origin); the token stays in the page's storage, scrambled.
    platform::SocialServiceSettings social;
    social.graphBase = GameSettings::Get("social.graph");
    social.appId = GameSettings::Get("social.app_id");
    social.askWithRead = {"publish_actions"};
    g.social = std::make_unique<platform::SocialServiceNetwork>(social, std::make_unique<platform::WebSecretStore>());
    platform::SocialNetwork::SetCurrent(g.social.get());
    engine::RegisterEngineTypes();
    g.world = std::make_unique<engine::World>();
    g.ui = std::make_unique<engine::UiSystem>(*g.world);  // routes presses to buttons and touch areas
    std::string error;
    g.driver = engine::WebDriver::Create({}, &error);
    if (!g.driver) {
      zem_page_fail(error.c_str());
      return 1;
    }
    g.driver->ui().spriteDir = std::string(kContent) + "/ui/icons";
    g.app = std::make_unique<GameApp>(*g.world, GameApp::Options{kContent, false});
    g.app->Start();
  } catch (const std::exception& e) {
    zem_page_fail(e.what());
    return 1;
  }
  // Frames when the browser draws (requestAnimationFrame); main returns and the page lives on.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
