/*
 * Reduces a typed name to the characters listed in SaveLoadData::banKyTu, after trimming spaces
 * and tabs at both ends.
 */
#include "game/online/OnlineNames.h"

#include "game/base/SaveLoadData.h"

namespace online_names {

std::string Clean(const std::string& typed) {
  size_t a = 0, b = typed.size();
  while (a < b && (typed[a] == ' ' || typed[a] == '\t')) ++a;
  while (b > a && (typed[b - 1] == ' ' || typed[b - 1] == '\t')) --b;
  std::string out;
  // The limit counts kept characters only, so dropped ones do not use it up.
  for (size_t i = a; i < b && out.size() < kMaxLength; ++i) {
    const char c = typed[i];
    if (c == ';') continue;
    bool held = false;
    for (const std::string& k : SaveLoadData::banKyTu)
      if (k[0] == c) held = true;
    if (held) out += c;
  }
  return out;
}

}  // namespace online_names
