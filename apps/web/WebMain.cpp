// zembrick in a browser: the page's main. Binds the browser's platform
// (store on local storage, fetch, language, geolocation, house ads, pages in
// a new tab, the media recorder, the sound files), opens the WebGL2 driver
// on the page's canvas and hands the frames to the browser's main loop. The
// game's services are those of the server the page came from, so one
// address serves the game, its scores and its rooms with no cross-origin
// set-up.
//
// The page (index.html) reads the game's state through zem_state(): scene,
// loading progress, status, lane, score, frames per second, rooms, whether
// the page is in front, the race, the recording, the sound files and where
// the start's time went. Tests and the page's own loading bar use it;
// nothing in it is secret.
// zem_rooms_open() makes a room on the page's own server, so a check can see
// the page's room binding reach the service without playing to a race;
// zem_tap_point() says where a button is, so a check taps it as a player.
#include <emscripten.h>

#include <filesystem>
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
#include "engine/core/Time.h"
#include "engine/sound/SoundDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/GameApp.h"
#include "game/base/GameSettings.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/online/FacebookController.h"
#include "game/online/NetworkMagnager.h"
#include "game/screens/LoadController.h"
#include "game/screens/PageMainGame.h"
#include "platform/Config.h"
#include "platform/Entropy.h"
#include "platform/SettingsStore.h"
#include "platform/SocialServiceNetwork.h"
#include "platform/web/BrowserDevice.h"
#include "platform/web/WebRoomClient.h"
#include "platform/web/WebSecretStore.h"
#include "platform/web/WebSoundFiles.h"
#include "platform/web/WebVideoRecorder.h"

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

// "?loading=full" keeps the loading scene's own waits (the start bench's anchor).
EM_JS(int, zem_page_full_loading, (), {
  return /[?&]loading=full(&|$)/.test(location.search) ? 1 : 0;
});

EM_JS(void, zem_page_ready, (), {
  if (Module.onGameReady) Module.onGameReady();
});
// clang-format on

constexpr const char* kContent = "/data";
constexpr const char* kSounds = "/sounds";  // the game's OGG files, when the build made them

struct Game {
  platform::SettingsStore store{"zembrick"};
  platform::BrowserDeviceIdentity identity;
  platform::BrowserDeviceLanguage language;
  platform::BrowserLocation location;
  platform::BrowserTabOpener tabs;
  platform::WebRoomClient rooms;
  std::unique_ptr<platform::SocialServiceNetwork> social;
  platform::WebVideoRecorder recorder;
  std::string roomsAddress;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::UiSystem> ui;
  std::unique_ptr<engine::WebDriver> driver;
  std::unique_ptr<GameApp> app;
  int64_t frames = 0;
  bool stopped = false;
  bool askedLocation = false;
  bool fullLoading = false;
  bool loadingSped = false;  // the loading scene's steps run faster
  bool homeAsked = false;    // the loading scene has asked for the home screen
  float keptTimeScale = 1.0f;
  // Where the start's time goes, in milliseconds since the page was opened
  // (the browser's performance clock): main() entered, the drawing context
  // and its shaders made, the game started (data read), the first frame
  // drawn, the loading scene's work begun and its bar full, the first frame
  // of the home screen.
  struct Marks {
    double main = 0, driver = 0, started = 0, firstFrame = 0, poolsStart = 0, barFull = 0, home = 0;
  } marks;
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

// The loading scene's own timing, in the browser: it waits a second before
// its work so that its screen is drawn first, builds one segment of the
// pool per physics step (about 1.1 s for all, whatever the device could
// do), and holds its dark panel 1.2 s once the bar is full. The page has
// drawn the screen after one frame, runs the loading scene's physics steps
// several times as fast while it builds (the bar still fills over frames),
// and shows the panel a quarter second.
constexpr double kLoadingPanelMs = 250.0;
constexpr float kLoadingSpeed = 6.0f;
void WatchLoading(Game& g) {
  const double now = emscripten_get_now();
  if (g.app->SceneName() != GameApp::kFirstScene) {
    if (g.loadingSped) {
      g.loadingSped = false;
      engine::Time::SetTimeScale(g.keptTimeScale);
    }
    if (g.marks.home == 0 && g.app->SceneName() == "MainGame") g.marks.home = now;
    return;
  }
  engine::GameObject* canvas = g.world->Find("LoadingCanvas");
  LoadController* load = canvas ? canvas->GetComponent<LoadController>() : nullptr;
  if (!load || g.homeAsked) return;
  if (load->IsInvoking("CallRun")) {
    if (g.fullLoading) return;
    load->CancelInvoke("CallRun");
    load->CallRun();
  }
  if (g.marks.poolsStart == 0) g.marks.poolsStart = now;
  if (!load->IsInvoking("NextScene")) {
    if (!g.fullLoading && !g.loadingSped) {
      g.loadingSped = true;
      g.keptTimeScale = engine::Time::timeScale();
      engine::Time::SetTimeScale(g.keptTimeScale * kLoadingSpeed);
    }
    return;
  }
  if (g.loadingSped) {
    g.loadingSped = false;
    engine::Time::SetTimeScale(g.keptTimeScale);
  }
  if (g.marks.barFull == 0) g.marks.barFull = now;
  if (!g.fullLoading && now - g.marks.barFull >= kLoadingPanelMs) {
    g.homeAsked = true;
    load->NextScene();
  }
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
    g.recorder.AfterFrame();  // the canvas still holds the frame just drawn
    g.app->AfterFrame();
    platform::TakeDecodedClips();
    if (++g.frames == 1) {
      g.marks.firstFrame = emscripten_get_now();
      zem_page_ready();
    }
    WatchLoading(g);
  } catch (const std::exception& e) {
    Stop(e.what());
  }
}

