#pragma once
// The shown texts of the main screen and its small helpers, read from data
// files (data/texts/*.json): { "texts": { "menuTapToPlay": ["Tap to play",
// "...", ...] } }, one entry per language in the order of
// AllLanguages::listLangShort. A language without its own entry shows the
// English one, so a half-translated file never leaves a label empty.
#include <string>
#include <unordered_map>
#include <vector>

class GameTexts {
 public:
  // Adds the texts of one file; DataError naming the file when malformed.
  static void LoadFile(const std::string& path);
  static void LoadText(const std::string& json, const std::string& fileName);
  // The text in the current language (Modules::indexLanguage). An unknown
  // key comes back as the key itself, which makes a missing text visible.
  static std::string Get(const std::string& key);
  static std::string Get(const std::string& key, int language);
  static bool Has(const std::string& key);
  // An item of a nested text (a list of items, each a list per language:
  // "otherNameItemBonus": [["COIN PACKAGE", ...], ...]).
  static std::string GetItem(const std::string& key, int item);
  static void Clear();

 private:
  static std::unordered_map<std::string, std::vector<std::string>>& Table();
};
