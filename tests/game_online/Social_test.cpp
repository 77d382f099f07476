// The game's social network against the real server on loopback: the browser
// login (the consent page answered by the test) with its bonus, the friends
// board, the best-score post, the share and invite rewards, a refused
// permission and an expired token, the screenshot post of the drawn frame, the
// return from the background; and the picture addresses and score answers as
// tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "engine/app/ScreenCapture.h"
#include "engine/core/AppFocus.h"
#include "engine/core/Log.h"
#include "engine/ui/PictureStore.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameSettings.h"
#include "game/base/GameTexts.h"
#include "game/online/FacebookController.h"
#include "game/online/MessageInviteFB.h"
#include "game_main/MainFixture.h"
#include "platform/Http.h"
#include "platform/PictureDecode.h"
#include "platform/SocialServiceNetwork.h"
#include "platform/WebBrowser.h"
#include "server/ServerProcess.h"
#include "server/SocialClient.h"
#ifdef ZEM_HAVE_BACKENDS
#include "engine/backends/SdlDriver.h"
#include "engine/backends/UiRenderer.h"
#endif

namespace {

using zem::test::SocialClient;

// A player's browser: opens the login page, ticks or unticks permissions,
// logs in and follows the redirect back to the game's local port. It runs on
// a thread of its own, as a browser would, while the game's frames go on.
class ConsentBrowser : public platform::WebBrowser {
 public:
  // The port decides which addresses the browser follows; Answer leaves other addresses alone.
  explicit ConsentBrowser(int serverPort) : serverPort_(serverPort) {}
  // A thread must be joined before it is destroyed, and the running ones still use this object's
  // members.
  ~ConsentBrowser() override { Wait(); }
  // Returns at once, as the game must keep drawing frames while the login page is answered. The
  // thread gets its own copy of the address.
  bool Open(const std::string& address) override {
    std::lock_guard g(lock_);
    opened.push_back(address);
    threads_.emplace_back([this, address] { Answer(address); });
    return true;
  }
  // Does not take lock_: Answer needs it to store its page, so holding it while joining would
  // block both sides for good. Threads already joined are skipped, so it can be called again, as
  // TearDown and the destructor do.
  void Wait() {
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  // Answer reads these and refused without the lock, so a test sets them before it starts the
  // login.
  std::string login, password;
  std::vector<std::string> refused;
  // One entry in opened per page the game asked for, in order. pages is filled by the threads, so
  // tests read it after Wait().
  std::vector<std::string> opened, pages;

 private:
  // Plays the whole visit: fetches the consent page, posts its form, then calls the game's port
  // with the redirect the server gave. The game learns of the login only by that last request.
  void Answer(const std::string& address) {
    const std::string prefix = "http://127.0.0.1:" + std::to_string(serverPort_);
    if (address.rfind(prefix, 0) != 0) return;
    const std::string target = address.substr(prefix.size());
    zem::test::HttpClient server(serverPort_);
    const auto page = server.Get(target);
    {
      std::lock_guard g(lock_);
      pages.push_back(page.body);
    }
    // The page's own query is sent back with the form, so whatever the game put in it reaches the
    // server again. Login and password go in without escaping, so tests use plain letters and
    // hyphens.
    std::string form =
        target.substr(target.find('?') + 1) + "&login=" + login + "&password=" + password + "&action=allow";
    // A ticked box sends its field and an unticked one sends nothing, as in an HTML form, so a
    // refused permission is simply missing.
    for (const char* p : {"user_friends", "email", "publish_actions"})
      if (std::find(refused.begin(), refused.end(), p) == refused.end()) form += std::string("&perm_") + p + "=on";
    auto answer = server.Post("/social/dialog/oauth", form);
    const std::string back = answer.headers["location"];
    const std::string local = "http://127.0.0.1:";
    // Without a redirect to a local port there is no game to tell, and the visit ends here.
    if (back.rfind(local, 0) != 0) return;
    const size_t slash = back.find('/', local.size());
    zem::test::HttpClient game(std::stoi(back.substr(local.size(), slash - local.size())));
    game.Get(back.substr(slash));
  }
  int serverPort_;
  // Guards opened, pages and the adding of threads, which the test's thread and the Answer threads
  // may touch at the same time.
  std::mutex lock_;
  std::vector<std::thread> threads_;
};

constexpr const char* kFriends = "PageAchievement/Boards/ParentListFriend";

// Runs the game against a server process of its own, with a network, a secret store and a browser
// that belong to the test. Ana always exists as an account; a test logs her in either through the
// browser or with KeepLogin before Home.
class SocialGameTest : public MainGameTest {
 protected:
  // SetUp calls this on the finished object, so a derived fixture's text is the one the server
  // starts with.
  virtual std::string ServerSettings() const { return "[social]\npassword_rounds = 1000\n"; }
  void SetUp() override {
    MainGameTest::SetUp();
    platform::Http::SetOffline(false);
    // The server must be running before its port is known, and the client, the addresses and the
    // browser are all built from that port.
    server = std::make_unique<zem::test::ServerProcess>(serverDir.Path(), ServerSettings());
    server->Start();
    social = std::make_unique<SocialClient>(server->Port());
    base = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
    platform::SocialServiceSettings s;
    s.graphBase = base + "social/";
    s.loginSeconds = 20;
    // The same secrets path is used by KeepLogin and by the checks on the token file, so all of
    // them see one store.
    network = std::make_unique<platform::SocialServiceNetwork>(
        s, std::make_unique<platform::FileSecretStore>(secrets.Path() + "/secrets"));
    // The game reaches the network and the browser through these global pointers; the fixture owns
    // both objects and clears the pointers in TearDown.
    platform::SocialNetwork::SetCurrent(network.get());
    browser = std::make_unique<ConsentBrowser>(server->Port());
    platform::WebBrowser::SetCurrent(browser.get());
    ana = social->SignUp("ana", "Ana", "Ana Lee");
    // A token taken straight from the server, not through the game's login. Tests use it to ask
    // what the server really holds for Ana.
    anaToken = social->Token("ana");
  }
  void TearDown() override {
    // The browser's threads may still be talking to the server or the game, so they finish before
    // the game is taken down. The global pointers are cleared after the game ends, as it may use
    // them until then.
    if (browser) browser->Wait();
    MainGameTest::TearDown();
    platform::WebBrowser::SetCurrent(nullptr);
    platform::SocialNetwork::SetCurrent(nullptr);
    GameSettings::Reset();
    platform::Http::SetOffline(true);
  }
  // The game with the services of the test server.
  void Home() {
    // Before the start too, so that no early request of the game leaves for the default address.
    UseTestServer();
    StartToHome();
    // Set once more after the start, so the test's addresses hold whatever settings the start put
    // in place.
    UseTestServer();
  }
  void UseTestServer() {
    // One server plays all the services, and base already ends in a slash.
    GameSettings::Use(platform::Config::Parse(
        "[services]\nscore = \"" + base + "\"\nlink = \"" + base + "\"\n[social]\ngraph = \"" + base + "social/\"\n",
        "test"));
  }
  // A login kept from an earlier session, for tests about what follows it.
  void KeepLogin(const std::string& token, const std::string& id, long long expiresIn = 3600,
                 const std::string& granted = "user_friends,public_profile,email,publish_actions") {
    // Writes the login in the store the network reads at its start, so it has to come before
    // Home() for the game to start logged in.
    platform::FileSecretStore store(secrets.Path() + "/secrets");
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // expires_at is an absolute time in seconds, and only what the game believes: the server
    // judges the token's age by itself, which the expiry test relies on.
    ASSERT_TRUE(store.Save(
        "social-token-zembrick",
        nlohmann::json{{"access_token", token}, {"user_id", id}, {"expires_at", now + expiresIn}, {"granted", granted}}
            .dump()));
  }
  // A friend of Ana's with an app score (none when negative).
  std::string Friend(const std::string& login, const std::string& first, long score) {
    // Returns the new account's id. Both tokens are needed, as the friendship is made between two
    // accounts, and the score is posted in the friend's own name.
    const std::string id = social->SignUp(login, first, first + " Surname");
    const std::string token = social->Token(login);
    social->Befriend(anaToken, ana, token, id);
    // Zero still makes a score entry; only a negative number leaves the friend without one.
    if (score >= 0) social->Graph("POST", "/me/scores", token, "score=" + std::to_string(score));
    return id;
  }
  // Reads the score from the server, not from the game's state; -1 means there is no entry.
  long NetworkScore() {
    auto j = social->GraphJson("GET", "/" + ana + "/scores", anaToken);
    return j["data"].empty() ? -1 : j["data"][0]["score"].get<long>();
  }
  // "Name#index:score" of the friends board's shown rows.
  std::vector<std::string> Board() {
    // Rows that are not active are left out, so the size is the number of rows a player would see.
    // A missing page or list gives no rows, which lets PlayUntil poll this while the board is
    // still loading.
    std::vector<std::string> rows;
    engine::GameObject* parent = world.Find(kFriends);
    if (!parent) return rows;
    for (engine::Transform* list : parent->transform().children()) {
      engine::GameObject* content = list->gameObject()->FindDescendant("Content");
      if (!content) continue;
      for (engine::Transform* row : content->transform().children())
        if (row->gameObject()->activeSelf())
          rows.push_back(UiControl::GetText(row->gameObject()->FindDescendant("Name")) + "#" +
                         UiControl::GetText(row->gameObject()->FindDescendant("Index")) + ":" +
                         UiControl::GetText(row->gameObject()->FindDescendant("Score")));
    }
    return rows;
  }
  FacebookController* Fb() { return FacebookController::Instance(); }

