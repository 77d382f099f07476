#pragma once
// The game's languages, in table order (the index is Modules::indexLanguage),
// and the texts the profile load needs. The rest of the text table joins
// these lists when the screens that show it are built.
#include <string>
#include <vector>

class AllLanguages {
 public:
  static const std::vector<std::string> listLangShort;  // stored under "SaveSetLanguage"
  static const std::vector<std::string> listLanguage;   // names, each in its own language
  static const std::vector<bool> listSupport;           // false: not offered, not accepted
  static const std::vector<std::string> topNoName;      // name of a player without one

  // Index of a short code in listLangShort, -1 when absent.
  static int IndexOfShort(const std::string& code);
};
