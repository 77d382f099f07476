/*
 * Turns form bodies into checked values. ParseForm splits and decodes the text into name and value
 * pairs; ReadPost, ReadListRequest and ReadCountryField then look fields up with FindField and
 * pass each through its own check. The first check that fails sets the error text and ends the
 * work with an empty optional. The functions share no changing state, so limits and error texts
 * travel as arguments. EncodeForm goes the other way and writes pairs back as form text.
 */
#include "Form.h"

#include <algorithm>
#include <cctype>

namespace zem::server {

namespace {

// Returns -1 for anything but a hex digit, which Decode takes as a broken escape and IsDeviceId as
// a character to look at further.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes the form encoding of one name or value. On failure out holds the part decoded so far.
bool Decode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" at the end is refused, "%41" passes.
      if (i + 2 >= in.size()) return false;
      const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      // "%3B" gives 3 * 16 + 11 = 59, a semicolon. The result is a raw byte; whether the bytes
      // form UTF-8 is checked later, by CleanName for names.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads one UTF-8 code point at `i`; returns its length, 0 when malformed.
size_t Utf8Length(std::string_view s, size_t i, uint32_t& cp) {
  // i must lie inside s. The high bits of the first byte give the length and its low bits begin
  // the code point: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len;
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else
    return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are refused.
  static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // The table is indexed by length. C0 AF decodes to 0x2F, below the 0x80 that two bytes must
  // reach, so the longer spelling of a plain character is refused.
  if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

// Empty parts are skipped, so "", "a=1&" and "a=1&&b=2" all parse. After a failure out still holds
// the fields read before it.
bool ParseForm(std::string_view text, FormFields& out, std::string& error) {
  out.clear();
  size_t pos = 0;
  // The last part sets pos to size + 1, which ends the loop; a trailing '&' gives one more pass
  // with an empty part.
  while (pos <= text.size()) {
    size_t end = text.find('&', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(pos, end - pos);
    if (!part.empty()) {
      const size_t eq = part.find('=');
      std::string name, value;
      // Splitting comes before decoding, so an encoded "%26" or "%3D" stays data. Only the first
      // '=' separates: "a=b=c" has the value "b=c", and a lone "a" has an empty one.
      if (!Decode(part.substr(0, eq), name) ||
          !Decode(eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1), value)) {
        error = "broken form encoding";
        return false;
      }
      // Compared after decoding, so "%61=1&a=2" counts as the same name twice.
      if (FindField(out, name)) {
        error = "field given twice: " + name;
        return false;
      }
      out.emplace_back(std::move(name), std::move(value));
    }
    pos = end + 1;
  }
  return true;
}

std::string EncodeForm(const FormFields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  auto escape = [&](const std::string& text) {
    // Unsigned, so that bytes from 0x80 up give an index of 0 to 15 into hex; a negative char
    // would not.
    for (unsigned char c : text) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.' || c == '~') {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  };
  for (const auto& [name, value] : fields) {
    // Each pair adds at least its '=', so out is empty only before the first one.
    if (!out.empty()) out += '&';
    escape(name);
    out += '=';
    escape(value);
  }
  return out;
}

// The pointer leads into fields and holds only while that vector is left unchanged.
const std::string* FindField(const FormFields& fields, std::string_view name) {
  for (const auto& [k, v] : fields)
    if (k == name) return &v;
  return nullptr;
}

bool IsDeviceId(std::string_view id) {
  // Device identifiers are hex digests or UUIDs: hex digits, optionally with hyphens.
  if (id.size() < 8 || id.size() > 64) return false;
  size_t hex = 0;
  for (char c : id) {
    if (HexValue(c) >= 0)
      ++hex;
    else if (c != '-')
      return false;
  }
  // Counts digits apart from length, so a row of hyphens is refused while "1234-5678" just passes.
  return hex >= 8;
}

std::optional<int64_t> ParseWhole(std::string_view text, int64_t max) {
  // Eighteen digits always fit in int64_t, so the sum below cannot overflow before it is compared
  // with max.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

std::optional<std::string> CleanName(std::string_view name, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < name.size();) {
    uint32_t cp = 0;
    const size_t len = Utf8Length(name, i, cp);
    if (len == 0) return std::nullopt;
    // ';' and line breaks would split the list records; C0/C1 controls and the
    // Unicode line and paragraph separators are dropped for the same reason.
    const bool drop = cp == ';' || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 ||
                      cp == 0x2029 || cp == 0x85;
    // Dropped characters do not use up the limit. The loop runs on past the limit, so broken UTF-8
    // further along still refuses the name.
    if (!drop && chars < maxChars) {
      out.append(name.substr(i, len));
      ++chars;
    }
    i += len;
  }
  // Trimming follows the cut, so leading spaces do count: "  Ann" with a limit of 3 is cut to "
  // A" and ends as "A". Text of spaces alone is refused.
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  out.erase(0, first);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

bool IsAvatar(std::string_view avatar, size_t maxBytes) {
  if (avatar == "Null") return true;
  if (avatar.size() > maxBytes) return false;
  auto startsNoCase = [&](std::string_view prefix) {
    if (avatar.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(avatar[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsNoCase("http://") && !startsNoCase("https://")) return false;
  // Spaces, control characters and non-ASCII bytes fail the range whether char is signed or not;
  // ';' is barred because it separates record fields.
  return std::all_of(avatar.begin(), avatar.end(), [](char c) { return c > 0x20 && c < 0x7F && c != ';'; });
}

std::optional<std::string> NormaliseCountry(std::string_view country) {
  if (country == "Null") return std::string(country);
  // Only the shape is checked, not whether the code exists: "us" becomes "US", and "zz" passes as
  // "ZZ".
  if (country.size() != 2 || !IsLetter(country[0]) || !IsLetter(country[1])) return std::nullopt;
  std::string out(country);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool CheckTable(const FormFields& form, std::string_view expected, std::string& error) {
  const std::string* table = FindField(form, "table");
  if (!table) {
    error = "missing field: table";
    return false;
  }
  if (*table != expected) {
    error = "unknown table";
    return false;
  }
  return true;
}

std::optional<PostRecord> ReadPost(const FormFields& form, const Limits& limits, std::string& error) {
  if (!CheckTable(form, kScoreTable, error)) return std::nullopt;
  static const char* required[] = {"idUser", "name", "avatar", "score", "country", "win", "lose", "fail"};
  // All fields are found here first, which is what makes the unchecked *FindField calls below
  // valid.
  for (const char* name : required)
    if (!FindField(form, name)) {
      error = std::string("missing field: ") + name;
      return std::nullopt;
    }
  PostRecord r;
  r.idUser = *FindField(form, "idUser");
  if (!IsDeviceId(r.idUser)) {
    error = "idUser is not a device identifier";
    return std::nullopt;
  }
  auto name = CleanName(*FindField(form, "name"), limits.maxNameChars);
  if (!name) {
    error = "name is empty or not UTF-8";
    return std::nullopt;
  }
  r.name = std::move(*name);
  r.avatar = *FindField(form, "avatar");
  if (!IsAvatar(r.avatar, limits.maxAvatarBytes)) {
    error = "avatar is not an http(s) address or Null";
    return std::nullopt;
  }
  auto country = NormaliseCountry(*FindField(form, "country"));
  if (!country) {
    error = "country is not two letters or Null";
    return std::nullopt;
  }
  r.country = std::move(*country);
  const auto score = ParseWhole(*FindField(form, "score"), limits.maxScore);
  if (!score) {
    error = "score is not a whole number in range";
    return std::nullopt;
  }
  r.score = *score;
  struct Counter {
    const char* name;
    int64_t* into;
  } counters[] = {{"win", &r.win}, {"lose", &r.lose}, {"fail", &r.fail}};
  // Each entry pairs a field name with the place in r it fills, so the three counters share one
  // check and one limit.
  for (auto& c : counters) {
    const auto v = ParseWhole(*FindField(form, c.name), limits.maxRaceResults);
    if (!v) {
      error = std::string(c.name) + " is not a whole number in range";
      return std::nullopt;
    }
    *c.into = *v;
  }
  return r;
}

std::optional<size_t> ReadListRequest(const FormFields& form, const Limits& limits, std::string& error) {
  if (!CheckTable(form, kScoreTable, error)) return std::nullopt;
  const std::string* limit = FindField(form, "limit");
  if (!limit) {
    error = "missing field: limit";
    return std::nullopt;
  }
  const auto n = ParseWhole(*limit, 1'000'000);
  // Zero and anything above a million are refused, while a number merely above limits.listSize is
  // cut down to it: with the default 30, a request for 500 gets 30.
  if (!n || *n == 0) {
    error = "limit is not a whole number in range";
    return std::nullopt;
  }
  return std::min<size_t>(static_cast<size_t>(*n), limits.listSize);
}

// Does not look at "table"; that check is separate, in CheckTable.
std::optional<std::string> ReadCountryField(const FormFields& form, std::string& error) {
  const std::string* country = FindField(form, "country");
  if (!country) {
    error = "missing field: country";
    return std::nullopt;
  }
  auto code = NormaliseCountry(*country);
  if (!code) error = "country is not two letters or Null";
  return code;
}

}  // namespace zem::server