  // Members are destroyed in reverse order: the browser and the network go first, then the server,
  // and the folders it works in last.
  zem::test::TempDir serverDir, secrets;
  std::unique_ptr<zem::test::ServerProcess> server;
  std::unique_ptr<SocialClient> social;
  std::unique_ptr<platform::SocialServiceNetwork> network;
  std::unique_ptr<ConsentBrowser> browser;
  std::string base, ana, anaToken;
};

}  // namespace

TEST_F(SocialGameTest, TheBrowserLoginPaysTheBonusOnceAndTheFriendsBoardShowsTheThreeAccounts) {
  // Ana's 1200 lies between 5000 and 800, so her place on the board depends on real sorting and on
  // her score being posted.
  const std::string bob = Friend("bob", "Bob", 5000);
  Friend("cyd", "Cyd", 800);
  Home();
  ASSERT_NE(Fb(), nullptr) << "the controller came from the loading scene";
  // Set before the login, because the login itself leads to the post of the best score.
  Modules::totalScore = 1200.0f;
  const int coins = Modules::totalCoin;
  TapOn("MainGame/UI/UIMenu/ButtonRanking");
  EXPECT_TRUE(Shown(std::string(kFriends) + "/PanelFBLogin"));
  browser->login = "ana";
  browser->password = "password-ana";
  TapOn(std::string(kFriends) + "/PanelFBLogin/ButtonLogin");
  EXPECT_EQ(TextAt(std::string(kFriends) + "/PanelFBLogin/TextNoteBonus"), GameTexts::Get("topLoginInBrowser"));
  // The login is complete only after the second page: being logged in alone may already hold after
  // the read permissions.
  ASSERT_TRUE(PlayUntil(
      [&] { return network->IsLoggedIn() && browser->opened.size() == 2 && !network->LoginWaiting(); }, 10.0f));
  // The pages are stored by the browser's threads, so these are joined before the test looks at
  // them.
  browser->Wait();
  // Read permissions first, then the publish permission on a second page.
  EXPECT_NE(browser->opened[0].find("scope=user_friends%2Cpublic_profile%2Cemail"), std::string::npos)
      << browser->opened[0];
  // The login uses PKCE: the page gets a hash of a secret the game keeps, and S256 names the hash.
  EXPECT_NE(browser->opened[0].find("code_challenge_method=S256"), std::string::npos);
  EXPECT_NE(browser->opened[1].find("publish_actions"), std::string::npos);
  EXPECT_NE(browser->pages[0].find("Zembrick - Multiplayer Runner"), std::string::npos);
  // The bonus shows in four places that must agree: the coins, the flag in memory, the flag in the
  // saved data and the text on the page.
  EXPECT_EQ(Modules::totalCoin, coins + 10000);
  EXPECT_EQ(Modules::bonusFacebook, "Yes");
  EXPECT_EQ(SaveLoadData::LoadData("SaveBonusFacebook", true), "Yes");
  EXPECT_EQ(TextAt("PageAchievement/Balances/TextCoin"), std::to_string(coins + 10000));

  ASSERT_TRUE(PlayUntil([&] { return Board().size() == 3; }, 10.0f)) << ::testing::PrintToString(Board());
  // Highest score first, with the index counted from one.
  EXPECT_EQ(Board(), (std::vector<std::string>{"Bob#1:5000", "Ana#2:1200", "Cyd#3:800"}));
  EXPECT_FALSE(Shown(std::string(kFriends) + "/PanelFBLogin"));
  EXPECT_FALSE(Shown(std::string(kFriends) + "/PanelLoadingA"));
  EXPECT_EQ(NetworkScore(), 1200) << "the best score was posted";
  EXPECT_EQ(Modules::fbName, "Ana");
  EXPECT_EQ(Modules::fbID, ana);
  EXPECT_EQ(Modules::fbLinkAvatar, base + "social/" + ana + "/picture?g&width=128&height=128");
  // fbMyAvatar holds the key of the picture in the store, while fbLinkAvatar holds its address.
  const engine::StoredPicture* mine = engine::PictureStore::Find(Modules::fbMyAvatar);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->width, 128);
  // Friends' pictures reach their rows.
  EXPECT_TRUE(PlayUntil([&] { return engine::PictureStore::Find("social-" + bob) != nullptr; }, 5.0f));

