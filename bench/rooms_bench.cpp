// The race rooms of zembrick-server under load, loopback only, bounded in
// time and count. The server runs on one event loop pinned to one core; the
// latency probe and the load generator each have cores of their own, never
// the server's or each other's.
//
//   1. one-way relay latency of a remote call at light load (one room);
//   2. rooms per core: both players of each room stream a 5 KB live-view
//      frame 10 times a second and make one call a second; for each step of
//      a ladder of room counts: frame and call latency p50/p99, calls lost,
//      stale frames dropped, the server's CPU (also per relayed message)
//      and the busiest generator's, and how late the generator's own timers
//      fire (its lag, which its latency figures include);
//   3. memory per connected player (the server's resident size).
//
// With --anchor, every figure is measured for that server binary too (an
// older build), the two runs alternating, and printed side by side; each
// line carries the machine's load average, as the tails follow it.
//
//   rooms_bench [--rooms 250,500,1000,1500,2000,3000] [--seconds S]
//               [--server-core C] [--probe-cores A,B] [--gen-cores C,D,...]
//               [--calls N] [--anchor PATH] [--priority none|nice|rt]
//               [--gen-poll on|off]
//
// --gen-poll on: the generator threads poll instead of sleeping. On loopback
// the server's sends wake the receiving players' threads, and waking a
// sleeping thread on this kind of machine is a large part of the server's
// measured CPU; on a network that is the receiving device's work. Polling
// generators take it out of the server's figure (the receivers' TCP work
// stays in it).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
// Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>
// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
// clang-format on

#include "platform/RoomWire.h"

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace wire = platform::roomwire;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using Ws = websocket::stream<tcp::socket>;

uint64_t Micros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
}

// --priority: the server, the probe and the generator run ahead of other
// work on a shared machine: "nice" at nice -20 (the others still get a
// sliver of each core), "rt" at a real-time priority (SCHED_FIFO).
std::string priority = "none";
bool genPoll = false;

void Pin(const std::vector<int>& cores) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cores) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
  if (priority == "rt") {
    sched_param p{};
    p.sched_priority = 1;
    if (sched_setscheduler(0, SCHED_FIFO, &p) != 0) std::perror("sched_setscheduler");
  } else if (priority == "nice") {
    if (setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), -20) != 0) std::perror("setpriority");
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Server {
  pid_t pid = -1;
  int port = 0;
};

std::string LoadAverage() {
  std::string s = ReadAll("/proc/loadavg");
  return s.substr(0, s.find(' '));
}

std::vector<int> Cores(const std::string& list) {
  std::vector<int> out;
  std::stringstream s(list);
  for (std::string part; std::getline(s, part, ',');) out.push_back(std::stoi(part));
  return out;
}

