// zembrick-server against Redis, side by side in one run: top-30 reads with 50
// keep-alive clients, and durable posts (answered only once on disk), on SQLite
// and on PostgreSQL. The server and Redis each run pinned to their cores, the
// load generator on the others; all traffic is loopback, bounded in time.
//
//   server_bench [--players N] [--seconds S] [--clients C] [--no-postgres] [--only sqlite|postgres] [--rounds R]
//                [--anchor FILE]
//
// --anchor runs another build of the server (an older one) beside this one:
// each on a copy of the same table, its rounds alternating with Redis's and
// this build's, so the two builds are compared within one run.
//
//   server_bench ... --reads             the top-30 reads alone, no posts
//   server_bench --load PORT | --load-redis PORT [--seconds S]
//     (top-30 reads alone, against a server or Redis already running there: for a profiler)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  long players = 10'000;
  double seconds = 2;
  int clients = 50;
  bool postgres = true;
  // Besides the two storages, main also takes "redis" here and turns it into "sqlite" before any
  // rounds start.
  std::string only;    // "sqlite" or "postgres": that storage alone
  int rounds = 3;      // alternating rounds against Redis; the median is printed
  std::string anchor;  // another server build, measured beside this one
  bool readsOnly = false;
  int loadPort = 0;  // reads against a server already running there, for profiling it
  bool loadRedis = false;
};