  // The token is kept for the next start, readable by the user only.
  struct stat st {};
  ASSERT_EQ(stat((secrets.Path() + "/secrets/social-token-zembrick").c_str(), &st), 0);
  // The mask drops the file type bits; 0600 lets the owner read and write and gives nobody else
  // access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A later login pays nothing.
  network->LogOut();
  // The browser still has Ana's login, so this is a full second login; the "Yes" kept from the
  // first one stops the bonus.
  Fb()->FBlogin();
  ASSERT_TRUE(PlayUntil([&] { return network->IsLoggedIn() && !network->LoginWaiting(); }, 10.0f));
  EXPECT_EQ(Modules::totalCoin, coins + 10000);
}

TEST_F(SocialGameTest, TheBestScorePostKeepsTheHigherOfTheNetworksAndTheLocalBest) {
  KeepLogin(anaToken, ana);
  Home();
  ASSERT_TRUE(FacebookController::LoggedIn());
  // The cases run in order on one account, so what a row posts is what the next row finds.
  struct Case {
    long network;  // set on the network first; negative: left as it is
    float local;
    long posted;
  };
  // The last row finds the 6000 posted before it, and 6001.5 is higher and rounds to the even
  // 6002. In the second row 4000 loses to the 5000 set on the network, so 5000 must stay.
  const Case cases[] = {
      {-1, 300.0f, 300},      // no entry yet: the local best
      {5000, 4000.0f, 5000},  // the network's is higher
      {5000, 6000.5f, 6000},  // the local best, half-way rounded to even
      {-1, 6001.5f, 6002},
  };
  for (const Case& c : cases) {
    if (c.network >= 0) social->Graph("POST", "/me/scores", anaToken, "score=" + std::to_string(c.network));
    Modules::totalScore = c.local;
    // Cleared first, or the true left by the previous case would end the wait before this post is
    // done.
    Fb()->isPostDone = false;
    Fb()->PostScore(true);
    ASSERT_TRUE(PlayUntil([&] { return Fb()->isPostDone; }, 5.0f));
    EXPECT_EQ(NetworkScore(), c.posted) << "local " << c.local;
  }
}

