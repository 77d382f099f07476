/*
 * Runs login, score exchange, the friends board and pictures as chains of network callbacks, with
 * OnUpdate polling the network each frame. Callbacks that need the controller reach it through a
 * Ref and drop the answer when it is gone. A rival load posts before it reads: PostScore(true)
 * fetches the player's own score, OnGetScore compares it, PostScore(false) posts, and OnPostScore
 * sets isPostDone, which lets GetScoreFBNew ask for the friends. Both kinds of score answer arrive
 * in OnGetScore, and checkScore tells them apart, so it must not change while a request is out.
 */
#include "game/online/FacebookController.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/app/ScreenCapture.h"
#include "engine/core/AppFocus.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PictureStore.h"
#include "game/base/GameSettings.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "platform/PictureDecode.h"
#include "platform/PngEncode.h"

using engine::GameObject;
using platform::GraphResult;
using platform::SocialNetwork;

namespace {

const std::vector<std::string> kReadPermissions = {"user_friends", "public_profile", "email"};
const std::vector<std::string> kPublishPermissions = {"publish_actions"};

// A picture answer cut to its 128 x 128 region from the lower-left corner
// and stored under `name`; "" when it is not a picture.
std::string StorePicture(const std::string& bytes, const std::string& name) {
  platform::DecodedPicture decoded;
  std::string why;
  // An empty answer returns "" without a log line, since only a failed decode can fill in a
  // reason.
  if (bytes.empty() || !platform::DecodePicture(bytes, decoded, &why)) {
    if (!why.empty()) engine::Log("social: a picture did not decode: " + why);
    return "";
  }
  platform::DecodedPicture cut = platform::CutFromLowerLeft(decoded, 128, 128);
  return engine::PictureStore::Set(name, cut.width, cut.height, std::move(cut.rgba)) ? name : "";
}

// Picture names stay plain whatever an id holds.
std::string PictureNameOf(const std::string& id) {
  std::string s = "social-";
  // Everything but letters and digits becomes an underscore, so "12-a" gives "social-12_a". The
  // cast matters because isalnum is undefined for negative char values.
  for (char c : id) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return s;
}

}  // namespace

void FacebookController::Declare(engine::TypeBuilder<FacebookController>& t) {
  t.Field("panelListFriend", &FacebookController::panelListFriend)
      .Field("panelGetInfo", &FacebookController::panelGetInfo)
      .Field("isPostDone", &FacebookController::isPostDone)
      .Field("isGetDone", &FacebookController::isGetDone)
      .Field("getEnemy", &FacebookController::getEnemy)
      .Field("checkScore", &FacebookController::checkScore)
      .Field("oldScore", &FacebookController::oldScore)
      .Field("postNewScore", &FacebookController::postNewScore);
  // LoadFriendRivals and the two repeating methods use PostScoreFBNew and GetScoreFBNew as
  // strings, so a rename must change those places too.
  t.Routine("FBlogin", &FacebookController::FBlogin)
      .Routine("GetScores", &FacebookController::GetScores)
      .Routine("SetInit", &FacebookController::SetInit)
      .Routine("ShareWithFriends", &FacebookController::ShareWithFriends)
      .Routine("InviteFriends", &FacebookController::InviteFriends)
      .Routine("TakeScreenshot", &FacebookController::TakeScreenshot)
      .Routine("PostScoreFBNew", &FacebookController::PostScoreFBNew)
      .Routine("GetScoreFBNew", &FacebookController::GetScoreFBNew);
}

FacebookController* FacebookController::Instance() {
  GameObject* o = Modules::facebookController.Get();
  return o ? o->GetComponent<FacebookController>() : nullptr;
}

bool FacebookController::LoggedIn() {
  SocialNetwork* n = SocialNetwork::Current();
  return n && n->IsLoggedIn();
}

// ---- lifecycle

