/*
 * Runs one browser login at a time and a list of web requests, both moved on by Poll(), which has
 * to be called regularly or nothing ends. A login goes from StartLogin() through the browser's
 * answer on the local port to a second request that trades the code for a token. That token, its
 * user, its expiry and its granted permissions are the shared state: Init() restores them,
 * SaveToken() keeps them, LogOut() clears them, and IsLoggedIn() judges them. The sharing and
 * posting calls shape their fields and end in Send(), which refuses to work without a login.
 */
#include "platform/SocialServiceNetwork.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/core/Log.h"
#include "platform/Sha256.h"
#include "platform/WebBrowser.h"

namespace platform {

namespace {

// Wall clock, because a token's expiry is stored and compared again after a restart, where a
// steady clock's values would mean nothing.
int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Steady clock for the login deadline, so a change of the system time neither cuts the wait short
// nor stretches it.
double Steady() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Turns each 3 bytes into 4 characters; a short last group gives 2 or 3 and no padding. The single
// byte 0xFF becomes v = 0xFF0000, whose top two groups are 63 and 48: "_w".
std::string Base64Url(const unsigned char* in, size_t n) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    const unsigned v = (in[i] << 16) | (i + 1 < n ? in[i + 1] << 8 : 0) | (i + 2 < n ? in[i + 2] : 0);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    if (i + 1 < n) out += abc[(v >> 6) & 63];
    if (i + 2 < n) out += abc[v & 63];
  }
  return out;
}

std::string RandomText(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so each round continues behind what has
  // already arrived.
  while (got < bytes) {
    const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return Base64Url(raw.data(), raw.size());
}

std::string Join(const std::vector<std::string>& list) {
  std::string s;
  for (const auto& p : list) s += (s.empty() ? "" : ",") + p;
  return s;
}

// Reads back what Join() writes, and takes spaces as separators too. Empty pieces are dropped:
// "a,,b c" gives a, b, c. The comma added at the end flushes the last piece.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s + ",") {
    if (c == ',' || c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

// "code=a%2Fb&state=x" -> value of `name`, decoded.
std::optional<std::string> QueryValue(const std::string& query, const std::string& name) {
  // The first match wins. A name without "=" gives an empty text, while a missing name gives
  // nullopt, so callers can tell the two apart. The step to end + 1 passes the query's size after
  // the last part, which ends the loop.
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(at, end - at);
    const size_t eq = part.find('=');
    if (part.substr(0, eq) == name) {
      std::string v, raw = eq == std::string::npos ? "" : part.substr(eq + 1);
      for (size_t i = 0; i < raw.size(); ++i) {
        // Form encoding writes a space as "+"; a real plus arrives as %2B and is decoded by the
        // next branch.
        if (raw[i] == '+') {
          v += ' ';
        } else if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
          // Only a whole escape is decoded: whatever reaches the local port must not stop the game.
          v += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          v += raw[i];
        }
      }
      return v;
    }
    at = end + 1;
  }
  return std::nullopt;
}

// Tells a picture by its first bytes, the PNG signature or JPEG's FF D8, without relying on a
// content type.
bool IsPicture(const std::string& b) {
  return b.rfind("\x89PNG\r\n\x1a\n", 0) == 0 || (b.size() > 2 && b[0] == '\xFF' && b[1] == '\xD8');
}

}  // namespace

SocialServiceNetwork::SocialServiceNetwork(SocialServiceSettings settings, std::unique_ptr<SecretStore> secrets)
    : settings_(std::move(settings)), secrets_(std::move(secrets)) {}

// Unregisters only itself, so a network set as current in the meantime stays. Callbacks of a login
// or of requests still under way are dropped without being called.
SocialServiceNetwork::~SocialServiceNetwork() {
  if (SocialNetwork::Current() == this) SocialNetwork::SetCurrent(nullptr);
}

// Trims slashes on both sides of the seam so exactly one remains: a base ending in "social/" with
// "/me" or "me" gives "social/me" either way.
std::string SocialServiceNetwork::Address(const std::string& path) const {
  std::string base = settings_.graphBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string p = path;
  while (!p.empty() && p.front() == '/') p.erase(0, 1);
  return base + "/" + p;
}