// A thread's own CPU time, in seconds.
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Server StartServer(const std::string& exe, const std::string& dir, int core) {
  const std::string log = dir + "/server.log";
  std::ofstream(dir + "/bench.toml") << "[rate_limit]\nper_second = 0\n[rooms]\nidle_seconds = 60\n";
  const size_t before = ReadAll(log).size();
  const pid_t pid = fork();
  if (pid == 0) {
    Pin({core});
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<std::string> args = {exe,        "--listen",          "127.0.0.1:0", "--data-dir", dir,
                                     "--config", dir + "/bench.toml", "--threads",   "1",          "--log-level",
                                     "info"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    const std::string text = ReadAll(log);
    const size_t at = text.find("listening on 127.0.0.1:", before);
    if (at != std::string::npos) return {pid, std::atoi(text.c_str() + at + 23)};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("the server did not start:\n" + ReadAll(log));
}

void StopServer(Server& s) {
  kill(s.pid, SIGKILL);
  int status;
  waitpid(s.pid, &status, 0);
}

long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream f(all.substr(all.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    f >> field;
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A player's connection set up synchronously, then driven asynchronously.
std::unique_ptr<Ws> Join(net::io_context& ioc, int port, const std::string& name, const std::string& room, bool create,
                         int* actor) {
  auto ws = std::make_unique<Ws>(ioc);
  ws->next_layer().connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  ws->next_layer().set_option(tcp::no_delay(true));
  ws->handshake("127.0.0.1", "/rooms");
  ws->binary(true);
  // As the game's client: a 5 KB frame leaves in one write, not in 4 KB pieces.
  ws->write_buffer_bytes(16384);
  ws->write(net::buffer(wire::Writer(wire::hello).Str("v1.0").Str(name).out));
  if (create)
    ws->write(net::buffer(wire::Writer(wire::createRoom).Str(room).U8(2).U8(3).out));
  else
    ws->write(net::buffer(wire::Writer(wire::joinRoom).Str(room).out));
  for (;;) {
    beast::flat_buffer b;
    ws->read(b);
    const std::string m = beast::buffers_to_string(b.data());
    if (uint8_t(m[1]) == wire::refused) throw std::runtime_error("refused: " + room);
    if (uint8_t(m[1]) != wire::joined) continue;
    wire::Reader r(m.data(), m.size());
    r.U8();
    r.Str(64);
    r.U8();
    r.U8();
    *actor = int(r.U32());
    return ws;
  }
}

struct Stats {
  // lagUs: how late the generator's own timers fire. Its reads wait on the
  // same loop, so a latency tail no larger than this is the generator's.
  std::vector<uint32_t> frameUs, callUs, lagUs;
  uint64_t framesSent = 0, framesGot = 0, callsSent = 0, callsGot = 0;
  uint64_t relayedWhileMeasuring = 0;
};

// A step whose generator timers fire this late measured the machine as
// much as the server.
constexpr uint32_t kGenBehindUs = 1000;

uint32_t Percentile(std::vector<uint32_t>& v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

// ---- 1. latency at light load ----

struct LatencyResult {
  double p50, p99, max;
};

LatencyResult Latency(int port, int calls, const std::vector<int>& probeCores) {
  net::io_context ioc;
  int aActor = 0, bActor = 0;
  auto a = Join(ioc, port, "Ann", "Latency", true, &aActor);
  auto b = Join(ioc, port, "Bob", "Latency", false, &bActor);
  std::vector<uint32_t> us;
  std::thread reader([&] {
    Pin({probeCores[1]});
    for (int got = 0; got < calls;) {
      beast::flat_buffer buf;
      b->read(buf);
      const uint64_t now = Micros();
      const std::string m = beast::buffers_to_string(buf.data());
      if (uint8_t(m[1]) != wire::callFrom) continue;
      wire::Reader r(m.data(), m.size());
      r.U32();
      r.U8();
      r.Str(64);
      r.U8();
      platform::CallArg stamp;
      r.Arg(&stamp);
      us.push_back(uint32_t(now - uint64_t(stamp.AsInt())));
      ++got;
    }
  });
  std::thread writer([&] {
    Pin({probeCores[0]});
    for (int i = 0; i < calls; ++i) {
      wire::Writer w(wire::call);
      w.U8(0).Str("SendSyncServer").U8(1).Arg(platform::CallArg::Int(int64_t(Micros())));
      a->write(net::buffer(w.out));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  writer.join();
  reader.join();
  std::vector<uint32_t> copy = us;
  return {Percentile(copy, 0.50) / 1000.0, Percentile(copy, 0.99) / 1000.0,
          *std::max_element(us.begin(), us.end()) / 1000.0};
}

// ---- 2. rooms per core ----

struct Player {
  std::unique_ptr<Ws> ws;
  int actor = 0;
  uint32_t view = 0;
  std::unique_ptr<net::steady_timer> tick, callTick;
  beast::flat_buffer in;
  std::deque<std::string> out;
  bool writing = false;
  uint32_t seq = 0;
};

struct Generator {
  net::io_context ioc{1};
  std::vector<std::unique_ptr<Player>> players;
  Stats stats;
  std::atomic<bool>* sending = nullptr;
  std::atomic<bool>* measuring = nullptr;
  std::atomic<double> cpuStart{0}, cpuEnd{0};

  void Write(Player& p, std::string m) {
    p.out.push_back(std::move(m));
    Pump(p);
  }
  void Pump(Player& p) {
    if (p.writing || p.out.empty()) return;
    p.writing = true;
    p.ws->async_write(net::buffer(p.out.front()), [this, &p](beast::error_code ec, size_t) {
      p.writing = false;
      p.out.pop_front();
      if (!ec) Pump(p);
    });
  }
  void Read(Player& p) {
    p.ws->async_read(p.in, [this, &p](beast::error_code ec, size_t) {
      if (ec) return;
      const uint64_t now = Micros();
      const auto d = p.in.cdata();
      wire::Reader r(d.data(), d.size());
      const bool counting = measuring->load(std::memory_order_relaxed);
      if (r.TypeByte() == wire::stateFrom) {
        r.U32();
        r.U32();
        const std::string_view f = r.Bytes();
        uint64_t sent;
        std::memcpy(&sent, f.data(), 8);
        ++stats.framesGot;
        if (counting) {
          stats.frameUs.push_back(uint32_t(now - sent));
          ++stats.relayedWhileMeasuring;
        }
      } else if (r.TypeByte() == wire::callFrom) {
        r.U32();
        r.U8();
        r.Str(64);
        r.U8();
        platform::CallArg stamp;
        r.Arg(&stamp);
        ++stats.callsGot;
        if (counting) {
          stats.callUs.push_back(uint32_t(now - uint64_t(stamp.AsInt())));
          ++stats.relayedWhileMeasuring;
        }
      }
      p.in.consume(p.in.size());
      Read(p);
    });
  }
  void Tick(Player& p, Clock::time_point at) {
    p.tick->expires_at(at);
    p.tick->async_wait([this, &p, at](beast::error_code ec) {
      if (ec || !sending->load()) return;
      // A 5 KB frame, its send time first.
      std::string frame(5000, 'v');
      const uint64_t now = Micros();
      if (measuring->load(std::memory_order_relaxed))
        stats.lagUs.push_back(
            uint32_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - at).count()));
      std::memcpy(frame.data(), &now, 8);
      wire::Writer w(wire::state, 5016);
      w.U32(p.view).Bytes(frame.data(), frame.size());
      Write(p, std::move(w.out));
      ++stats.framesSent;
      Tick(p, at + std::chrono::milliseconds(100));
    });
  }
  // A call a second, half a frame period after a frame: a call written
  // behind a frame would wait for this generator's loop, not the server.
  void CallTick(Player& p, Clock::time_point at) {
    p.callTick->expires_at(at);
    p.callTick->async_wait([this, &p, at](beast::error_code ec) {
      if (ec || !sending->load()) return;
      wire::Writer c(wire::call, 40);
      c.U8(0).Str("SendImage").U8(1).Arg(platform::CallArg::Int(int64_t(Micros())));
      Write(p, std::move(c.out));
      ++stats.callsSent;
      CallTick(p, at + std::chrono::seconds(1));
    });
  }
};

struct StepResult {
  int rooms;
  double cpu, genCpu, usPerMessage;
  uint32_t genLagP99, frameP50, frameP99, callP50, callP99;
  uint64_t framesSent, framesGot, callsSent, callsGot;
  long kbIdle, kbBusy, kbEmpty;
};

StepResult Step(const std::string& exe, const std::string& dir, int serverCore, const std::vector<int>& genCores,
                int rooms, double seconds) {
  Server server = StartServer(exe, dir, serverCore);
  StepResult res{};
  res.rooms = rooms;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  res.kbEmpty = ResidentKb(server.pid);
  std::atomic<bool> sending{false}, measuring{false};
  std::vector<std::unique_ptr<Generator>> gens;
  for (size_t i = 0; i < genCores.size(); ++i) {
    gens.push_back(std::make_unique<Generator>());
    gens.back()->sending = &sending;
    gens.back()->measuring = &measuring;
  }
  // Set up every room: its two players on one generator.
  {
    std::vector<std::thread> setup;
    for (size_t g = 0; g < gens.size(); ++g)
      setup.emplace_back([&, g] {
        Pin({genCores[g]});
        Generator& gen = *gens[g];
        for (int room = int(g); room < rooms; room += int(gens.size()))
          for (int side = 0; side < 2; ++side) {
            auto p = std::make_unique<Player>();
            const std::string name = "R" + std::to_string(room);
            p->ws = Join(gen.ioc, server.port, name + (side ? "b" : "a"), name, side == 0, &p->actor);
            p->view = uint32_t(p->actor * wire::kViewBlock + 1);
            p->ws->write(net::buffer(wire::Writer(wire::createObject).U32(p->view).Str("PreSyncServer").out));
            p->tick = std::make_unique<net::steady_timer>(gen.ioc);
            p->callTick = std::make_unique<net::steady_timer>(gen.ioc);
            gen.players.push_back(std::move(p));
          }
      });
    for (auto& t : setup) t.join();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  res.kbIdle = ResidentKb(server.pid);
  sending = true;
  std::vector<std::thread> runs;
  for (size_t g = 0; g < gens.size(); ++g)
    runs.emplace_back([&, g] {
      Pin({genCores[g]});
      Generator& gen = *gens[g];
      std::mt19937 rng(unsigned(g) + 1);
      const auto start = Clock::now();
      for (auto& p : gen.players) {
        gen.Read(*p);
        const auto first = start + std::chrono::microseconds(rng() % 100000);
        gen.Tick(*p, first);
        gen.CallTick(*p, first + std::chrono::milliseconds(50 + 100 * (rng() % 10)));
      }
      if (genPoll) {
        while (!gen.ioc.stopped()) gen.ioc.poll();
      } else {
        gen.ioc.run();
      }
    });
  // Warm up, then measure.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double cpu0 = CpuSeconds(server.pid);
  const auto t0 = Clock::now();
  for (auto& g : gens) net::post(g->ioc, [gen = g.get()] { gen->cpuStart = ThreadCpu(); });
  measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  measuring = false;
  for (auto& g : gens) net::post(g->ioc, [gen = g.get()] { gen->cpuEnd = ThreadCpu(); });
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  res.cpu = (CpuSeconds(server.pid) - cpu0) / wall;
  res.kbBusy = ResidentKb(server.pid);
  sending = false;
  // Let what is in flight arrive, then end every connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  for (auto& g : gens) g->ioc.stop();
  for (auto& t : runs) t.join();
  StopServer(server);
  for (auto& g : gens) res.genCpu = std::max(res.genCpu, (g->cpuEnd - g->cpuStart) / wall);
  Stats all;
  uint64_t relayed = 0;
  for (auto& g : gens) {
    relayed += g->stats.relayedWhileMeasuring;
    all.lagUs.insert(all.lagUs.end(), g->stats.lagUs.begin(), g->stats.lagUs.end());
    all.frameUs.insert(all.frameUs.end(), g->stats.frameUs.begin(), g->stats.frameUs.end());
    all.callUs.insert(all.callUs.end(), g->stats.callUs.begin(), g->stats.callUs.end());
    all.framesSent += g->stats.framesSent;
    all.framesGot += g->stats.framesGot;
    all.callsSent += g->stats.callsSent;
    all.callsGot += g->stats.callsGot;
  }
  res.genLagP99 = Percentile(all.lagUs, 0.99);
  res.usPerMessage = relayed ? res.cpu * wall * 1e6 / double(relayed) : 0;
  res.frameP50 = Percentile(all.frameUs, 0.5);
  res.frameP99 = Percentile(all.frameUs, 0.99);
  res.callP50 = Percentile(all.callUs, 0.5);
  res.callP99 = Percentile(all.callUs, 0.99);
  res.framesSent = all.framesSent;
  res.framesGot = all.framesGot;
  res.callsSent = all.callsSent;
  res.callsGot = all.callsGot;
  return res;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> ladder = {250, 500, 1000, 1500, 2000, 3000};
  double seconds = 4;
  int calls = 2000;
  const int cores = int(std::thread::hardware_concurrency());
  // From the top: other benchmarks on this machine pin to the first cores.
  int serverCore = cores - 1;
  std::vector<int> probeCores, genCores;
  std::string anchor;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--rooms") {
      ladder = Cores(value);
    } else if (flag == "--seconds") {
      seconds = std::stod(value);
    } else if (flag == "--server-core") {
      serverCore = std::stoi(value);
    } else if (flag == "--probe-cores") {
      probeCores = Cores(value);
    } else if (flag == "--gen-cores") {
      genCores = Cores(value);
    } else if (flag == "--calls") {
      calls = std::stoi(value);
    } else if (flag == "--anchor") {
      anchor = value;
    } else if (flag == "--gen-poll") {
      if (value != "on" && value != "off") {
        std::fprintf(stderr, "--gen-poll on or off\n");
        return 2;
      }
      genPoll = value == "on";
    } else if (flag == "--priority") {
      priority = value;
      if (priority != "none" && priority != "nice" && priority != "rt") {
        std::fprintf(stderr, "--priority none, nice or rt\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "unknown flag %s\n", flag.c_str());
      return 2;
    }
  }
  // A polling thread at a real-time priority never lets its core's kernel
  // threads run.
  if (genPoll && priority == "rt") {
    std::fprintf(stderr, "--gen-poll on does not go with --priority rt (use nice)\n");
    return 2;
  }
  // Unset layouts take the next free cores downwards: two for the probe,
  // four for the generator.
  std::vector<int> taken = {serverCore};
  taken.insert(taken.end(), probeCores.begin(), probeCores.end());
  taken.insert(taken.end(), genCores.begin(), genCores.end());
  auto next = [&](std::vector<int>& into, size_t n) {
    for (int c = cores - 1; c >= 0 && into.size() < n; --c)
      if (std::find(taken.begin(), taken.end(), c) == taken.end()) {
        into.push_back(c);
        taken.push_back(c);
      }
  };
  if (probeCores.empty()) next(probeCores, 2);
  if (genCores.empty()) next(genCores, 4);
  std::vector<int> all = {serverCore};
  all.insert(all.end(), probeCores.begin(), probeCores.end());
  all.insert(all.end(), genCores.begin(), genCores.end());
  std::sort(all.begin(), all.end());
  if (probeCores.size() != 2 || genCores.empty() || std::adjacent_find(all.begin(), all.end()) != all.end() ||
      all.front() < 0 || all.back() >= cores) {
    std::fprintf(stderr,
                 "the server core, the two probe cores and the generator cores must be distinct cores of 0..%d\n",
                 cores - 1);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  struct Binary {
    std::string label, path;
  };
  std::vector<Binary> binaries;
  if (!anchor.empty()) binaries.push_back({"anchor", anchor});
  binaries.push_back({"this", ZEM_SERVER_EXE});
  const std::string dir = (fs::temp_directory_path() / ("zem-rooms-bench-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  auto list = [](const std::vector<int>& v) {
    std::string s;
    for (int c : v) {
      if (!s.empty()) s += ',';
      s += std::to_string(c);
    }
    return s;
  };
  std::printf(
      "zembrick-server rooms, one event loop on core %d; latency probe on cores %s; load generator on cores %s"
      " (%zu threads%s); loopback%s\n",
      serverCore, list(probeCores).c_str(), list(genCores).c_str(), genCores.size(), genPoll ? ", polling" : "",
      priority == "none" ? "" : ("; priority " + priority).c_str());
  for (const Binary& b : binaries) std::printf("  %-6s %s\n", b.label.c_str(), b.path.c_str());
  std::printf("\nrelay latency of a remote call, one room, %d calls 2 ms apart:\n", calls);
  for (const Binary& b : binaries) {
    Server s = StartServer(b.path, dir, serverCore);
    const std::string load = LoadAverage();
    const LatencyResult r = Latency(s.port, calls, probeCores);
    StopServer(s);
    std::printf("  %-6s p50 %.3f ms, p99 %.3f ms, max %.3f ms   (load average %s)\n", b.label.c_str(), r.p50, r.p99,
                r.max, load.c_str());
    std::fflush(stdout);
  }
  std::printf("\n%-6s %6s %8s %5s %6s %5s %7s | %20s | %20s | %10s %8s | %-14s | %s\n", "", "rooms", "players", "cpu",
              "us/msg", "gen", "gen lag", "frame p50 / p99 ms", "call p50 / p99 ms", "calls lost", "stale",
              "KB per player", "load avg");
  std::vector<int> best(binaries.size(), 0);
  for (int rooms : ladder)
    for (size_t i = 0; i < binaries.size(); ++i) {
      const std::string load = LoadAverage();
      const StepResult r = Step(binaries[i].path, dir, serverCore, genCores, rooms, seconds);
      const uint64_t lost = r.callsSent - std::min(r.callsSent, r.callsGot);
      const double stale =
          r.framesSent ? 100.0 * double(r.framesSent - std::min(r.framesSent, r.framesGot)) / double(r.framesSent) : 0;
      const double players = 2.0 * rooms;
      std::printf(
          "%-6s %6d %8d %4.0f%% %6.1f %4.0f%% %7.2f | %9.2f / %8.2f | %9.2f / %8.2f | %10llu %7.2f%% | %5.1f, "
          "%6.1f | %s%s\n",
          binaries[i].label.c_str(), rooms, 2 * rooms, 100 * r.cpu, r.usPerMessage, 100 * r.genCpu,
          r.genLagP99 / 1000.0, r.frameP50 / 1000.0, r.frameP99 / 1000.0, r.callP50 / 1000.0, r.callP99 / 1000.0,
          (unsigned long long)lost, stale, double(r.kbIdle - r.kbEmpty) / players,
          double(r.kbBusy - r.kbEmpty) / players, load.c_str(),
          r.genLagP99 > kGenBehindUs ? "  (generator behind)" : "");
      std::fflush(stdout);
      const bool ok = lost == 0 && r.frameP99 <= 5000 && r.callP99 <= 5000;
      if (ok) best[i] = std::max(best[i], rooms);
    }
  std::printf(
      "\ncpu: the server's share of its core; us/msg: the server's CPU per relayed frame or call (its receive\n"
      "and its send, with the loopback receiver's kernel work the send does); gen: the busiest load generator\n"
      "thread's share of its core; gen lag: p99 of how late the generator's own timers fire, in ms (a latency\n"
      "tail this large is the generator's, not the server's; over 1 ms the step is marked)\n"
      "KB per player: the server's resident memory per player, idle in a room and streaming\n"
      "most rooms with p99 <= 5 ms and nothing lost but stale frames, on one core:\n");
  for (size_t i = 0; i < binaries.size(); ++i) std::printf("  %-6s %d\n", binaries[i].label.c_str(), best[i]);
  fs::remove_all(dir);
  return 0;
}
