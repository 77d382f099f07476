/*
 * Holds the language tables, indexed by one shared language number, and answers look-ups into
 * them. The codes, names and supported list are fixed; the flag and font lists start from names
 * built out of the short codes and can be replaced, after which ResetResources builds them again.
 * Texts come from GameTexts with Modules::indexLanguage as the language.
 */
#include "game/base/AllLanguages.h"

#include <algorithm>

#include "game/base/GameTexts.h"

const std::string AllLanguages::gameName = "Zembrick - Multiplayer Runner";

// The position is the language number for the other lists here and for the texts in GameTexts, so
// a language must be added or moved in all of them together.
const std::vector<std::string> AllLanguages::listLangShort = {"EN", "RU", "FR", "DE", "ES", "PT",
                                                              "SA", "JP", "KR", "CN", "VN"};

const std::vector<std::string> AllLanguages::listLanguage = {"English", "Русский",   "Français",  "Deutsche",
                                                             "Español", "Português", "عربى",      "日本語",
                                                             "한국어",  "中文",      "Tiếng Việt"};

const std::vector<bool> AllLanguages::listSupport(11, true);

namespace {
std::vector<std::string> OwnFonts(const char* set) {
  std::vector<std::string> out;
  for (const std::string& code : AllLanguages::listLangShort) out.push_back(code + "-" + set);
  return out;
}
std::vector<Picture> OwnFlags() {
  std::vector<Picture> out;
  for (const std::string& code : AllLanguages::listLangShort) {
    std::string name = "flag_" + code;
    // "EN" gives "flag_en"; the unsigned char keeps the argument in the range tolower accepts.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    out.push_back(name);
  }
  return out;
}
std::string At(const std::vector<std::string>& list, int i) {
  // Replaced lists may be shorter, so a missing entry gives "".
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : std::string();
}
}  // namespace

// These are built from listLangShort, so they must stay below it: such statics of one file are
// initialised in the order they are defined.
std::vector<Picture> AllLanguages::listIconLang = OwnFlags();
std::vector<std::string> AllLanguages::listFontLangA = OwnFonts("A");
std::vector<std::string> AllLanguages::listFontLangB = OwnFonts("B");

void AllLanguages::ResetResources() {
  listIconLang = OwnFlags();
  listFontLangA = OwnFonts("A");
  listFontLangB = OwnFonts("B");
}

int AllLanguages::IndexOfShort(const std::string& code) {
  const auto it = std::find(listLangShort.begin(), listLangShort.end(), code);
  return it == listLangShort.end() ? -1 : static_cast<int>(it - listLangShort.begin());
}

bool AllLanguages::Supported(int index) {
  return index >= 0 && static_cast<size_t>(index) < listSupport.size() && listSupport[static_cast<size_t>(index)];
}

std::string AllLanguages::FontA(int language) { return At(listFontLangA, language); }
std::string AllLanguages::FontB(int language) { return At(listFontLangB, language); }

std::string AllLanguages::Text(const std::string& field) { return GameTexts::Get(field, Modules::indexLanguage); }

std::string AllLanguages::Item(const std::string& field, size_t item) {
  return GameTexts::GetItem(field, item, Modules::indexLanguage);
}

std::string AllLanguages::TopNoName(int language) { return GameTexts::Get("topNoName", language); }
