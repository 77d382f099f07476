#pragma once
// The come-back reminder: at every start of the game the pending one is
// cancelled and a new one is scheduled `minDate` days or more ahead, on the
// first weekday from there to Sunday that allows reminders (else the next
// Monday), at that weekday's time of day; with `loopRemind` it repeats at
// the same interval. Opening the game therefore always pushes it back.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"

// One weekday's entry, Monday first in the list.
struct DayOfWeek {
  std::string dayName;
  bool alowRemind = true;
  std::string time = "19:00:00";  // read as a date-and-time text; unreadable: 00:00:00
};

template <>
struct engine::FieldOps<DayOfWeek> {
  static void Read(const nlohmann::json& v, DayOfWeek& out, DataReader& r);
  static void Copy(const DayOfWeek& s, DayOfWeek& d, const CopyMap&) { d = s; }
};

class CallNotifications : public engine::Component {
  ZEM_COMPONENT(CallNotifications)
  static void Declare(engine::TypeBuilder<CallNotifications>& t);

  std::vector<DayOfWeek> dayOfWeek;  // the seven weekdays, Monday first
  int minDate = 4;                   // days from today at least
  int timeDelay = 10;                // the computed delay in seconds, once scheduled
  bool loopRemind = true;

  static constexpr int kReminderId = 1;

  // What one start schedules, for today's weekday (Sunday 0 .. Saturday 6)
  // and the time of day now in seconds.
  struct Plan {
    int entry = 0;    // the chosen weekday's entry, Monday 0
    int days = 0;     // whole days ahead
    int seconds = 0;  // the entry's time of day minus now (may be negative)
    long long delay = 0;
  };
  Plan Compute(int weekday, int secondsOfDay) const;
  // Entries passed from entry m - 1 (m counts Monday as 1) to the first that
  // allows reminders; past Sunday, the days to the next Monday.
  int CountToDate(int m) const;
  // Seconds of the day in a time text ("19:00", "7:30:15", "2024-05-01 19:00:00",
  // "7:00 PM"); 0 when it cannot be read.
  static int TimeOfDay(const std::string& text);

  void OnStart() override;
  // Cancels the pending reminder and schedules the next one.
  void CallStart();
};
