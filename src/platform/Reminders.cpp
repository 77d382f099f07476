#include "platform/Reminders.h"

#include "engine/core/Log.h"

namespace platform {

namespace {

class NoReminders : public Reminders {
 public:
  void Cancel(int) override {}
  void Schedule(const Reminder& r) override {
    // The first request logs its message; later ones are dropped silently.
    if (said_) return;
    said_ = true;
    engine::Log("reminders: not available in this run; \"" + r.message + "\" is not scheduled");
  }

 private:
  bool said_ = false;
};

Reminders* g_reminders = nullptr;

}  // namespace

Reminders& Reminders::Current() {
  // Built on first use and kept, so the returned reference stays valid.
  static NoReminders none;
  return g_reminders ? *g_reminders : none;
}

void Reminders::SetCurrent(Reminders* reminders) { g_reminders = reminders; }

}  // namespace platform