// The range is half open: Cores(4, 8) gives 4, 5, 6 and 7, and equal bounds give an empty list.
// Neighbouring ranges such as Cores(0, half) and Cores(half, cores) therefore share no core.
std::vector<int> Cores(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

// The 0 stands for the calling thread, so each load thread has to pin itself. The mask survives
// execv and is inherited by new threads, which is how Spawn keeps a whole server on its cores by
// pinning the child first.
void Pin(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// ---- processes ----

pid_t Spawn(const std::vector<std::string>& args, const std::vector<int>& cores, const std::string& log,
            const char* runAs = nullptr) {
  // The caller owns the returned pid and has to wait for it, through StopProcess or waitpid, or
  // the ended child stays behind as a zombie.
  const pid_t pid = fork();
  if (pid == 0) {
    Pin(cores);
    // Append mode matters because successive server starts in one folder share a log; StartServer
    // remembers the old size and looks for the new start's line after it.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<std::string> full;
    // runuser works only for root. Without root the command runs as the current user, and runAs
    // has no effect.
    if (runAs && getuid() == 0) full = {"/usr/sbin/runuser", "-u", runAs, "--"};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `full`, so the list has to be complete before the first
    // pointer is taken; a later insert could move the strings.
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv failed. The child is still a copy of the benchmark here and must not
    // run on into the parent's code; _exit also skips flushing the copied stdio buffers, which
    // would print pending output twice. 127 is the shell's code for a command that could not be
    // run.
    _exit(127);
  }
  return pid;
}

// The guard matters: kill with 0 or -1 would signal a whole group of processes, and -1 is the pid
// of a Server or Redis that was not started. Waiting for the exit lets the caller reuse the data
// folder, copy it or delete it right afterwards.
void StopProcess(pid_t pid, int sig = SIGTERM) {
  if (pid <= 0) return;
  kill(pid, sig);
  int status;
  waitpid(pid, &status, 0);
}

// Waits for the command and returns its exit code, or -1 when a signal ended it; 127 means it
// could not be started. Its output goes to /dev/null, so the code is the only thing the caller
// learns.
int Run(const std::vector<std::string>& args, const char* runAs = nullptr) {
  const pid_t pid = Spawn(args, Cores(0, static_cast<int>(std::thread::hardware_concurrency())), "/dev/null", runAs);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binding to port 0 makes the kernel pick an unused port, which getsockname then reads back. It
// serves Redis and PostgreSQL, which get their port on the command line; the zembrick server picks
// its own and logs it.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// ---- connections ----

class Conn {
 public:
  // Retries for about 5 s (200 attempts, 25 ms apart), so a connection can be opened while the
  // server is still starting; StartRedis uses that as its readiness check. Each attempt takes a
  // new socket, as one whose connect failed can't be relied on for another try.
  explicit Conn(int port) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // Without TCP_NODELAY a small request could be held back until earlier data is acknowledged,
      // and that wait would show up as server latency.
      int one = 1;
      setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // A blocking read gives up after 10 s, and More then throws instead of hanging the
      // benchmark. The loop in Load reads with MSG_DONTWAIT and is not affected.
      timeval tv{10, 0};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return;
      close(fd_);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
  ~Conn() { close(fd_); }
  int Fd() const { return fd_; }
  // send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
  // turns a closed peer into an error return, and so into the exception, instead of a signal.
  void Send(const std::string& s) {
    for (size_t sent = 0; sent < s.size();) {
      const ssize_t n = send(fd_, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) throw std::runtime_error("send failed");
      sent += static_cast<size_t>(n);
    }
  }
  // Grows the buffer by one read.
  void More() {
    char b[16384];
    const ssize_t n = recv(fd_, b, sizeof b, 0);
    if (n <= 0) throw std::runtime_error("connection closed");
    buf_.append(b, static_cast<size_t>(n));
  }
  // One HTTP answer; returns its body.
  std::string HttpAnswer() {
    size_t head;
    while ((head = buf_.find("\r\n\r\n")) == std::string::npos) More();
    const size_t cl = buf_.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", so the number is parsed from just after it. The body
    // starts 4 bytes after `head`, past the blank line.
    const size_t length = std::strtoul(buf_.c_str() + cl + 16, nullptr, 10);
    while (buf_.size() < head + 4 + length) More();
    std::string body = buf_.substr(head + 4, length);
    // Only this answer is removed; bytes of a following one that arrived in the same read stay in
    // the buffer for the next call.
    buf_.erase(0, head + 4 + length);
    return body;
  }
  // One RESP value (skipped); returns its first line.
  std::string RespValue() {
    size_t pos = 0;
    std::string first;
    // The value is walked by offset and erased in one go afterwards, so nested parts need no
    // erasing of their own. More only appends, which keeps the offset valid while the buffer
    // grows.
    SkipResp(pos, first);
    buf_.erase(0, pos);
    return first;
  }

 private:
  std::string Line(size_t& pos) {
    size_t end;
    while ((end = buf_.find("\r\n", pos)) == std::string::npos) More();
    std::string l = buf_.substr(pos, end - pos);
    pos = end + 2;
    return l;
  }
  // Moves pos past one value, reading more as needed. For "$5" it skips 5 bytes and their line
  // end, 7 in all; "$-1" is a nil without a payload; "*60" recurses 60 times; other kinds end with
  // their line. `first` is set only while empty, so an array reports its own header line and not
  // that of an element.
  void SkipResp(size_t& pos, std::string& first) {
    const std::string l = Line(pos);
    if (first.empty()) first = l;
    if (l[0] == '$') {
      const long n = std::atol(l.c_str() + 1);
      if (n >= 0) {
        while (buf_.size() < pos + static_cast<size_t>(n) + 2) More();
        pos += static_cast<size_t>(n) + 2;
      }
    } else if (l[0] == '*') {
      for (long i = 0, n = std::atol(l.c_str() + 1); i < n; ++i) SkipResp(pos, first);
    }
  }
  int fd_ = -1;
  std::string buf_;
};

// Encodes a command as an array of length-prefixed strings: {"ZADD", "k"} becomes *2, $4, ZADD,
// $1, k, each followed by CR LF. The lengths count bytes, so the parts need no escaping.
std::string Resp(const std::vector<std::string>& parts) {
  std::string s = "*" + std::to_string(parts.size()) + "\r\n";
  for (const auto& p : parts) s += "$" + std::to_string(p.size()) + "\r\n" + p + "\r\n";
  return s;
}

// HTTP/1.1 keeps the connection open unless told otherwise, so no header asks for it. The body is
// sent as given; callers pass form values that need no escaping.
std::string HttpPost(const std::string& path, const std::string& body) {
  return "POST " + path +
         " HTTP/1.1\r\nHost: bench\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Eight fixed characters and the number as 12 hex digits: player 255 becomes b0e1c2d30000000000ff.
// Both bulk fills build the same text in SQL, so a change here has to be made there too, or the
// posts would create new players instead of updating the filled ones.
std::string PlayerId(long i) {
  char b[32];
  std::snprintf(b, sizeof b, "b0e1c2d3%012lx", i);
  return b;
}

// Name, country and wins follow from the player number, so posting a player again changes nothing
// but the score. Player 10 gets countries[2], "ES", and 1 win. The bulk fills derive the same
// values in SQL.
std::string PostBody(long player, long score) {
  static const char* countries[] = {"US", "VN", "ES", "DE", "FR", "BR", "JP", "Null"};
  return "table=useZembrick&idUser=" + PlayerId(player) + "&name=Player" + std::to_string(player) +
         "&avatar=Null&score=" + std::to_string(score) + "&country=" + countries[player % 8] +
         "&win=" + std::to_string(player % 3) + "&lose=0&fail=0";
}

// ---- load ----

struct Figures {
  double perSecond = 0, p50 = 0, p99 = 0;
  double cpuPerRequest = 0;  // server CPU (user and system) per answer, us: what a busy machine blurs least
  long count = 0, errors = 0;
};

// One kind of exchange: the next request, and where a complete answer in
// `buf` ends (npos while incomplete) with whether it was the expected one.
struct Exchange {
  // One Exchange is shared by the load threads and called from them at the same time, so these
  // functions may not keep changing state; the randomness comes from the generator passed in,
  // which belongs to one connection.
  std::function<std::string(std::mt19937&)> request;
  std::function<size_t(const std::string& buf, bool& ok)> answer;
};

// Looks at the buffer without consuming it, so it can be called again after each read. A null
// expectBody checks the status alone; otherwise the body has to match exactly. `ok` is set only
// when an end is returned.
size_t HttpEnd(const std::string& buf, const char* expectBody, bool& ok) {
  const size_t head = buf.find("\r\n\r\n");
  if (head == std::string::npos) return std::string::npos;
  const size_t cl = buf.find("Content-Length: ");
  if (cl == std::string::npos || cl > head) return std::string::npos;
  const size_t end = head + 4 + std::strtoul(buf.c_str() + cl + 16, nullptr, 10);
  if (buf.size() < end) return std::string::npos;
  ok = buf.compare(0, 12, "HTTP/1.1 200") == 0 &&
       (!expectBody || buf.compare(head + 4, end - head - 4, expectBody) == 0);
  return end;
}

// Returns the offset just past the value at pos, or npos while it is incomplete. For "$3", "abc"
// and their line ends, the header's line end is at 2 and the result is 2 + 2 + 3 + 2 = 9. An array
// chains the calls, each element starting where the last one ended, and one incomplete element
// makes the whole array incomplete.
size_t RespEnd(const std::string& buf, size_t pos) {
  const size_t eol = buf.find("\r\n", pos);
  if (eol == std::string::npos) return std::string::npos;
  const long n = std::atol(buf.c_str() + pos + 1);
  if (buf[pos] == '$') {
    if (n < 0) return eol + 2;
    const size_t end = eol + 2 + static_cast<size_t>(n) + 2;
    return buf.size() >= end ? end : std::string::npos;
  }
  if (buf[pos] == '*') {
    size_t at = eol + 2;
    for (long i = 0; i < n; ++i)
      if ((at = RespEnd(buf, at)) == std::string::npos) return at;
    return at;
  }
  return eol + 2;
}

// `clients` keep-alive connections, one request in flight each, spread over a
// few epoll threads on the load cores, for `seconds`.
// CPU time a process has used, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or a closing parenthesis, so
  // the fields are counted from the last one. A process that is gone gives no text, and the result
  // is 0.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  for (size_t at = close + 2; at < text.size();) {
    const size_t space = text.find(' ', at);
    fields.push_back(text.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
  if (fields.size() < 13) return 0;
  // The kernel counts in clock ticks: 150 user and 50 system ticks at 100 a second make 2.0 s. The
  // figure covers all threads of the process.
  return static_cast<double>(std::stol(fields[11]) + std::stol(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// `pid`: the server's process, for its CPU per answer.
Figures Load(int clients, double seconds, const std::vector<int>& cores, int port, const Exchange& ex, pid_t pid = 0) {
  // Without a pid both CPU readings stay 0, cpuPerRequest comes out as 0, and Print leaves that
  // column out.
  const double cpuBefore = pid > 0 ? CpuSeconds(pid) : 0;
  const int threads = std::max(1, std::min<int>(static_cast<int>(cores.size()), 8));
  // One list per thread, so latencies are recorded without a lock. The outer vector keeps its size
  // while the threads hold references into it, and the lists are merged only after the joins.
  std::vector<std::vector<uint32_t>> latencies(static_cast<size_t>(threads));
  std::atomic<long> errors{0};
  // A starting gate: each thread opens its connections, raises `ready` and spins on `go`, so
  // connecting stays outside the timed span.
  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, stop{false};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      Pin(cores);
      // Conn closes its descriptor when destroyed, so it is held by pointer: moving the entry as
      // the vector grows leaves the socket open. `buf` is separate from the buffer inside Conn,
      // because the loop below reads from the descriptor itself.
      struct C {
        std::unique_ptr<Conn> conn;
        std::string buf;
        Clock::time_point sent;
        std::mt19937 rng;
      };
      // Connections are dealt out by stride: 50 clients on 8 threads give the first two threads 7
      // and the others 6. The seed depends only on the connection's number, so each round draws
      // the same sequence of requests.
      std::vector<C> conns;
      for (int c = t; c < clients; c += threads)
        conns.push_back(C{std::make_unique<Conn>(port), {}, {}, std::mt19937(static_cast<unsigned>(c * 7919 + 1))});
      const int ep = epoll_create1(0);
      // The event carries the index into `conns`, so the vector must not be reordered or shrunk
      // from here on.
      for (size_t i = 0; i < conns.size(); ++i) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].conn->Fd(), &e);
      }
      auto& lat = latencies[static_cast<size_t>(t)];
      // Room for a million samples up front, so the list need not be reallocated and copied in the
      // middle of a measurement.
      lat.reserve(1'000'000);
      ++ready;
      while (!go) std::this_thread::yield();
      // Starts the closed loop: each connection gets one request here, and the next one only once
      // its answer is complete. The rate therefore depends on how fast the server answers, with at
      // most `clients` requests in flight.
      for (C& c : conns) {
        c.sent = Clock::now();
        c.conn->Send(ex.request(c.rng));
      }
      epoll_event events[64];
      while (!stop) {
        // The 20 ms limit lets the thread notice `stop` even when no answer arrives.
        const int n = epoll_wait(ep, events, 64, 20);
        for (int k = 0; k < n; ++k) {
          C& c = conns[events[k].data.u64];
          char b[16384];
          // One read per event is enough: epoll is level-triggered here and reports the socket
          // again while data is left.
          const ssize_t got = recv(c.conn->Fd(), b, sizeof b, MSG_DONTWAIT);
          if (got <= 0) {
            ++errors;
            // A closed socket would be reported as readable over and over, so it is taken out; its
            // connection sends nothing more in this round.
            epoll_ctl(ep, EPOLL_CTL_DEL, c.conn->Fd(), nullptr);
            continue;
          }
          c.buf.append(b, static_cast<size_t>(got));
          bool ok = false;
          const size_t end = ex.answer(c.buf, ok);
          if (end == std::string::npos) continue;
          const auto now = Clock::now();
          lat.push_back(
              static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - c.sent).count()));
          if (!ok) ++errors;
          c.buf.erase(0, end);
          // The same clock reading ends one exchange and starts the next, so the time to build the
          // next request counts towards its latency.
          c.sent = now;
          c.conn->Send(ex.request(c.rng));
        }
      }
      close(ep);
    });
  }
  while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto t0 = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  // The rate is divided by the time that really passed, since a sleep may last longer than asked.
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = pid > 0 ? CpuSeconds(pid) - cpuBefore : 0;
  for (auto& t : pool) t.join();
  std::vector<uint32_t> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Figures f;
  f.count = static_cast<long>(all.size());
  f.errors = errors;
  f.perSecond = static_cast<double>(all.size()) / elapsed;
  if (!all.empty()) f.cpuPerRequest = cpu * 1e6 / static_cast<double>(all.size());
  if (!all.empty()) {
    // With 1000 sorted samples p50 is number 500 and p99 number 990, counted from 0. Both are in
    // microseconds, as recorded.
    f.p50 = all[all.size() / 2];
    f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  }
  return f;
}

