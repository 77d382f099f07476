#pragma once
// The one wall clock of the process: local date and time. Tests and replays
// fix it so that day changes and cooldowns are reproducible.
#include <cstdint>

namespace engine {

struct DateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  // Seconds since the epoch, taking the fields as local time.
  int64_t ToEpoch() const;
  static DateTime FromEpoch(int64_t epochSeconds);
  bool operator==(const DateTime&) const = default;
};

class Clock {
 public:
  // Current local date-time (the fixed one when set).
  static DateTime Now();
  // Seconds since the epoch (the fixed one when set).
  static int64_t NowEpoch();
  // Freezes the clock at a local date-time until Release().
  static void SetFixed(const DateTime& t);
  static void SetFixedEpoch(int64_t epochSeconds);
  static void Release();
  static bool IsFixed();
};

}  // namespace engine
