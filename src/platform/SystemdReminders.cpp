/*
 * Turns reminders into systemd user timers, doing the file and systemctl work as jobs on one
 * worker thread. Cancel and Schedule queue their jobs through Post; each job first asks
 * CheckAvailable, which probes the machine once and keeps the answer. Schedule's job writes the
 * texts built by ServiceUnit and TimerUnit, then reloads systemd and enables the timer. The mutex
 * guards the queue, the busy and quit flags and the unavailable reason; options_ is settled before
 * the worker starts, and checked_ is used only on the worker.
 */
#include "platform/SystemdReminders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string DefaultUnitDir() {
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME. An empty result makes
  // CheckAvailable report reminders as unavailable.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::string(x) + "/systemd/user";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/systemd/user";
  return "";
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    const size_t colon = all.find(':', start);
    const std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return "";
}

bool WriteFile(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return false;
  }
  std::error_code ec;
  // Renaming within one folder swaps the unit in one step instead of overwriting the old one in
  // place.
  fs::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

std::string SystemdReminders::QuoteArg(const std::string& text) {
  std::string q = "\"";
  // `c` is unsigned so that UTF-8 bytes from 0x80 up pass through instead of testing as below
  // 0x20. The text 50% "off" comes out as "50%% \"off\"".
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        q += "\\\\";
        break;
      case '"':
        q += "\\\"";
        break;
      case '\n':
        q += "\\n";
        break;
      case '%':
        q += "%%";
        break;  // specifiers
      case '$':
        q += "$$";
        break;  // variables
      default:
        if (c < 0x20 || c == 0x7f)
          q += ' ';  // no control characters in a unit file
        else
          q += static_cast<char>(c);
    }
  }
  return q + "\"";
}

std::string SystemdReminders::TimerUnit(const Reminder& r, int64_t nowEpoch) {
  // With nowEpoch 1000 and a delay of 90 the timer is set for epoch second 1090, written as a date
  // so that it does not depend on when the unit is loaded.
  const engine::DateTime at = engine::DateTime::FromEpoch(nowEpoch + r.delaySeconds);
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day, at.hour, at.minute,
                at.second);
  std::string t = "[Unit]\nDescription=Reminder " + std::to_string(r.id) + " of the game\n\n[Timer]\n";
  t += "OnCalendar=" + std::string(when) + "\n";
  // A full date matches only once, so a repeat needs this second trigger; 86400 gives
  // "OnUnitActiveSec=86400s".
  if (r.repeatSeconds > 0) t += "OnUnitActiveSec=" + std::to_string(r.repeatSeconds) + "s\n";
  t += std::string("AccuracySec=") + (r.inexact ? "15min" : "1min") + "\n";
  t += "Persistent=true\nUnit=" + UnitName(r.id) + ".service\n\n[Install]\nWantedBy=timers.target\n";
  return t;
}

std::string SystemdReminders::ServiceUnit(const Reminder& r, const std::string& notifySend, const std::string& icon,
                                          const std::string& appName) {
  std::string exec =
      QuoteArg(notifySend) + " " + QuoteArg("--app-name=" + appName) + " " + QuoteArg("--urgency=normal");
  if (!icon.empty()) exec += " " + QuoteArg("--icon=" + icon);
  if (r.sound) exec += " " + QuoteArg("--hint=string:sound-name:message-new-instant");
  // "--": a title that starts with "-" is still the title.
  exec += " -- " + QuoteArg(r.title) + " " + QuoteArg(r.message);
  return "[Unit]\nDescription=Reminder " + std::to_string(r.id) +
         " of the game\n\n[Service]\nType=oneshot\nExecStart=" + exec + "\n";
}

SystemdReminders::SystemdReminders(Options options) : options_(std::move(options)) {
  if (options_.unitDir.empty()) options_.unitDir = DefaultUnitDir();
  if (options_.notifySend.empty()) options_.notifySend = FindOnPath("notify-send");
  worker_ = std::thread([this] {
    std::unique_lock lock(m_);
    for (;;) {
      cv_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
      // An empty queue here means quitting; jobs still queued at destruction are run first.
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // Set under the same lock as the pop, so Wait cannot see an empty queue and an idle worker
      // while a job is about to run.
      busy_ = true;
      // Jobs run unlocked: CheckAvailable may lock m_ itself, which would deadlock here, and Post
      // must not block behind a systemctl call.
      lock.unlock();
      job();
      lock.lock();
      busy_ = false;
      cv_.notify_all();
    }
  });
}