TEST_F(SocialGameTest, SharingUnlocksTheShareHeroOnceAndThenSharesWithoutTheDialog) {
  KeepLogin(anaToken, ana);
  Home();
  // Hero 002, the reward for sharing, is not owned yet, so the button must open the dialog.
  Modules::listHeroUnlock = {"001"};
  Modules::totalScore = 1234.0f;
  TapOn("MainGame/UI/UIMenu/ButtonShareFacebook");
  Frames(30);
  ASSERT_TRUE(Shown("Dialogs/ShareFBBox"));
  EXPECT_EQ(TextAt("Dialogs/ShareFBBox/Frame/TextTitle"), GameTexts::Get("menuShare"));
  EXPECT_EQ(TextAt("Dialogs/ShareFBBox/Frame/ButtonShare/TextButton"), GameTexts::Get("menuButtonShare"));
  TapOn("Dialogs/ShareFBBox/Frame/ButtonShare");
  // The reward follows the answer to the post, so the test waits for it before it looks at the
  // dialog.
  ASSERT_TRUE(PlayUntil([] { return Modules::CheckReceivedFB(); }, 5.0f));
  Frames(60);
  EXPECT_FALSE(Shown("Dialogs/ShareFBBox"));
  // The saved list joins the heroes with semicolons.
  EXPECT_EQ(SaveLoadData::LoadData("SaveHeroUnlock", true), "001;002");
  auto feed = social->GraphJson("GET", "/me/feed", anaToken)["data"];
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0]["link"], Modules::linkChange + Modules::linkStoreGame);
  // The spaces around 1234 keep the match from hitting part of a longer number.
  EXPECT_NE(feed[0]["description"].get<std::string>().find(" 1234 "), std::string::npos) << feed[0].dump();

  TapOn("MainGame/UI/UIMenu/ButtonShareFacebook");
  // No dialog and no new reward mark this share, so the second entry in the server's feed is the
  // only sign to wait for.
  ASSERT_TRUE(PlayUntil([&] { return social->GraphJson("GET", "/me/feed", anaToken)["data"].size() == 2; }, 5.0f));
  EXPECT_FALSE(Shown("Dialogs/ShareFBBox")) << "once unlocked, the share goes at once";
  // The second share must not add 002 again.
  EXPECT_EQ(Modules::listHeroUnlock, (StringList{"001", "002"}));
}

TEST_F(SocialGameTest, InvitationsPayPerFriendUpToTheDaysAllowanceAndThenGoWithoutAReward) {
  // A score of -1 leaves these friends without an entry; invitations do not need one.
  for (const char* f : {"bob", "cyd", "dia"}) Friend(f, f, -1);
  KeepLogin(anaToken, ana);
  Home();
  const int coins = Modules::totalCoin;
  TapOn("MainGame/UI/UIMenu/ButtonInviteFacebook");
  Frames(30);
  ASSERT_TRUE(Shown("Dialogs/InviteFBBox"));
  EXPECT_EQ(TextAt("Dialogs/InviteFBBox/Frame/TextTitle"), GameTexts::Get("menuInvite"));
  TapOn("Dialogs/InviteFBBox/Frame/ButtonInvite");
  ASSERT_TRUE(PlayUntil([&] { return Modules::totalCoin != coins; }, 5.0f));
  // Three friends at 300 coins each make 900, and the day's allowance falls from 5000 to 4100.
  EXPECT_EQ(Modules::totalCoin, coins + 900);
  EXPECT_EQ(Modules::coinMaxInvite, 4100);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCheckInviteFB", true), "4100");

  // Two more friends against an allowance of 500: 600 capped at 500.
  Friend("eda", "eda", -1);
  Friend("fyn", "fyn", -1);
  // Sets the allowance directly, as spending it down would take many more friends.
  Modules::coinMaxInvite = 500;
  Frames(60);
  TapOn("MainGame/UI/UIMenu/ButtonInviteFacebook");
  Frames(30);
  TapOn("Dialogs/InviteFBBox/Frame/ButtonInvite");
  ASSERT_TRUE(PlayUntil([&] { return Modules::totalCoin != coins + 900; }, 5.0f));
  // 900 from the first round and the capped 500 from this one.
  EXPECT_EQ(Modules::totalCoin, coins + 1400);
  EXPECT_EQ(Modules::coinMaxInvite, 0);

  // Allowance spent: no dialog, invitations still go, nothing is paid.
  Friend("gus", "gus", -1);
  Frames(60);
  TapOn("MainGame/UI/UIMenu/ButtonInviteFacebook");
  // Nothing in the game changes when no reward is paid, so the test asks the server whether the
  // new friend's request arrived.
  ASSERT_TRUE(PlayUntil(
      [&] { return !social->GraphJson("GET", "/me/apprequests", social->Token("gus"))["data"].empty(); }, 5.0f));
  // The condition never holds, so this just plays 0.3 seconds, time in which a wrongly paid reward
  // would show.
  PlayUntil([] { return false; }, 0.3f);
  EXPECT_FALSE(Shown("Dialogs/InviteFBBox"));
  EXPECT_EQ(Modules::totalCoin, coins + 1400);
}

