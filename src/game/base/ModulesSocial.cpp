// Modules: sharing the game's store link on the social network and the
// hero it unlocks.
#include <algorithm>
#include <sstream>

#include "engine/core/Log.h"
#include "game/base/GameSettings.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "platform/SocialNetwork.h"

namespace {
// The default decimal text of a float: "1250" for 1250, "12.5" for 12.5.
std::string DefaultText(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

void Modules::ClickShareFB() {
  const std::string text =
      GameTexts::Get("menuInforStart") + " " + DefaultText(totalScore) + " " + GameTexts::Get("menuInforEnd");
  const std::string description = GameTexts::Get("menuInforDetail") + ". " + text;
  platform::SocialNetwork* n = platform::SocialNetwork::Current();
  if (!n) {
    engine::Log("social: no social network to share on");
    return;
  }
  n->ShareLink(linkChange + linkStoreGame, GameSettings::Get("social.share_title"), description, linkIconGame,
               [](const platform::GraphResult& r) { RewardShareFB(r.error.empty() ? r.rawText : r.error); });
}

void Modules::RewardShareFB(const std::string& result) {
  // Any answer counts, a cancelled or failed share too.
  (void)result;
  if (CheckReceivedFB()) return;
  listHeroUnlock.push_back(codeHeroReward);
  SaveListHeroUnlock();
}

bool Modules::CheckReceivedFB() {
  return std::find(listHeroUnlock.begin(), listHeroUnlock.end(), codeHeroReward) != listHeroUnlock.end();
}