SystemdReminders::~SystemdReminders() {
  {
    std::lock_guard lock(m_);
    quit_ = true;
  }
  cv_.notify_all();
  worker_.join();
}

void SystemdReminders::Post(std::function<void()> job) {
  {
    std::lock_guard lock(m_);
    jobs_.push_back(std::move(job));
  }
  // Wait sleeps on the same condition variable, so notify_one could wake it instead of the worker.
  cv_.notify_all();
}

void SystemdReminders::Wait() {
  std::unique_lock lock(m_);
  cv_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

std::string SystemdReminders::Unavailable() const {
  std::lock_guard lock(m_);
  return unavailable_;
}

// Runs a program to its end with its output discarded. Returns the exit code, or -1 when it could
// not be started or waited for or was ended by a signal, so 0 alone means success.
int SystemdReminders::Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (err != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SystemdReminders::CheckAvailable() {
  if (checked_ != 0) return checked_ > 0;
  std::string why;
  if (options_.unitDir.empty())
    why = "no folder for user units (HOME is not set)";
  else if (options_.notifySend.empty())
    why = "notify-send is not installed";
  else if (Run({options_.systemctl, "--user", "show-environment"}) != 0)
    why = "no systemd user session";
  checked_ = why.empty() ? 1 : -1;
  if (!why.empty()) {
    engine::Log("reminders: not available here (" + why + "); the game goes on without them");
    std::lock_guard lock(m_);
    unavailable_ = why;
  }
  return checked_ > 0;
}

void SystemdReminders::Cancel(int id) {
  Post([this, id] {
    if (!CheckAvailable()) return;
    const std::string name = UnitName(id);
    // systemctl looks the timer up by name, so it is disabled before its file is removed.
    Run({options_.systemctl, "--user", "disable", "--now", name + ".timer"});
    std::error_code ec;
    const bool had = fs::remove(options_.unitDir + "/" + name + ".timer", ec);
    fs::remove(options_.unitDir + "/" + name + ".service", ec);
    if (had) Run({options_.systemctl, "--user", "daemon-reload"});
  });
}

void SystemdReminders::Schedule(const Reminder& reminder) {
  // The time is read on the caller's thread, so waiting in the queue does not push the reminder
  // back.
  const int64_t now = engine::Clock::NowEpoch();
  Post([this, r = reminder, now] {
    if (!CheckAvailable()) return;
    if (r.delaySeconds <= 0) {
      engine::Log("reminders: not scheduled, its time has passed (" + std::to_string(r.delaySeconds) + " s)");
      return;
    }
    std::string icon;
    // The path is made absolute because the service does not start in the game's working
    // directory. A missing picture just leaves the icon out.
    if (!r.largeIcon.empty() && !options_.iconDir.empty() && fs::exists(options_.iconDir + "/" + r.largeIcon + ".png"))
      icon = fs::absolute(options_.iconDir + "/" + r.largeIcon + ".png").string();
    const std::string name = UnitName(r.id);
    std::error_code ec;
    fs::create_directories(options_.unitDir, ec);
    // The timer names the service, so the service is written first; if that fails, the timer is
    // not written.
    if (!WriteFile(options_.unitDir + "/" + name + ".service",
                   ServiceUnit(r, options_.notifySend, icon, options_.appName)) ||
        !WriteFile(options_.unitDir + "/" + name + ".timer", TimerUnit(r, now))) {
      engine::Log("reminders: cannot write the units in " + options_.unitDir);
      return;
    }
    // systemd keeps loaded units in memory, so it must reread the files before the timer is
    // enabled.
    Run({options_.systemctl, "--user", "daemon-reload"});
    const int rc = Run({options_.systemctl, "--user", "enable", "--now", name + ".timer"});
    // A timer that was already running takes the new time on a restart.
    if (rc == 0) Run({options_.systemctl, "--user", "restart", name + ".timer"});
    engine::Log(rc == 0 ? "reminders: " + name + " in " + std::to_string(r.delaySeconds) + " s"
                        : "reminders: systemctl did not start " + name + ".timer");
  });
}

}  // namespace platform