// Calls the reward step directly with the service's answer text, without a server or a running
// game.
TEST(SocialInviteReward, TheInvitedFriendsArePaidOutOfTheAllowance) {
  struct Case {
    std::string answer;
    int allowance, paid;
  };
  // Twenty ids, "1" to "20": at 300 each they would earn 6000, more than a full allowance.
  std::string twenty = "1";
  for (int i = 2; i <= 20; ++i) twenty += "," + std::to_string(i);
  // paid is what must be added to the coins: three friends earn 900, twenty are capped at 5000,
  // and a spent allowance pays 0. An empty list, an error answer and broken text pay nothing
  // either.
  const Case cases[] = {
      {R"({"request":"9","to":"1,2,3"})", 5000, 900},
      {R"({"request":"9","to":")" + twenty + "\"}", 5000, 5000},
      {R"({"request":"9","to":"1"})", 0, 0},
      {R"({"request":"9","to":""})", 5000, 0},
      {R"({"error":{"message":"cancelled"}})", 5000, 0},
      {"not json", 5000, 0},
  };
  for (const Case& c : cases) {
    Modules::ResetToDefaults();
    Modules::totalCoin = 100;
    Modules::coinMaxInvite = c.allowance;
    MessageInviteFB::RewardInviteFB(c.answer);
    EXPECT_EQ(Modules::totalCoin, 100 + c.paid) << c.answer;
    // The allowance falls by exactly what was paid, so it cannot go below zero.
    EXPECT_EQ(Modules::coinMaxInvite, c.allowance - c.paid) << c.answer;
  }
  Modules::ResetToDefaults();
}

TEST_F(SocialGameTest, ARefusedPublishPermissionLeavesTheNetworksScoreAndTheBoardStillComes) {
  Friend("bob", "Bob", 5000);
  Home();
  Modules::totalScore = 700.0f;
  Modules::listHeroUnlock = {"001"};
  browser->login = "ana";
  browser->password = "password-ana";
  // The consent form leaves this box out, so the login succeeds with the read permissions only.
  browser->refused = {"publish_actions"};
  TapOn("MainGame/UI/UIMenu/ButtonRanking");
  TapOn(std::string(kFriends) + "/PanelFBLogin/ButtonLogin");
  ASSERT_TRUE(PlayUntil([&] { return Board().size() == 1; }, 10.0f)) << ::testing::PrintToString(Board());
  // Only players with a score on the network get a row. Ana's 700 was never taken, so Bob is alone
  // and first.
  EXPECT_EQ(Board(), (std::vector<std::string>{"Bob#1:5000"})) << "Ana has no score the network took";
  EXPECT_EQ(NetworkScore(), -1);
  // The game has to know the permission is missing, not just fail when it posts.
  EXPECT_EQ(std::find(network->Granted().begin(), network->Granted().end(), "publish_actions"),
            network->Granted().end());
  // A refused share still counts for the reward.
  Modules::ClickShareFB();
  EXPECT_TRUE(PlayUntil([] { return Modules::CheckReceivedFB(); }, 5.0f));
  // The reward came although nothing reached Ana's feed.
  EXPECT_TRUE(social->GraphJson("GET", "/me/feed", anaToken)["data"].empty());
}

namespace {
// Tokens last one second on this server. The override replaces the whole settings text, so the
// password setting is repeated here.
class ExpiringSocialGameTest : public SocialGameTest {
 protected:
  std::string ServerSettings() const override { return "[social]\npassword_rounds = 1000\ntoken_seconds = 1\n"; }
};
}  // namespace

TEST_F(ExpiringSocialGameTest, AnExpiredTokenLogsThePlayerOutAndTheResultsOfferTheLoginAgain) {
  // The game believes the token good for an hour; the service says otherwise.
  KeepLogin(anaToken, ana, 3600);
  // The token was issued in SetUp, so after 1.1 seconds it is past its one second before the game
  // first uses it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Home();
  // Generous: under a sanitizer on a loaded machine the service's answer
  // has taken over five seconds; the wait ends as soon as it comes.
  ASSERT_TRUE(PlayUntil([&] { return !network->IsLoggedIn(); }, 20.0f));
  // The name stays the placeholder of the current language, because the request that would have
  // brought "Ana" was refused.
  EXPECT_EQ(Modules::fbName, AllLanguages::TopNoName(Modules::indexLanguage)) << "the name was not taken";
  TapOn("MainGame/UI/UIMenu/ButtonRanking");
  EXPECT_TRUE(Shown(std::string(kFriends) + "/PanelFBLogin"));
  struct stat st {};
  // A result other than 0 means the file is gone, so the next start will not try the dead token
  // again.
  EXPECT_NE(stat((secrets.Path() + "/secrets/social-token-zembrick").c_str(), &st), 0) << "the token was dropped";
}