// The stored token is read only by the first call; later calls just run `done`, which happens
// before Init() returns.
void SocialServiceNetwork::Init(std::function<void()> done) {
  if (!initialized_ && secrets_) {
    // A token kept from an earlier session logs the player in again.
    if (auto kept = secrets_->Load("social-token-" + settings_.appId)) {
      // Parsing without exceptions turns damaged text into a discarded value, which is no object
      // and so is erased just like an expired token.
      const auto j = nlohmann::json::parse(*kept, nullptr, false);
      if (j.is_object() && j.value("expires_at", int64_t{0}) > WallSeconds()) {
        token_ = j.value("access_token", "");
        userId_ = j.value("user_id", "");
        expiresAt_ = j.value("expires_at", int64_t{0});
        granted_ = Split(j.value("granted", ""));
      } else {
        secrets_->Erase("social-token-" + settings_.appId);
      }
    }
  }
  initialized_ = true;
  if (done) done();
}

void SocialServiceNetwork::ActivateApp() {
  ++activations_;
  // A login that ran out while the app was away leaves the secret store now,
  // not at the next start.
  if (!token_.empty() && expiresAt_ <= WallSeconds()) {
    engine::Log("social: the login ran out while the game was away");
    LogOut();
  }
}

// Expiry is checked at each call, so a token that runs out ends the login at once for UserId() and
// Send(), even before anything clears the fields.
bool SocialServiceNetwork::IsLoggedIn() const {
  return !token_.empty() && !userId_.empty() && expiresAt_ > WallSeconds();
}

void SocialServiceNetwork::SaveToken() {
  if (!secrets_) return;
  const nlohmann::json j = {
      {"access_token", token_}, {"user_id", userId_}, {"expires_at", expiresAt_}, {"granted", Join(granted_)}};
  // A failed save is only logged: the token in memory goes on working until it expires or the game
  // ends.
  if (!secrets_->Save("social-token-" + settings_.appId, j.dump()))
    engine::Log("social: the login could not be kept in " + secrets_->Describe() + "; it lasts this session only");
}

void SocialServiceNetwork::LogOut() {
  token_.clear();
  userId_.clear();
  expiresAt_ = 0;
  granted_.clear();
  if (secrets_) secrets_->Erase("social-token-" + settings_.appId);
}

void SocialServiceNetwork::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                    std::function<void(const LoginResult&)> done) {
  StartLogin(permissions, std::move(done));
}

void SocialServiceNetwork::LogInWithPublishPermissions(const std::vector<std::string>& permissions,
                                                       std::function<void(const LoginResult&)> done) {
  // Already granted: nothing to ask. Otherwise the player is asked again for
  // everything held so far and the new ones, so one token carries them all.
  const bool all = IsLoggedIn() && std::all_of(permissions.begin(), permissions.end(), [&](const std::string& p) {
                     return std::find(granted_.begin(), granted_.end(), p) != granted_.end();
                   });
  if (all) {
    if (done) done(LoginResult{"", false, granted_});
    return;
  }
  // With a and b granted and b and c wanted, the page asks for a, b, c. Without a valid login the
  // old grants are ignored and only the new ones are asked for.
  std::vector<std::string> scopes = IsLoggedIn() ? granted_ : std::vector<std::string>{};
  for (const auto& p : permissions)
    if (std::find(scopes.begin(), scopes.end(), p) == scopes.end()) scopes.push_back(p);
  StartLogin(scopes, std::move(done));
}

void SocialServiceNetwork::StartLogin(const std::vector<std::string>& scopes,
                                      std::function<void(const LoginResult&)> done) {
  // A second login is refused, not queued, and the first keeps waiting undisturbed.
  if (login_) {
    if (done) done(LoginResult{"a login is already waiting for the browser", false, {}});
    return;
  }
  auto login = std::make_unique<Login>();
  std::string error;
  // The port must be open before the page's address is built, since its own address goes in as
  // redirect_uri.
  if (!login->port.Open("/callback", &error)) {
    if (done) done(LoginResult{error, false, {}});
    return;
  }
  login->verifier = RandomText(48);  // 64 characters
  login->state = RandomText(16);
  login->asked = scopes;
  login->done = std::move(done);
  login->deadline = Steady() + settings_.loginSeconds;
  // Only the verifier's hash goes through the browser, as 43 characters for the 32 bytes. The
  // verifier itself is sent later with the code, proving that both requests come from the same
  // game.
  const auto digest = Sha256(login->verifier.data(), login->verifier.size());
  const std::string url = Address("dialog/oauth") + "?" +
                          Http::EncodeForm({{"response_type", "code"},
                                            {"client_id", settings_.appId},
                                            {"redirect_uri", login->port.Address()},
                                            {"scope", Join(scopes)},
                                            {"state", login->state},
                                            {"code_challenge", Base64Url(digest.data(), digest.size())},
                                            {"code_challenge_method", "S256"}});
  // login_ is set only once the page is showing. On failure the local Login is discarded and a new
  // attempt can start straight away.
  if (!WebBrowser::OpenPage(url)) {
    auto cb = std::move(login->done);
    if (cb) cb(LoginResult{"the login page could not be opened in a browser", false, {}});
    return;
  }
  engine::Log("social: the login page is open in the browser");
  login_ = std::move(login);
}

