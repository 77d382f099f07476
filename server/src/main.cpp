// zembrick-server: the game's own server.
#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "Boards.h"
#include "Config.h"
#include "Goals.h"
#include "HttpServer.h"
#include "Log.h"
#include "Service.h"
#include "Store.h"
#include "WebSocketUpgrade.h"
#include "Writer.h"
#include "ads/AdService.h"
#include "rooms/RoomService.h"
#include "social/SocialService.h"
#include "web/WebSite.h"

using namespace zem::server;
namespace fs = std::filesystem;

namespace {

// A configured path is returned as it stands, with no check that it exists. Only when it is unset
// are the three places tried, and the first hit wins, so a goals.json in the data folder takes
// precedence over the installed and source copies.
std::string FindGoalsFile(const ServerConfig& c) {
  if (!c.goalsFile.empty()) return c.goalsFile;
  for (const fs::path& p :
       {fs::path(c.dataDir) / "goals.json", fs::path(ZEM_SERVER_INSTALLED_GOALS), fs::path(ZEM_SERVER_SOURCE_GOALS)})
    if (fs::exists(p)) return p.string();
  throw std::runtime_error("no goals file: set goals.file or put goals.json in the data folder");
}

// The same search order as for the goals. Serve runs it twice, once to build the ad service and
// once for the log line.
std::string FindAdsFile(const ServerConfig& c) {
  if (!c.adsCatalogueFile.empty()) return c.adsCatalogueFile;
  for (const fs::path& p :
       {fs::path(c.dataDir) / "house_ads.json", fs::path(ZEM_SERVER_INSTALLED_ADS), fs::path(ZEM_SERVER_SOURCE_ADS)})
    if (fs::exists(p)) return p.string();
  throw std::runtime_error("no house ads: set ads.catalogue_file or put house_ads.json in the data folder");
}

// Only a failed open throws. An empty file gives an empty string: inserting nothing sets the fail
// bit of `s`, but str() still works. Binary mode keeps the bytes unchanged, which an image needs.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The match is exact and in lower case: "INFO" throws, which main turns into a logged error and
// exit code 1.
LogLevel ParseLevel(const std::string& name) {
  if (name == "debug") return LogLevel::debug;
  if (name == "info") return LogLevel::info;
  if (name == "warn") return LogLevel::warn;
  if (name == "error") return LogLevel::error;
  throw std::runtime_error("log level must be debug, info, warn or error");
}

// Builds the server from the storage up, runs it until the event loops end, then takes it down in
// a fixed order. Many of the objects here hold pointers or references to earlier ones, so neither
// the order of the declarations nor that of the shutdown steps can be changed freely. Bad settings
// are reported by throwing.
int Serve(ServerConfig& config) {
  SetLogLevel(ParseLevel(config.logLevel));
  if (config.dataDir.empty()) throw std::runtime_error("a data folder is needed: --data-dir or data_dir");
  fs::create_directories(config.dataDir);
  std::string address;
  unsigned short port = 0;
  SplitListen(config.listen, address, port);
  // Zero means one loop per core. hardware_concurrency() may itself return 0 when the count is
  // unknown, hence the floor of 1.
  const unsigned loops = config.threads ? config.threads : std::max(1u, std::thread::hardware_concurrency());

  // SIGTERM and SIGINT are taken by one thread with sigwait, so every other
  // thread started below inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a socket whose other end has closed raises SIGPIPE, which by default ends the
  // process. Ignored, the write fails with an error instead.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Store> store;
  if (config.database.empty()) {
    // The setting is in mebibytes and the store takes bytes: 64 << 20 is 67108864.
    store = OpenSqliteStore((fs::path(config.dataDir) / "scores.sqlite").string(), config.journalMb << 20);
  } else if (config.database.rfind("postgresql://", 0) == 0 || config.database.rfind("postgres://", 0) == 0) {
    // rfind from position 0 can match only at the very start, so the test above is a check of the
    // prefix.
    store = OpenPostgresStore(config.database);
  } else {
    throw std::runtime_error("--database must be a postgresql:// address");
  }
  const size_t listSize = config.limits.listSize;
  Boards boards(listSize);
  // On a shared database, other servers' posts reach these lists too. The
  // following starts before the lists are read, so that nothing committed in
  // between is missed, and applies only once they are in.
  std::promise<void> seeded;
  // The callback keeps a copy of this future and waits on it at every call. Once the value is set,
  // the wait returns at once.
  std::shared_future<void> lists = seeded.get_future().share();
  std::shared_ptr<void> follower =
      store->FollowOthers(listSize, [&boards, lists](const std::vector<PlayerRow>& rows, Store& from) {
        lists.wait();
        // When Boards needs a country's list again, it is read through the store handed to the
        // callback, not through `store`.
        boards.Apply(rows, [&](const std::string& country) { return from.TopByScoreIn(country, boards.Size()); });
      });
  boards.Seed(store->TopByScore(listSize), store->TopOfEveryCountry(listSize), store->TopByWins(listSize));
  seeded.set_value();

  const std::string goalsPath = FindGoalsFile(config);
  GoalBook goals = GoalBook::Load(goalsPath);
  std::string icon;
  if (!config.iconFile.empty()) {
    // A relative icon path is taken from the data folder, not from the directory the server was
    // started in.
    const fs::path p = fs::path(config.iconFile).is_absolute() ? fs::path(config.iconFile)
                                                               : fs::path(config.dataDir) / config.iconFile;
    icon = ReadFile(p.string());
  }

  // More writers let commits overlap: on PostgreSQL each on a connection of
  // its own, on SQLite sharing the one store, whose journal syncs side by side.
  std::vector<std::unique_ptr<Store>> extraWriters;
  std::vector<Store*> writers = {store.get()};
  // Zero means unset and gives two writers.
  const unsigned writerCount = config.writers ? config.writers : 2;
  // The list already holds the main store, so three writers on PostgreSQL open two more
  // connections, while on SQLite the same pointer is added twice. extraWriters owns the added
  // stores; its growth moves the unique_ptrs but not the stores, so the raw pointers stay valid.
  while (writers.size() < writerCount) {
    if (!config.database.empty()) extraWriters.push_back(OpenPostgresStore(config.database));
    writers.push_back(config.database.empty() ? store.get() : extraWriters.back().get());
  }
  // The writer is built before the HTTP server whose answers it flushes. Until this pointer is
  // set, and again after it is cleared, the callback does nothing.
  std::atomic<HttpServer*> answering{nullptr};
  Writer writer(writers, boards, config.batchMax, [&answering] {
    if (HttpServer* h = answering.load()) h->FlushAnswers();
  });
  // Each event loop commits its own posts; on PostgreSQL on a connection of its own.
  if (!config.database.empty()) writer.SetLoopStores([&config] { return OpenPostgresStore(config.database); });
  if (follower) Log(LogLevel::info, "following the posts of other servers on this database");
  AdService ads({config.adsPath, FindAdsFile(config), (fs::path(config.dataDir) / "ad_impressions.json").string(),
                 config.adsFill});
  Service service(config, boards, writer, std::move(goals), std::move(icon));
  service.SetAds(&ads);
  std::unique_ptr<WebSite> site;
  if (!config.webDir.empty()) {
    site = std::make_unique<WebSite>(config.webDir);
    service.SetWebSite(site.get());
    Log(LogLevel::info, "web: ", site->Files(), " files from ", config.webDir, ", ", site->PlainBytes(), " bytes, ",
        site->SentBytes(), " sent compressed");
  }
  // Before the loops: their last handlers may still reach the rooms.
  std::unique_ptr<UpgradeHandler> rooms = MakeRoomService(config.rooms);
  // The social tables sit beside the score table, on a connection of their own.
  std::unique_ptr<social::SocialService> socialService;
  if (config.social.enabled) {
    // Without a PostgreSQL address the social tables use the same SQLite file as the scores.
    socialService = std::make_unique<social::SocialService>(
        config.social, config.database.empty()
                           ? social::OpenSocialSqlite((fs::path(config.dataDir) / "scores.sqlite").string())
                           : social::OpenSocialPostgres(config.database));
    service.SetSocial(socialService.get());
  }
  HttpServer http(service, config);
  http.ServeUpgrades(*rooms);
  answering = &http;
  // The port actually bound, which differs from the requested one when that is 0; the log line
  // below shows it.
  const unsigned short bound = http.Bind(address, port, loops);
  Log(LogLevel::info, "storage: ", store->Describe(), ", ", writers.size(), " writer", writers.size() > 1 ? "s" : "");
  Log(LogLevel::info, "goals: ", goalsPath);
  Log(LogLevel::info, "house ads: ", FindAdsFile(config), config.adsFill ? "" : " (fill off)");
  // An address containing a colon is IPv6 and gets brackets, so that the port can be told apart
  // from it.
  Log(LogLevel::info, "listening on ", address.find(':') != std::string::npos ? "[" + address + "]" : address, ":",
      bound, " with ", loops, " event loops");

  std::atomic<bool> finished{false};
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (finished) return;  // woken by the shutdown below
    Log(LogLevel::info, "signal ", sig, ": stopping");
    service.SetStopping();
    http.Stop();
  });
  http.Run();
  // The writer stops while `answering` is still set, so its last commits can still flush their
  // answers. The follower goes before the boards and the stores its callback uses, and the stores
  // are closed only once the writer no longer needs them.
  writer.Stop();
  answering = nullptr;
  follower.reset();
  extraWriters.clear();
  store.reset();
  // Wake the signal thread if the loops ended for another reason.
  finished = true;
  // `finished` is set first, so a thread woken by this signal returns without stopping anything
  // again. If a real signal already woke it, this one stays blocked and pending and does no harm.
  // The thread is not yet joined, so its handle is still valid.
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  Log(LogLevel::info, "stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"zembrick-server: score service of the game (top lists, daily goals, links)"};
  std::string configFile, listen, dataDir, database, logLevel;
  unsigned threads = 0;
  app.add_option("--config", configFile, "TOML settings file; flags given here override it");
  app.add_option("--listen", listen, "ADDR:PORT to serve on, e.g. 127.0.0.1:8080 (port 0 picks one)");
  app.add_option("--data-dir", dataDir, "folder for the SQLite database and local files");
  app.add_option("--database", database, "postgresql://... to share one database between servers");
  app.add_option("--threads", threads, "event loops (default: one per core)");
  app.add_option("--log-level", logLevel, "debug, info, warn or error");
  std::string webDir;
  app.add_option("--web", webDir, "folder of the browser build to serve at / (the web preset's build/web/site)");
  // The macro returns from main by itself on a bad flag or after --help.
  CLI11_PARSE(app, argc, argv);
  try {
    ServerConfig config;
    // The file is read first, so that the flags below overwrite it. An empty string or a thread
    // count of 0 counts as not given: --threads 0 can't undo a number set in the file.
    if (!configFile.empty()) LoadConfigFile(configFile, config);
    if (!listen.empty()) config.listen = listen;
    if (!dataDir.empty()) config.dataDir = dataDir;
    if (!database.empty()) config.database = database;
    if (threads) config.threads = threads;
    if (!logLevel.empty()) config.logLevel = logLevel;
    if (!webDir.empty()) config.webDir = webDir;
    return Serve(config);
  } catch (const std::exception& e) {
    Log(LogLevel::error, e.what());
    return 1;
  }
}
