#include "game/base/GameTexts.h"

#include <nlohmann/json.hpp>

#include "content/DataLoader.h"
#include "engine/core/TypeInfo.h"
#include "game/base/Modules.h"

std::unordered_map<std::string, std::vector<std::string>>& GameTexts::Table() {
  static std::unordered_map<std::string, std::vector<std::string>> table;
  return table;
}

void GameTexts::LoadFile(const std::string& path) { LoadText(content::DataLoader::ReadFileText(path), path); }

void GameTexts::LoadText(const std::string& text, const std::string& fileName) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw engine::DataError(fileName, "", e.what());
  }
  if (!doc.is_object() || !doc.contains("texts") || !doc["texts"].is_object())
    throw engine::DataError(fileName, "", "expected an object with \"texts\": {KEY: [TEXT per language]}");
  for (auto& [key, list] : doc["texts"].items()) {
    if (!list.is_array() || list.empty())
      throw engine::DataError(fileName, "/texts/" + key, "expected a non-empty list of texts");
    if (list[0].is_array()) {
      // A nested text: each item is kept under its own name, "key/item".
      for (size_t item = 0; item < list.size(); ++item) {
        const std::string where = "/texts/" + key + "/" + std::to_string(item);
        if (!list[item].is_array() || list[item].empty())
          throw engine::DataError(fileName, where, "expected a non-empty list of texts");
        std::vector<std::string> out;
        for (size_t i = 0; i < list[item].size(); ++i) {
          if (!list[item][i].is_string())
            throw engine::DataError(fileName, where + "/" + std::to_string(i), "expected a text");
          out.push_back(list[item][i].get<std::string>());
        }
        Table()[key + "/" + std::to_string(item)] = std::move(out);
      }
      continue;
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_string())
        throw engine::DataError(fileName, "/texts/" + key + "/" + std::to_string(i), "expected a text");
      out.push_back(list[i].get<std::string>());
    }
    Table()[key] = std::move(out);
  }
}

std::string GameTexts::Get(const std::string& key) { return Get(key, Modules::indexLanguage); }

std::string GameTexts::Get(const std::string& key, int language) {
  const auto it = Table().find(key);
  if (it == Table().end()) return key;
  const auto& list = it->second;
  if (language >= 0 && static_cast<size_t>(language) < list.size() && !list[static_cast<size_t>(language)].empty())
    return list[static_cast<size_t>(language)];
  return list.front();
}

std::string GameTexts::GetItem(const std::string& key, int item) { return Get(key + "/" + std::to_string(item)); }

bool GameTexts::Has(const std::string& key) { return Table().count(key) > 0; }

void GameTexts::Clear() { Table().clear(); }
