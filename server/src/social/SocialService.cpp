/*
 * Answers the social service's HTTP requests: OAuth login with PKCE, account creation and a small
 * graph API for friends, scores, posts and invitations. Handle takes the database lock for the
 * request and Route picks the method by path. A login runs ShowConsent, AnswerConsent, which
 * stores a one-time code, and ExchangeCode, which swaps it for a token; graph calls then pass that
 * token through Authenticate. State lives in the database, apart from the settings and the
 * per-thread pointer that lets password hashing give up the lock.
 */
#include "social/SocialService.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <vector>

#include "Form.h"
#include "Log.h"
#include "Service.h"
#include "social/Identicon.h"
#include "social/SocialCrypto.h"
#include "social/SocialPages.h"

namespace zem::server::social {

using nlohmann::json;

namespace {

// The scopes the consent dialog accepts; another name sends the app invalid_scope. A new one also
// needs its texts in SocialPages and a check where Graph uses it.
const std::vector<std::string> kPermissions = {"public_profile", "user_friends", "email", "publish_actions"};

// Whole seconds of the wall clock, not a steady clock, because the times are stored and compared
// again after a restart.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Graph errors keep the shape clients of such services already read.
void JsonError(Reply& r, unsigned status, int code, const std::string& message,
               const std::string& type = "OAuthException") {
  r.status = status;
  r.contentType = "application/json";
  r.body = json{{"error", {{"message", message}, {"type", type}, {"code", code}}}}.dump();
}

void JsonAnswer(Reply& r, const json& body) {
  r.status = 200;
  r.contentType = "application/json";
  r.body = body.dump();
}

// Also splits the "fields" and "to" lists. Empty items vanish and duplicates stay:
// "email,,user_friends email" gives three items, so callers that need unique items check for
// themselves.
std::vector<std::string> SplitScopes(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ',' || c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string JoinScopes(const std::vector<std::string>& scopes) {
  std::string s;
  // The comma form is what the scopes columns hold, and SplitScopes reads it back in the same
  // order.
  for (const auto& p : scopes) s += (s.empty() ? "" : ",") + p;
  return s;
}

bool Has(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

bool IsDigits(std::string_view s) {
  // Ids made here have 15 digits; the bound of 32 keeps oversized text out of the queries. An
  // empty text is no id.
  if (s.empty() || s.size() > 32) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

struct Address {
  std::string scheme, host, port, path;
};

// "http://host:port/path" with nothing after the path.
bool SplitAddress(std::string_view uri, Address& a) {
  const size_t s = uri.find("://");
  if (s == std::string_view::npos) return false;
  a.scheme = std::string(uri.substr(0, s));
  if (a.scheme != "http" && a.scheme != "https") return false;
  std::string_view rest = uri.substr(s + 3);
  // A query, a fragment, a user part, blanks and backslashes are refused, so only host, port and
  // path can follow the scheme. IsWebLink, which allows queries, cuts them off before calling.
  if (rest.find_first_of("?#@ \t\r\n\\") != std::string_view::npos) return false;
  const size_t slash = rest.find('/');
  std::string_view hostPort = rest.substr(0, slash);
  // A missing path counts as "/", so an address with and without the final slash after the host
  // gives the same path.
  a.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  if (hostPort.empty()) return false;
  // An IPv6 host has colons of its own, so its port is looked for after the bracket: "[::1]:8080"
  // gives host "[::1]" and port "8080". The brackets stay in the host, as IsLoopback expects.
  if (hostPort.front() == '[') {
    const size_t close = hostPort.find(']');
    if (close == std::string_view::npos) return false;
    a.host = std::string(hostPort.substr(0, close + 1));
    std::string_view after = hostPort.substr(close + 1);
    if (!after.empty() && after.front() != ':') return false;
    a.port = after.empty() ? "" : std::string(after.substr(1));
  } else {
    const size_t colon = hostPort.rfind(':');
    a.host = std::string(hostPort.substr(0, colon));
    a.port = colon == std::string_view::npos ? "" : std::string(hostPort.substr(colon + 1));
  }
  if (a.host.empty()) return false;
  // The port may be empty but must otherwise be digits; its range is not checked.
  for (char c : a.port)
    if (c < '0' || c > '9') return false;
  return true;
}

// Compared as text, so the name localhost does not count as loopback.
bool IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "[::1]"; }

// The pointer leads into the settings' client list and holds as long as that list is not changed.
const Client* FindClient(const SocialConfig& c, std::string_view id) {
  for (const Client& client : c.clients)
    if (client.id == id) return &client;
  return nullptr;
}

// Exact match, or a loopback address with any port (a native app's one-shot
// local port) and the registered scheme, host and path.
bool RedirectAllowed(const Client& client, std::string_view uri) {
  Address asked;
  if (!SplitAddress(uri, asked)) return false;
  for (const std::string& r : client.redirectUris) {
    if (r == uri) return true;
    Address reg;
    if (!SplitAddress(r, reg) || !IsLoopback(reg.host)) continue;
    if (asked.scheme == reg.scheme && asked.host == reg.host && asked.path == reg.path) return true;
  }
  return false;
}

std::string WithQuery(const std::string& uri, const FormFields& fields) {
  // A return address that passed RedirectAllowed holds no "?", so its fields start with one; the
  // "&" serves addresses that already have a query.
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + EncodeForm(fields);
}

// A missing field and an empty one look the same here. Code that must tell them apart calls
// FindField itself, as CreateAccount does for client_id.
std::string Field(const FormFields& f, std::string_view name) {
  const std::string* v = FindField(f, name);
  return v ? *v : std::string();
}

// One part of a multipart/form-data body.
struct Part {
  std::string name, fileName, body;
};

// Walks the body from delimiter to delimiter and returns true only on reaching the closing one. On
// false, parts may already hold the sections read before the fault, so callers should drop them.
bool ParseMultipart(std::string_view contentType, std::string_view body, std::vector<Part>& parts) {
  const size_t b = contentType.find("boundary=");
  if (b == std::string_view::npos) return false;
  std::string boundary(contentType.substr(b + 9));
  // Other parameters may follow the boundary, and the value may be quoted; both are stripped
  // before the length is checked. The multipart standard allows 70 characters at most.
  if (const size_t semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
  if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
    boundary = boundary.substr(1, boundary.size() - 2);
  if (boundary.empty() || boundary.size() > 70) return false;
  const std::string delimiter = "--" + boundary;
  size_t at = body.find(delimiter);
  if (at == std::string_view::npos) return false;
  for (;;) {
    // At the top of each turn, at stands on the first dash of a delimiter. What follows decides:
    // "--" ends the body, a line break opens a part, and anything else is malformed.
    at += delimiter.size();
    if (body.substr(at, 2) == "--") return true;
    if (body.substr(at, 2) != "\r\n") return false;
    at += 2;
    const size_t headEnd = body.find("\r\n\r\n", at);
    if (headEnd == std::string_view::npos) return false;
    const std::string_view head = body.substr(at, headEnd - at);
    // The line break before a delimiter belongs to the delimiter, so it is searched for together
    // with it and kept out of the content. A picture may hold line breaks of its own.
    const size_t next = body.find("\r\n" + delimiter, headEnd + 4);
    if (next == std::string_view::npos) return false;
    Part part;
    part.body = std::string(body.substr(headEnd + 4, next - headEnd - 4));
    auto quoted = [&](const char* key) {
      const size_t k = head.find(key);
      if (k == std::string_view::npos) return std::string();
      const size_t start = k + std::string_view(key).size();
      const size_t end = head.find('"', start);
      return end == std::string_view::npos ? std::string() : std::string(head.substr(start, end - start));
    };
    // The leading "; " matters: a search for name=" alone would also match inside filename=" when
    // that comes first.
    part.name = quoted("; name=\"");
    part.fileName = quoted("filename=\"");
    parts.push_back(std::move(part));
    // Steps over the line break but not the delimiter, which restores the position the loop starts
    // from.
    at = next + 2;
  }
}

// First name and name: no control characters, at most `max` code points.
std::optional<std::string> CleanText(const std::string& text, size_t max) { return CleanName(text, max); }

// Capitals are refused rather than lowered, so two logins cannot differ by case alone and the
// lookup can compare the text as it is.
bool IsLogin(const std::string& s) {
  if (s.size() < 3 || s.size() > 32) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

bool IsEmail(const std::string& s) {
  // The address is optional at sign-up and stored as "", which Person leaves out of its answer.
  if (s.empty()) return true;
  const size_t at = s.find('@');
  if (s.size() > 100 || at == std::string::npos || at == 0 || at + 1 == s.size()) return false;
  for (unsigned char c : s)
    if (c <= ' ' || c == '<' || c == '>' || c == '"' || c >= 0x7F) return false;
  return true;
}

bool IsWebLink(const std::string& s) {
  Address a;
  // SplitAddress refuses "?" and "#", so it gets the part before them; without either,
  // find_first_of gives npos and substr passes the whole text.
  return s.size() <= 1024 && (s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0) &&
         s.find_first_of(" \t\r\n\"<>") == std::string::npos && SplitAddress(s.substr(0, s.find_first_of("?#")), a);
}

// The connection's lock held by this thread's request, so the slow password
// hash can run without it: other players' requests need not wait for it.
thread_local std::unique_lock<std::mutex>* tHeld = nullptr;

// Call this outside any Transaction: while the lock is free, other requests use the same
// connection, and their statements would join the open transaction. Facts read before the call may
// be out of date after it, so CreateAccount checks the login afterwards. Without a held lock it
// just hashes.
std::string HashWithoutTheLock(std::string_view password, std::string_view salt, unsigned rounds) {
  if (tHeld) tHeld->unlock();
  std::string h = PasswordHash(password, salt, rounds);
  if (tHeld) tHeld->lock();
  return h;
}

}  // namespace

// The settings are held by reference, so the caller's SocialConfig has to outlive the service; the
// database is owned.
struct SocialService::Impl {
  const SocialConfig& config;
  std::unique_ptr<SocialDb> db;

  // What a valid access token stands for. Authenticate fills it from the token's row, so the app
  // and scopes come from the stored login and not from the request.
  struct Token {
    std::string account, client;
    std::vector<std::string> scopes;
  };

  void Route(const Request& req, Reply& out);

  // ---- login
  bool ReadDialog(const FormFields& f, DialogParams& p, std::string& error) const;
  void ShowConsent(const FormFields& query, Reply& out);
  void AnswerConsent(const FormFields& form, Reply& out);
  void ShowSignup(const FormFields& query, Reply& out);
  void CreateAccount(const Request& req, const FormFields& form, Reply& out);
  void ExchangeCode(const FormFields& form, Reply& out);
  std::optional<Token> Authenticate(const Request& req, Reply& out);

  // ---- graph
  void Graph(const Request& req, std::string_view sub, const FormFields& q, const FormFields& form, Reply& out);
  json Person(const std::string& id, const std::vector<std::string>& fields, const Token& t);
  bool AreFriends(const std::string& a, const std::string& b);
  bool AccountExists(const std::string& id);
  json ScoreEntries(const std::string& client, const std::vector<std::string>& accounts, size_t limit);
  void Friends(const Token& t, const Request& req, const FormFields& form, Reply& out);
  void AppRequests(const Token& t, const FormFields& form, Reply& out);
};

// ---- routing

SocialService::SocialService(const SocialConfig& config, std::unique_ptr<SocialDb> db)
    : impl_(std::make_unique<Impl>(Impl{config, std::move(db)})) {
  std::lock_guard g(impl_->db->lock);
  CreateSocialTables(*impl_->db);
}

// Defined here because destroying the unique_ptr needs the complete Impl type.
SocialService::~SocialService() = default;

// With the path "/social", "/social/me" is taken, while "/social" itself and "/socialite" are not.
// The length is tested first, which keeps the index in the last test within the text.
bool SocialService::Owns(std::string_view path) const {
  const std::string& base = impl_->config.path;
  return impl_->config.enabled && path.size() > base.size() && path.substr(0, base.size()) == base &&
         path[base.size()] == '/';
}

// The query is cut off before the comparison, so "/social/me/photos?x=1" still gets the photo
// limit. By default that is 4 MiB, against 16 KiB for other paths.
size_t SocialService::BodyLimit(std::string_view target) const {
  const std::string_view path = target.substr(0, target.find('?'));
  return path == impl_->config.path + "/me/photos" ? impl_->config.maxPhotoBytes : impl_->config.maxFormBytes;
}

void SocialService::Handle(const Request& req, Reply& out) {
  try {
    std::unique_lock g(impl_->db->lock);
    // Points at a local variable, so it must be cleared before g goes out of scope. On an
    // exception g is already gone when the handler runs, and the handler clears the pointer for
    // the thread's next request.
    tHeld = &g;
    impl_->Route(req, out);
    tHeld = nullptr;
  } catch (const std::exception& e) {
    tHeld = nullptr;
    Log(LogLevel::error, "social: ", e.what());
    // Drops whatever was half written, so a status or location set before the failure does not
    // reach the client. The cause goes to the log and the client gets a general text.
    out = {};
    JsonError(out, 503, 2, "The service is unavailable, try again", "ServiceUnavailable");
  }
}

void SocialService::Impl::Route(const Request& req, Reply& out) {
  const size_t q = req.target.find('?');
  const std::string_view path = req.target.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view{} : req.target.substr(q + 1);
  // Relies on Owns having accepted the path: substr throws if the path is shorter than the prefix.
  const std::string_view sub = path.substr(config.path.size());
  FormFields queryFields, form;
  std::string error;
  if (!ParseForm(query, queryFields, error)) return JsonError(out, 400, 100, error);
  const std::string_view type = req.contentType.substr(0, req.contentType.find(';'));
  // A multipart body is left for the photo upload to parse, so form stays empty for it. Other POST
  // bodies are read as a form whatever type they declare.
  if (req.method == "POST" && type != "multipart/form-data" && !ParseForm(req.body, form, error))
    return JsonError(out, 400, 100, error);

  if (sub == "/dialog/oauth") {
    if (req.method == "GET") return ShowConsent(queryFields, out);
    if (req.method == "POST") return AnswerConsent(form, out);
    return JsonError(out, 405, 100, "GET or POST");
  }
  if (sub == "/oauth/access_token") {
    if (req.method != "POST") return JsonError(out, 405, 100, "POST the form");
    return ExchangeCode(form, out);
  }
  if (sub == "/signup" && req.method == "GET") return ShowSignup(queryFields, out);
  if (sub == "/accounts") {
    if (req.method != "POST") return JsonError(out, 405, 100, "POST the form");
    return CreateAccount(req, form, out);
  }
  if (req.method != "GET" && req.method != "POST") return JsonError(out, 405, 100, "GET or POST");
  // Paths not matched above end up here, where unknown ones are refused; the graph checks the
  // token itself.
  Graph(req, sub, queryFields, form, out);
}

// ---- login

bool SocialService::Impl::ReadDialog(const FormFields& f, DialogParams& p, std::string& error) const {
  // Fills p for all the login pages. False means that the app or its return address was not
  // accepted, so the caller has to show the error on a page of its own; p is then only partly
  // filled. Scope names and PKCE values are copied but not checked.
  p.clientId = Field(f, "client_id");
  p.redirectUri = Field(f, "redirect_uri");
  const Client* client = FindClient(config, p.clientId);
  // The comma expression stores the message first and then returns false.
  if (!client) return error = "This app is not known here.", false;
  // A bad redirect address is never followed: the code would go to whoever it names.
  if (!RedirectAllowed(*client, p.redirectUri)) return error = "The app gave a return address it does not own.", false;
  p.appName = client->name;
  p.scope = Field(f, "scope");
  p.state = Field(f, "state");
  p.codeChallenge = Field(f, "code_challenge");
  p.codeChallengeMethod = Field(f, "code_challenge_method");
  p.permissions.clear();
  // Duplicates go and the order asked for stays. "email,public_profile,email" becomes
  // public_profile, email; an empty scope still gives public_profile.
  for (const std::string& s : SplitScopes(p.scope))
    if (!Has(p.permissions, s)) p.permissions.push_back(s);
  // The profile, always shared, comes first on the page.
  p.permissions.erase(std::remove(p.permissions.begin(), p.permissions.end(), "public_profile"), p.permissions.end());
  p.permissions.insert(p.permissions.begin(), "public_profile");
  p.formAction = config.path + "/dialog/oauth";
  FormFields again = {
      {"client_id", p.clientId}, {"redirect_uri", p.redirectUri},     {"scope", p.scope},
      {"state", p.state},        {"code_challenge", p.codeChallenge}, {"code_challenge_method", p.codeChallengeMethod}};
  // The sign-up link carries the whole dialog except response_type, which CreateAccount puts back
  // when it returns the player to the login.
  p.signupAddress = WithQuery(config.path + "/signup", again);
  return true;
}

// Errors the app can handle go back to it on its own address.
static void BackToApp(Reply& out, const DialogParams& p, FormFields fields) {
  // The state goes back unchanged, so the app can match the answer to the login it started. Call
  // this only after ReadDialog has accepted p, because the browser is sent to p.redirectUri.
  if (!p.state.empty()) fields.emplace_back("state", p.state);
  out.status = 302;
  out.location = WithQuery(p.redirectUri, fields);
  out.contentType = "text/plain; charset=utf-8";
  out.body = "Back to the app";
}

static void HtmlAnswer(Reply& out, unsigned status, std::string page) {
  out.status = status;
  out.contentType = "text/html; charset=utf-8";
  out.body = std::move(page);
}

void SocialService::Impl::ShowConsent(const FormFields& query, Reply& out) {
  DialogParams p;
  std::string error;
  // The order decides who sees an error: until ReadDialog succeeds it stays on a page here, and
  // after that each error goes to the app by redirect.
  if (!ReadDialog(query, p, error)) return HtmlAnswer(out, 400, ErrorPage("Cannot log in", error));
  if (Field(query, "response_type") != "code") return BackToApp(out, p, {{"error", "unsupported_response_type"}});
  for (const std::string& perm : p.permissions)
    if (!Has(kPermissions, perm)) return BackToApp(out, p, {{"error", "invalid_scope"}});
  // PKCE is required of every app: a code caught on its way back is useless without the verifier.
  if (p.codeChallenge.size() < 43 || p.codeChallenge.size() > 128 || p.codeChallengeMethod != "S256")
    return BackToApp(out, p, {{"error", "invalid_request"}, {"error_description", "PKCE with S256 is required"}});
  HtmlAnswer(out, 200, ConsentPage(p, "", ""));
}

void SocialService::Impl::AnswerConsent(const FormFields& form, Reply& out) {
  DialogParams p;
  std::string error;
  // The hidden fields come from the browser and need not be the ones ShowConsent wrote, so the
  // app, return address, scopes and PKCE values are checked again.
  if (!ReadDialog(form, p, error)) return HtmlAnswer(out, 400, ErrorPage("Cannot log in", error));
  for (const std::string& perm : p.permissions)
    if (!Has(kPermissions, perm)) return BackToApp(out, p, {{"error", "invalid_scope"}});
  if (p.codeChallenge.size() < 43 || p.codeChallenge.size() > 128 || p.codeChallengeMethod != "S256")
    return BackToApp(out, p, {{"error", "invalid_request"}, {"error_description", "PKCE with S256 is required"}});
  // Tested before the password is looked at, so cancelling needs no login. A missing action also
  // counts as no.
  if (Field(form, "action") != "allow")
    return BackToApp(out, p, {{"error", "access_denied"}, {"error_description", "The player said no"}});
  const std::string login = Field(form, "login");
  const Rows rows = db->Query("SELECT id, salt, password FROM social_accounts WHERE login = $1", {Value::Text(login)});
  // The same work and the same words whether the login exists or not.
  const std::string salt = rows.empty() ? std::string("no-such-login") : rows[0][1];
  // The database lock is free during this call. The rows are copies, so they stay valid whatever
  // other requests do.
  const std::string hash = HashWithoutTheLock(Field(form, "password"), salt, config.passwordRounds);
  // The emptiness test has to come first, as rows[0] does not exist for an unknown login. A
  // failure shows the form again with the same dialog fields, so the player can retry.
  if (rows.empty() || !SameSecret(hash, rows[0][2]))
    return HtmlAnswer(out, 401, ConsentPage(p, login, "The login or the password is wrong."));
  std::vector<std::string> granted;
  // Walks the permissions asked for, not the boxes received, so a box for something the app did
  // not ask for grants nothing. Unticked ones are dropped and the app learns the rest from
  // granted_scopes.
  for (const std::string& perm : p.permissions)
    if (perm == "public_profile" || Field(form, "perm_" + perm) == "on") granted.push_back(perm);
  const std::string code = RandomSecret();
  // Codes that were not exchanged are cleared out here, as each new one is made.
  db->Query("DELETE FROM social_codes WHERE expires < $1", {Value::Int(Now())});
  // The app, account, return address, challenge and scopes are fixed with the code, and
  // ExchangeCode compares the later request with them. The readable code leaves in the redirect;
  // the table gets its hash.
  db->Query(
      "INSERT INTO social_codes (code, client, account, redirect, challenge, scopes, expires) VALUES ($1, $2, $3, "
      "$4, $5, $6, $7)",
      {Value::Text(Sha256Hex(code)), Value::Text(p.clientId), Value::Text(rows[0][0]), Value::Text(p.redirectUri),
       Value::Text(p.codeChallenge), Value::Text(JoinScopes(granted)), Value::Int(Now() + config.codeSeconds)});
  Log(LogLevel::info, "social: account ", rows[0][0], " allowed ", p.clientId, " ", JoinScopes(granted));
  BackToApp(out, p, {{"code", code}});
}

void SocialService::Impl::ShowSignup(const FormFields& query, Reply& out) {
  DialogParams p;
  std::string error;
  if (!ReadDialog(query, p, error)) return HtmlAnswer(out, 400, ErrorPage("Cannot create an account", error));
  HtmlAnswer(out, 200, SignupPage(p, config.path + "/accounts", ""));
}

void SocialService::Impl::CreateAccount(const Request& req, const FormFields& form, Reply& out) {
  // From the sign-up page (it carries the login dialog's fields) the answer
  // is a page; from a program it is JSON.
  DialogParams p;
  std::string dialogError;
  // The mere presence of client_id marks the page, even if it is empty; ReadDialog then refuses an
  // unknown one.
  const bool fromPage = FindField(form, "client_id") != nullptr;
  if (fromPage && !ReadDialog(form, p, dialogError))
    return HtmlAnswer(out, 400, ErrorPage("Cannot create an account", dialogError));
  // Gives each refusal in the form the caller can read: the sign-up page again with the reason, or
  // JSON with the same status.
  auto refuse = [&](unsigned status, const std::string& why) {
    if (fromPage) return HtmlAnswer(out, status, SignupPage(p, config.path + "/accounts", why));
    JsonError(out, status, 100, why);
  };
  (void)req;
  if (!config.openSignup) return refuse(403, "New accounts are not taken here.");
  const auto first = CleanText(Field(form, "first_name"), 40);
  if (!first) return refuse(400, "A first name is needed.");
  // An empty name takes the first name; one that was given but is not accepted is refused rather
  // than replaced.
  std::optional<std::string> name = Field(form, "name").empty() ? first : CleanText(Field(form, "name"), 80);
  if (!name) return refuse(400, "The name is not valid text.");
  const std::string login = Field(form, "login"), email = Field(form, "email"), password = Field(form, "password");
  if (!IsLogin(login)) return refuse(400, "A login is 3 to 32 of a-z, 0-9, '.', '_' and '-'.");
  // Counted in bytes, so letters outside ASCII count more than once. The upper bound limits the
  // text fed to the hash.
  if (password.size() < 8 || password.size() > 128) return refuse(400, "A password has 8 to 128 characters.");
  if (!IsEmail(email)) return refuse(400, "The email address is not valid.");
  // Hashed first, so the check of the login and the insert go under one lock.
  const std::string salt = RandomSecret(16);
  // The salt goes in as its 22-character text, exactly as stored, since AnswerConsent passes that
  // column back. The number of rounds is not stored, so changing passwordRounds makes existing
  // passwords stop matching.
  const std::string hash = HashWithoutTheLock(password, salt, config.passwordRounds);
  if (!db->Query("SELECT 1 FROM social_accounts WHERE login = $1", {Value::Text(login)}).empty())
    return refuse(409, "That login is taken.");
  std::string id;
  // A random id may already be taken, so it is drawn again until it is free. The lock is held from
  // here to the insert, so no other request of this service can take it in between.
  do {
    id = RandomDigits(15);
  } while (AccountExists(id));
  db->Query(
      "INSERT INTO social_accounts (id, login, first_name, name, email, salt, password, created) VALUES ($1, $2, $3, "
      "$4, $5, $6, $7, $8)",
      {Value::Text(id), Value::Text(login), Value::Text(*first), Value::Text(*name), Value::Text(email),
       Value::Text(salt), Value::Text(hash), Value::Int(Now())});
  Log(LogLevel::info, "social: new account ", id);
  if (!fromPage) return JsonAnswer(out, {{"id", id}, {"first_name", *first}, {"name", *name}});
  // Back to the login dialog it came from.
  out.status = 303;
  // 303 makes the browser fetch the dialog with GET after its POST. The player still has to log
  // in: creating an account issues no code.
  out.location = WithQuery(config.path + "/dialog/oauth", {{"response_type", "code"},
                                                           {"client_id", p.clientId},
                                                           {"redirect_uri", p.redirectUri},
                                                           {"scope", p.scope},
                                                           {"state", p.state},
                                                           {"code_challenge", p.codeChallenge},
                                                           {"code_challenge_method", p.codeChallengeMethod}});
  out.body = "Account created";
}

void SocialService::Impl::ExchangeCode(const FormFields& form, Reply& out) {
  // Token errors use OAuth's own form, error and error_description as plain strings, unlike the
  // nested object JsonError makes.
  auto refuse = [&](const char* error, const char* why) {
    out.status = 400;
    out.contentType = "application/json";
    out.body = json{{"error", error}, {"error_description", why}}.dump();
  };
  if (Field(form, "grant_type") != "authorization_code") return refuse("unsupported_grant_type", "authorization_code");
  const std::string codeHash = Sha256Hex(Field(form, "code"));
  // Reading and deleting form one transaction, so a code cannot be read by two exchanges. It is
  // committed before the checks below: a wrong verifier or return address uses the code up too,
  // and the app has to start the login again.
  Transaction tx(*db);
  const Rows rows =
      db->Query("SELECT client, account, redirect, challenge, scopes, expires FROM social_codes WHERE code = $1",
                {Value::Text(codeHash)});
  // A code is used once, whatever happens next.
  db->Query("DELETE FROM social_codes WHERE code = $1", {Value::Text(codeHash)});
  tx.Commit();
  if (rows.empty()) return refuse("invalid_grant", "unknown or used code");
  const auto& r = rows[0];
  // A code still works in the second it expires; with 120 seconds and a start at 1000 it is
  // refused from 1121 on.
  if (std::stoll(r[5]) < Now()) return refuse("invalid_grant", "the code has expired");
  if (r[0] != Field(form, "client_id")) return refuse("invalid_grant", "the code belongs to another app");
  if (r[2] != Field(form, "redirect_uri")) return refuse("invalid_grant", "the return address differs");
  // Shows that the caller began this login: the challenge was stored with the code, and only the
  // app that made the verifier can match it.
  if (!PkceMatches(Field(form, "code_verifier"), r[3])) return refuse("invalid_grant", "the code verifier is wrong");
  const std::string token = RandomSecret();
  const int64_t now = Now();
  // Expired tokens are cleared when a new one is issued; until then Authenticate refuses them by
  // their time.
  db->Query("DELETE FROM social_tokens WHERE expires < $1", {Value::Int(now)});
  db->Query("INSERT INTO social_tokens (token, client, account, scopes, expires) VALUES ($1, $2, $3, $4, $5)",
            {Value::Text(Sha256Hex(token)), Value::Text(r[0]), Value::Text(r[1]), Value::Text(r[4]),
             Value::Int(now + config.tokenSeconds)});
  JsonAnswer(out, {{"access_token", token},
                   {"token_type", "bearer"},
                   {"expires_in", config.tokenSeconds},
                   {"user_id", r[1]},
                   {"granted_scopes", r[4]}});
}

std::optional<SocialService::Impl::Token> SocialService::Impl::Authenticate(const Request& req, Reply& out) {
  std::string_view auth = req.authorization;
  // "Bearer " has seven characters, so a size of at least 8 means that something follows it. On
  // failure out already holds the 401 answer, and the caller just returns.
  if (auth.size() < 8 || (auth.substr(0, 7) != "Bearer " && auth.substr(0, 7) != "bearer ")) {
    JsonError(out, 401, 190, "An access token is required");
    return std::nullopt;
  }
  const std::string token(auth.substr(7));
  const Rows rows = db->Query("SELECT client, account, scopes, expires FROM social_tokens WHERE token = $1",
                              {Value::Text(Sha256Hex(token))});
  if (rows.empty()) {
    JsonError(out, 401, 190, "Invalid access token");
    return std::nullopt;
  }
  if (std::stoll(rows[0][3]) < Now()) {
    JsonError(out, 401, 190, "Session has expired");
    return std::nullopt;
  }
  // The query gives the app first and the account second, while Token has them the other way
  // round.
  return Token{rows[0][1], rows[0][0], SplitScopes(rows[0][2])};
}

// ---- graph

bool SocialService::Impl::AccountExists(const std::string& id) {
  return !db->Query("SELECT 1 FROM social_accounts WHERE id = $1", {Value::Text(id)}).empty();
}

bool SocialService::Impl::AreFriends(const std::string& a, const std::string& b) {
  // One direction is enough because acceptance writes both rows. A pending request has accepted =
  // 0 and does not count as friendship.
  return !db->Query("SELECT 1 FROM social_friends WHERE account = $1 AND friend = $2 AND accepted = 1",
                    {Value::Text(a), Value::Text(b)})
              .empty();
}

json SocialService::Impl::Person(const std::string& id, const std::vector<std::string>& fields, const Token& t) {
  const Rows rows =
      db->Query("SELECT id, first_name, name, email FROM social_accounts WHERE id = $1", {Value::Text(id)});
  json o = json::object();
  // A missing account gives an empty object rather than an error; Graph checks that other people's
  // ids exist before calling.
  if (rows.empty()) return o;
  for (const std::string& f : fields) {
    // A field that may not be shown is left out without an error, so an app has to expect an
    // answer without email. Asking for a field twice changes nothing.
    if (f == "id") o["id"] = rows[0][0];
    if (f == "first_name") o["first_name"] = rows[0][1];
    if (f == "name") o["name"] = rows[0][2];
    // Only with the permission, and only one's own.
    if (f == "email" && id == t.account && Has(t.scopes, "email") && !rows[0][3].empty()) o["email"] = rows[0][3];
  }
  return o;
}

json SocialService::Impl::ScoreEntries(const std::string& client, const std::vector<std::string>& accounts,
                                       size_t limit) {
  std::vector<std::pair<int64_t, json>> entries;
  for (const std::string& a : accounts) {
    const Rows rows = db->Query(
        "SELECT s.score, a.name, a.id FROM social_scores s JOIN social_accounts a ON a.id = s.account WHERE "
        "s.client = $1 AND s.account = $2",
        {Value::Text(client), Value::Text(a)});
    // Players without a score in this app are left out rather than listed with 0.
    if (rows.empty()) continue;
    const int64_t score = std::stoll(rows[0][0]);
    entries.emplace_back(score, json{{"score", score}, {"user", {{"name", rows[0][1]}, {"id", rows[0][2]}}}});
  }
  // Highest score first, and equal scores by id as text, so the order is the same on each call.
  // The limit comes after the sort, so it keeps the best entries.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first > y.first;
    return x.second["user"]["id"].template get<std::string>() < y.second["user"]["id"].template get<std::string>();
  });
  json data = json::array();
  for (size_t i = 0; i < entries.size() && i < limit; ++i) data.push_back(entries[i].second);
  return data;
}

void SocialService::Impl::Graph(const Request& req, std::string_view sub, const FormFields& q, const FormFields& form,
                                Reply& out) {
  std::vector<std::string> seg;
  // Empty parts are dropped, so "/me//scores/" reads as "me" and "scores". The loop ends at the
  // last slash or at the end of the text.
  for (size_t at = 0; at < sub.size();) {
    const size_t next = sub.find('/', at);
    const std::string_view s = sub.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
    if (!s.empty()) seg.emplace_back(s);
    if (next == std::string_view::npos) break;
    at = next + 1;
  }
  // Two parts ("me/scores"), or three for one of one's own photos ("me/photos/ID").
  if (seg.empty() || seg.size() > 3 || (seg.size() == 3 && (seg[1] != "photos" || req.method != "GET")))
    return JsonError(out, 404, 803, "Unknown path");
  const bool post = req.method == "POST";
  const std::string_view type = req.contentType.substr(0, req.contentType.find(';'));
  const std::string edge = seg.size() >= 2 ? seg[1] : "";

  // Pictures are public, as the score service and the run show them to everyone.
  if (edge == "picture" && !post && seg[0] != "me") {
    if (!IsDigits(seg[0]) || !AccountExists(seg[0])) return JsonError(out, 404, 803, "No such account");
    int side = 128;
    if (const std::string* w = FindField(q, "width"))
      if (auto v = ParseWhole(*w, 1024)) side = static_cast<int>(*v);
    // The width is forced into range instead of being refused: 5 becomes 16 and 1000 becomes 512.
    // A width that cannot be read leaves 128.
    side = std::clamp(side, 16, 512);
    out.status = 200;
    out.contentType = "image/png";
    // The picture is made from the account id and the size; no stored image is read.
    out.body = IdenticonPng(seg[0], side);
    return;
  }

  const auto token = Authenticate(req, out);
  if (!token) return;
  const Token& t = *token;
  // Writes the 403 answer itself, so the caller only has to return when it gives false.
  auto need = [&](const char* permission) {
    if (Has(t.scopes, permission)) return true;
    JsonError(out, 403, 200, std::string("(#200) The permission ") + permission + " was not granted");
    return false;
  };
  // From here on who is "app" or the id of an existing account; "me" has become the token's own
  // account.
  std::string who = seg[0];
  if (who == "me")
    who = t.account;
  else if (who != "app" && (!IsDigits(who) || !AccountExists(who)))
    return JsonError(out, 404, 803, "No such account");

  if (who == "app") {
    // "app" stands for the app the token was issued to and offers a single list: the scores of the
    // player and their friends.
    if (edge != "scores" || post) return JsonError(out, 404, 803, "Unknown path");
    if (!need("user_friends")) return;
    size_t limit = 30;
    const std::string fields = Field(q, "fields");
    // The limit is written inside the fields text: in "score,limit(5)" the match is at 6, the
    // number starts at 12 and ends before the bracket at 13, giving 5. Without a usable number it
    // stays 30.
    if (const size_t l = fields.find("limit("); l != std::string::npos)
      if (auto v = ParseWhole(fields.substr(l + 6, fields.find(')', l) - l - 6), 100)) limit = static_cast<size_t>(*v);
    // The player is put in beside the friends, because the friends table holds no row for oneself.
    std::vector<std::string> accounts = {t.account};
    for (const auto& r :
         db->Query("SELECT friend FROM social_friends WHERE account = $1 AND accepted = 1 ORDER BY friend",
                   {Value::Text(t.account)}))
      accounts.push_back(r[0]);
    return JsonAnswer(out, {{"data", ScoreEntries(t.client, accounts, limit)}});
  }

  const bool self = who == t.account;
  if (edge.empty()) {
    if (post) return JsonError(out, 405, 100, "Nothing to post here");
    if (!need("public_profile")) return;
    // Both conditions are needed for another player: the permission covers the app, and the
    // friendship covers this person.
    if (!self && !(Has(t.scopes, "user_friends") && AreFriends(t.account, who)))
      return JsonError(out, 403, 200, "(#200) Only friends can be seen");
    std::vector<std::string> fields = SplitScopes(Field(q, "fields"));
    if (fields.empty()) fields = {"id", "name"};
    // All names are checked before anything is read, so an unknown field fails the whole request
    // instead of leaving a gap.
    for (const std::string& f : fields)
      if (f != "id" && f != "name" && f != "first_name" && f != "email")
        return JsonError(out, 400, 100, "(#100) Unknown field " + f);
    return JsonAnswer(out, Person(who, fields, t));
  }
  if (edge == "picture") {
    out.status = 200;
    out.contentType = "image/png";
    out.body = IdenticonPng(who, 128);
    return;
  }
  if (edge == "scores") {
    if (post) {
      if (!self) return JsonError(out, 403, 200, "(#200) Scores are posted for oneself");
      if (!need("publish_actions")) return;
      const auto score = ParseWhole(Field(form, "score"), 1'000'000'000);
      if (!score) return JsonError(out, 400, 100, "(#100) score must be a whole number");
      // One row per app and player. A new score replaces the stored one even if it is lower, so an
      // app that wants the best score has to compare before posting.
      db->Query(
          "INSERT INTO social_scores (client, account, score, updated) VALUES ($1, $2, $3, $4) ON CONFLICT (client, "
          "account) DO UPDATE SET score = excluded.score, updated = excluded.updated",
          {Value::Text(t.client), Value::Text(t.account), Value::Int(*score), Value::Int(Now())});
      return JsonAnswer(out, {{"success", true}});
    }
    if (!self && !(Has(t.scopes, "user_friends") && AreFriends(t.account, who)))
      return JsonError(out, 403, 200, "(#200) Only friends' scores can be read");
    // Uses the list form for one player too, so the answer is an array with one entry, or an empty
    // one without a score.
    return JsonAnswer(out, {{"data", ScoreEntries(t.client, {who}, 1)}});
  }
  // Everything below relies on this test: the queries use t.account and do not look at who again.
  // An edge open to other players belongs above it.
  if (!self) return JsonError(out, 403, 200, "(#200) Only one's own " + edge);
  if (edge == "permissions") {
    json data = json::array();
    for (const std::string& p : t.scopes) data.push_back({{"permission", p}, {"status", "granted"}});
    return JsonAnswer(out, {{"data", data}});
  }
  if (edge == "friends" || edge == "friendrequests") return Friends(t, req, form, out);
  if (edge == "apprequests") {
    if (!post) {
      json data = json::array();
      // Limited to the app of the token, so one game does not see invitations sent from another.
      // Reading does not remove them.
      for (const auto& r : db->Query(
               "SELECT r.id, r.sender, a.name, r.message, r.data, r.created FROM social_requests r JOIN "
               "social_accounts a ON a.id = r.sender WHERE r.recipient = $1 AND r.client = $2 ORDER BY r.created DESC",
               {Value::Text(t.account), Value::Text(t.client)}))
        data.push_back({{"id", r[0]},
                        {"from", {{"id", r[1]}, {"name", r[2]}}},
                        {"message", r[3]},
                        {"data", r[4]},
                        {"created_time", std::stoll(r[5])}});
      return JsonAnswer(out, {{"data", data}});
    }
    return AppRequests(t, form, out);
  }
  if (edge == "feed" && !post) {
    json data = json::array();
    for (const auto& r : db->Query("SELECT id, link, title, description, picture FROM social_posts WHERE account = $1 "
                                   "AND kind = 'link' ORDER BY created DESC, id LIMIT 50",
                                   {Value::Text(t.account)}))
      data.push_back({{"id", r[0]}, {"link", r[1]}, {"name", r[2]}, {"description", r[3]}, {"picture", r[4]}});
    return JsonAnswer(out, {{"data", data}});
  }
  if (edge == "feed" && post) {
    if (!need("publish_actions")) return;
    const std::string link = Field(form, "link"), picture = Field(form, "picture");
    if (!link.empty() && !IsWebLink(link)) return JsonError(out, 400, 100, "(#100) link must be a web address");
    if (!picture.empty() && !IsWebLink(picture))
      return JsonError(out, 400, 100, "(#100) picture must be a web address");
    // An empty name becomes "-", and one that is not accepted ends as "-" in the insert, so a poor
    // title does not stop the post.
    auto title = CleanText(Field(form, "name").empty() ? "-" : Field(form, "name"), 200);
    const std::string description = Field(form, "description").substr(0, 2000);
    const std::string id = t.account + "_" + RandomDigits(12);
    db->Query(
        "INSERT INTO social_posts (id, account, client, kind, link, title, description, picture, image, created) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
        {Value::Text(id), Value::Text(t.account), Value::Text(t.client), Value::Text("link"), Value::Text(link),
         Value::Text(title ? *title : "-"), Value::Text(description), Value::Text(picture), Value{},
         Value::Int(Now())});
    return JsonAnswer(out, {{"id", id}});
  }
  if (edge == "photos" && !post) {
    if (seg.size() == 3) {
      if (!IsDigits(seg[2])) return JsonError(out, 404, 803, "No such photo");
      // The account is part of the condition, so another player's photo id gives the same 404 as
      // one that does not exist.
      const Rows rows = db->Query("SELECT image FROM social_posts WHERE id = $1 AND account = $2 AND kind = 'photo'",
                                  {Value::Text(seg[2]), Value::Text(t.account)});
      if (rows.empty()) return JsonError(out, 404, 803, "No such photo");
      out.status = 200;
      out.contentType = "image/png";
      out.body = rows[0][0];
      return;
    }
    json data = json::array();
    for (const auto& r : db->Query("SELECT id, title, created FROM social_posts WHERE account = $1 AND kind = "
                                   "'photo' ORDER BY created DESC, id LIMIT 50",
                                   {Value::Text(t.account)}))
      data.push_back({{"id", r[0]}, {"name", r[1]}, {"created_time", std::stoll(r[2])}});
    return JsonAnswer(out, {{"data", data}});
  }
  if (edge == "photos" && post) {
    if (!need("publish_actions")) return;
    std::vector<Part> parts;
    // The type is tested first, so other bodies are not parsed. Parts read before a parse error
    // are discarded with the local list.
    if (type != "multipart/form-data" || !ParseMultipart(req.contentType, req.body, parts))
      return JsonError(out, 400, 100, "(#100) send the picture as multipart/form-data");
    const Part* image = nullptr;
    for (const Part& p : parts)
      if (p.name == "image") image = &p;
    // rfind with position 0 tests only the start of the content, here for the eight bytes that
    // open a PNG file.
    if (!image || image->body.rfind("\x89PNG\r\n\x1a\n", 0) != 0)
      return JsonError(out, 400, 100, "(#100) the field image must hold a PNG picture");
    const std::string id = RandomDigits(15);
    db->Query(
        "INSERT INTO social_posts (id, account, client, kind, link, title, description, picture, image, created) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
        {Value::Text(id), Value::Text(t.account), Value::Text(t.client), Value::Text("photo"), Value::Text(""),
         Value::Text(image->fileName.substr(0, 200)), Value::Text(""), Value::Text(""), Value::Blob(image->body),
         Value::Int(Now())});
    return JsonAnswer(out, {{"id", id}, {"post_id", t.account + "_" + id}});
  }
  JsonError(out, 404, 803, "Unknown path");
}

void SocialService::Impl::Friends(const Token& t, const Request& req, const FormFields& form, Reply& out) {
  const bool requests = req.target.find("/friendrequests") != std::string_view::npos;
  if (req.method == "GET") {
    if (!Has(t.scopes, "user_friends"))
      return JsonError(out, 403, 200, "(#200) The permission user_friends was not granted");
    json data = json::array();
    // The direction differs. A request to this player is stored under the sender's account, so the
    // player is matched as friend; accepted friends are read from the player's own rows.
    const Rows rows = requests
                          ? db->Query(
                                "SELECT a.id, a.name FROM social_friends f JOIN social_accounts a ON a.id = f.account "
                                "WHERE f.friend = $1 AND f.accepted = 0 ORDER BY a.id",
                                {Value::Text(t.account)})
                          : db->Query(
                                "SELECT a.id, a.name FROM social_friends f JOIN social_accounts a ON a.id = f.friend "
                                "WHERE f.account = $1 AND f.accepted = 1 ORDER BY a.id",
                                {Value::Text(t.account)});
    for (const auto& r : rows)
      data.push_back(requests ? json{{"from", {{"id", r[0]}, {"name", r[1]}}}} : json{{"id", r[0]}, {"name", r[1]}});
    return JsonAnswer(out, {{"data", data}});
  }
  if (requests) return JsonError(out, 405, 100, "Ask by posting to friends");
  const std::string to = Field(form, "to");
  if (to == t.account) return JsonError(out, 400, 100, "(#100) One cannot befriend oneself");
  if (!IsDigits(to) || !AccountExists(to)) return JsonError(out, 404, 803, "No such account");
  const int64_t now = Now();
  // Accepting changes two rows, and AreFriends looks at one of them. The transaction keeps them
  // together, so a failure cannot leave a friendship that holds one way only.
  Transaction tx(*db);
  // The accepted column is not tested, so between existing friends the answer is also true and
  // posting again rewrites the same state. Traced: A asks B and stores (A, B, 0); when B asks A,
  // that row is found and both (A, B, 1) and (B, A, 1) result.
  const bool theyAsked = !db->Query("SELECT 1 FROM social_friends WHERE account = $1 AND friend = $2",
                                    {Value::Text(to), Value::Text(t.account)})
                              .empty();
  if (theyAsked) {
    // Asking back accepts.
    db->Query("UPDATE social_friends SET accepted = 1 WHERE account = $1 AND friend = $2",
              {Value::Text(to), Value::Text(t.account)});
    db->Query(
        "INSERT INTO social_friends (account, friend, accepted, created) VALUES ($1, $2, 1, $3) ON CONFLICT "
        "(account, friend) DO UPDATE SET accepted = 1",
        {Value::Text(t.account), Value::Text(to), Value::Int(now)});
  } else {
    // Asking twice keeps the first request and its time.
    db->Query(
        "INSERT INTO social_friends (account, friend, accepted, created) VALUES ($1, $2, 0, $3) ON CONFLICT "
        "(account, friend) DO NOTHING",
        {Value::Text(t.account), Value::Text(to), Value::Int(now)});
  }
  tx.Commit();
  // Exactly one of the two flags is true: either both are friends now, or the request waits for
  // the other player.
  JsonAnswer(out, {{"friends", theyAsked}, {"requested", !theyAsked}});
}

void SocialService::Impl::AppRequests(const Token& t, const FormFields& form, Reply& out) {
  if (!Has(t.scopes, "user_friends"))
    return JsonError(out, 403, 200, "(#200) The permission user_friends was not granted");
  const auto message = CleanText(Field(form, "message"), 500);
  if (!message) return JsonError(out, 400, 100, "(#100) A message is needed");
  const auto title =
      Field(form, "title").empty() ? std::optional<std::string>("") : CleanText(Field(form, "title"), 100);
  const std::string data = Field(form, "data").substr(0, 1000);
  // Applies when max_recipients is absent; one that is sent has to be from 1 to 100.
  int64_t most = 50;
  if (FindField(form, "max_recipients")) {
    const auto v = ParseWhole(Field(form, "max_recipients"), 100);
    if (!v || *v < 1) return JsonError(out, 400, 100, "(#100) max_recipients is 1 to 100");
    most = *v;
  }
  const int64_t now = Now();
  std::vector<std::string> to;
  if (const std::string* list = FindField(form, "to")) {
    for (const std::string& id : SplitScopes(*list)) {
      // One id that is not a friend refuses the whole list, before anything is stored.
      if (!IsDigits(id) || !AreFriends(t.account, id))
        return JsonError(out, 400, 100, "(#100) Invitations go to friends only");
      // The rows share one request id and (id, recipient) is the primary key, so a repeated
      // recipient would make the insert fail.
      if (!Has(to, id)) to.push_back(id);
    }
  } else {
    // The friends not invited by this player in the last day.
    for (const auto& r :
         db->Query("SELECT f.friend FROM social_friends f WHERE f.account = $1 AND f.accepted = 1 AND NOT EXISTS "
                   "(SELECT 1 FROM social_requests r WHERE r.sender = $1 AND r.recipient = f.friend AND r.client = $2 "
                   "AND r.created > $3) ORDER BY f.friend",
                   {Value::Text(t.account), Value::Text(t.client), Value::Int(now - 86400)}))
      to.push_back(r[0]);
  }
  if (static_cast<int64_t>(to.size()) > most) to.resize(static_cast<size_t>(most));
  // Counts a sliding 24 hours over all apps, one for each recipient, whereas the choice of friends
  // above looks at this app alone.
  const int64_t sent = std::stoll(db->Query("SELECT COUNT(*) FROM social_requests WHERE sender = $1 AND created > $2",
                                            {Value::Text(t.account), Value::Int(now - 86400)})[0][0]);
  const int64_t room = std::max<int64_t>(0, config.requestsPerDay - sent);
  if (to.empty()) return JsonError(out, 400, 100, "(#100) No friend to invite");
  if (room == 0) return JsonError(out, 429, 4, "(#4) Too many invitations today", "LimitExceeded");
  // The list is cut to the day's remainder rather than refused: with 60 friends, a maximum of 50
  // and 45 sent out of 50, it shrinks to 50 and then to 5.
  if (static_cast<int64_t>(to.size()) > room) to.resize(static_cast<size_t>(room));
  const std::string id = RandomDigits(15);
  // All recipients get their row or none does, so a failed call can be repeated without inviting
  // some of them twice.
  Transaction tx(*db);
  for (const std::string& r : to)
    db->Query(
        "INSERT INTO social_requests (id, sender, recipient, client, message, title, data, created) VALUES ($1, $2, "
        "$3, $4, $5, $6, $7, $8)",
        {Value::Text(id), Value::Text(t.account), Value::Text(r), Value::Text(t.client), Value::Text(*message),
         Value::Text(title ? *title : ""), Value::Text(data), Value::Int(now)});
  tx.Commit();
  // Names the recipients really invited, which may be fewer than were asked for, so the app should
  // read this list and not its own.
  JsonAnswer(out, {{"request", id}, {"to", JoinScopes(to)}});
}

}  // namespace zem::server::social
