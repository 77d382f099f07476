// Races of the whole game, headless, against the real zembrick-server, with
// a bare room client as the opponent: the avatars and the live view travel
// as pictures (checked pixel by pixel at the other end), the result stage
// takes the win or lose colours, the result reads as words on the screen
// until it is put away, and the faults around a race's end: the opponent
// gone after the result, and the room's master leaving.
#include <cmath>
#include <cstdlib>

#include "engine/render/RenderTextures.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PictureStore.h"
#include "game/base/GameHooks.h"
#include "game/base/UiControl.h"
#include "game/online/AvatarDownload.h"
#include "game/online/ButtonRoom.h"
#include "game/presentation/ColorBGWinLose.h"
#include "game_online/RaceFixture.h"
#include "platform/Http.h"
#include "platform/Jpeg.h"
#include "support/LoopbackHttp.h"

namespace {

constexpr const char* kFind = "Dialogs/FindOpponentsBox";
constexpr const char* kResult = "Dialogs/ResultOnlineBox";
constexpr const char* kLiveView = "MainGame/UI/UIPlay/PanelViewEnemy/LiveView";
constexpr const char* kCorner = "MainGame/UI/UIPlay/PanelViewEnemy";
constexpr const char* kBanner = "MainGame/UI/PanelTextEffectWinLose";

struct Rgb {
  int r, g, b;
};

// A picture of four coloured quarters: what survives JPEG and can be told apart.
std::vector<uint8_t> Quarters(int w, int h, Rgb tl, Rgb tr, Rgb bl, Rgb br) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b), p[3] = 255;
    }
  return rgba;
}

std::vector<uint8_t> Jpeg(const std::vector<uint8_t>& rgba, int w, int h) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(platform::EncodeJpeg(rgba, w, h, 85, out, nullptr));
  return out;
}

// The middle of each quarter has the quarter's colour (JPEG's noise allowed).
::testing::AssertionResult HasQuarters(const std::vector<uint8_t>& rgba, int w, int h, Rgb tl, Rgb tr, Rgb bl, Rgb br) {
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4)
    return ::testing::AssertionFailure() << "no picture of " << w << "x" << h;
  const struct {
    int x, y;
    Rgb want;
  } spots[] = {{w / 4, h / 4, tl}, {3 * w / 4, h / 4, tr}, {w / 4, 3 * h / 4, bl}, {3 * w / 4, 3 * h / 4, br}};
  for (const auto& s : spots) {
    const uint8_t* p = &rgba[(static_cast<size_t>(s.y) * w + s.x) * 4];
    if (std::abs(p[0] - s.want.r) > 24 || std::abs(p[1] - s.want.g) > 24 || std::abs(p[2] - s.want.b) > 24)
      return ::testing::AssertionFailure()
             << "at " << s.x << "," << s.y << ": " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
             << " instead of " << s.want.r << "," << s.want.g << "," << s.want.b;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DecodesToQuarters(const std::vector<uint8_t>& jpeg, Rgb tl, Rgb tr, Rgb bl, Rgb br) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  std::string why;
  if (!platform::DecodeJpeg(jpeg, rgba, w, h, &why)) return ::testing::AssertionFailure() << "not a JPEG: " << why;
  return HasQuarters(rgba, w, h, tl, tr, bl, br);
}

constexpr Rgb kRed{220, 40, 40}, kGreen{40, 200, 60}, kBlue{40, 60, 220}, kYellow{230, 210, 40};
constexpr Rgb kWhite{240, 240, 240}, kBlack{20, 20, 20}, kCyan{40, 200, 210}, kPurple{150, 50, 170};