TEST_F(SocialGameTest, FriendsAtOrAboveTheBestAreTheRunsRivalsWhenTheRivalModeIsNotCountry) {
  const std::string bob = Friend("bob", "Bob", 5000);
  Friend("cyd", "Cyd", 800);
  KeepLogin(anaToken, ana);
  Home();
  // Zero selects the friends as rivals instead of the country list.
  Modules::countryEnemy = 0;
  Modules::totalScore = 1000.0f;
  // The game's reset starts the next run's rivals.
  Page()->ResetGame();
  // The rivals come with an answer from the network, so the lists fill some frames after the
  // reset.
  ASSERT_TRUE(PlayUntil([] { return !Modules::fbNameEnemy.empty(); }, 5.0f));
  // Cyd (800) is below the best; the player's own posted best counts as on the country list.
  EXPECT_EQ(Modules::fbNameEnemy, (StringList{"Bob", "Ana"}));
  // Names, scores and avatars are parallel lists: entry 0 of each belongs to Bob, entry 1 to Ana.
  EXPECT_EQ(Modules::fbHighScore, (std::vector<float>{5000.0f, 1000.0f}));
  EXPECT_EQ(Modules::fbAvatarEnemy.front(), base + "social/" + bob + "/picture?g&width=128&height=128");
}

TEST(SocialAnswers, PictureAddressesAndScoreAnswers) {
  // An empty optional means the parameter is left out of the address.
  struct Url {
    std::optional<int> width, height;
    std::optional<std::string> type;
    const char* want;
  };
  // "?g" appears only when at least one parameter follows, and the order is fixed: width, height,
  // type. The address has to come out the same each time, as other tests compare it whole.
  const Url urls[] = {
      {std::nullopt, std::nullopt, std::nullopt, "/42/picture"},
      {128, 128, std::nullopt, "/42/picture?g&width=128&height=128"},
      {64, std::nullopt, std::nullopt, "/42/picture?g&width=64"},
      {std::nullopt, 50, std::nullopt, "/42/picture?g&height=50"},
      {std::nullopt, std::nullopt, std::string("square"), "/42/picture?g&type=square"},
      {128, 96, std::string("large"), "/42/picture?g&width=128&height=96&type=large"},
  };
  for (const Url& u : urls) EXPECT_EQ(FacebookController::GetPictureURL("42", u.width, u.height, u.type), u.want);

  struct Answer {
    const char* text;
    std::vector<std::string> entries;  // "name/id/score"
  };
  // A bad entry is dropped alone and the good ones stay, unlike the score service's top list,
  // where one bad line fails the answer. 12.9 is cut to 12, not rounded; a score sent as text or
  // missing drops its entry, so only Gu is left of three.
  const Answer answers[] = {
      {R"({"data":[{"score":900,"user":{"name":"Bo Ng","id":"7"}},{"score":12.9,"user":{"name":"Cy","id":"8"}}]})",
       {"Bo Ng/7/900", "Cy/8/12"}},
      {R"({"data":[]})", {}},
      {R"({"error":{"message":"no"}})", {}},
      {R"({"data":[{"score":"9","user":{"name":"Ed","id":"9"}},{"user":{"name":"Fy"}},{"score":5,"user":{"name":"Gu","id":"3"}}]})",
       {"Gu/3/5"}},
      {"", {}},
  };
  for (const Answer& a : answers) {
    std::vector<std::string> got;
    for (const auto& e : FacebookController::DeserializeScores(a.text))
      got.push_back(e.name + "/" + e.id + "/" + std::to_string(e.score));
    EXPECT_EQ(got, a.entries) << a.text;
  }
}