// The round with the median rate.
Figures Median(std::vector<Figures> rounds) {
  // The whole round is returned, so rate, percentiles and CPU belong to the same measurement. With
  // 3 rounds it is index 1; with an even count such as 4 it is index 2, the upper of the middle
  // two.
  if (rounds.empty()) return {};
  std::sort(rounds.begin(), rounds.end(), [](const Figures& a, const Figures& b) { return a.perSecond < b.perSecond; });
  return rounds[rounds.size() / 2];
}

void Print(const char* what, const Figures& f) {
  std::printf(
      "  %-44s %10.0f /s   p50 %6.0f us   p99 %6.0f us%s%s\n", what, f.perSecond, f.p50, f.p99,
      f.cpuPerRequest > 0 ? ("   cpu " + std::to_string(f.cpuPerRequest).substr(0, 4) + " us/answer").c_str() : "",
      f.errors ? ("   errors " + std::to_string(f.errors)).c_str() : "");
  // Rounds take seconds each, so a finished line is pushed out at once even when the output goes
  // to a file or pipe.
  std::fflush(stdout);
}

// ---- Redis ----

struct Redis {
  pid_t pid = -1;
  int port = 0;
};

const char* kRedis = "/usr/bin/redis-server";

// "--daemonize no" keeps Redis the direct child, so r.pid is the process that StopProcess ends and
// CpuSeconds measures. With `durable`, each write is appended to a file and synced before its
// answer, to match the server's durable posts; otherwise nothing is persisted.
Redis StartRedis(const std::string& dir, bool durable, const std::vector<int>& cores) {
  Redis r;
  r.port = FreePort();
  std::vector<std::string> args = {kRedis,   "--port", std::to_string(r.port), "--bind", "127.0.0.1",   "--dir", dir,
                                   "--save", "",       "--protected-mode",     "yes",    "--daemonize", "no"};
  if (durable) {
    for (const char* a : {"--appendonly", "yes", "--appendfsync", "always"}) args.push_back(a);
  } else {
    for (const char* a : {"--appendonly", "no"}) args.push_back(a);
  }
  r.pid = Spawn(args, cores, dir + "/redis.log");
  Conn probe(r.port);  // waits until it accepts
  return r;
}

