/*
 * Loads texts from JSON and answers look-ups by key and language number. Parse checks a document
 * and adds it either to the field list or to the sources; Settle then rebuilds the whole table
 * from all sources held, so loads add up until Clear. One-language files are joined per key and
 * compete with the several-language files, and the entry covering more languages wins. The
 * look-ups read only the settled table, so texts parsed but not settled do not show.
 */
#include "game/base/GameTexts.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "content/DataLoader.h"
#include "engine/core/TypeInfo.h"
#include "game/base/AllLanguages.h"
#include "game/base/Modules.h"

namespace {

// Must match the length of AllLanguages::listLangShort, whose positions index the texts.
constexpr size_t kLanguages = 11;

// What one file said, kept until the table is settled.
struct Given {
  // From a several-language file the position is the language number; from a one-language file
  // each inner list holds a single text, at 0.
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> items;
};

std::string Fill(std::string s) {
  const std::pair<std::string, std::string> marks[] = {{"{gameName}", AllLanguages::gameName},
                                                       {"{coinBonusInvite}", std::to_string(Modules::coinBonusInvite)}};
  // The search goes on after the inserted value, so a value that held its own mark could not loop
  // for ever. Marks are filled when a file is parsed; a later change of coinBonusInvite does not
  // reach the table.
  for (const auto& [mark, value] : marks)
    for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + value.size()))
      s.replace(at, mark.size(), value);
  return s;
}

std::string TextAt(const nlohmann::json& v, const std::string& file, const std::string& path) {
  if (!v.is_string()) throw engine::DataError(file, path, "expected a text");
  return Fill(v.get<std::string>());
}

std::string LanguageWord(int n) { return std::to_string(n) + (n == 1 ? " language" : " languages"); }

}  // namespace

struct GameTexts::Source {
  std::string file;
  int language = -1;  // a one-language file, else -1
  std::map<std::string, Given> texts;
};

namespace {
std::vector<GameTexts::Field>& FieldList() {
  static std::vector<GameTexts::Field> list;
  return list;
}
std::vector<std::string>& OverrideList() {
  static std::vector<std::string> list;
  return list;
}
}  // namespace

std::vector<std::unique_ptr<GameTexts::Source>>& GameTexts::Sources() {
  static std::vector<std::unique_ptr<GameTexts::Source>> list;
  return list;
}

// Counts a language once if it has a text or any filled item: texts {"Play", "", "Jouer"} and no
// items give 2. Settle ranks candidates by this.
int GameTexts::Entry::Languages() const {
  int n = 0;
  for (size_t l = 0; l < kLanguages; ++l) {
    bool has = l < texts.size() && !texts[l].empty();
    for (const auto& item : items) has = has || (l < item.size() && !item[l].empty());
    n += has ? 1 : 0;
  }
  return n;
}

std::unordered_map<std::string, GameTexts::Entry>& GameTexts::Table() {
  static std::unordered_map<std::string, Entry> table;
  return table;
}

void GameTexts::LoadFile(const std::string& path) { LoadText(content::DataLoader::ReadFileText(path), path); }

void GameTexts::LoadText(const std::string& text, const std::string& fileName) {
  Parse(text, fileName);
  Settle();
}

// Settles once, after the last file: a tie between two differing files does no harm when a third
// covers more languages, and that is known only then.
void GameTexts::LoadFolder(const std::string& folder) {
  for (const std::string& f : content::DataLoader::ListJsonFiles(folder))
    Parse(content::DataLoader::ReadFileText(f), f);
  Settle();
}

