#pragma once
// The exchanges with the score service: the forms the game posts, the
// answers it reads, and the request timing every exchange follows. No state
// of its own; the screens that post keep their own `statusPost`.
//
// Sections: forms | answers | request timing | country codes
#include <memory>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "platform/HttpExchange.h"

namespace score_service {

// ---- forms (fields in the order the service reads them)

// The player's record: id, name, avatar, best score (nearest whole number,
// halves to even), country and the race results not yet acknowledged.
platform::FormFields PostRecordForm(const std::string& idUser);
platform::FormFields TopListForm();
platform::FormFields CountryListForm();
platform::FormFields MissionsForm();
platform::FormFields ChallengeForm();
// The stored "CodeCountry", "Null" when it is empty.
std::string StoredCountry();

// ---- answers

// A post was stored: only the exact "Done" counts.
bool IsDone(const std::string& answer);
// The acknowledged post: the race results were stored, so they are not sent again.
void AcknowledgePost();

struct TopListRow {
  int position = 0;  // counts every line, empty ones too: the shown index is position + 1
  std::string name, avatar, score;
};
// "null" or an empty answer: no list.
bool IsNoList(const std::string& answer);
// The rows of a top-list answer. A record of fewer than 3 fields makes the
// whole answer malformed: false, with `error` saying which line.
bool ParseTopList(const std::string& answer, std::vector<TopListRow>& rows, std::string* error);
// "a;b;c" into fields; exactly `count` of them or false.
bool SplitRecord(const std::string& record, size_t count, std::vector<std::string>& fields);

// ---- request timing: every exchange is checked once per requestTime step
using Exchange = platform::HttpExchange;

// ---- country codes

// The device-language number to the two-letter code that groups the
// country lists; "Null" for a language not in the table.
std::string ToCountryCode(int systemLanguage);
// The country code in a reverse-geocoding XML answer: status "OK", the first
// result's first address component typed "country", its short name. "" when
// there is none.
std::string CountryOfGeocoding(const std::string& xml);

}  // namespace score_service
