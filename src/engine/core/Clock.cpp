/*
 * Converts between local calendar fields and epoch seconds, and reads the time. Every read goes
 * through NowEpoch, which prefers the one fixed value held here over the system clock.
 */
#include "engine/core/Clock.h"

#include <ctime>
#include <optional>

namespace engine {
namespace {
std::optional<int64_t>& Fixed() {
  static std::optional<int64_t> fixed;
  return fixed;
}
}  // namespace

int64_t DateTime::ToEpoch() const {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Minus one lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

DateTime DateTime::FromEpoch(int64_t epochSeconds) {
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

DateTime Clock::Now() { return DateTime::FromEpoch(NowEpoch()); }

int64_t Clock::NowEpoch() {
  if (Fixed()) return *Fixed();
  return static_cast<int64_t>(std::time(nullptr));
}

void Clock::SetFixed(const DateTime& t) { Fixed() = t.ToEpoch(); }
void Clock::SetFixedEpoch(int64_t epochSeconds) { Fixed() = epochSeconds; }
void Clock::Release() { Fixed().reset(); }
bool Clock::IsFixed() { return Fixed().has_value(); }

}  // namespace engine