void FillRedis(int port, long players) {
  Conn c(port);
  std::mt19937 rng(1);
  // Commands go out in pipelined batches, 2500 players as 1000, 1000 and 500, and the replies of
  // one batch are read before the next is sent. The fixed seed gives the same scores on each fill.
  for (long i = 0; i < players;) {
    std::string batch;
    long n = 0;
    for (; n < 1000 && i < players; ++n, ++i)
      batch += Resp({"ZADD", "useZembrick", std::to_string(rng() % 1'000'000), PlayerId(i)});
    c.Send(batch);
    for (long k = 0; k < n; ++k) c.RespValue();
  }
}

// ---- zembrick-server ----

struct Server {
  pid_t pid = -1;
  int port = 0;
};

// `writers` 0: the server's default.
Server StartServer(const std::string& dataDir, const std::string& database, unsigned threads,
                   const std::vector<int>& cores, unsigned writers = 0, const std::string& build = "") {
  Server s;
  {
    // The inner block closes the file, and so flushes it, before the server that reads it is
    // started.
    std::ofstream cfg(dataDir + "/bench.toml");
    cfg << "[rate_limit]\nper_second = 0\n";
    if (writers) cfg << "[storage]\nwriters = " << writers << "\n";
  }
  const std::string log = dataDir + "/server.log";
  // The log may hold "listening on" lines of earlier starts in this folder; searching from the old
  // size avoids picking up a port that is no longer served.
  const size_t before = ReadAll(log).size();
  // ZEM_BENCH_SERVER runs another build of the server (an older one, to compare).
  const char* exe = !build.empty()                    ? build.c_str()
                    : std::getenv("ZEM_BENCH_SERVER") ? std::getenv("ZEM_BENCH_SERVER")
                                                      : ZEM_SERVER_EXE;
  std::vector<std::string> args = {exe,
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--data-dir",
                                   dataDir,
                                   "--config",
                                   dataDir + "/bench.toml",
                                   "--threads",
                                   std::to_string(threads),
                                   "--log-level",
                                   std::getenv("ZEM_BENCH_LOG_LEVEL") ? std::getenv("ZEM_BENCH_LOG_LEVEL") : "info"};
  if (!database.empty()) {
    args.push_back("--database");
    args.push_back(database);
  }
  s.pid = Spawn(args, cores, log);
  // Waits up to about 30 s (3000 polls, 10 ms apart), as a start on a large table can take a
  // while.
  for (int i = 0; i < 3000; ++i) {
    const std::string text = ReadAll(log);
    const size_t at = text.find("listening on 127.0.0.1:", before);
    if (at != std::string::npos) {
      // 23 is the length of the text searched for, so the number is read right after the colon.
      s.port = std::atoi(text.c_str() + at + 23);
      return s;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("server did not start:\n" + ReadAll(log));
}

void FillServer(int port, long players, const std::vector<int>& cores) {
  // The shared counter hands each player number to exactly one thread. Every thread has its own
  // connection and waits for its answer, so up to 64 posts are under way at once.
  std::atomic<long> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 64; ++t)
    threads.emplace_back([&] {
      Pin(cores);
      Conn c(port);
      std::mt19937 rng(static_cast<unsigned>(next.load() + 17));
      for (long i; (i = next++) < players;) {
        c.Send(HttpPost("/PostScoreZR.php", PostBody(i, static_cast<long>(rng() % 1'000'000))));
        if (c.HttpAnswer() != "Done") throw std::runtime_error("fill post refused");
      }
    });
  for (auto& t : threads) t.join();
}

// Large tables are written straight into the database (the server made the
// table on its first start); posting a million players over HTTP would take
// longer than the rounds themselves.
constexpr long kBulkAbove = 20'000;

bool BulkFillSqlite(const std::string& file, long players) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  // The recursion yields 0 to players - 1, the numbers PlayerId and PostBody use. "WHERE true" is
  // needed by SQLite's grammar: without it the ON of ON CONFLICT after a SELECT would be read as a
  // join condition. Rows that already exist are kept.
  const std::string sql =
      "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(players - 1) +
      ") INSERT INTO \"useZembrick\" SELECT printf('b0e1c2d3%012x', i), 'Player' || i, 'Null', "
      "abs(random()) % 1000000, CASE i % 8 WHEN 0 THEN 'US' WHEN 1 THEN 'VN' WHEN 2 THEN 'ES' WHEN 3 THEN 'DE' "
      "WHEN 4 THEN 'FR' WHEN 5 THEN 'BR' WHEN 6 THEN 'JP' ELSE 'Null' END, i % 3, 0, 0, 0 FROM s "
      "WHERE true ON CONFLICT DO NOTHING";
  char* err = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
  if (!ok) std::printf("  sqlite fill: %s\n", err ? err : "?");
  sqlite3_free(err);
  sqlite3_close(db);
  return ok;
}

