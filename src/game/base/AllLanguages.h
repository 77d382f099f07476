#pragma once
// The game's languages, in table order (the index is Modules::indexLanguage),
// with their flags and font sets, and the reading of the text table
// (GameTexts) in the current language.
//
// Sections: languages | resources | texts.
#include <string>
#include <vector>

#include "game/base/Modules.h"

class AllLanguages {
 public:
  // ---- languages
  static const std::string gameName;
  static const std::vector<std::string> listLangShort;  // stored under "SaveSetLanguage"
  static const std::vector<std::string> listLanguage;   // names, each in its own language
  static const std::vector<bool> listSupport;           // false: not offered, not accepted
  // Index of a short code in listLangShort, -1 when absent.
  static int IndexOfShort(const std::string& code);
  static bool Supported(int index);

  // ---- resources: replaced by the scene's resource holder. The fonts are
  // names the text renderer knows ("JP-A": Japanese, set A); until the
  // holder hands its lists over, each language has its own two sets.
  static std::vector<Picture> listIconLang;
  static std::vector<std::string> listFontLangA;
  static std::vector<std::string> listFontLangB;
  static void ResetResources();
  // Font of set A or B for a language ("" when the list has no entry for it).
  static std::string FontA(int language);
  static std::string FontB(int language);

  // ---- texts in the current language
  static std::string Text(const std::string& field);
  static std::string Item(const std::string& field, size_t item);
  // The player's name when there is none.
  static std::string TopNoName(int language);
};
