#pragma once
// The four goods of the shop's buy list by their codes (2 hoverboard, 3 chest
// box, 4 head start, 5 score booster): the stock each one fills, its cap, how
// the stock is stored and the row's note line. The prices are not here: they
// are the numbers on the price labels (data/ui/shop.json).
#include <string>

class ShopGoods {
 public:
  struct Good {
    int code = -1;
    int* stock = nullptr;  // none: used at once (the chest box)
    int* cap = nullptr;
    void (*save)() = nullptr;
  };
  // nullptr for a code that names no good.
  static const Good* Of(int codeItem);
  // The row's normal note: "Total: N" for stocked goods, "Use right after
  // purchase" for the chest box, in the current language.
  static std::string NoteLine(int codeItem);
  // Reads a price label as the price it shows. False, for a label that is
  // not a plain whole number of at most nine digits or that shows 0: such a
  // label sells nothing.
  static bool ReadPrice(const std::string& label, int& price);
};