// The callback is moved out and login_ emptied before the call, so the callback may start another
// login. References into the old Login are dead afterwards, which is why Poll() returns after most
// calls of this.
void SocialServiceNetwork::FinishLogin(LoginResult result) {
  auto done = std::move(login_->done);
  login_.reset();
  if (done) done(result);
}

void SocialServiceNetwork::Poll() {
  if (login_) {
    Login& l = *login_;
    // No exchange yet means the browser's answer is still awaited. The port is looked at before
    // the deadline, so an answer found in the same round as the time-out still counts.
    if (!l.exchange) {
      if (l.port.Poll()) {
        const std::string& q = l.port.Query();
        // The answer must carry the state this login sent: another page
        // cannot push its own code into the game.
        if (QueryValue(q, "state").value_or("") != l.state)
          return FinishLogin(LoginResult{"the login answer did not match this login", false, {}});
        // A player who declines is reported as cancelled with an empty error; other refusals carry
        // the service's error code as text.
        if (auto e = QueryValue(q, "error"))
          return FinishLogin(
              LoginResult{*e == "access_denied" ? "" : "login refused: " + *e, *e == "access_denied", {}});
        const auto code = QueryValue(q, "code");
        if (!code || code->empty()) return FinishLogin(LoginResult{"the login answer had no code", false, {}});
        Http::Send s;
        s.method = "POST";
        s.url = Address("oauth/access_token");
        s.contentType = "application/x-www-form-urlencoded";
        // OAuth wants the same redirect_uri here as on the login page, so the port's address is
        // used again.
        s.body = Http::EncodeForm({{"grant_type", "authorization_code"},
                                   {"code", *code},
                                   {"redirect_uri", l.port.Address()},
                                   {"client_id", settings_.appId},
                                   {"code_verifier", l.verifier}});
        s.keepErrorBody = true;
        s.timeoutSeconds = settings_.requestSeconds;
        // From here the port is no longer polled and the login deadline no longer applies; the
        // request's own time limit takes over.
        l.exchange = Http::Request(s);
      } else if (Steady() > l.deadline) {
        return FinishLogin(LoginResult{"the login was not finished in time", false, {}});
      }
    }
    if (login_ && login_->exchange && login_->exchange->IsDone()) {
      const auto j = nlohmann::json::parse(login_->exchange->Body(), nullptr, false);
      const std::string error = login_->exchange->Error();
      // The service's own description is preferred, then its error code, then the request's error.
      if (!error.empty() || !j.is_object() || !j.contains("access_token")) {
        const std::string why = j.is_object() ? j.value("error_description", j.value("error", "")) : "";
        return FinishLogin(LoginResult{"the login failed: " + (why.empty() ? error : why), false, {}});
      }
      const std::string user = j.value("user_id", "");
      // Asking for more permissions must not switch the player: the answer is refused and the
      // current token stays. Once the old login has expired, another account is accepted.
      if (IsLoggedIn() && user != userId_)
        return FinishLogin(LoginResult{"that is another account than the one logged in", false, {}});
      token_ = j.value("access_token", "");
      userId_ = user;
      // The service gives a lifetime, stored here as a moment: 3600 received at second 1000
      // becomes 4600.
      expiresAt_ = WallSeconds() + j.value("expires_in", int64_t{0});
      // What was granted comes from the answer, not from what was asked, because the player may
      // have allowed less.
      granted_ = Split(j.value("granted_scopes", ""));
      SaveToken();
      FinishLogin(LoginResult{"", false, granted_});
    }
  }
  // A finished entry is taken out before its callback runs, so the callback may add requests to
  // the list. The index then stays put: with A, B, C and B done at 1, C moves to 1 and is looked
  // at next.
  for (size_t i = 0; i < pending_.size();) {
    if (!pending_[i].request->IsDone()) {
      ++i;
      continue;
    }
    Pending p = std::move(pending_[i]);
    pending_.erase(pending_.begin() + static_cast<long>(i));
    GraphResult r;
    const std::string& body = p.request->Body();
    r.error = p.request->Error();
    if (IsPicture(body)) {
      r.picture = body;
    } else {
      r.rawText = body;
      r.dict = nlohmann::json::parse(body, nullptr, false);
      // Callers are promised null for an answer that is not JSON, so the parser's discarded value
      // is replaced.
      if (r.dict.is_discarded()) r.dict = nullptr;
    }
    if (!r.error.empty() && r.dict.is_object() && r.dict.contains("error") && r.dict["error"].is_object()) {
      const auto& e = r.dict["error"];
      r.error += ": " + e.value("message", std::string());
      // A token the service no longer takes is a logout.
      if (e.value("code", 0) == 190) LogOut();
    }
    // Called after any logout above, so the callback already sees IsLoggedIn() as false when the
    // token was rejected.
    if (p.done) p.done(r);
  }
}

