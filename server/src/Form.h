#pragma once
// Form bodies of the server's endpoints: decoding (and the encoding of the
// addresses it hands out), and the checks every score field passes before
// anything is stored. Nothing here touches storage or sockets,
// so the fuzz target and the unit tests use it as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zem::server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Decodes application/x-www-form-urlencoded text ("a=1&b=x+y%21").
// Fails on a broken %-escape or a field name given twice; `error` says why.
bool ParseForm(std::string_view text, FormFields& out, std::string& error);
// Encodes fields the same way (unreserved characters as they are, the rest
// as %XX), for the addresses the service sends a browser to.
std::string EncodeForm(const FormFields& fields);
// The value of `name`, or nullptr.
const std::string* FindField(const FormFields& fields, std::string_view name);

struct Limits {
  int64_t maxScore = 1'000'000'000;
  int64_t maxRaceResults = 1000;  // win, lose and fail of one post
  size_t maxNameChars = 24;
  size_t maxAvatarBytes = 512;
  size_t listSize = 30;
};

struct PostRecord {
  std::string idUser, name, avatar, country;
  int64_t score = 0, win = 0, lose = 0, fail = 0;
};

inline constexpr std::string_view kScoreTable = "useZembrick";
inline constexpr std::string_view kMissionsTable = "MissionsiRun";
inline constexpr std::string_view kChallengeTable = "ChallengeiRun";

// Each returns an empty optional and sets `error` when the form is refused.
std::optional<PostRecord> ReadPost(const FormFields& form, const Limits& limits, std::string& error);
// A top-list request: checks "table" and "limit", returns the number of records to send.
std::optional<size_t> ReadListRequest(const FormFields& form, const Limits& limits, std::string& error);
// The "country" field of a country list request, normalised.
std::optional<std::string> ReadCountryField(const FormFields& form, std::string& error);
bool CheckTable(const FormFields& form, std::string_view expected, std::string& error);

// Field checks, exposed for the tests and the fuzz target.
bool IsDeviceId(std::string_view id);
std::optional<int64_t> ParseWhole(std::string_view text, int64_t max);
// Strips ';', line breaks and control characters, trims spaces, caps the length
// in code points. Empty optional for text that is not UTF-8 or ends up empty.
std::optional<std::string> CleanName(std::string_view name, size_t maxChars);
bool IsAvatar(std::string_view avatar, size_t maxBytes);
// "Null" or two ASCII letters (returned upper case).
std::optional<std::string> NormaliseCountry(std::string_view country);

}  // namespace zem::server
