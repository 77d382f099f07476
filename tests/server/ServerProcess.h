#pragma once
// Runs the real zembrick-server on an ephemeral loopback port with a
// temporary data folder, and talks plain HTTP/1.1 to it.
#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zem::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct HttpAnswer {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
};

// One keep-alive connection.
class HttpClient {
 public:
  explicit HttpClient(int port);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  // status 0 when the connection failed or closed before an answer.
  HttpAnswer Post(const std::string& path, const std::string& body,
                  const std::string& contentType = "application/x-www-form-urlencoded");
  HttpAnswer Get(const std::string& target);
  HttpAnswer Raw(const std::string& request);
  // Sends bytes without waiting for an answer (Raw("") then reads the next one).
  bool SendOnly(const std::string& bytes);

 private:
  bool Connect();
  int port_;
  int fd_ = -1;
  std::string pending_;
};

using Fields = std::vector<std::pair<std::string, std::string>>;
std::string EncodeForm(const Fields& fields);
// A post form of the game with the usual fields; override any by name.
Fields PostFields(const std::string& idUser, const std::string& name, long score, const std::string& country,
                  int win = 0, int lose = 0, int fail = 0, const std::string& avatar = "Null");

// When ZEM_TEST_DATABASE is set, the server runs on PostgreSQL in a schema of
// its own that each Fresh() empties; otherwise on SQLite in the data folder.
class ServerProcess {
 public:
  // `config` is TOML appended to the test defaults (rate limit off).
  explicit ServerProcess(std::string dataDir, std::string config = "");
  ~ServerProcess();
  static void FreshDatabase();
  static bool OnPostgres();
  void Start();
  // Where the next Start listens (default: a free loopback port).
  void SetListen(std::string address) { listen_ = std::move(address); }
  int Stop();   // SIGTERM; returns the exit status
  void Kill();  // SIGKILL
  int Port() const { return port_; }
  std::string Log() const;

 private:
  std::string dataDir_, config_, listen_ = "127.0.0.1:0";
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace zem::test