class RaceFaultsTest : public RaceGameTest {
 protected:
  void SetUp() override {
    RaceGameTest::SetUp();
    // The own camera's view, as the renderer would read it back.
    engine::RenderTextures::SetReader([](const std::string& name, std::vector<uint8_t>& rgba, int& w, int& h) {
      if (name != "raceLiveView") return false;
      w = 120, h = 200;
      rgba = Quarters(w, h, kWhite, kBlack, kCyan, kPurple);
      return true;
    });
  }
  void TearDown() override {
    engine::RenderTextures::SetReader(nullptr);
    RaceGameTest::TearDown();
  }
  const engine::StoredPicture* Picture(const std::string& name) { return engine::PictureStore::Find(name); }
  // The result stage's two colours, as the player sees them now.
  std::pair<engine::Color, engine::Color> StageColours() {
    engine::GameObject* stage = world.Find(std::string(kResult) + "/Stage");
    engine::GameObject* glow = world.Find(std::string(kResult) + "/Glow");
    EXPECT_TRUE(stage && glow);
    if (!stage || !glow) return {};
    return {stage->GetComponent<engine::Image>()->color, glow->GetComponent<engine::Image>()->color};
  }
  ColorBGWinLose* Colours() { return world.Find(kResult)->GetComponent<ColorBGWinLose>(); }
  // What the win or lose banner says now, line by line ("" for a hidden line).
  std::vector<std::string> BannerLines() {
    std::vector<std::string> out;
    for (const char* line : {"/Holder/Title", "/Holder/Milestone", "/Holder/Coins"}) {
      const std::string path = std::string(kBanner) + line;
      out.push_back(Shown(path) ? TextAt(path) : "");
    }
    return out;
  }
  engine::Color TextColour(const std::string& path) { return world.Find(path)->GetComponent<engine::Text>()->color; }
  // A shown element wholly on a screen of this size, not hidden behind the result box.
  ::testing::AssertionResult ReadableAt(const std::string& path, int w, int h) {
    engine::Screen::SetSize(w, h);
    engine::GameObject* o = world.Find(path);
    if (!o || !o->activeInHierarchy()) return ::testing::AssertionFailure() << path << " is not shown";
    engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
    canvas->Rebuild();
    const engine::UiRect r = canvas->ScreenRectOf(o);
    engine::Screen::SetSize(480, 800);
    canvas->Rebuild();
    if (r.size.x <= 0.0f || r.min.x < 0.0f || r.min.y < 0.0f || r.max().x > w || r.max().y > h)
      return ::testing::AssertionFailure() << path << " at " << w << "x" << h << " lies at " << r.min.x << ","
                                           << r.min.y << " size " << r.size.x << "x" << r.size.y;
    return ::testing::AssertionSuccess();
  }
  // The race's result as a player reads it: the words in the corner while
  // its effect plays, then the banner over the stopped run for as long as
  // the result box is up, on a phone and on a wide screen.
  void ExpectTheResultReads(bool won, const std::vector<std::string>& banner) {
    const std::string words = won ? "YOU\nWIN" : "YOU\nLOSE";
    const std::string message = std::string(kCorner) + "/TextMessage";
    Until([] { return false; }, 0.1f);  // the effect under way
    ASSERT_TRUE(Shown(message));
    EXPECT_EQ(TextAt(message), words);
    EXPECT_TRUE(Shown(std::string(kCorner) + "/Shade")) << "the words sit on a darkened view";
    for (const auto& [w, h] : {std::pair{480, 800}, std::pair{1280, 720}}) EXPECT_TRUE(ReadableAt(message, w, h));
    EXPECT_FALSE(Shown(kBanner));
    ASSERT_TRUE(Until([&] { return Shown(kResult); }, 10.0f));
    EXPECT_FALSE(Shown(kCorner)) << "the effect handed over to the result";
    // Read again seconds later: the banner holds while the box waits.
    for (float after : {0.5f, 4.0f}) {
      Until([] { return false; }, after);
      ASSERT_TRUE(Shown(kBanner)) << after << " s into the result";
      EXPECT_EQ(BannerLines(), banner);
      EXPECT_EQ(TextColour(std::string(kBanner) + "/Holder/Title"),
                won ? engine::Color(0, 1, 0, 1) : engine::Color(1, 0, 0, 1));
      for (const auto& [w, h] : {std::pair{480, 800}, std::pair{1280, 720}}) {
        EXPECT_TRUE(ReadableAt(std::string(kBanner) + "/Holder/Title", w, h));
        engine::Screen::SetSize(w, h);
        engine::Canvas* canvas = world.Find(kBanner)->GetComponentInParent<engine::Canvas>();
        canvas->Rebuild();
        const engine::UiRect band = canvas->ScreenRectOf(world.Find(kBanner));
        const engine::UiRect box = canvas->ScreenRectOf(world.Find(std::string(kResult) + "/Frame"));
        EXPECT_LE(band.Intersect(box).size.x * band.Intersect(box).size.y, 0.0f) << "the box covers the banner";
        engine::Screen::SetSize(480, 800);
        canvas->Rebuild();
      }
    }
  }
  // The game in the opponent's room "Den", the race started by its master.
  void RaceAsJoiner(RaceOpponent& master) {
    others = {&master.client};
    if (!master.client.IsConnected()) master.Connect(Address());
    ASSERT_TRUE(Until([&] { return master.inLobby; }));
    ASSERT_TRUE(master.MakeRoom("Den"));
    ASSERT_TRUE(Until([&] { return master.joined; }));
    TapOn("MainGame/UI/UIMenu/ButtonOnline");
    ASSERT_TRUE(Until([&] { return master.players.size() == 2; })) << "the game asked into the room";
    master.StartRace();
    ASSERT_TRUE(Until([&] { return Modules::startViewOnline && master.started; }));
  }
};

