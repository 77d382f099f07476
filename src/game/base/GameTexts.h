#pragma once
// The text table: every shown text in the eleven languages, read from data
// files under data/texts/. Three kinds of file:
//   {"language": "RU", "texts": {"menuTapToPlay": "...", "heroInfoHero": ["...", ...]}}
//       one language's texts (a list is a nested field, one text per item);
//   {"texts": {"menuTapToPlay": ["Tap to play", "...", ...]}}
//       texts of one feature, one entry per language in the order of
//       AllLanguages::listLangShort (a list of such lists is a nested field);
//   {"fields": {"menuTapToPlay": {"font": "A"}, "heroInfoHero": {"font": "-", "items": 7}}}
//       the fields every language must have, with the font set that shows them.
// A key given by several files: the entry with more languages wins, and the
// one-language files (the table itself) win over a feature file with as many,
// so a feature's English-only entry gives way to the table; two feature files
// with as many languages that differ are a DataError naming both.
// "{gameName}" and "{coinBonusInvite}" are filled in as a file is read, with
// the values they hold then. A language without its own text shows English.
//
// Sections: loading | reading | the field list and checks.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GameTexts {
 public:
  // ---- loading
  // Adds the texts of one file; DataError naming the file when malformed.
  static void LoadFile(const std::string& path);
  static void LoadText(const std::string& json, const std::string& fileName);
  // Every .json file under the folder (and its sub-folders), read first and
  // settled once, so the outcome never hangs on the order of the files.
  static void LoadFolder(const std::string& folder);
  static void Clear();

  // ---- reading
  // The text in the current language (Modules::indexLanguage). An unknown
  // key comes back as the key itself, which makes a missing text visible.
  static std::string Get(const std::string& key);
  static std::string Get(const std::string& key, int language);
  // One item of a nested field; "" when the item does not exist.
  static std::string GetItem(const std::string& key, size_t item);
  static std::string GetItem(const std::string& key, size_t item, int language);
  static size_t ItemCount(const std::string& key);
  static bool Has(const std::string& key);
  // The language's own text, "" when it has none (no English stand-in).
  static std::string Own(const std::string& key, int language);
  static std::string OwnItem(const std::string& key, size_t item, int language);
  // Every key of the table, sorted.
  static std::vector<std::string> Keys();
  // Key whose text in `language` is exactly `text` (first in key order), "" if none.
  static std::string KeyOfText(const std::string& text, int language);

  // ---- the field list and checks
  struct Field {
    std::string name;
    char font = '-';   // 'A', 'B' or '-' (the label keeps its own)
    size_t items = 0;  // 0: a plain text; else the items of a nested field
    std::string shownBy;
  };
  static const std::vector<Field>& Fields();
  // The font set the field is shown with ('-' when unknown).
  static char FontOf(const std::string& key);
  // Keys given by more than one file, and which file's entry won.
  static const std::vector<std::string>& Overrides();

 private:
  struct Entry {
    std::vector<std::string> texts;               // per language
    std::vector<std::vector<std::string>> items;  // nested: per item, per language
    std::string source;
    int Languages() const;
    bool operator==(const Entry& o) const { return texts == o.texts && items == o.items; }
  };
  struct Source;
  static void Parse(const std::string& json, const std::string& fileName);
  static void Settle();
  static std::vector<std::unique_ptr<Source>>& Sources();
  static std::unordered_map<std::string, Entry>& Table();
};
