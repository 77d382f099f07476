/*
 * Fills the rival lists in Modules through timed checks, so no call here waits for the network.
 * CallStart empties the lists and starts the post; CheckPost and PostScoreWorld then run side by
 * side and meet at statusPost. Once that is true, the country list is requested and CheckCountry
 * sorts its rows into names, scores and avatars that share one index.
 */
#include "game/online/LoadListEnemy.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/online/PostRecord.h"

void LoadListEnemy::CallStart() {
  statusPost = false;
  Modules::fbAvatarEnemy.clear();
  Modules::fbNameEnemy.clear();
  Modules::fbHighScore.clear();
  // Drops checks still due from the previous run, which would otherwise poll the new exchange as
  // well.
  CancelInvoke();
  if (Modules::countryEnemy == 1) {
    post_ = post_record::Start(statusPost);
    if (post_.Started()) Invoke("CheckPost", Modules::requestTime);
    PostScoreWorld();
    return;
  }
  // Rivals from social-network friends come with the social network.
  if (GameHooks::loadFriendRivals) GameHooks::loadFriendRivals();
}

void LoadListEnemy::CheckPost() {
  if (!post_.Step(Modules::requestTime, Modules::maxTime)) return Invoke("CheckPost", Modules::requestTime);
  post_record::Finish(post_, statusPost);
  post_ = {};
}

void LoadListEnemy::PostScoreWorld() {
  if (!statusPost) return Invoke("PostScoreWorld", 1.0f);
  country_ = score_service::Exchange(
      platform::Http::PostForm(Modules::linkGetCountry, score_service::CountryListForm(), Modules::maxTime + 5.0f));
  Invoke("CheckCountry", Modules::requestTime);
}

void LoadListEnemy::CheckCountry() {
  if (!country_.Step(Modules::requestTime, Modules::maxTime)) return Invoke("CheckCountry", Modules::requestTime);
  // Error and body are taken out before the exchange is reset, since both come from it.
  const std::string error = country_.Error();
  const std::string body = country_.Body();
  country_ = {};
  if (!error.empty()) return engine::Log("rivals: country list failed: " + error);
  if (score_service::IsNoList(body)) return;
  std::vector<score_service::TopListRow> rows;
  std::string why;
  if (!score_service::ParseTopList(body, rows, &why)) return engine::Log("rivals: " + why);
  for (const score_service::TopListRow& row : rows) {
    char* end = nullptr;
    const long score = std::strtol(row.score.c_str(), &end, 10);
    // The whole text must be a number: "120" passes, "12a" stops at the "a" and discards the
    // rivals already added too.
    if (row.score.empty() || *end != '\0') {
      engine::Log("rivals: the score \"" + row.score + "\" is not a whole number; list dropped");
      Modules::fbNameEnemy.clear();
      Modules::fbHighScore.clear();
      Modules::fbAvatarEnemy.clear();
      return;
    }
    // With a best of 500, a row of 499 is skipped and one of 500 stays.
    if (static_cast<float>(score) < Modules::totalScore) continue;
    Modules::fbNameEnemy.push_back(row.name);
    Modules::fbHighScore.push_back(static_cast<float>(score));
    Modules::fbAvatarEnemy.push_back(row.avatar);
  }
}