void GameTexts::Parse(const std::string& text, const std::string& fileName) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw engine::DataError(fileName, "", e.what());
  }
  // A document with "fields" describes fields only; the return below means that "texts" beside it
  // are not read.
  if (doc.is_object() && doc.contains("fields")) {
    if (!doc["fields"].is_object()) throw engine::DataError(fileName, "/fields", "expected {FIELD: {\"font\": A|B|-}}");
    std::vector<Field> fields;
    for (auto& [key, v] : doc["fields"].items()) {
      const std::string path = "/fields/" + key;
      Field f;
      f.name = key;
      // A value of the wrong type becomes "" and fails the check below, so v is known to be an
      // object from there on.
      const std::string font =
          v.is_object() && v.contains("font") && v["font"].is_string() ? v["font"].get<std::string>() : "";
      if (font != "A" && font != "B" && font != "-")
        throw engine::DataError(fileName, path + "/font", "expected \"A\", \"B\" or \"-\"");
      f.font = font[0];
      if (v.contains("items")) {
        if (!v["items"].is_number_unsigned() || v["items"].get<size_t>() == 0)
          throw engine::DataError(fileName, path + "/items", "expected a count of items above 0");
        f.items = v["items"].get<size_t>();
      }
      if (v.contains("shownBy") && v["shownBy"].is_string()) f.shownBy = v["shownBy"].get<std::string>();
      fields.push_back(std::move(f));
    }
    // Added only once the whole file has passed, so a bad file leaves no part of itself; the
    // source at the end of Parse is added the same way.
    FieldList().insert(FieldList().end(), fields.begin(), fields.end());
    return;
  }
  if (!doc.is_object() || !doc.contains("texts") || !doc["texts"].is_object())
    throw engine::DataError(fileName, "", "expected an object with \"texts\": {KEY: [TEXT per language]}");
  auto source = std::make_unique<Source>();
  source->file = fileName;
  if (doc.contains("language")) {
    const std::string code = doc["language"].is_string() ? doc["language"].get<std::string>() : "";
    source->language = AllLanguages::IndexOfShort(code);
    if (source->language < 0)
      throw engine::DataError(fileName, "/language", "not one of the language codes EN RU FR DE ES PT SA JP KR CN VN");
  }
  for (auto& [key, v] : doc["texts"].items()) {
    const std::string path = "/texts/" + key;
    Given g;
    if (source->language >= 0) {
      // One language: a text, or one text per item of a nested field.
      if (v.is_array()) {
        if (v.empty()) throw engine::DataError(fileName, path, "expected a non-empty list of items");
        for (size_t i = 0; i < v.size(); ++i)
          g.items.push_back({TextAt(v[i], fileName, path + "/" + std::to_string(i))});
      } else {
        g.texts.push_back(TextAt(v, fileName, path));
      }
    } else {
      if (!v.is_array() || v.empty()) throw engine::DataError(fileName, path, "expected a non-empty list of texts");
      if (v.size() > kLanguages) throw engine::DataError(fileName, path, "more texts than the 11 languages");
      // The first element settles the shape for all: a text among items, or an item among texts,
      // throws.
      const bool nested = v[0].is_array();
      for (size_t i = 0; i < v.size(); ++i) {
        const std::string at = path + "/" + std::to_string(i);
        if (!nested) {
          g.texts.push_back(TextAt(v[i], fileName, at));
          continue;
        }
        if (!v[i].is_array() || v[i].empty() || v[i].size() > kLanguages)
          throw engine::DataError(fileName, at, "expected an item: a list of up to 11 texts, one per language");
        std::vector<std::string> item;
        for (size_t l = 0; l < v[i].size(); ++l)
          item.push_back(TextAt(v[i][l], fileName, at + "/" + std::to_string(l)));
        g.items.push_back(std::move(item));
      }
    }
    source->texts[key] = std::move(g);
  }
  Sources().push_back(std::move(source));
}

void GameTexts::Settle() {
  // Candidates per key: the one-language files together, and each feature file.
  std::map<std::string, std::vector<Entry>> candidates;
  std::map<std::string, Entry> joined;
  std::map<std::string, std::vector<std::string>> joinedFiles;
  for (const auto& s : Sources()) {
    for (const auto& [key, g] : s->texts) {
      if (s->language < 0) {
        Entry e;
        e.texts = g.texts;
        e.items = g.items;
        e.source = s->file;
        candidates[key].push_back(std::move(e));
        continue;
      }
      const size_t l = static_cast<size_t>(s->language);
      Entry& e = joined[key];
      // The same text given twice for one language is accepted; only a different one throws.
      const bool clash = (!g.texts.empty() && e.texts.size() > l && !e.texts[l].empty() && e.texts[l] != g.texts[0]);
      if (clash)
        throw engine::DataError(s->file, "/texts/" + key,
                                "a second, different text for language " + AllLanguages::listLangShort[l]);
      if (!g.texts.empty()) {
        if (e.texts.size() <= l) e.texts.resize(l + 1);
        e.texts[l] = g.texts[0];
      }
      if (e.items.size() < g.items.size()) e.items.resize(g.items.size());
      for (size_t i = 0; i < g.items.size(); ++i) {
        if (e.items[i].size() <= l) e.items[i].resize(l + 1);
        e.items[i][l] = g.items[i][0];
      }
      joinedFiles[key].push_back(s->file);
    }
  }
  // The one-language files come last, so that among entries with as many
  // languages they are the one kept.
  for (auto& [key, e] : joined) {
    const auto& files = joinedFiles[key];
    e.source = files.size() == 1 ? files[0] : files[0].substr(0, files[0].find_last_of('/') + 1) + "*.json";
    candidates[key].push_back(std::move(e));
  }
  Table().clear();
  OverrideList().clear();
  for (auto& [key, list] : candidates) {
    // On equal counts the later candidate wins: with 3, 11 and 11 languages best goes from 0 to 1
    // to 2. The joined entry is last, so it wins its ties.
    size_t best = 0;
    for (size_t i = 1; i < list.size(); ++i)
      if (list[i].Languages() >= list[best].Languages()) best = i;
    // True when the joined entry won; it may then override a differing entry with as many
    // languages. Between two several-language files such a tie has no rule to settle it and
    // throws, while identical entries pass.
    const bool bestIsTable = joined.count(key) && best + 1 == list.size();
    for (size_t i = 0; i < list.size(); ++i) {
      if (i == best) continue;
      if (!bestIsTable && list[i].Languages() == list[best].Languages() && !(list[i] == list[best]))
        throw engine::DataError(list[i].source, "/texts/" + key,
                                "also given, differently and in as many languages, by " + list[best].source);
      OverrideList().push_back(key + ": " + list[i].source + " (" + LanguageWord(list[i].Languages()) +
                               ") gives way to " + list[best].source + " (" + LanguageWord(list[best].Languages()) +
                               ")");
    }
    // Moved only after the loop, which still reads the winner's source and count.
    Table()[key] = std::move(list[best]);
  }
  std::sort(OverrideList().begin(), OverrideList().end());
}