bool BulkFillPostgres(const std::string& bindir, const std::string& url, long players) {
  const std::string psql = fs::exists(bindir + "/psql") ? bindir + "/psql" : "/usr/bin/psql";
  // generate_series includes its upper bound, hence players - 1, and PostgreSQL arrays count from
  // 1, hence i % 8 + 1. Padding the hex number to 12 digits gives the same ids as PlayerId.
  const std::string sql =
      "INSERT INTO \"useZembrick\" SELECT 'b0e1c2d3' || lpad(to_hex(i), 12, '0'), 'Player' || i, "
      "'Null', (random() * 999999)::bigint, (ARRAY['US','VN','ES','DE','FR','BR','JP','Null'])[i % 8 + 1], "
      "i % 3, 0, 0, 0 FROM generate_series(0, " +
      std::to_string(players - 1) + ") AS i ON CONFLICT DO NOTHING";
  return Run({psql, "-q", "-v", "ON_ERROR_STOP=1", "-d", url, "-c", sql}) == 0;
}

// ---- PostgreSQL ----

struct Postgres {
  std::string dir, bindir, url;
  bool up = false;
};

// Makes a throwaway cluster in a temporary folder and starts it. On failure `up` stays false, but
// `dir` may already exist, so the caller passes the result to StopPostgres either way.
Postgres StartPostgres(const std::vector<int>& cores) {
  Postgres pg;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql"))
    if (fs::exists(e.path() / "bin/initdb")) pg.bindir = (e.path() / "bin").string();
  if (pg.bindir.empty()) return pg;
  char tmpl[] = "/tmp/zem-bench-pg-XXXXXX";
  pg.dir = mkdtemp(tmpl);
  // PostgreSQL refuses to run as root, so under root its folder is given to the user the commands
  // below run as.
  if (getuid() == 0) Run({"/bin/chown", "nobody", pg.dir});
  const std::string port = std::to_string(FreePort());
  if (Run({pg.bindir + "/initdb", "-D", pg.dir + "/data", "-A", "trust", "-U", "zem"}, "nobody") != 0) return pg;
  // With listen_addresses empty there is no TCP port; clients come through a Unix socket in
  // pg.dir, and the port number only names the socket file. pg_ctl -w returns once the start is
  // decided, so its exit code tells whether the database is up. The database keeps the cores
  // pg_ctl was pinned to.
  const pid_t ctl = Spawn({pg.bindir + "/pg_ctl", "-D", pg.dir + "/data", "-l", pg.dir + "/postgres.log", "-w", "-o",
                           "-k " + pg.dir + " -p " + port + " -c listen_addresses='' -c max_connections=50", "start"},
                          cores, "/dev/null", "nobody");
  int status = 0;
  waitpid(ctl, &status, 0);
  pg.up = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  pg.url = "postgresql:///postgres?host=" + pg.dir + "&port=" + port + "&user=zem";
  return pg;
}

