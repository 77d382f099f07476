/*
 * Builds the forms posted to the score service and interprets its answers; sending is left to the
 * callers. A record form carries the win, lose and fail counts held in Modules, and
 * AcknowledgePost zeroes them once IsDone has accepted the answer. List answers are cut into lines
 * by ParseTopList and into fields by SplitRecord. The remaining functions derive a country code
 * from the device language or from a geocoding answer.
 */
#include "game/online/ScoreService.h"

#include <cmath>
#include <map>

#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "platform/Device.h"
#include "platform/XmlTree.h"

namespace score_service {

namespace {
const char* kTable = "useZembrick";
}

std::string StoredCountry() {
  const std::string code = SaveLoadData::LoadData("CodeCountry", true);
  // The text "Null" stands for a missing value on the wire, as it does for the avatar below.
  return code.empty() ? "Null" : code;
}

// A score of 10.5 is sent as 10 and 11.5 as 12. The race counts are only read here, so a post that
// fails loses none of them.
platform::FormFields PostRecordForm(const std::string& idUser) {
  // nearbyint rounds halves to the even neighbour in the default mode.
  const long score = std::lrint(static_cast<double>(Modules::totalScore));
  return {{"table", kTable},
          {"idUser", idUser},
          {"name", Modules::fbName},
          {"avatar", Modules::fbLinkAvatar.empty() ? "Null" : Modules::fbLinkAvatar},
          {"score", std::to_string(score)},
          {"country", StoredCountry()},
          {"win", std::to_string(Modules::winNow)},
          {"lose", std::to_string(Modules::loseNow)},
          {"fail", std::to_string(Modules::failNow)}};
}

platform::FormFields TopListForm() { return {{"table", kTable}, {"limit", "30"}}; }
platform::FormFields CountryListForm() { return {{"table", kTable}, {"limit", "30"}, {"country", StoredCountry()}}; }
platform::FormFields MissionsForm() { return {{"table", "MissionsiRun"}}; }
platform::FormFields ChallengeForm() { return {{"table", "ChallengeiRun"}}; }

bool IsDone(const std::string& answer) { return answer == "Done"; }

// Call this only after IsDone accepted the answer, since the counts cannot be recovered
// afterwards.
void AcknowledgePost() {
  Modules::winNow = 0;
  Modules::loseNow = 0;
  Modules::failNow = 0;
}

bool IsNoList(const std::string& answer) { return answer.empty() || answer == "null"; }

// Empty parts are kept: "a;;c" gives three fields, and an empty record gives one empty field. The
// fields are filled even when the count does not match and the result is false.
bool SplitRecord(const std::string& record, size_t count, std::vector<std::string>& fields) {
  fields.clear();
  size_t start = 0;
  while (true) {
    const size_t semi = record.find(';', start);
    fields.push_back(record.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return fields.size() == count;
}

// Empty lines are skipped but still move the position: "a;b;1", an empty line and "c;d;2" give
// rows at positions 0 and 2. An empty answer returns true with no rows, so test IsNoList to tell
// that case apart.
bool ParseTopList(const std::string& answer, std::vector<TopListRow>& rows, std::string* error) {
  rows.clear();
  int position = 0;
  size_t start = 0;
  std::vector<std::string> fields;
  while (start <= answer.size()) {
    size_t end = answer.find('\n', start);
    if (end == std::string::npos) end = answer.size();
    const std::string line = answer.substr(start, end - start);
    if (!line.empty()) {
      // A count of 0 can never match, as there is at least one field. The result is ignored and
      // the size tested instead, which lets a line carry more than three fields.
      SplitRecord(line, 0, fields);
      if (fields.size() < 3) {
        if (error) *error = "top-list line " + std::to_string(position + 1) + " has fewer than 3 fields";
        // Rows already read are dropped too, so a caller never sees part of a malformed list.
        rows.clear();
        return false;
      }
      rows.push_back({position, fields[0], fields[1], fields[2]});
    }
    // The last line has no newline after it. A trailing newline leads to one more, empty line,
    // which adds no row.
    if (end == answer.size()) break;
    start = end + 1;
    ++position;
  }
  return true;
}

std::string ToCountryCode(int systemLanguage) {
  using namespace platform;
  static const std::map<int, std::string> kCodes = {
      {kLangAfrikaans, "ZA"},
      {kLangArabic, "SA"},
      {kLangBasque, "US"},
      {kLangBelarusian, "BY"},
      {kLangBulgarian, "BJ"},
      {kLangCatalan, "ES"},
      {kLangChinese, "CN"},
      {kLangCzech, "HK"},
      {kLangDanish, "DK"},
      {kLangDutch, "BE"},
      {kLangEnglish, "US"},
      {kLangEstonian, "EE"},
      {kLangFaroese, "FU"},
      {kLangFinnish, "FI"},
      {kLangFrench, "FR"},
      {kLangGerman, "DE"},
      {kLangGreek, "JR"},
      {kLangHebrew, "IL"},
      {kLangHungarian, "HU"},
      {kLangIcelandic, "IS"},
      {kLangIndonesian, "ID"},
      {kLangItalian, "IT"},
      {kLangJapanese, "JP"},
      {kLangKorean, "KR"},
      {kLangLatvian, "LV"},
      {kLangLithuanian, "LT"},
      {kLangNorwegian, "NO"},
      {kLangPolish, "PL"},
      {kLangPortuguese, "PT"},
      {kLangRomanian, "RO"},
      {kLangRussian, "RU"},
      {kLangSerboCroatian, "SP"},
      {kLangSlovak, "SK"},
      {kLangSlovenian, "SI"},
      {kLangSpanish, "ES"},
      {kLangSwedish, "SE"},
      {kLangThai, "TH"},
      {kLangTurkish, "TR"},
      {kLangUkrainian, "UA"},
      {kLangVietnamese, "VN"},
      {kLangChineseSimplified, "CN"},
      {kLangChineseTraditional, "CN"},
      {kLangUnknown, "Null"},
  };
  const auto it = kCodes.find(systemLanguage);
  return it == kCodes.end() ? "Null" : it->second;
}

std::string CountryOfGeocoding(const std::string& xml) {
  platform::XmlElement root;
  if (!platform::ParseXml(xml, root)) return "";
  // The first "status" and the first "result" in document order.
  const platform::XmlElement* status = root.name == "status" ? &root : root.FindDescendant("status");
  if (!status || status->text != "OK") return "";
  const platform::XmlElement* result = root.FindDescendant("result");
  if (!result) return "";
  std::string candidate;
  for (const platform::XmlElement& component : result->children) {
    if (component.name != "address_component") continue;
    bool isCountry = false;
    // The whole component is read before deciding, so short_name and type may come in either
    // order, and one "country" among several types is enough.
    for (const platform::XmlElement& child : component.children) {
      if (child.name == "short_name") candidate = child.text;
      if (child.name == "type" && child.text == "country") isCountry = true;
    }
    if (isCountry) return candidate;
  }
  return "";
}

}  // namespace score_service