// The first button under `o` that takes a press.
const engine::GameObject* ButtonIn(const engine::GameObject* o) {
  if (!o || !o->activeInHierarchy()) return nullptr;
  if (const auto* b = o->GetComponent<engine::Button>(); b && b->interactable) return o;
  for (const engine::Transform* child : o->transform().children())
    if (const engine::GameObject* found = ButtonIn(child->gameObject())) return found;
  return nullptr;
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
  const NetworkMagnager::LiveStats& race = NetworkMagnager::Stats();
  s["race"] = {{"started", Modules::startViewOnline},
               {"result", race.result},
               {"winNow", Modules::winNow},
               {"loseNow", Modules::loseNow},
               {"failNow", Modules::failNow},
               {"totalWin", Modules::totalWin},
               {"framesSent", race.framesSent},
               {"framesShown", race.framesShown},
               {"framesNonBlank", race.framesNonBlank},
               {"resultShown", ButtonIn(Modules::resultOnlineBox.Get()) != nullptr}};
  const PageMainGame* page = PageMainGame::Current();
  s["home"] = Modules::statusGame == StatusGame::menu && page && page->CheckNoMessageShow();
  const platform::RecordedVideo video = g.recorder.LastVideo();
  s["video"] = {{"recording", g.recorder.IsRecording()},
                {"file", video.file},
                {"finished", video.finished},
                {"error", video.error},
                {"bytes", g.recorder.Bytes()},
                {"thumbWidth", video.thumbWidth},
                {"thumbHeight", video.thumbHeight},
                {"unavailable", g.recorder.Unavailable()}};
  const platform::WebSoundFileCounts sounds = platform::WebSoundFiles();
  s["sounds"] = {{"files", sounds.files},
                 {"decoded", sounds.decoded},
                 {"failed", sounds.failed},
                 {"taken", sounds.taken},
                 {"allTaken", sounds.allTaken}};
  s["startMs"] = {{"main", g.marks.main},
                  {"driver", g.marks.driver},
                  {"started", g.marks.started},
                  {"firstFrame", g.marks.firstFrame},
                  {"poolsStart", g.marks.poolsStart},
                  {"barFull", g.marks.barFull},
                  {"home", g.marks.home}};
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

// Where a player taps to press a button, as "x,y,width,height": its middle
// and size in fractions of the canvas from its top-left; "" when it is not
// on the screen. `what` is an object's path in the scene, or "@online" (the
// home screen's ONLINE button) or "@raceResult" (the button of the race's
// result box).
EMSCRIPTEN_KEEPALIVE const char* zem_tap_point(const char* what) {
  static std::string out;
  out.clear();
  if (!gGame || !gGame->world) return "";
  const std::string name = what;
  const engine::GameObject* button = nullptr;
  if (name == "@online") {
    const PageMainGame* page = PageMainGame::Current();
    const engine::GameObject* label = page ? page->textButOnline.Get() : nullptr;
    const engine::Transform* parent = label ? label->transform().parent() : nullptr;
    button = parent ? parent->gameObject() : nullptr;
  } else if (name == "@raceResult") {
    button = ButtonIn(Modules::resultOnlineBox.Get());
  } else {
    button = gGame->world->Find(name);
  }
  if (!button || !button->activeInHierarchy()) return "";
  auto* canvas = const_cast<engine::GameObject*>(button)->GetComponentInParent<engine::Canvas>();
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (!canvas || w <= 0 || h <= 0) return "";
  canvas->Rebuild();  // a page shown since the last touch is not laid out yet
  const engine::UiRect r = canvas->ScreenRectOf(button);
  if (r.size.x <= 0.0f || r.size.y <= 0.0f) return "";
  const engine::Vec2 c = r.center();
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Screen pixels count from the bottom; the page's from the top.
  out = std::to_string(c.x / fw) + "," + std::to_string(1.0f - c.y / fh) + "," + std::to_string(r.size.x / fw) + "," +
        std::to_string(r.size.y / fh);
  return out.c_str();
}

}  // extern "C"

int main() {
  gGame = new Game();  // lives as long as the page
  Game& g = *gGame;
  g.marks.main = emscripten_get_now();
  g.fullLoading = zem_page_full_loading() != 0;
  try {
    GameSettings::Use(PageConfig());
    engine::Random::Seed(platform::EntropyBits());
    platform::SettingsStore::SetCurrent(&g.store);
    platform::Device::SetIdentity(&g.identity);
    platform::Device::SetLanguage(&g.language);
    platform::Device::SetLocation(&g.location);
    platform::WebBrowser::SetCurrent(&g.tabs);
    platform::Multiplayer::SetCurrent(&g.rooms);
    platform::VideoRecorder::SetCurrent(&g.recorder);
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
    engine::WebDriverOptions options;
    // The game's sound files, decoded by the browser, in place of the built-in clips.
    std::error_code ec;
    const bool soundFiles = std::filesystem::is_directory(kSounds, ec);
    options.builtInClips = !soundFiles;
    g.driver = engine::WebDriver::Create(options, &error);
    if (!g.driver) {
      zem_page_fail(error.c_str());
      return 1;
    }
    g.marks.driver = emscripten_get_now();
    if (soundFiles && !platform::UseWebSoundFolder(kSounds)) engine::Sound::LoadBuiltInClips();
    g.driver->ui().spriteDir = std::string(kContent) + "/ui/icons";
    g.app = std::make_unique<GameApp>(*g.world, GameApp::Options{kContent, false});
    g.app->Start();
    g.marks.started = emscripten_get_now();
  } catch (const std::exception& e) {
    zem_page_fail(e.what());
    return 1;
  }
  // Frames when the browser draws (requestAnimationFrame); main returns and the page lives on.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
