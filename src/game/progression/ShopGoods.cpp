#include "game/progression/ShopGoods.h"

#include <array>

#include "game/base/GameTexts.h"
#include "game/base/Modules.h"

namespace {
const std::array<ShopGoods::Good, 4>& Goods() {
  static const std::array<ShopGoods::Good, 4> goods = {{
      {2, &Modules::totalSkis, &Modules::maxHoverboard, &Modules::SaveSkis},
      {3, nullptr, nullptr, nullptr},
      {4, &Modules::totalHeadStart, &Modules::maxHeadstart, &Modules::SaveHeadStart},
      {5, &Modules::totalScoreBooster, &Modules::maxScorebooster, &Modules::SaveScoreBooster},
  }};
  return goods;
}
}  // namespace

const ShopGoods::Good* ShopGoods::Of(int codeItem) {
  for (const Good& g : Goods())
    if (g.code == codeItem) return &g;
  return nullptr;
}

std::string ShopGoods::NoteLine(int codeItem) {
  const Good* g = Of(codeItem);
  if (!g) return {};
  if (!g->stock) return GameTexts::Get("shopUseRight");
  return GameTexts::Get("shopTotal") + " " + std::to_string(*g->stock);
}

bool ShopGoods::ReadPrice(const std::string& label, int& price) {
  // The shop charges what the label shows, so a label that shows anything but
  // a plain number must not turn into some other price (the fast parse reads
  // "-5" or "5x" as large or negative numbers).
  if (label.empty() || label.size() > 9) return false;
  for (char c : label)
    if (c < '0' || c > '9') return false;
  price = Modules::IntParseFast(label);
  return price > 0;
}