void FacebookController::OnCreate() {
  // Only a root object is asked to survive scene loads; one below a parent is not.
  if (!transform().parent()) world().KeepAcrossScenes(gameObject());
  Modules::facebookController = gameObject();
  engine::Ref<FacebookController> self(this);
  focusListener_ = engine::AppFocus::Add([self](bool inFront) {
    if (FacebookController* c = self.Get(); c && inFront) c->OnAppResume();
  });
  SocialNetwork* n = SocialNetwork::Current();
  if (!n) return;
  // SetInit runs as soon as the network is ready, so a user who is still logged in gets a name and
  // picture without tapping login again.
  auto ready = [self] {
    SocialNetwork* net = SocialNetwork::Current();
    if (net) net->ActivateApp();
    if (FacebookController* c = self.Get()) c->SetInit();
  };
  if (n->IsInitialized())
    ready();
  else
    n->Init(ready);
}

void FacebookController::OnUpdate() {
  if (SocialNetwork* n = SocialNetwork::Current()) n->Poll();
}

void FacebookController::OnAppResume() {
  SocialNetwork* n = SocialNetwork::Current();
  if (!n) return;
  // ActivateApp is called only on an initialised network; otherwise it waits for the Init below.
  // Unlike the start in OnCreate, this path does not request the name and picture.
  if (n->IsInitialized()) return n->ActivateApp();
  n->Init([] {
    if (SocialNetwork* net = SocialNetwork::Current()) net->ActivateApp();
  });
}

void FacebookController::OnDestroy() {
  engine::AppFocus::Remove(focusListener_);
  // The shared reference is cleared only while it still points here, so a controller that
  // registered later stays reachable.
  if (Modules::facebookController.Get() == gameObject()) Modules::facebookController.Reset();
}

// ---- entry and login

void FacebookController::SetInit() { DealWithFBMenus(LoggedIn()); }

void FacebookController::DealWithFBMenus(bool isLoggedIn) {
  SocialNetwork* n = SocialNetwork::Current();
  if (!isLoggedIn || !n) return;
  engine::Ref<FacebookController> self(this);
  // The name and the picture are separate requests, and neither handler relies on the other having
  // run. The user id is set below without waiting for either.
  n->API("/me?fields=first_name", "GET", {}, [self](const GraphResult& r) {
    if (FacebookController* c = self.Get()) c->DisplayUsername(r);
  });
  n->API("/me/picture?type=square&height=128&width=128", "GET", {}, [self](const GraphResult& r) {
    if (FacebookController* c = self.Get()) c->DisplayProfilePic(r);
  });
  Modules::fbID = n->UserId();
}

void FacebookController::FBlogin() {
  SocialNetwork* n = SocialNetwork::Current();
  if (!n) return engine::Log("social: no social network to log in to");
  engine::Ref<FacebookController> self(this);
  n->LogInWithReadPermissions(kReadPermissions, [self](const platform::LoginResult& r) {
    if (FacebookController* c = self.Get()) c->LoginReadCallback(r);
  });
}

void FacebookController::LoginReadCallback(const platform::LoginResult& result) {
  if (!result.error.empty()) return engine::Log("social: login failed: " + result.error);
  SocialNetwork* n = SocialNetwork::Current();
  // Success is judged by the network's own state; the result serves only for the error and the
  // cancelled message.
  const bool in = LoggedIn();
  if (in) {
    engine::Log("social: logged in");
    engine::Ref<FacebookController> self(this);
    // The publish request goes out only after the read login has succeeded. Its answer is not
    // waited for: the bonus and the menu requests below go ahead whatever the player chooses.
    n->LogInWithPublishPermissions(kPublishPermissions, [self](const platform::LoginResult& r) {
      if (FacebookController* c = self.Get()) c->LoginPublishCallback(r);
    });
    // The first login's bonus, paid once for good.
    if (Modules::bonusFacebook == "No") {
      // Only the exact text "No" pays. Any other value, an empty one included, counts as already
      // paid.
      Modules::totalCoin += 10000;
      Modules::SaveCoin();
      if (GameObject* page = Modules::containAchievement.Get(); page && page->activeInHierarchy())
        if (GameObject* coins = page->FindDescendant("TextCoin"))
          UiControl::SetText(coins, std::to_string(Modules::totalCoin));
      Modules::bonusFacebook = "Yes";
      Modules::SaveBonusFacebook();
    }
  } else {
    engine::Log(result.cancelled ? "social: login cancelled" : "social: not logged in");
  }
  DealWithFBMenus(in);
}

