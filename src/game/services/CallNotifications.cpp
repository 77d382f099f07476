/*
 * Works out when the next reminder is due and hands it to the platform. CallStart turns today's
 * date into a weekday, Compute picks an entry with CountToDate and reads its hour with TimeOfDay,
 * and the resulting delay goes into the reminder. The steps rely on a list of exactly seven
 * entries, which CallStart checks before computing.
 */
#include "game/services/CallNotifications.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/base/GameTexts.h"
#include "platform/Reminders.h"

void engine::FieldOps<DayOfWeek>::Read(const nlohmann::json& v, DayOfWeek& out, DataReader& r) {
  if (!v.is_object()) r.Fail("expected a weekday {\"dayName\": ..., \"alowRemind\": ..., \"time\": ...}");
  // Resetting first gives a key left out of the data its default, such as 19:00:00, not a value
  // from an earlier read.
  out = {};
  for (auto it = v.begin(); it != v.end(); ++it) {
    r.Push(it.key());
    if (it.key() == "dayName")
      ReadData(*it, out.dayName, r);
    else if (it.key() == "alowRemind")
      ReadData(*it, out.alowRemind, r);
    else if (it.key() == "time")
      ReadData(*it, out.time, r);
    else
      r.Fail("unknown key");
    r.Pop();
  }
}

void CallNotifications::Declare(engine::TypeBuilder<CallNotifications>& t) {
  t.Field("dayOfWeek", &CallNotifications::dayOfWeek)
      .Field("minDate", &CallNotifications::minDate)
      .Field("timeDelay", &CallNotifications::timeDelay)
      .Field("loopRemind", &CallNotifications::loopRemind);
  t.Routine("CallStart", &CallNotifications::CallStart);
}

namespace {

// Sunday 0 .. Saturday 6 of a date of the Gregorian calendar.
int Weekday(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as months of the year before, so a leap day falls at the end of the
  // counted year.
  if (m < 3) y -= 1;
  // For 2024-05-01: 2024 + 506 - 20 + 5 + 0 + 1 = 2516, and 2516 % 7 = 3, a Wednesday.
  return (y + y / 4 - y / 100 + y / 400 + t[(m + 11) % 12] + d) % 7;
}

}  // namespace

int CallNotifications::TimeOfDay(const std::string& text) {
  // The time is the part after a date, if there is one.
  std::string s = text;
  // The dash test tells a date from a suffix: "2024-05-01 19:00:00" is cut after the space, while
  // "7:00 PM" stays whole.
  if (const size_t sp = s.find_first_of(" T"); sp != std::string::npos && s.find('-') < sp) s = s.substr(sp + 1);
  int h = 0, m = 0, sec = 0, used = 0;
  char ampm[3] = {0};
  if (std::sscanf(s.c_str(), "%d:%d%n", &h, &m, &used) != 2) return 0;
  int more = 0;
  if (s[static_cast<size_t>(used)] == ':' && std::sscanf(s.c_str() + used, ":%d%n", &sec, &more) == 1) used += more;
  if (std::sscanf(s.c_str() + used, " %2[AaPp]%*[Mm]", ampm) == 1) {
    if (h < 1 || h > 12) return 0;
    const bool pm = ampm[0] == 'P' || ampm[0] == 'p';
    // The remainder turns 12 into 0 before the half day is added: 12:15 AM gives 900 seconds, 7:00
    // PM gives 68400.
    h = h % 12 + (pm ? 12 : 0);
  }
  if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return 0;
  return h * 3600 + m * 60 + sec;
}

int CallNotifications::CountToDate(int m) const {
  const int n = static_cast<int>(dayOfWeek.size());
  for (int i = m - 1; i < n; ++i)
    if (dayOfWeek[static_cast<size_t>(i)].alowRemind) return i - (m - 1);
  // From Wednesday (m = 3) with no later day allowed this is 7 - 3 + 1 = 5, the next Monday, whose
  // own alowRemind is not consulted.
  return n - m + 1;
}

CallNotifications::Plan CallNotifications::Compute(int weekday, int secondsOfDay) const {
  Plan p;
  // m counts Monday as 1 .. Sunday as 7: the weekday minDate days from today.
  // Taken round the week, so any minDate (0 on a Sunday too) names a weekday.
  const int m = ((minDate + weekday - 1) % 7 + 7) % 7 + 1;
  const int count = CountToDate(m);
  p.entry = (m - 1 + count) % 7;
  p.days = minDate + count;
  // Negative when the entry's hour has already passed today. On a Wednesday at 20:00 with minDate
  // 4, an allowed Sunday at 19:00 gives 4 days and -3600 s, so the delay is 342000 s.
  p.seconds = TimeOfDay(dayOfWeek[static_cast<size_t>(p.entry)].time) - secondsOfDay;
  p.delay = static_cast<long long>(p.seconds) + static_cast<long long>(p.days) * 86400;
  return p;
}

void CallNotifications::OnStart() { CallStart(); }

void CallNotifications::CallStart() {
  platform::Reminders& reminders = platform::Reminders::Current();
  // Cancelled before the list is checked, so a list of the wrong length leaves no reminder
  // pending.
  reminders.Cancel(kReminderId);
  if (dayOfWeek.size() != 7) {
    engine::Log("reminders: dayOfWeek has " + std::to_string(dayOfWeek.size()) + " entries, not 7; none scheduled");
    return;
  }
  const engine::DateTime now = engine::Clock::Now();
  const Plan p = Compute(Weekday(now.year, now.month, now.day), now.hour * 3600 + now.minute * 60 + now.second);
  timeDelay = static_cast<int>(p.delay);
  engine::Log("reminders: in " + std::to_string(p.days) + " days and " + std::to_string(p.seconds) + " s (" +
              dayOfWeek[static_cast<size_t>(p.entry)].dayName + ")");
  platform::Reminder r;
  r.id = kReminderId;
  r.delaySeconds = p.delay;
  r.repeatSeconds = loopRemind ? p.delay : 0;
  r.inexact = !loopRemind;
  r.title = GameTexts::Get("notifiTitle");
  r.message = GameTexts::Get("notifiContent");
  r.largeIcon = "app_icon";
  reminders.Schedule(r);
}
