/*
 * Maps a draw to a kind of prize, pays that prize into its balance in Modules and builds the
 * caption for it. The functions are static and keep no state of their own. Pay returns the amount
 * to show, and for coins this is the rounded one, so Title should be given that result and not the
 * amount passed in.
 */
#include "game/progression/MysteryBoxPrize.h"

#include <algorithm>
#include <cmath>

#include "game/base/Modules.h"

// The limits are cumulative, so their order matters: 39 gives coins, 40 and 59 give keys, 60 gives
// hoverboards.
MysteryBoxPrize::Kind MysteryBoxPrize::KindOf(int r) {
  if (r < 40) return coins;
  if (r < 60) return keys;
  if (r < 75) return hoverboards;
  if (r < 90) return headStarts;
  return scoreBoosters;
}

int MysteryBoxPrize::RoundCoins(int amount) {
  // 250 is 2.5 hundreds and becomes 200, while 350 is 3.5 and becomes 400; 30 is raised to 100
  // first.
  amount = std::max(amount, 100);
  // nearbyint in the default mode rounds a half to the even number.
  return static_cast<int>(std::nearbyint(static_cast<double>(amount) / 100.0)) * 100;
}

namespace {
// Adds within a cap; a balance already above the cap is left as it is.
int AddCapped(int balance, int amount, int cap) { return balance >= cap ? balance : std::min(balance + amount, cap); }
}  // namespace

int MysteryBoxPrize::Pay(Kind kind, int amount) {
  switch (kind) {
    case coins:
      amount = RoundCoins(amount);
      Modules::totalCoin += amount;
      Modules::SaveCoin();
      break;
    case keys:
      Modules::totalKey += amount;
      Modules::SaveKey();
      break;
    case hoverboards:
      // The cap limits only the balance: with 8 held, a cap of 10 and a prize of 5, the balance
      // becomes 10 while 5 is still returned for display.
      Modules::totalSkis = AddCapped(Modules::totalSkis, amount, Modules::maxHoverboard);
      Modules::SaveSkis();
      break;
    case headStarts:
      Modules::totalHeadStart = AddCapped(Modules::totalHeadStart, amount, Modules::maxHeadstart);
      Modules::SaveHeadStart();
      break;
    case scoreBoosters:
      Modules::totalScoreBooster = AddCapped(Modules::totalScoreBooster, amount, Modules::maxScorebooster);
      Modules::SaveScoreBooster();
      break;
  }
  return amount;
}

std::string MysteryBoxPrize::Title(Kind kind, int shownAmount, const std::string& name) {
  const bool counted = kind == hoverboards || kind == headStarts || kind == scoreBoosters;
  return std::to_string(shownAmount) + (counted ? "x" : "") + " " + name;
}