std::string GameTexts::Get(const std::string& key) { return Get(key, Modules::indexLanguage); }

std::string GameTexts::Get(const std::string& key, int language) {
  const auto it = Table().find(key);
  // An unknown key comes back as its own text; a known one falls back to the text of language 0,
  // which may be empty itself.
  if (it == Table().end()) return key;
  const std::string own = Own(key, language);
  if (!own.empty()) return own;
  const auto& list = it->second.texts;
  return list.empty() ? std::string() : list.front();
}

// There is no fallback, so "" means this language has no text of its own; a negative language
// gives "" too.
std::string GameTexts::Own(const std::string& key, int language) {
  const auto it = Table().find(key);
  if (it == Table().end() || language < 0) return "";
  const auto& list = it->second.texts;
  return static_cast<size_t>(language) < list.size() ? list[static_cast<size_t>(language)] : std::string();
}

std::string GameTexts::GetItem(const std::string& key, size_t item) {
  return GetItem(key, item, Modules::indexLanguage);
}

// Falls back to the item's text for language 0. Unlike Get, an unknown key gives "" and not the
// key.
std::string GameTexts::GetItem(const std::string& key, size_t item, int language) {
  const std::string own = OwnItem(key, item, language);
  if (!own.empty()) return own;
  const auto it = Table().find(key);
  if (it == Table().end() || item >= it->second.items.size() || it->second.items[item].empty()) return "";
  return it->second.items[item].front();
}

std::string GameTexts::OwnItem(const std::string& key, size_t item, int language) {
  const auto it = Table().find(key);
  if (it == Table().end() || language < 0 || item >= it->second.items.size()) return "";
  const auto& list = it->second.items[item];
  return static_cast<size_t>(language) < list.size() ? list[static_cast<size_t>(language)] : std::string();
}

size_t GameTexts::ItemCount(const std::string& key) {
  const auto it = Table().find(key);
  return it == Table().end() ? 0 : it->second.items.size();
}

bool GameTexts::Has(const std::string& key) { return Table().count(key) > 0; }

// The table is unordered; sorting gives a fixed order, and KeyOfText relies on it for which key
// wins.
std::vector<std::string> GameTexts::Keys() {
  std::vector<std::string> out;
  for (const auto& [k, _] : Table()) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

// Tries the keys in sorted order and returns the first match. Get and GetItem fall back to
// language 0, so a text can match a key that has none in `language`.
std::string GameTexts::KeyOfText(const std::string& text, int language) {
  for (const std::string& k : Keys()) {
    if (Get(k, language) == text) return k;
    for (size_t i = 0; i < ItemCount(k); ++i)
      if (GetItem(k, i, language) == text) return k;
  }
  return "";
}

const std::vector<GameTexts::Field>& GameTexts::Fields() { return FieldList(); }

// The first entry wins if a field is listed twice; '-' also covers a key that is not listed.
char GameTexts::FontOf(const std::string& key) {
  for (const Field& f : FieldList())
    if (f.name == key) return f.font;
  return '-';
}

const std::vector<std::string>& GameTexts::Overrides() { return OverrideList(); }

// The sources must go too, or the next Settle would bring the old texts back.
void GameTexts::Clear() {
  Table().clear();
  Sources().clear();
  FieldList().clear();
  OverrideList().clear();
}