namespace {

// The photos Ana posted, newest first: their ids.
std::vector<std::string> PhotoIds(SocialClient& social, const std::string& token) {
  // An answer without a data list gives no ids, so a refused request reads the same as having no
  // photos.
  std::vector<std::string> ids;
  const auto j = social.GraphJson("GET", "/me/photos", token);
  if (j.is_object() && j.contains("data"))
    for (const auto& p : j["data"]) ids.push_back(p.value("id", ""));
  return ids;
}

// Collects the engine's log while it lives. The sink holds a pointer to this object, so it must
// not be copied or moved, and the destructor takes the sink out before the lines go. Each line is
// copied, as the view need not outlive the call.
struct LogLines {
  LogLines() {
    engine::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() { engine::SetLogSink(nullptr); }
  bool Has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  }
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(SocialGameTest, TheScreenshotPostSendsTheDrawnFrameAsAPngAndNothingWhereNothingIsDrawn) {
  KeepLogin(anaToken, ana);
  Home();
  // Installed only after the start, so the lines checked below come from the screenshots and not
  // from the loading.
  LogLines log;
  // Headless, no frame is drawn: nothing to post, and the player's game goes on.
  Fb()->TakeScreenshot();
  Frames(30);
  // The log line is the sign that the request was dropped on purpose; the empty photo list alone
  // could also mean a post still on its way.
  EXPECT_TRUE(log.Has("no screenshot is posted"));
  EXPECT_TRUE(PhotoIds(*social, anaToken).empty());
#ifndef ZEM_HAVE_BACKENDS
  // A build without a renderer stops here, after the headless half has been checked.
  GTEST_SKIP() << "no renderer in this build";
#else
  // The game drawn as the desktop draws it (offscreen here; a window under a display).
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The window's 480 by 800 is also the size the posted picture must have further down.
  engine::DriverOptions o;
  o.window.width = 480;
  o.window.height = 800;
  o.window.hidden = true;
  o.window.vsync = false;
  o.sound = false;
  std::string why;
  // Kept to the end of the process: closing it unloads Mesa, whose blocks then look leaked to LeakSanitizer.
  static engine::SdlDriver* driver = engine::SdlDriver::Create(o, &why).release();
  // A machine without a graphics context skips the rest instead of failing, with the driver's
  // reason in the message.
  if (!driver) GTEST_SKIP() << "no GL ES 3.0 context here: " << why;
  driver->ui().spriteDir = std::string(ZEM_SOURCE_CONTENT_DIR) + "/ui/icons";
  // Frame() moves the game on and EndFrame draws the world; a waiting capture is served by the
  // drawing, not by Frame() alone.
  auto drawnFrame = [&] {
    Frame();
    driver->EndFrame(world);
  };
  for (int i = 0; i < 5; ++i) drawnFrame();

  // The frame the game posts, and the same frame as the test reads it.
  engine::ScreenCapture::Picture seen;
  Fb()->TakeScreenshot();
  // Asked for before the same drawn frame as the game's own screenshot, so both get one picture
  // and can be compared byte for byte. The picture is copied inside the callback; a null pointer
  // leaves seen empty, and the size checks below then fail.
  engine::ScreenCapture::Request([&](const engine::ScreenCapture::Picture* p) {
    if (p) seen = *p;
  });
  EXPECT_TRUE(engine::ScreenCapture::Waiting()) << "taken once the frame is drawn, not before";
  drawnFrame();
  ASSERT_EQ(seen.width, 480);
  ASSERT_EQ(seen.height, 800);
  // The upload goes on after the frame is drawn, and its log line tells when the server has taken
  // it.
  ASSERT_TRUE(PlayUntil([&] { return log.Has("Post image OK"); }, 10.0f));
  const auto ids = PhotoIds(*social, anaToken);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(social->GraphJson("GET", "/me/photos", anaToken)["data"][0]["name"], "Screenshot.png");
  // Fetches the stored bytes back, so the comparison covers encoding, upload and storage together.
  const zem::test::HttpAnswer photo = social->Graph("GET", "/me/photos/" + ids[0], anaToken);
  ASSERT_EQ(photo.status, 200);
  EXPECT_EQ(photo.headers.at("content-type"), "image/png");
  platform::DecodedPicture png;
  ASSERT_TRUE(platform::DecodePicture(photo.body, png, &why)) << why;
  ASSERT_EQ(png.width, 480);
  ASSERT_EQ(png.height, 800);
  // Pixel for pixel the frame that was drawn, and that frame is the home screen, not a blank.
  size_t differ = 0;
  std::map<uint32_t, size_t> colours;
  // The decoded PNG has four bytes per pixel and the captured frame three, hence the two offsets:
  // pixel 10 starts at byte 40 in one and at byte 30 in the other. The alpha must be full
  // everywhere.
  for (size_t i = 0, n = static_cast<size_t>(png.width) * png.height; i < n; ++i) {
    const uint8_t* a = &png.rgba[i * 4];
    const uint8_t* b = &seen.rgb[i * 3];
    if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != 255) ++differ;
    // Packs red, green and blue into one number as the key for counting.
    ++colours[(a[0] << 16) | (a[1] << 8) | a[2]];
  }
  EXPECT_EQ(differ, 0u);
  // An empty or plain frame would also match itself, so the picture needs more than 200 colours,
  // and its most frequent one must cover less than half of the 384000 pixels.
  size_t most = 0;
  for (const auto& [c, count] : colours) most = std::max(most, count);
  EXPECT_GT(colours.size(), 200u);
  EXPECT_LT(most, static_cast<size_t>(png.width) * png.height / 2) << "one colour fills half the picture";
  // Another player cannot read it.
  social->SignUp("bob", "Bob");
  // Bob's token is valid, but the photo belongs to Ana's account, so he gets 404.
  EXPECT_EQ(social->Graph("GET", "/me/photos/" + ids[0], social->Token("bob")).status, 404);
  // The driver lives on after this test, so its reader is taken out and later tests are without a
  // drawn frame again.
  engine::ScreenCapture::SetReader(nullptr);
#endif
}

TEST_F(SocialGameTest, BackFromTheBackgroundTheNetworkHearsTheAppIsActiveOncePerReturn) {
  KeepLogin(anaToken, ana);
  Home();
  EXPECT_EQ(network->Activations(), 1) << "the start-up's activation";
  struct Step {
    std::vector<bool> posted;  // what the device says before a frame
    int activations;
  };
  // The counts add up over the steps: 1 from the start-up, 2 after the first return, 3 after the
  // next, and 5 after the two returns in the last step. A second true without a false between is
  // no new return.
  const Step steps[] = {
      {{true}, 1},                      // already in front: nothing
      {{false}, 1},                     // sent behind
      {{true, true}, 2},                // back (foreground and focus gained): once
      {{false, true}, 3},               // away and back within one frame
      {{false, true, false, true}, 5},  // twice
  };
  for (const Step& s : steps) {
    // The changes wait until the next Frame(), which handles them in order, so leaving and
    // returning between two frames is not lost.
    for (bool f : s.posted) engine::AppFocus::Post(f);
    Frame();
    EXPECT_EQ(network->Activations(), s.activations) << ::testing::PrintToString(s.posted);
  }
  EXPECT_TRUE(network->IsLoggedIn());

  // A network not started yet is started on the return, then hears it.
  platform::SocialServiceSettings settings;
  settings.graphBase = base + "social/";
  // Reads the same secret store as the fixture's network, so it can find the kept login, but it
  // has not been started.
  platform::SocialServiceNetwork fresh(settings,
                                       std::make_unique<platform::FileSecretStore>(secrets.Path() + "/secrets"));
  platform::SocialNetwork::SetCurrent(&fresh);
  // The return needs a leaving first, as the game is in front at this point.
  engine::AppFocus::Post(false);
  engine::AppFocus::Post(true);
  Frame();
  EXPECT_TRUE(fresh.IsInitialized());
  EXPECT_EQ(fresh.Activations(), 1);
  EXPECT_TRUE(fresh.IsLoggedIn()) << "the kept login came back with the start";
  // fresh is a local object, so the fixture's network is put back before it goes.
  platform::SocialNetwork::SetCurrent(network.get());
}

TEST_F(SocialGameTest, ALoginThatRanOutWhileTheGameWasAwayLeavesTheSecretStoreOnItsReturn) {
  Home();
  // Written after Home(), so the running game did not start with this login; only the network made
  // below reads it. It is good for two seconds.
  KeepLogin(anaToken, ana, 2);
  platform::SocialServiceSettings settings;
  settings.graphBase = base + "social/";
  platform::SocialServiceNetwork kept(settings,
                                      std::make_unique<platform::FileSecretStore>(secrets.Path() + "/secrets"));
  kept.Init(nullptr);
  // Checked while the login is still valid, so the logout below can only come from the time spent
  // away.
  ASSERT_TRUE(kept.IsLoggedIn());
  platform::SocialNetwork::SetCurrent(&kept);
  engine::AppFocus::Post(false);
  Frame();
  // Longer than the login's two seconds, and spent in the background with no frame played.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  engine::AppFocus::Post(true);
  Frame();
  // The return still counts as an activation although the login has run out.
  EXPECT_EQ(kept.Activations(), 1);
  EXPECT_FALSE(kept.IsLoggedIn());
  struct stat st {};
  EXPECT_NE(stat((secrets.Path() + "/secrets/social-token-zembrick").c_str(), &st), 0) << "the token was dropped";
  platform::SocialNetwork::SetCurrent(network.get());
}

namespace {

// Whatever program on this machine reaches the login's local port first: it
// sends a broken answer instead of the service's.
class BrokenAnswerBrowser : public platform::WebBrowser {
 public:
  // Joins the thread if Open started one; a browser that was never opened has none.
  ~BrokenAnswerBrowser() override {
    if (thread_.joinable()) thread_.join();
  }
  bool Open(const std::string& address) override {
    // The redirect address is percent-encoded inside the login address, so the port's digits
    // follow "%3A". std::stoi stops at the first character that is not a digit.
    const std::string key = "redirect_uri=http%3A%2F%2F127.0.0.1%3A";
    const size_t at = address.find(key);
    if (at == std::string::npos) return false;
    const int port = std::stoi(address.substr(at + key.size()));
    // "%zz" is not a hexadecimal escape and "%4" is cut short, so neither value can be decoded.
    // The server's login page is never visited.
    thread_ = std::thread([port, this] { zem::test::HttpClient(port).Get("/callback?state=%zz&code=%4"); });
    return true;
  }
  std::thread thread_;
};

}  // namespace

TEST_F(SocialGameTest, ABrokenAnswerOnTheLoginsLocalPortFailsTheLoginAndTheGameGoesOn) {
  Home();
  BrokenAnswerBrowser broken;
  platform::WebBrowser::SetCurrent(&broken);
  std::optional<platform::LoginResult> result;
  // Calls the network directly instead of pressing the button, so the test can read the login
  // result itself.
  network->LogInWithReadPermissions({"public_profile"}, [&](const platform::LoginResult& r) { result = r; });
  ASSERT_TRUE(PlayUntil([&] { return result.has_value(); }, 10.0f));
  EXPECT_EQ(result->error, "the login answer did not match this login");
  EXPECT_FALSE(network->IsLoggedIn());
  // The failed attempt has ended and is not left waiting for a better answer.
  EXPECT_FALSE(network->LoginWaiting());
  // broken is a local object, so the fixture's browser is put back before it is destroyed.
  platform::WebBrowser::SetCurrent(browser.get());
  // A few more frames show that the game keeps running after the failed login.
  Frames(10);
}