void StopPostgres(Postgres& pg) {
  if (pg.up) Run({pg.bindir + "/pg_ctl", "-D", pg.dir + "/data", "-m", "fast", "-w", "stop"}, "nobody");
  if (!pg.dir.empty()) fs::remove_all(pg.dir);
}

// ---- the comparison ----

Exchange ReadTop() {
  // Built once and copied for each read, so formatting the request costs the load generator
  // nothing during a round.
  static const std::string req = HttpPost("/GetScoreZR.php", "table=useZembrick&limit=30");
  return {[](std::mt19937&) { return req; },
          [](const std::string& buf, bool& ok) { return HttpEnd(buf, nullptr, ok); }};
}

Exchange RedisReadTop() {
  // Redis counts both ends of the range, so 0 to 29 is 30 players, the same number the server is
  // asked for.
  static const std::string zrev = Resp({"ZREVRANGE", "useZembrick", "0", "29", "WITHSCORES"});
  return {[](std::mt19937&) { return zrev; },
          [](const std::string& buf, bool& ok) {
            ok = !buf.empty() && buf[0] == '*';
            return RespEnd(buf, 0);
          }};
}

Exchange PostScores(long players) {
  // Players are drawn from those already in the table, so posts update rows and the table keeps
  // its size through the rounds. `players` must not be 0, as it is the divisor.
  return {[players](std::mt19937& rng) {
            return HttpPost("/PostScoreZR.php", PostBody(static_cast<long>(rng() % players), rng() % 1'000'000));
          },
          [](const std::string& buf, bool& ok) { return HttpEnd(buf, "Done", ok); }};
}

