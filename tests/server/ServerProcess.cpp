/*
 * Gives the end-to-end tests a real server to talk to: a scratch folder, a child process running
 * the server binary, and a small blocking HTTP client. ServerProcess::Start writes a config into
 * the data folder, forks, and learns the port by polling the log file that the child's stderr
 * feeds. HttpClient opens its connection on the first send and keeps unread bytes between calls,
 * so several answers can arrive together. On PostgreSQL, FreshDatabase must run before Start,
 * because the server is pointed at a schema that FreshDatabase creates.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zem::test {

namespace fs = std::filesystem;

// mkdtemp overwrites the XXXXXX in place with the name it made, so it needs the string's own
// writable buffer, and path_ is taken only afterwards.
TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "zem-server-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}
// The error_code overload keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

HttpClient::HttpClient(int port) : port_(port) {}
HttpClient::~HttpClient() {
  if (fd_ >= 0) close(fd_);
}

bool HttpClient::Connect() {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A recv that gets nothing for 10 seconds fails, so a server that hangs gives status 0 instead
  // of blocking the test run forever.
  timeval tv{10, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  pending_.clear();
  return true;
}

// Connects first if there is no open connection, so a client whose connection was closed can
// simply be used again. Empty input sends nothing, which lets Raw("") only read.
bool HttpClient::SendOnly(const std::string& bytes) {
  if (fd_ < 0 && !Connect()) return false;
  for (size_t sent = 0; sent < bytes.size();) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection the
    // server has closed into an error return; without it SIGPIPE would end the whole test program.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      close(fd_);
      fd_ = -1;
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads one answer: first up to the blank line after the headers, then as many body bytes as
// Content-Length names. Whatever arrived beyond that stays in pending_ for the next call.
HttpAnswer HttpClient::Raw(const std::string& request) {
  HttpAnswer a;
  if (!SendOnly(request)) return a;
  auto readMore = [&] {
    char buf[8192];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending_.append(buf, static_cast<size_t>(n));
    return true;
  };
  size_t headEnd;
  while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos)
    if (!readMore()) {
      close(fd_);
      fd_ = -1;
      return a;
    }
  std::istringstream head(pending_.substr(0, headEnd));
  std::string line;
  std::getline(head, line);
  // For "HTTP/1.1 200 OK" the text after the first space is "200 OK", and atoi stops at the second
  // space, giving 200.
  a.status = std::atoi(line.substr(line.find(' ') + 1).c_str());
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  // A missing header reads as an empty string and so as length 0. That is how an interim answer
  // such as 100 Continue ends right after its headers.
  const size_t length = std::strtoul(a.headers["content-length"].c_str(), nullptr, 10);
  while (pending_.size() < headEnd + 4 + length)
    if (!readMore()) {
      // The headers were already parsed, so the status is set back to 0 to report a body cut short
      // as a failed answer.
      a.status = 0;
      close(fd_);
      fd_ = -1;
      return a;
    }
  a.body = pending_.substr(headEnd + 4, length);
  // 4 is the length of the blank-line separator. Erasing exactly one answer leaves pending_ at the
  // start of the next one.
  pending_.erase(0, headEnd + 4 + length);
  if (a.headers["connection"] == "close") {
    close(fd_);
    fd_ = -1;
  }
  return a;
}

HttpAnswer HttpClient::Post(const std::string& path, const std::string& body, const std::string& contentType) {
  return Raw("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType +
             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

HttpAnswer HttpClient::Get(const std::string& target) {
  return Raw("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

std::string EncodeForm(const Fields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += '&';
    // Percent-encodes each byte outside the unreserved set, so a space becomes %20 and "é" in
    // UTF-8 becomes %C3%A9. Comparing the pointer with &k tells the key from the value.
    for (const std::string* s : {&k, &v}) {
      for (unsigned char c : *s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
          out += static_cast<char>(c);
        } else {
          out += '%';
          out += hex[c >> 4];
          out += hex[c & 15];
        }
      }
      if (s == &k) out += '=';
    }
  }
  return out;
}

Fields PostFields(const std::string& idUser, const std::string& name, long score, const std::string& country, int win,
                  int lose, int fail, const std::string& avatar) {
  return {{"table", "useZembrick"},
          {"idUser", idUser},
          {"name", name},
          {"avatar", avatar},
          {"score", std::to_string(score)},
          {"country", country},
          {"win", std::to_string(win)},
          {"lose", std::to_string(lose)},
          {"fail", std::to_string(fail)}};
}

namespace {
const char* DatabaseUrl() {
  const char* url = std::getenv("ZEM_TEST_DATABASE");
  // A variable that is set but empty counts as not set, so the run stays on SQLite.
  return url && *url ? url : nullptr;
}
const char* kSchema = "zem_test";
}  // namespace

bool ServerProcess::OnPostgres() { return DatabaseUrl() != nullptr; }

void ServerProcess::FreshDatabase() {
  if (!OnPostgres()) return;  // SQLite: every test has a new data folder
  PGconn* c = PQconnectdb(DatabaseUrl());
  if (PQstatus(c) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("test database: " + msg);
  }
  PGresult* r = PQexec(c, (std::string("SET client_min_messages TO warning; DROP SCHEMA IF EXISTS ") + kSchema +
                           " CASCADE; CREATE SCHEMA " + kSchema)
                              .c_str());
  // PQexec returns the result of the last command it ran and stops at the first error, so this one
  // check covers the whole string.
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("test database: cannot make the schema");
}

ServerProcess::ServerProcess(std::string dataDir, std::string config)
    : dataDir_(std::move(dataDir)), config_(std::move(config)) {}

// A test that fails halfway leaves no server process behind.
ServerProcess::~ServerProcess() {
  if (pid_ > 0) Kill();
}

void ServerProcess::Start() {
  const std::string configPath = dataDir_ + "/test.toml";
  {
    std::ofstream out(configPath);
    // The order matters in TOML: a key after a table header belongs to that table, so threads
    // comes first and the default tables last. A default table is added only if config_ does not
    // have it, since a table may not be defined twice. A test that sets one of these tables
    // therefore replaces its defaults entirely.
    out << "threads = 2\n" << config_ << "\n";
    if (config_.find("[rate_limit]") == std::string::npos) out << "[rate_limit]\nper_second = 0\n";
    // The smallest journal: tests start many servers, each writing its journal out once.
    if (config_.find("[storage]") == std::string::npos) out << "[storage]\njournal_mb = 4\n";
    if (config_.find("[goals]") == std::string::npos) out << "[goals]\nfile = \"" << ZEM_SERVER_GOALS << "\"\n";
  }
  const std::string logPath = dataDir_ + "/server.log";
  std::vector<std::string> args = {ZEM_SERVER_EXE, "--listen", listen_, "--data-dir", dataDir_, "--config", configPath};
  if (OnPostgres()) {
    std::string url = DatabaseUrl();
    // Adds to the parameters already in the URL, if there are some. %3D is an encoded "=", so the
    // session gets -csearch_path=zem_test and unqualified table names resolve in the test schema.
    url += url.find('?') == std::string::npos ? "?" : "&";
    url += std::string("options=-csearch_path%3D") + kSchema;
    args.push_back("--database");
    args.push_back(url);
  }
  // Appending keeps the log of earlier runs of the same folder for failure output.
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The child's stderr becomes the log file, which the parent polls below and Log() reads.
    dup2(fd, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied from
    // the parent, and the parent then reports an exit at start.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  size_t seen = 0;
  {
    std::ifstream in(logPath);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    seen = all.size();
  }
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(logPath);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search begins after the text already seen, because the log is appended to and an earlier
    // run's line would give an old port.
    const size_t at = all.find("listening on 127.0.0.1:", seen);
    if (at != std::string::npos) {
      port_ = std::atoi(all.c_str() + at + 23);
      return;
    }
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child has been reaped, so its pid may be reused; clearing it keeps the destructor from
      // signalling another process.
      pid_ = -1;
      throw std::runtime_error("server exited at start:\n" + all);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("server did not start:\n" + Log());
}

// Waits without a time limit for the process to end. The result is its exit code, 128 plus the
// signal number if a signal ended it (137 for SIGKILL), or -1 if none was running.
int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  // Waiting here means the process is really gone before a later Start uses the same data folder.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string ServerProcess::Log() const {
  std::ifstream in(dataDir_ + "/server.log");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace zem::test
