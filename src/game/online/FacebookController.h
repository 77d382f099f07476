#pragma once
// The game's side of the social network: the login (with the first login's
// bonus), the player's first name and picture, the player's best score kept
// as the app's score on the network, the friends board built from the
// friends' app scores, and the friends as a run's rivals when the rival mode
// is not "Country". One object of the first scene, alive across scene loads
// and reached through Modules::facebookController. It speaks through
// platform::SocialNetwork::Current(); with none, nobody is logged in.
//
// Sections: fields | entry and login | scores and the board | pictures |
// scene controls | a run's friend rivals | lifecycle.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "platform/SocialNetwork.h"

class FacebookController : public engine::Component {
  ZEM_COMPONENT(FacebookController)
  static void Declare(engine::TypeBuilder<FacebookController>& t);

  struct ScoreEntry {
    int64_t score = 0;
    std::string name, id;
  };

  // ---- fields
  engine::Ref<engine::GameObject> panelListFriend;  // board template: "Content" holding the row "Item"
  engine::Ref<engine::GameObject> panelGetInfo;     // the board built from the last scores answer
  bool isPostDone = false;
  bool isGetDone = false;
  bool getEnemy = false;
  bool checkScore = false;
  int oldScore = 0;
  bool postNewScore = false;
  std::vector<ScoreEntry> scoresList;

  // The scene's controller, or null.
  static FacebookController* Instance();
  // A user is logged in on the network in use.
  static bool LoggedIn();

  // ---- entry and login
  void SetInit();
  void DealWithFBMenus(bool isLoggedIn);
  void FBlogin();
  void LoginReadCallback(const platform::LoginResult& result);
  void LoginPublishCallback(const platform::LoginResult& result);
  void DisplayUsername(const platform::GraphResult& result);
  void DisplayProfilePic(const platform::GraphResult& result);

  // ---- scores and the board
  // true: a best-score post (the network's own score is checked first); false: the post itself.
  void PostScore(bool check);
  void GetScores();
  void OnPostScore(const platform::GraphResult& result);
  void OnGetScore(const platform::GraphResult& result);
  static std::vector<ScoreEntry> DeserializeScores(const std::string& text);

  // ---- pictures
  // "/" + id + "/picture", then "?g" and "&width=", "&height=", "&type=" for each option given.
  static std::string GetPictureURL(const std::string& id, std::optional<int> width = std::nullopt,
                                   std::optional<int> height = std::nullopt,
                                   std::optional<std::string> type = std::nullopt);
  // The graph address (a setting) + id + "/picture?g&width=128&height=128".
  static std::string PublicPictureURL(const std::string& id);

  // ---- scene controls
  void ShareWithFriends();
  void InviteFriends();
  void TakeScreenshot();
  void OnPostScreenShot(const platform::GraphResult& result);

  // ---- a run's friend rivals (the run start, when countryEnemy is not 1)
  void LoadFriendRivals();
  void PostScoreFBNew();
  void GetScoreFBNew();

  // ---- lifecycle
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
  // Back from the background: the network hears that the app is active again.
  void OnAppResume();

 private:
  int focusListener_ = 0;
};