// Runs the whole comparison for one storage; an empty `database` means SQLite in the data folder.
// It fills the table, copies it for the other build, times a start, alternates one-core rounds,
// repeats the posts with one writer, and ends on all server cores. A server is stopped before the
// next one starts on the same data, so the order of starts and stops has to be kept.
void ServerRounds(const char* storage, const std::string& database, const std::string& pgBindir, const Options& o,
                  const std::vector<int>& one, const std::vector<int>& serverCores, const std::vector<int>& loadCores) {
  char tmpl[] = "/tmp/zem-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    Server s = StartServer(dir, database, static_cast<unsigned>(serverCores.size()), serverCores);
    const auto t0 = Clock::now();
    if (o.players <= kBulkAbove) {
      FillServer(s.port, o.players, loadCores);
      StopProcess(s.pid);
      std::printf("  %s: %ld players posted in %.1f s\n", storage, o.players,
                  std::chrono::duration<double>(Clock::now() - t0).count());
    } else {
      // The server is stopped before the table is written behind its back; the next start reads
      // the new rows.
      StopProcess(s.pid);
      const bool ok = database.empty() ? BulkFillSqlite(dir + "/scores.sqlite", o.players)
                                       : BulkFillPostgres(pgBindir, database, o.players);
      if (!ok) throw std::runtime_error("bulk fill failed");
      std::printf("  %s: %ld players written into the table in %.1f s\n", storage, o.players,
                  std::chrono::duration<double>(Clock::now() - t0).count());
    }
  }
  // The anchor build gets a copy of the table: a copy of the data folder, or
  // a database made from the filled one (no other server on it, so neither
  // reads the other's posts back).
  const bool anchored = !o.anchor.empty();
  char anchorTmpl[] = "/tmp/zem-bench-anchor-XXXXXX";
  const std::string anchorDir = anchored ? mkdtemp(anchorTmpl) : "";
  std::string anchorDatabase;
  if (anchored) {
    if (database.empty()) {
      fs::copy(dir, anchorDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      // Otherwise the other build's log, kept at the end, would open with this build's lines.
      fs::remove(anchorDir + "/server.log");
    } else {
      const std::string psql = fs::exists(pgBindir + "/psql") ? pgBindir + "/psql" : "/usr/bin/psql";
      Run({psql, "-q", "-d", database, "-c", "DROP DATABASE IF EXISTS anchor"});
      // PostgreSQL copies a template only while no other session is connected to it, so this has
      // to come after the server was stopped and before it starts again.
      if (Run({psql, "-q", "-v", "ON_ERROR_STOP=1", "-d", database, "-c",
               "CREATE DATABASE anchor TEMPLATE postgres"}) != 0)
        throw std::runtime_error("cannot copy the database for the anchor");
      anchorDatabase = database;
      // The slash and the question mark make the match hit the database name and not the
      // "postgresql" at the front of the URL; the 10 is the length of "/postgres?".
      anchorDatabase.replace(anchorDatabase.find("/postgres?"), 10, "/anchor?");
    }
  }
  const std::string anchorName = "before:";
  {
    // How long a start takes to read the lists of a table this size.
    const auto t0 = Clock::now();
    Server s = StartServer(dir, database, 1, one);
    std::printf("  %s: start with %ld players took %.2f s\n", storage, o.players,
                std::chrono::duration<double>(Clock::now() - t0).count());
    StopProcess(s.pid);
  }
  // One core each, side by side: the rounds alternate between Redis and the
  // server so that a busy moment of the machine hits both alike.
  Server s = StartServer(dir, database, 1, one);
  Server before;
  if (anchored) before = StartServer(anchorDir, anchorDatabase, 1, one, 0, o.anchor);
  // Mind the names: `anchor` says that Redis is installed, while `anchored` says that another
  // server build was given.
  const bool anchor = fs::exists(kRedis);
  char redisTmpl[] = "/tmp/zem-bench-redis-XXXXXX";
  const std::string redisDir = mkdtemp(redisTmpl);
  // Makes an answer check for one kind of reply, told by its first byte; ZADD answers with an
  // integer, ':'. An error reply starts with '-' and so counts as an error.
  const auto resp = [](char kind) {
    return [kind](const std::string& buf, bool& ok) {
      const size_t end = RespEnd(buf, 0);
      ok = !buf.empty() && buf[0] == kind;
      return end;
    };
  };
  const long players = o.players;
  const Exchange redisRead = RedisReadTop();
  const Exchange redisWrite{[players](std::mt19937& rng) {
                              return Resp({"ZADD", "useZembrick", "GT", std::to_string(rng() % 1'000'000),
                                           PlayerId(static_cast<long>(rng() % players))});
                            },
                            resp(':')};
  // Reads first, then durable posts. Redis is restarted and refilled for each pass because its
  // durability is set on the command line, while the servers stay up through both.
  for (const bool durable : {false, true}) {
    if (durable && o.readsOnly) break;
    Redis r;
    if (anchor) {
      r = StartRedis(redisDir, durable, one);
      FillRedis(r.port, o.players);
    }
    std::vector<Figures> theirs, ours, old;
    for (int round = 0; round < o.rounds; ++round) {
      // CPU per answer for the reads (a post's CPU is spread over threads and the disk).
      if (anchor)
        theirs.push_back(
            Load(o.clients, o.seconds, loadCores, r.port, durable ? redisWrite : redisRead, durable ? 0 : r.pid));
      if (anchored)
        old.push_back(Load(o.clients, o.seconds, loadCores, before.port, durable ? PostScores(o.players) : ReadTop(),
                           durable ? 0 : before.pid));
      ours.push_back(Load(o.clients, o.seconds, loadCores, s.port, durable ? PostScores(o.players) : ReadTop(),
                          durable ? 0 : s.pid));
    }
    if (anchor)
      Print(durable ? "redis ZADD GT, appendfsync always, 1 core" : "redis ZREVRANGE 0 29 WITHSCORES, 1 core",
            Median(theirs));
    const std::string what = std::string(storage) + (durable ? " durable posts, 1 core" : " top-30 reads, 1 core");
    if (anchored) {
      Print((anchorName + " " + what).c_str(), Median(old));
      if (anchor)
        std::printf("  %-44s %10.2fx\n", "    ratio to redis", Median(old).perSecond / Median(theirs).perSecond);
    }
    Print(what.c_str(), Median(ours));
    if (anchor) {
      // Above 1 the server is faster than Redis: 30000 against 60000 answers a second prints
      // 0.50x.
      std::printf("  %-44s %10.2fx\n", "  ratio to redis", Median(ours).perSecond / Median(theirs).perSecond);
      StopProcess(r.pid);
    }
  }
  // One writer thread: a single sync in flight at a time, as Redis has.
  StopProcess(s.pid);
  StopProcess(before.pid);
  s = StartServer(dir, database, 1, one, 1);
  if (anchor && !o.readsOnly) {
    // The durable Redis left its append-only file here and a new one would load it, so the folder
    // is emptied for a fresh start.
    fs::remove_all(redisDir);
    fs::create_directory(redisDir);
    Redis r = StartRedis(redisDir, true, one);
    FillRedis(r.port, o.players);
    std::vector<Figures> theirs, ours;
    for (int round = 0; round < o.rounds; ++round) {
      theirs.push_back(Load(o.clients, o.seconds, loadCores, r.port, redisWrite));
      ours.push_back(Load(o.clients, o.seconds, loadCores, s.port, PostScores(o.players)));
    }
    Print("redis ZADD GT, appendfsync always, 1 core", Median(theirs));
    Print((std::string(storage) + " durable posts, 1 core, 1 writer").c_str(), Median(ours));
    std::printf("  %-44s %10.2fx\n", "  ratio to redis", Median(ours).perSecond / Median(theirs).perSecond);
    StopProcess(r.pid);
  }
  fs::remove_all(redisDir);
  StopProcess(s.pid);
  s = StartServer(dir, database, static_cast<unsigned>(serverCores.size()), serverCores);
  const std::string all = std::to_string(serverCores.size()) + " cores";
  Print((std::string(storage) + " top-30 reads, " + all).c_str(),
        Load(o.clients, o.seconds, loadCores, s.port, ReadTop(), s.pid));
  if (!o.readsOnly)
    Print((std::string(storage) + " durable posts, " + all).c_str(),
          Load(o.clients, o.seconds, loadCores, s.port, PostScores(o.players)));
  StopProcess(s.pid);
  if (anchored) {
    // On all cores the two builds are measured one after the other, not in alternation; this
    // build's server has been stopped by now.
    before =
        StartServer(anchorDir, anchorDatabase, static_cast<unsigned>(serverCores.size()), serverCores, 0, o.anchor);
    Print((anchorName + " " + storage + " top-30 reads, " + all).c_str(),
          Load(o.clients, o.seconds, loadCores, before.port, ReadTop(), before.pid));
    if (!o.readsOnly)
      Print((anchorName + " " + storage + " durable posts, " + all).c_str(),
            Load(o.clients, o.seconds, loadCores, before.port, PostScores(o.players)));
    StopProcess(before.pid);
    fs::copy_file(anchorDir + "/server.log", std::string("/tmp/zem-bench-") + storage + "-anchor.log",
                  fs::copy_options::overwrite_existing);
    fs::remove_all(anchorDir);
  }
  // The server's log outlives the run, for a look at what it said.
  fs::copy_file(dir + "/server.log", std::string("/tmp/zem-bench-") + storage + "-server.log",
                fs::copy_options::overwrite_existing);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument and moves `i` past it, so the loop does not read the value as
    // an option.
    auto next = [&] {
      if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
      return std::string(argv[++i]);
    };
    if (a == "--players")
      o.players = std::stol(next());
    else if (a == "--seconds")
      o.seconds = std::stod(next());
    else if (a == "--clients")
      o.clients = std::stoi(next());
    else if (a == "--no-postgres")
      o.postgres = false;
    else if (a == "--only")
      o.only = next();
    else if (a == "--rounds")
      o.rounds = std::stoi(next());
    else if (a == "--anchor")
      o.anchor = next();
    else if (a == "--reads")
      o.readsOnly = true;
    else if (a == "--load")
      o.loadPort = std::stoi(next());
    else if (a == "--load-redis")
      o.loadPort = std::stoi(next()), o.loadRedis = true;
    else {
      std::printf(
          "usage: server_bench [--players N] [--seconds S] [--clients C] [--no-postgres] [--only sqlite|postgres] "
          "[--rounds R] [--anchor FILE] [--reads] [--load PORT] [--load-redis PORT]\n");
      return a == "--help" ? 0 : 2;
    }
  }
  // The limits keep the run bounded and make sure Median gets at least one round.
  o.seconds = std::clamp(o.seconds, 0.5, 60.0);
  o.rounds = std::clamp(o.rounds, 1, 9);
  o.clients = std::clamp(o.clients, 1, 500);
  signal(SIGPIPE, SIG_IGN);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores < 2) {
    std::printf("server_bench needs at least 2 cores\n");
    return 0;
  }
  // Server (and Redis) on the lower half, the load generator on the upper half.
  const int half = std::max(1, cores / 2);
  // With 8 cores the servers get 0-3 and the load 4-7; with 3 it is core 0 against 1-2. Core 0
  // belongs to the server half, so the one-core rounds don't share it with the load.
  const std::vector<int> one = {0}, serverCores = Cores(0, half), loadCores = Cores(half, cores);
  std::printf(
      "server_bench: %ld players, %d keep-alive clients, %.1f s a round (median of %d against Redis), "
      "server on cores 0-%d, load on %d-%d\n",
      o.players, o.clients, o.seconds, o.rounds, half - 1, half, cores - 1);

  if (!o.anchor.empty()) std::printf("  \"before:\" lines are %s\n", o.anchor.c_str());
  // Nothing is started or filled here. No pid is known for the server on that port, so no CPU
  // figure is printed.
  if (o.loadPort) {
    Print(o.loadRedis ? "redis ZREVRANGE 0 29 WITHSCORES" : "top-30 reads",
          Load(o.clients, o.seconds, loadCores, o.loadPort, o.loadRedis ? RedisReadTop() : ReadTop()));
    return 0;
  }
  auto wanted = [&](const char* part) { return o.only.empty() || o.only == part; };
  if (!fs::exists(kRedis)) std::printf("  redis-server not installed: no anchor figures\n");
  // This has to come before the calls of `wanted`, which reads o.only by reference each time.
  if (o.only == "redis") o.only = "sqlite";  // the anchors run beside a storage
  if (wanted("sqlite")) ServerRounds("sqlite", "", "", o, one, serverCores, loadCores);
  if (o.postgres && wanted("postgres")) {
    // PostgreSQL off core 0, which the one-core rounds leave to the server alone.
    Postgres pg = StartPostgres(half > 1 ? Cores(1, half) : serverCores);
    if (pg.up)
      ServerRounds("postgres", pg.url, pg.bindir, o, one, serverCores, loadCores);
    else
      std::printf("  PostgreSQL not available: no postgres figures\n");
    // Called even when the start failed, to remove a folder that was already created.
    StopPostgres(pg);
  }
  return 0;
}
