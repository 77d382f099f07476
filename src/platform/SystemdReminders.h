#pragma once
// Reminders on the Linux desktop: a systemd user timer per reminder whose
// service shows a desktop notification (notify-send). Schedule writes the
// timer and service units into the user's unit folder and starts the timer;
// Cancel stops it and removes both. The units are named
// "zembrick-reminder-ID"; the first showing is a calendar time (kept across
// reboots, shown at the next boot when missed), the repeat counts from the
// last showing. Where there is no systemd user session or no notify-send,
// one log line says so and nothing is written. The systemctl calls run on a
// worker thread in order, so the game's start never waits for them.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Reminders.h"

namespace platform {

class SystemdReminders : public Reminders {
 public:
  struct Options {
    std::string unitDir;                  // default: $XDG_CONFIG_HOME/systemd/user
    std::string systemctl = "systemctl";  // run as `systemctl --user ...`
    std::string notifySend;               // default: notify-send found on PATH
    std::string iconDir;                  // where "<largeIcon>.png" is looked for
    std::string appName = "Zembrick";
  };
  explicit SystemdReminders(Options options);
  ~SystemdReminders() override;  // finishes the queued work

  void Cancel(int id) override;
  void Schedule(const Reminder& reminder) override;
  // Waits until the queued work is done (tests).
  void Wait();
  // Empty while reminders work here; else why not (after the first call).
  std::string Unavailable() const;

  // ---- the unit texts (for tests)
  static std::string UnitName(int id) { return "zembrick-reminder-" + std::to_string(id); }
  // The timer of a reminder made at `nowEpoch` (local time).
  static std::string TimerUnit(const Reminder& r, int64_t nowEpoch);
  static std::string ServiceUnit(const Reminder& r, const std::string& notifySend, const std::string& icon,
                                 const std::string& appName);
  // One ExecStart argument, quoted so systemd passes it on letter for letter
  // (no specifier, variable or word splitting applies).
  static std::string QuoteArg(const std::string& text);

 private:
  void Post(std::function<void()> job);
  bool CheckAvailable();
  int Run(const std::vector<std::string>& args);
  Options options_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false, quit_ = false;
  int checked_ = 0;  // 0 not yet, 1 available, -1 not
  std::string unavailable_;
  std::thread worker_;
};

}  // namespace platform
