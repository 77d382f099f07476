// The come-back reminder: the weekday and time-of-day rule as a table, what
// one start hands the reminder service, and the systemd user units that the
// desktop binding writes, starts and removes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "game/services/CallNotifications.h"
#include "platform/LogCapture.h"
#include "platform/Reminders.h"
#include "platform/SystemdReminders.h"
#include "platform/TempDir.h"

namespace {

// Monday first; '1' allows a reminder on that day.
CallNotifications& Week(engine::World& world, const std::string& allowed, const std::vector<std::string>& times = {}) {
  // The order matches the letters of allowed and the entries of times. When times is given it
  // needs seven entries; when it is left out, each day gets 19:00:00.
  static const char* names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  // Each call adds another object to the world, which must outlive the returned reference.
  CallNotifications& c = *world.CreateObject("Reminder")->AddComponent<CallNotifications>();
  for (int i = 0; i < 7; ++i)
    c.dayOfWeek.push_back(
        {names[i], allowed[static_cast<size_t>(i)] == '1', times.empty() ? "19:00:00" : times[static_cast<size_t>(i)]});
  return c;
}

constexpr int kH = 3600;

TEST(ReminderSchedule, WeekdayAndTimeOfDayRule) {
  engine::World world;
  const std::vector<std::string> mixed = {"09:00", "10:00", "11:00", "12:00", "13:00", "14:30:15", "7:00 PM"};
  struct Case {
    const char* what;
    std::string allowed;
    std::vector<std::string> times;
    int minDate, weekday, now;  // weekday: Sunday 0; now: seconds of the day
    // entry counts from Monday as 0, while weekday counts from Sunday as 0. seconds is the day's
    // time minus now and may be negative.
    int entry, days, seconds;
  };
  // First row: Wednesday is 3, four days on is 7, which wraps to Sunday, entry 6; 19:00 less 10:00
  // leaves 9 hours. Third row: Monday plus 4 is Friday, which is off, so Saturday is taken and
  // days grows to 5.
  const Case cases[] = {
      {"Wednesday 10:00, every day at 19:00: Sunday", "1111111", {}, 4, 3, 10 * kH, 6, 4, 9 * kH},
      {"Friday: four days on is Tuesday", "1111111", {}, 4, 5, 0, 1, 4, 19 * kH},
      {"the target is off, the next day is on: one day later at its time", "1111011", mixed, 4, 1, 8 * kH, 5, 5,
       14 * kH + 30 * 60 + 15 - 8 * kH},
      {"target Saturday, Saturday and Sunday off: the next Monday, at Monday's time though it is off", "0111100", mixed,
       4, 2, 12 * kH, 0, 6, 9 * kH - 12 * kH},
      {"the target allows: it falls there whatever the others say", "0000001", {}, 4, 3, 0, 6, 4, 19 * kH},
      {"the target allows while every other day is off, later in the day than its time",
       "0001000",
       {},
       4,
       0,
       20 * kH,
       3,
       4,
       -kH},
      {"12-hour times count", "1111111", mixed, 4, 3, 0, 6, 4, 19 * kH},
      {"a time that cannot be read is midnight",
       "1111111",
       {"soon", "", "25:00", "7:61", "x:10", "13 PM", "2024-05-01 06:15:00"},
       4,
       3,
       kH,
       6,
       4,
       6 * kH + 15 * 60 - kH},
      {"unreadable Monday time", "1111111", {"soon", "", "", "", "", "", ""}, 4, 4, kH, 0, 4, -kH},
      {"no day ahead: the same weekday at its time", "1111111", {}, 0, 2, 0, 1, 0, 19 * kH},
      {"no day ahead on a Sunday", "1111111", {}, 0, 0, 0, 6, 0, 19 * kH},
      {"a week ahead", "1111111", {}, 7, 4, 0, 3, 7, 19 * kH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallNotifications& n = Week(world, c.allowed, c.times);
    n.minDate = c.minDate;
    const CallNotifications::Plan p = n.Compute(c.weekday, c.now);
    EXPECT_EQ(p.entry, c.entry);
    EXPECT_EQ(p.days, c.days);
    EXPECT_EQ(p.seconds, c.seconds);
    // A negative part shortens the last day: 4 days and -3600 seconds give 345600 - 3600 = 342000.
    EXPECT_EQ(p.delay, static_cast<long long>(c.days) * 86400 + c.seconds);
  }
  // 4 x 86400 = 345600, and 9 x 3600 = 32400 more.
  EXPECT_EQ(Week(world, "1111111").Compute(3, 10 * kH).delay, 378000) << "4 days and 9 hours";
}

// Writes down what the game asks of the reminder service.
class ReminderLog : public platform::Reminders {
 public:
  // Becomes the current service while it lives. Calls are kept as text so that the order of
  // cancelling and scheduling can be compared, while last holds just the newest reminder.
  ReminderLog() { SetCurrent(this); }
  ~ReminderLog() override { SetCurrent(nullptr); }
  void Cancel(int id) override { calls.push_back("cancel " + std::to_string(id)); }
  void Schedule(const platform::Reminder& r) override {
    calls.push_back("schedule " + std::to_string(r.id));
    last = r;
  }
  std::vector<std::string> calls;
  platform::Reminder last;
};

TEST(ReminderSchedule, EveryStartCancelsThenSchedulesTheRepeatingReminder) {
  engine::World world;
  // The delay depends on the weekday and hour, so the clock is fixed to make 378000 come out on
  // any day.
  engine::Clock::SetFixed({2026, 12, 23, 10, 0, 0});  // a Wednesday
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "repeating" : "once");
    ReminderLog log;
    CallNotifications& n = Week(world, "1111111");
    n.loopRemind = loop;
    n.CallStart();
    // A second start must cancel before it schedules again under the same id, so reminders do not
    // pile up.
    n.CallStart();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cancel 1", "schedule 1", "cancel 1", "schedule 1"}));
    EXPECT_EQ(n.timeDelay, 378000);
    EXPECT_EQ(log.last.delaySeconds, 378000);
    // A repeating reminder comes back after the same span as its first delay; a single one has 0
    // and is marked inexact.
    EXPECT_EQ(log.last.repeatSeconds, loop ? 378000 : 0);
    EXPECT_EQ(log.last.inexact, !loop);
    EXPECT_EQ(log.last.largeIcon, "app_icon");
    EXPECT_EQ(static_cast<int>(log.last.green), 68);
  }
  ReminderLog log;
  // Six letters are enough: reading one past the last character of a const string gives the null
  // character, which is not '1', and that seventh day is removed on the next line.
  CallNotifications& six = Week(world, "111111");
  six.dayOfWeek.pop_back();
  six.CallStart();
  // The cancel still happens, so a reminder from an earlier start is withdrawn even when no new
  // one can be planned.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"cancel 1"})) << "six weekdays schedule nothing";
  // The fixed time is shared by the whole program and would otherwise reach later tests.
  engine::Clock::Release();
}

