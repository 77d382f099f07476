#pragma once
// Local reminders: a notification some time from now, once or repeating,
// kept by the system while the game is closed. One reminder per id; a new
// schedule for an id replaces the old one. The desktop binding is
// SystemdReminders; without one set, nothing is scheduled and one log line
// says so.
#include <string>

namespace platform {

struct Reminder {
  int id = 1;
  long long delaySeconds = 0;   // first showing, from now
  long long repeatSeconds = 0;  // > 0: shown again at this interval
  std::string title, message;
  unsigned char red = 255, green = 68, blue = 68, alpha = 255;  // accent colour
  bool sound = true, vibrate = true, lights = true;
  std::string largeIcon;  // the game's icon by name ("app_icon")
  bool inexact = false;   // the system may shift it to save power
};

class Reminders {
 public:
  virtual ~Reminders() = default;
  virtual void Cancel(int id) = 0;
  virtual void Schedule(const Reminder& reminder) = 0;

  // The binding in use (never null: a stand-in that logs once).
  static Reminders& Current();
  static void SetCurrent(Reminders* reminders);  // not owned; nullptr: the stand-in
};

}  // namespace platform