void FacebookController::LoginPublishCallback(const platform::LoginResult& result) {
  // The publish permission's answer changes nothing here; a refusal shows
  // later as a score post that the network declines.
  (void)result;
}

void FacebookController::DisplayUsername(const GraphResult& result) {
  if (!result.error.empty()) return engine::Log("social: name: " + result.error);
  // The type is checked first because get throws on a value that is not a string. An answer
  // without a usable first name leaves fbName as it was.
  if (result.dict.is_object() && result.dict.contains("first_name") && result.dict["first_name"].is_string())
    Modules::fbName = result.dict["first_name"].get<std::string>();
}

void FacebookController::DisplayProfilePic(const GraphResult& result) {
  // The bytes decide, not the error text: an answer with neither ends here silently.
  if (result.picture.empty()) {
    if (!result.error.empty()) engine::Log("social: picture: " + result.error);
    return;
  }
  SocialNetwork* n = SocialNetwork::Current();
  const std::string id = n ? n->UserId() : std::string();
  const std::string name = StorePicture(result.picture, PictureNameOf(id.empty() ? "me" : id));
  // The shared avatar fields change only once the picture is stored, so a failed load keeps the
  // earlier picture.
  if (name.empty()) return;
  Modules::fbMyAvatar = name;
  Modules::fbLinkAvatar = PublicPictureURL(id);
  engine::Log("social: picture address " + Modules::fbLinkAvatar);
}

// ---- scores and the board

void FacebookController::PostScore(bool check) {
  SocialNetwork* n = SocialNetwork::Current();
  if (check) {
    // This call only starts the check. OnGetScore comes back with PostScore(false) once the
    // player's own score has been answered.
    checkScore = true;
    GetScores();
    return;
  }
  // Cleared before posting so that the next GetScores asks for the friends and not for the
  // player's own score. As for rounding, a total of 2500.5 is sent as 2500 and 2501.5 as 2502.
  checkScore = false;
  // Half-way goes to the even neighbour (the default rounding mode).
  const long long score =
      postNewScore ? static_cast<long long>(std::nearbyint(Modules::totalScore)) : static_cast<long long>(oldScore);
  engine::Ref<FacebookController> self(this);
  auto answer = [self](const GraphResult& r) {
    if (FacebookController* c = self.Get()) c->OnPostScore(r);
  };
  // Without a network the handler still gets an error answer, so isPostDone is set and whatever
  // waits for it can go on.
  if (!n) {
    GraphResult none;
    none.error = "no social network";
    return answer(none);
  }
  n->API("/me/scores", "POST", {{"score", std::to_string(score)}}, answer);
}

void FacebookController::GetScores() {
  SocialNetwork* n = SocialNetwork::Current();
  engine::Ref<FacebookController> self(this);
  auto answer = [self](const GraphResult& r) {
    if (FacebookController* c = self.Get()) c->OnGetScore(r);
  };
  // The error answer goes through OnGetScore like a real one, so the board is rebuilt empty and a
  // pending check still moves on to its post.
  if (!n) {
    GraphResult none;
    none.error = "no social network";
    return answer(none);
  }
  // A check reads only the player's own score; otherwise the app's scores are read for the board.
  if (checkScore)
    n->API("/" + n->UserId() + "/scores", "GET", {}, answer);
  else
    n->API("/app/scores?fields=score,user.limit(30)", "GET", {}, answer);
}

void FacebookController::OnPostScore(const GraphResult& result) {
  engine::Log("Post score " + (result.error.empty() ? result.rawText : result.error + " " + result.rawText));
  // Done either way, so the friends' request follows.
  isPostDone = true;
}

std::vector<FacebookController::ScoreEntry> FacebookController::DeserializeScores(const std::string& text) {
  std::vector<ScoreEntry> out;
  // With exceptions switched off, bad text parses to a discarded value. That is not an object, so
  // the result is an empty list.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("data") || !j["data"].is_array()) return out;
  for (const auto& e : j["data"]) {
    // An entry needs a numeric score and a user object, or it is skipped. A missing name or id
    // does not drop it and becomes an empty string.
    if (!e.is_object() || !e.contains("score") || !e["score"].is_number() || !e.contains("user") ||
        !e["user"].is_object())
      continue;
    const auto& u = e["user"];
    ScoreEntry s;
    // A fractional score is cut toward zero, so 99.9 becomes 99.
    s.score =
        e["score"].is_number_integer() ? e["score"].get<int64_t>() : static_cast<int64_t>(e["score"].get<double>());
    s.name = u.contains("name") && u["name"].is_string() ? u["name"].get<std::string>() : "";
    s.id = u.contains("id") && u["id"].is_string() ? u["id"].get<std::string>() : "";
    out.push_back(std::move(s));
  }
  return out;
}

