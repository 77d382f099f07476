/*
 * Runs a server program as a child process on the loopback address. Start launches it, then
 * alternates between checking that the child still lives and asking /health, until it answers,
 * ends or runs out of time. `pid_` says whether there is a child to stop, so it goes back to -1 as
 * soon as the child has been reaped. A failed start goes through Stop, as does the destructor.
 */
#include "platform/LocalServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

// One deadline covers connecting, sending and waiting for the answer. Only the status line
// matters: "HTTP/1.1 200" is 12 characters, hence the minimum read.
bool LocalServer::Responds(int port, const std::string& path, int timeoutMs) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Never below 0, because poll takes a negative time-out as waiting forever.
  auto left = [&] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count()));
  };
  bool ok = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    // A socket also becomes writable when connecting failed, so SO_ERROR has to confirm the
    // connection.
    if (poll(&p, 1, left()) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
      const std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
      // MSG_NOSIGNAL turns a connection closed by the other side into an error instead of a
      // SIGPIPE that could end the program.
      if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
        p = {fd, POLLIN, 0};
        char buf[16] = {};
        if (poll(&p, 1, left()) == 1 && recv(fd, buf, sizeof buf - 1, 0) >= 12)
          ok = std::string(buf).rfind("HTTP/1.1 200", 0) == 0 || std::string(buf).rfind("HTTP/1.0 200", 0) == 0;
      }
    }
  }
  close(fd);
  return ok;
}

std::string LocalServer::BesideThisProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  const fs::path exe = self.parent_path() / "zembrick-server";
  return fs::exists(exe, ec) ? exe.string() : "";
}

bool LocalServer::Start(const std::string& exe, int port, const std::string& dataDir, int waitMs, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Stop();
    return false;
  };
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) return fail("cannot make " + dataDir + ": " + ec.message());
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const std::string log = dataDir + "/server.log";
  std::vector<std::string> args = {exe, "--listen", listen, "--data-dir", dataDir};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // The actions run in order, so stderr follows stdout into the log opened just before.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // After a failed spawn the stored pid means nothing, and Stop must not signal it.
    pid_ = -1;
    return fail("cannot start " + exe);
  }
  port_ = port;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return fail(exe + " ended at once (see " + log + ")");
    }
    if (Responds(port, "/health", 200)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fail(exe + " did not answer on " + listen + " (see " + log + ")");
}

void LocalServer::Stop() {
  // kill with 0 or -1 would reach a whole group of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Allows 150 x 20 ms, about 3 seconds, for an orderly exit before SIGKILL.
  for (int i = 0; i < 150; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  // Waits without a limit, so the killed child does not remain as a zombie.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

LocalServer::~LocalServer() { Stop(); }

}  // namespace platform
