#pragma once
// The mystery box's prize rules: which prize a draw of 0..99 gives (40 %
// coins, 20 % keys, 15 % hoverboards, 15 % head starts, 10 % score
// boosters), how a coin amount is rounded, and paying a prize into the
// balances within their caps, saving each.
#include <string>

class MysteryBoxPrize {
 public:
  // In the order of the page's prize templates.
  enum Kind { coins = 0, keys = 1, hoverboards = 2, headStarts = 3, scoreBoosters = 4 };

  // The prize of a draw r in 0..99.
  static Kind KindOf(int r);
  // At least 100, then to the nearest hundred, a half to the even hundred.
  static int RoundCoins(int amount);
  // Pays `amount` of the kind (coins rounded first) and saves the balance.
  // Returns the amount shown to the player: the coins paid, else `amount`.
  static int Pay(Kind kind, int amount);
  // "250 COIN PACKAGE", "3x HOVERBOARD": the count before the prize's name.
  static std::string Title(Kind kind, int shownAmount, const std::string& name);
};