// A stand-in systemctl that writes its arguments, one call a line, and
// answers with a fixed status.
std::string FakeSystemctl(const TempDir& dir, int status) {
  const std::string path = dir.File("systemctl");
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // can run. "$*" joins the arguments with spaces, and >> keeps the earlier calls.
  std::ofstream(path) << "#!/bin/sh\necho \"$*\" >> '" << dir.File("calls") << "'\nexit " << status << "\n";
  // A newly written file is not executable, so the owner needs that right before the script can be
  // started.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// A file that is missing reads as empty text, so the searches on it fail instead of throwing.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SystemdReminders, WritesStartsReplacesAndRemovesTheUserTimer) {
  engine::Clock::SetFixed({2026, 12, 23, 10, 0, 0});
  TempDir dir;
  platform::SystemdReminders::Options o;
  o.unitDir = dir.File("units");
  o.systemctl = FakeSystemctl(dir, 0);
  o.notifySend = "/usr/bin/notify-send";
  platform::SystemdReminders reminders(o);
  platform::Reminder r;
  r.delaySeconds = 378000;
  r.repeatSeconds = 378000;
  r.title = "Zembrick";
  // Holds a percent sign, quotes, a dollar sign and a line break, each of which has a meaning of
  // its own in a unit file.
  r.message = "100% \"real\" $HOME\nback";
  reminders.Cancel(1);
  reminders.Schedule(r);
  // The files and the list of calls are read only after the requests have been carried out.
  reminders.Wait();
  const std::string timer = Read(o.unitDir + "/zembrick-reminder-1.timer");
  // 378000 seconds after 23 December 10:00 is four days and nine hours on: 27 December 19:00.
  EXPECT_NE(timer.find("OnCalendar=2026-12-27 19:00:00\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("OnUnitActiveSec=378000s\n"), std::string::npos);
  EXPECT_NE(timer.find("Persistent=true\n"), std::string::npos);
  EXPECT_NE(timer.find("WantedBy=timers.target\n"), std::string::npos);
  const std::string service = Read(o.unitDir + "/zembrick-reminder-1.service");
  EXPECT_NE(service.find("ExecStart=\"/usr/bin/notify-send\" \"--app-name=Zembrick\""), std::string::npos) << service;
  // Nothing in the texts is read as a specifier, a variable or a second argument.
  EXPECT_NE(service.find("-- \"Zembrick\" \"100%% \\\"real\\\" $$HOME\\nback\"\n"), std::string::npos) << service;
  // The session is asked for once, though two requests were made. systemd must reload its units
  // before it can enable a newly written timer, and the restart makes a timer that is already
  // active take the new time.
  EXPECT_EQ(Read(dir.File("calls")),
            "--user show-environment\n"
            "--user disable --now zembrick-reminder-1.timer\n"
            "--user daemon-reload\n"
            "--user enable --now zembrick-reminder-1.timer\n"
            "--user restart zembrick-reminder-1.timer\n");
  reminders.Cancel(1);
  reminders.Wait();
  EXPECT_FALSE(std::filesystem::exists(o.unitDir + "/zembrick-reminder-1.timer"));
  EXPECT_FALSE(std::filesystem::exists(o.unitDir + "/zembrick-reminder-1.service"));
  EXPECT_NE(Read(dir.File("calls")).find("disable --now zembrick-reminder-1.timer\n--user daemon-reload\n"),
            std::string::npos);
  engine::Clock::Release();
}

TEST(SystemdReminders, WithoutAUserSessionOneLineAndNothingWritten) {
  TempDir dir;
  LogCapture log;
  // Each text is both the reason expected from Unavailable and the line looked for in the log.
  for (const char* why : {"no systemd user session", "notify-send is not installed"}) {
    SCOPED_TRACE(why);
    platform::SystemdReminders::Options o;
    o.unitDir = dir.File("units");
    // Status 1 makes every systemctl call fail, in both passes. The second still expects the
    // notify-send reason, so that one takes precedence.
    o.systemctl = FakeSystemctl(dir, 1);
    o.notifySend = std::string(why).find("notify") != std::string::npos ? "" : "/usr/bin/notify-send";
    // This directory is never created, so a search along PATH cannot find an installed
    // notify-send.
    if (o.notifySend.empty()) setenv("PATH", dir.File("empty").c_str(), 1);
    platform::SystemdReminders reminders(o);
    platform::Reminder r;
    r.delaySeconds = 100;
    // Three rounds of requests must still leave a single log line, so the reason is not repeated
    // at each one.
    for (int i = 0; i < 3; ++i) {
      reminders.Cancel(1);
      reminders.Schedule(r);
    }
    reminders.Wait();
    EXPECT_EQ(reminders.Unavailable(), why);
    EXPECT_EQ(log.Count(why), 1);
    // The unit directory itself must not appear, which shows that the check comes before any
    // writing.
    EXPECT_FALSE(std::filesystem::exists(o.unitDir));
  }
}

}  // namespace