TEST_F(RaceFaultsTest, AvatarsAndTheCalledLiveViewArriveAsPicturesAndAWinStaysAWin) {
  // The player's avatar is a real picture, fetched as the game fetches avatars.
  platform::Http::SetOffline(false);
  const std::vector<uint8_t> mine = Jpeg(Quarters(128, 128, kRed, kGreen, kBlue, kYellow), 128, 128);
  test_support::LoopbackServer avatarHost([&](const std::string&) {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(mine.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(mine.begin(), mine.end());
  });
  AvatarDownload::Start(avatarHost.Url("/me.jpg"), [](const std::string& picture) { Modules::fbMyAvatar = picture; });
  ASSERT_TRUE(Until([] { return !Modules::fbMyAvatar.empty(); }));
  // Offline again: the result box's post would take the counters away.
  platform::Http::SetOffline(true);
  NetworkMagnager::Current()->liveView = "calls";

  // The quick match makes a room; the opponent joins it.
  TapOn("MainGame/UI/UIMenu/ButtonOnline");
  ASSERT_TRUE(Until([&] { return NetworkMagnager::Current()->InRoom(); }));
  RaceOpponent bob("Bob");
  others = {&bob.client};
  bob.Connect(Address());
  ASSERT_TRUE(Until([&] { return bob.inLobby; }));
  ASSERT_TRUE(bob.client.JoinRandomRoom());
  ASSERT_TRUE(Until([&] { return bob.joined; }));

  // Each side's avatar reaches the other as the picture it is.
  ASSERT_TRUE(Until([&] { return !bob.avatars.empty(); }));
  EXPECT_EQ(bob.nullAvatars, 0);
  EXPECT_TRUE(DecodesToQuarters(bob.avatars.back(), kRed, kGreen, kBlue, kYellow));
  const std::vector<uint8_t> bobs = Jpeg(Quarters(96, 96, kYellow, kBlue, kGreen, kRed), 96, 96);
  bob.client.Call("SendSyncAvatar", platform::CallTarget::others, {platform::CallArg::Bytes(bobs)});
  ASSERT_TRUE(Until([&] { return !Modules::fbEnemyAvatar.empty(); }));
  const engine::StoredPicture* enemy = Picture(Modules::fbEnemyAvatar);
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(HasQuarters(enemy->rgba, enemy->width, enemy->height, kYellow, kBlue, kGreen, kRed));
  engine::GameObject* shownEnemy = world.Find(std::string(kFind) + "/Frame/EnemyAvatar");
  ASSERT_NE(shownEnemy, nullptr);
  EXPECT_EQ(shownEnemy->GetComponent<engine::Image>()->sprite, Modules::fbEnemyAvatar)
      << "the quick match shows the opponent's face";

  // The countdown ends in the race; the live view goes both ways by call.
  ASSERT_TRUE(Until([&] { return Modules::startViewOnline && bob.started; }, 8.0f));
  ASSERT_TRUE(Until([&] { return bob.images.size() >= 3; }));
  EXPECT_TRUE(DecodesToQuarters(bob.images.back(), kWhite, kBlack, kCyan, kPurple)) << "the game's own view";
  const std::vector<uint8_t> bobView = Jpeg(Quarters(120, 200, kPurple, kCyan, kBlack, kWhite), 120, 200);
  for (int i = 0; i < 3; ++i) {
    bob.client.Call("SendImage", platform::CallTarget::all, {platform::CallArg::Bytes(bobView)});
    Until([] { return false; }, 0.1f);
  }
  Until([] { return false; }, 0.5f);  // the game's own frames keep coming back meanwhile
  const engine::StoredPicture* live = Picture("raceEnemyView");
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(HasQuarters(live->rgba, live->width, live->height, kPurple, kCyan, kBlack, kWhite))
      << "the corner shows the opponent's view, never the game's own";
  EXPECT_EQ(world.Find(kLiveView)->GetComponent<engine::Image>()->sprite, "raceEnemyView");
  EXPECT_EQ(world.Find("MainGame/UI/UIPlay/PanelViewEnemy/Avatar")->GetComponent<engine::Image>()->sprite,
            Modules::fbEnemyAvatar)
      << "the corner panel shows who the view is of";
  EXPECT_GE(NetworkMagnager::Stats().framesShown, 3);

  // The opponent's run ends (it leaves) while this one is in play: a win,
  // on the green stage.
  ASSERT_TRUE(Until([] { return Modules::statusGame == StatusGame::play; }));
  Until([] { return false; }, 0.5f);
  Modules::totalWin = 2;  // this win is the third: its milestone shows on the banner
  const int coins = Modules::totalCoin;
  bob.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return NetworkMagnager::Stats().result != 0; }));
  EXPECT_EQ(NetworkMagnager::Stats().result, 1);
  // The game's own connection lost while the win shows: the race was not broken.
  NetworkMagnager::Current()->Service()->Disconnect();
  ExpectTheResultReads(true, {"YOU WIN", "WIN 3 TIMES", "+1000 coins"});
  EXPECT_EQ(Modules::totalCoin, coins + 1000);
  EXPECT_EQ(Modules::winNow, 1);
  // The opponent gone from the service altogether after the result changes nothing.
  bob.client.Disconnect();
  Until([] { return false; }, 1.0f);
  EXPECT_EQ(Modules::winNow, 1);
  EXPECT_EQ(Modules::loseNow, 0);
  EXPECT_EQ(Modules::failNow, 0);
  EXPECT_EQ(StageColours(), std::make_pair(Colours()->winBackground, Colours()->winGlow));
  EXPECT_NE(Colours()->winBackground, Colours()->loseBackground);
  Until([&] { return Shown(std::string(kResult) + "/Frame/ButtonOkay"); }, 2.0f);
  TapOn(std::string(kResult) + "/Frame/ButtonOkay");
  ASSERT_TRUE(Until([&] { return Modules::statusGame == StatusGame::menu && Page()->CheckNoMessageShow(); }));
  EXPECT_FALSE(Shown(kBanner)) << "home again, the result is put away";
}