void FacebookController::OnGetScore(const GraphResult& result) {
  // Rivals are gathered only from a friends answer that LoadFriendRivals asked for, not from the
  // check of the player's own score that comes before it.
  const bool rivals = getEnemy && Modules::countryEnemy != 1 && !checkScore;
  if (rivals) {
    // The three lists run in parallel, with one index meaning the same friend in each, so they
    // must be cleared and filled together.
    Modules::fbAvatarEnemy.clear();
    Modules::fbNameEnemy.clear();
    Modules::fbHighScore.clear();
  }
  if (!result.error.empty()) engine::Log("social: scores: " + result.error);
  scoresList = DeserializeScores(result.rawText);
  engine::World& w = world();
  // The previous board goes before a new one is made, so at most one is tracked. Without a
  // template no rows are built, but scores and rivals are still taken from the answer.
  if (GameObject* old = panelGetInfo.Get()) w.Destroy(old);
  panelGetInfo.Reset();
  GameObject* content = nullptr;
  GameObject* item = nullptr;
  if (GameObject* tmpl = panelListFriend.Get()) {
    GameObject* board = w.Instantiate(tmpl);
    board->SetActive(true);
    panelGetInfo = board;
    content = board->FindDescendant("Content");
    item = content ? content->FindDescendant("Item") : nullptr;
  }
  SocialNetwork* n = SocialNetwork::Current();
  for (size_t i = 1; i <= scoresList.size(); ++i) {
    const ScoreEntry& e = scoresList[i - 1];
    GameObject* row = nullptr;
    if (item) {
      // The template's own item serves as row 1 and is copied for the others. Row 1 is never
      // tinted, so the copies start in the plain colour and only rows 2, 4, 6 and so on get the
      // line colour.
      row = i == 1 ? item : w.Instantiate(item, content);
      row->SetActive(true);
      if ((i - 1) % 2 == 1)
        if (auto* bg = row->GetComponent<engine::Image>()) bg->color = Modules::colorListLine;
    }
    // Keeps the first word: "Ann Lee" gives "Ann". Without a space find returns npos, and substr
    // then takes the whole name.
    const std::string name = e.name.substr(0, e.name.find(' '));
    const int score = static_cast<int>(e.score);
    // A friend level with the player's total counts as a rival too; lower scores appear on the
    // board only.
    if (rivals && static_cast<float>(score) >= Modules::totalScore) {
      Modules::fbNameEnemy.push_back(name);
      Modules::fbHighScore.push_back(static_cast<float>(score));
      Modules::fbAvatarEnemy.push_back(PublicPictureURL(e.id));
    }
    if (checkScore) oldScore = score;
    if (!row) continue;
    UiControl::SetText(row->FindDescendant("Name"), name);
    UiControl::SetText(row->FindDescendant("Score"), std::to_string(score));
    UiControl::SetText(row->FindDescendant("Index"), std::to_string(i));
    if (!n || e.id.empty()) continue;
    // The picture may arrive after this board has been replaced, so the image is held through a
    // Ref and tested in the callback. The id is copied because e points into scoresList, which the
    // next scores answer overwrites.
    const engine::Ref<GameObject> image(row->FindDescendant("Avatar"));
    const std::string id = e.id;
    n->API(GetPictureURL(id, 128, 128), "GET", {}, [image, id](const GraphResult& r) {
      if (!r.error.empty()) return engine::Log("social: picture of " + id + ": " + r.error);
      if (!image) return;
      const std::string picture = StorePicture(r.picture, PictureNameOf(id));
      if (!picture.empty()) UiControl::SetPicture(image.Get(), picture);
    });
  }
  // No entries: an empty board, not a blank row.
  if (scoresList.empty() && item) item->SetActive(false);
  if (checkScore) {
    // The higher score is the one posted, so the network's score is not lowered. With 900 stored
    // and a total of 750 this is false and 900 is sent again; with a total of 1200 it is true and
    // 1200 is sent.
    postNewScore = static_cast<float>(oldScore) < Modules::totalScore;
    PostScore(false);
  } else {
    // Only the friends answer ends the load. Clearing getEnemy keeps a later board request from
    // refilling the rival lists.
    isGetDone = true;
    getEnemy = false;
  }
}

