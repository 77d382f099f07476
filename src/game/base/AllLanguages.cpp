#include "game/base/AllLanguages.h"

#include <algorithm>

const std::vector<std::string> AllLanguages::listLangShort = {"EN", "RU", "FR", "DE", "ES", "PT",
                                                              "SA", "JP", "KR", "CN", "VN"};

const std::vector<std::string> AllLanguages::listLanguage = {
    "English", "Русский", "Français", "Deutsche", "Español", "Português", "عربى", "日本語", "한국어", "中文", "Tiếng Việt"};

const std::vector<bool> AllLanguages::listSupport(11, true);

const std::vector<std::string> AllLanguages::topNoName = {
    "No name", "Без имени", "Sans nom", "Kein Name", "Sin nombre", "Sem nome",
    "بدون اسم", "名前なし", "이름 없음", "无名氏", "Không tên"};

int AllLanguages::IndexOfShort(const std::string& code) {
  const auto it = std::find(listLangShort.begin(), listLangShort.end(), code);
  return it == listLangShort.end() ? -1 : static_cast<int>(it - listLangShort.begin());
}