TEST_F(RaceFaultsTest, ALossStaysALossWhenTheMasterLeavesRightAfter) {
  RaceOpponent ann("Ann");
  RaceAsJoiner(ann);
  // The game's run ends first; the master, having won, leaves at once: the
  // game hears of that only after its own end.
  ASSERT_TRUE(GameHooks::cancelRoom);
  // In play, with the opponent's view in the corner (a second after the start).
  ASSERT_TRUE(Until([] { return Modules::statusGame == StatusGame::play; }));
  ASSERT_TRUE(Until([&] { return Shown(kCorner); }, 3.0f));
  ann.client.LeaveRoom();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  GameHooks::cancelRoom();
  ASSERT_TRUE(Until([&] { return NetworkMagnager::Stats().result != 0; }));
  ExpectTheResultReads(false, {"YOU LOSE", "", ""});
  EXPECT_EQ(Modules::loseNow, 1);
  EXPECT_EQ(Modules::winNow, 0) << "a run that ended first is no win";
  EXPECT_EQ(Modules::failNow, 0);
  EXPECT_EQ(StageColours(), std::make_pair(Colours()->loseBackground, Colours()->loseGlow));
  EXPECT_FALSE(NetworkMagnager::Current()->InRoom());
}

TEST_F(RaceFaultsTest, TheMasterLeavingTheRoomEndsItForTheOtherPlayer) {
  // Before a race, in the lobby's room: the room goes with its master.
  RaceOpponent ann("Ann");
  others = {&ann.client};
  ann.Connect(Address());
  ASSERT_TRUE(Until([&] { return ann.inLobby; }));
  ASSERT_TRUE(ann.MakeRoom("Den"));
  TapOn("MainGame/UI/UIMenu/ButtonOnline");
  TapOn(std::string(kFind) + "/Frame/ButtonLobby");
  ASSERT_TRUE(Until([&] { return !Shown(kFind) && Shown("Dialogs/NetworkBox"); }));
  ASSERT_TRUE(Until([&] {
    return NetworkMagnager::Current()->IsConnected() && NetworkMagnager::Current()->InLobby() &&
           world.Find("Dialogs/NetworkBox")->GetComponent<MessageNetwork>()->RoomsShown() >= 1;
  }));
  // The player taps the room's row.
  std::string row;
  for (engine::Transform* child :
       world.Find("Dialogs/NetworkBox/Frame/PanelNetwork/Rooms/ContentFullA/Content")->transform().children())
    if (auto* b = child->gameObject()->GetComponent<ButtonRoom>();
        b && b->nameRoom == "Den" && child->gameObject()->activeSelf())
      row = "Dialogs/NetworkBox/Frame/PanelNetwork/Rooms/ContentFullA/Content/" + child->gameObject()->name;
  ASSERT_FALSE(row.empty());
  TapOn(row);
  ASSERT_TRUE(Until([&] { return Shown("Dialogs/RoomBox") && ann.players.size() == 2; }));
  ann.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return !Shown("Dialogs/RoomBox") && !NetworkMagnager::Current()->InRoom(); }))
      << "not left master of an empty room";
  EXPECT_TRUE(Modules::listNamePlayer.empty());
  EXPECT_EQ(Modules::winNow + Modules::loseNow + Modules::failNow, 0) << "no race, nothing counted";
  ASSERT_TRUE(Until([&] { return ann.left; }));
  ASSERT_TRUE(Until([&] { return Page()->CheckNoMessageShow(); }, 3.0f)) << "back on the home screen";

  // In a race: the master leaving is its loss and this player's win.
  ann.left = ann.joined = ann.started = false;
  RaceAsJoiner(ann);
  Until([] { return false; }, 1.0f);
  ann.client.LeaveRoom();
  ASSERT_TRUE(Until([&] { return Shown(kResult); }, 10.0f));
  EXPECT_EQ(Modules::winNow, 1);
  EXPECT_EQ(Modules::loseNow, 0);
  EXPECT_EQ(Modules::failNow, 0);
  EXPECT_EQ(StageColours(), std::make_pair(Colours()->winBackground, Colours()->winGlow));
}

}  // namespace