void SocialServiceNetwork::Send(Http::Send send, std::function<void(const GraphResult&)> done) {
  // Without a login `done` runs before this returns, not from Poll(), so callers must have their
  // own state ready beforehand.
  if (!IsLoggedIn()) {
    GraphResult r;
    r.error = "not logged in";
    if (done) done(r);
    return;
  }
  send.headers.push_back("Authorization: Bearer " + token_);
  // The body of a failed answer is needed: Poll() reads the service's message and code from it.
  send.keepErrorBody = true;
  send.timeoutSeconds = settings_.requestSeconds;
  pending_.push_back({Http::Request(send), std::move(done)});
}

void SocialServiceNetwork::API(const std::string& path, const std::string& method, const SocialFields& fields,
                               std::function<void(const GraphResult&)> done) {
  Http::Send s;
  // Anything other than exactly "POST" is sent as GET.
  s.method = method == "POST" ? "POST" : "GET";
  s.url = Address(path);
  if (s.method == "POST") {
    s.contentType = "application/x-www-form-urlencoded";
    s.body = Http::EncodeForm(fields);
  } else if (!fields.empty()) {
    // A path may bring its own query: "me?fields=id" with limit 5 becomes "me?fields=id&limit=5".
    s.url += (s.url.find('?') == std::string::npos ? "?" : "&") + Http::EncodeForm(fields);
  }
  Send(std::move(s), std::move(done));
}

void SocialServiceNetwork::PostPicture(const std::string& path, const std::string& field, const std::string& fileName,
                                       const std::string& pngBytes, std::function<void(const GraphResult&)> done) {
  // The boundary must not occur inside the picture, so 12 random bytes add 16 characters to it.
  const std::string boundary = "zembrick" + RandomText(12);
  Http::Send s;
  s.method = "POST";
  s.url = Address(path);
  s.contentType = "multipart/form-data; boundary=" + boundary;
  // A quote or line break would end the quoted name or the header early, so a"b.png is sent as
  // a_b.png.
  std::string safeName;
  for (char c : fileName) safeName += (c == '"' || c == '\r' || c == '\n') ? '_' : c;
  // The blank line separates the part's headers from the bytes, and the final "--" closes the
  // form. Joining std::string values keeps zero bytes in the picture intact.
  s.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + safeName +
           "\"\r\nContent-Type: image/png\r\n\r\n" + pngBytes + "\r\n--" + boundary + "--\r\n";
  Send(std::move(s), std::move(done));
}

void SocialServiceNetwork::ShareLink(const std::string& contentUrl, const std::string& title,
                                     const std::string& description, const std::string& pictureUrl,
                                     std::function<void(const GraphResult&)> done) {
  // Posts to the same feed path as FeedShare(), only without a caption.
  API("me/feed", "POST", {{"link", contentUrl}, {"name", title}, {"description", description}, {"picture", pictureUrl}},
      std::move(done));
}

void SocialServiceNetwork::FeedShare(const std::string& link, const std::string& linkName, const std::string& caption,
                                     const std::string& description, const std::string& picture,
                                     std::function<void(const GraphResult&)> done) {
  API("me/feed", "POST",
      {{"link", link}, {"name", linkName}, {"caption", caption}, {"description", description}, {"picture", picture}},
      std::move(done));
}

void SocialServiceNetwork::AppRequest(const std::string& message, int maxRecipients, const std::string& data,
                                      const std::string& title, std::function<void(const GraphResult&)> done) {
  // Form fields are texts, hence the conversion of the recipient limit.
  API("me/apprequests", "POST",
      {{"message", message}, {"max_recipients", std::to_string(maxRecipients)}, {"data", data}, {"title", title}},
      std::move(done));
}

}  // namespace platform