// ---- pictures

std::string FacebookController::GetPictureURL(const std::string& id, std::optional<int> width,
                                              std::optional<int> height, std::optional<std::string> type) {
  std::string url = "/" + id + "/picture";
  // The bare "g" opens the query so that each option can start with an ampersand, whichever comes
  // first. Id "42" with only a width of 128 gives "/42/picture?g&width=128".
  if (width || height || type) url += "?g";
  if (width) url += "&width=" + std::to_string(*width);
  if (height) url += "&height=" + std::to_string(*height);
  if (type) url += "&type=" + *type;
  return url;
}

std::string FacebookController::PublicPictureURL(const std::string& id) {
  // The id is joined straight onto the setting, so the setting must end with its own slash.
  return GameSettings::Get("social.graph") + id + "/picture?g&width=128&height=128";
}

// ---- scene controls

void FacebookController::ShareWithFriends() {
  if (SocialNetwork* n = SocialNetwork::Current()) n->FeedShare("", "Name", "CAP", "DES", "", nullptr);
}

void FacebookController::InviteFriends() {
  if (SocialNetwork* n = SocialNetwork::Current())
    n->AppRequest("This game is awesome, join me. now.", 100, "", "Invite your friends to join you", nullptr);
}

void FacebookController::TakeScreenshot() {
  // At the end of this frame, once it is drawn: the whole screen as the player sees it.
  engine::Ref<FacebookController> self(this);
  engine::ScreenCapture::Request([self](const engine::ScreenCapture::Picture* shot) {
    FacebookController* c = self.Get();
    if (!c) return;
    if (!shot) return engine::Log("social: no picture of the screen here (nothing is drawn); no screenshot is posted");
    std::string png, why;
    // The image is encoded inside the callback, while the shot's pixels are at hand; the network
    // gets the finished PNG bytes.
    if (!platform::EncodePng(shot->rgb, shot->width, shot->height, 3, png, &why))
      return engine::Log("social: the screenshot could not be made: " + why);
    auto answer = [self](const GraphResult& r) {
      if (FacebookController* fc = self.Get()) fc->OnPostScreenShot(r);
    };
    SocialNetwork* n = SocialNetwork::Current();
    if (!n) {
      GraphResult none;
      none.error = "no social network";
      return answer(none);
    }
    n->PostPicture("me/photos", "image", "Screenshot.png", png, answer);
  });
}

void FacebookController::OnPostScreenShot(const GraphResult& result) {
  if (!result.error.empty()) return engine::Log("social: screenshot: " + result.error);
  engine::Log("Post image OK");
}

// ---- a run's friend rivals

void FacebookController::LoadFriendRivals() {
  // The flags are reset and old repeats cancelled before new ones start, so a second call begins
  // afresh and an earlier isPostDone cannot release the friends request too soon.
  isPostDone = false;
  isGetDone = false;
  getEnemy = true;
  CancelInvoke("PostScoreFBNew");
  CancelInvoke("GetScoreFBNew");
  // Both repeats try at once and then every second. The first waits for a login and the second for
  // isPostDone, so their order holds however slow the network is.
  InvokeRepeating("PostScoreFBNew", 0.0f, 1.0f);
  InvokeRepeating("GetScoreFBNew", 0.0f, 1.0f);
}

void FacebookController::PostScoreFBNew() {
  if (!LoggedIn()) return;
  // Stopped before posting, or a slow answer would let the next tick post again.
  CancelInvoke("PostScoreFBNew");
  PostScore(true);
}

void FacebookController::GetScoreFBNew() {
  if (!isPostDone) return;
  CancelInvoke("GetScoreFBNew");
  // The flag is used up here. PostScore(false) has already cleared checkScore, so this GetScores
  // asks for the friends.
  isPostDone = false;
  GetScores();
}
