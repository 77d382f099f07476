// The HTTP client of the browser build: the browser's fetch. The browser
// runs the transfer; the page's script keeps its outcome in a table by
// request number until the game asks, so polling is a look-up and nothing
// waits. Addresses on the page's own server need no cross-origin set-up.
#include <emscripten.h>

#include <cstdlib>
#include <map>

#include "platform/Http.h"

namespace platform {
namespace {

// clang-format off
EM_JS(int, zem_http_start, (const char* method, const char* url, const char* body, int bodyLength,
                            double timeoutMs, double maxBody), {
  var t = Module.zemHttp || (Module.zemHttp = {next: 1, live: {}});
  var id = t.next++;
  var r = {done: false, status: 0, error: "", body: null, ctrl: new AbortController(), why: ""};
  t.live[id] = r;
  var timer = setTimeout(function() { r.why = "timed out"; r.ctrl.abort(); }, timeoutMs);
  var init = {method: UTF8ToString(method), signal: r.ctrl.signal, cache: "no-store"};
  if (body) {
    init.body = HEAPU8.slice(body, body + bodyLength);
    init.headers = {"Content-Type": "application/x-www-form-urlencoded"};
  }
  function end(error) {
    clearTimeout(timer);
    r.error = error;
    r.done = true;
  }
  fetch(UTF8ToString(url), init).then(function(answer) {
    r.status = answer.status;
    return answer.arrayBuffer();
  }).then(function(buffer) {
    if (buffer.byteLength > maxBody) return end("answer longer than " + maxBody + " bytes");
    r.body = new Uint8Array(buffer);
    end(r.status >= 200 && r.status < 300 ? "" : "HTTP " + r.status);
  }).catch(function(e) {
    end(r.why || ("could not connect: " + (e && e.message ? e.message : e)));
  });
  return id;
});

// 1 once the transfer ended, 0 while it runs.
EM_JS(int, zem_http_done, (int id), {
  var r = Module.zemHttp.live[id];
  return r && r.done ? 1 : 0;
});

EM_JS(int, zem_http_status, (int id), { return Module.zemHttp.live[id].status; });

EM_JS(int, zem_http_body_length, (int id), {
  var b = Module.zemHttp.live[id].body;
  return b ? b.length : 0;
});

EM_JS(void, zem_http_copy_body, (int id, char* to), {
  var b = Module.zemHttp.live[id].body;
  if (b) HEAPU8.set(b, to);
});

EM_JS(char*, zem_http_error, (int id), {
  var e = Module.zemHttp.live[id].error, n = lengthBytesUTF8(e) + 1, p = _malloc(n);
  stringToUTF8(e, p, n);
  return p;
});

// Forgets the request, cancelling a transfer still running.
EM_JS(void, zem_http_release, (int id), {
  var r = Module.zemHttp.live[id];
  if (r && !r.done) { r.why = "cancelled"; r.ctrl.abort(); }
  delete Module.zemHttp.live[id];
});
// clang-format on

int gRunning = 0;

class FetchRequest : public HttpRequest {
 public:
  FetchRequest(const char* method, const std::string& url, const std::string* body, double timeoutSeconds) {
    id_ = zem_http_start(method, url.c_str(), body ? body->data() : nullptr, body ? static_cast<int>(body->size()) : 0,
                         timeoutSeconds * 1000.0, static_cast<double>(Http::kMaxBody));
    ++gRunning;
  }
  ~FetchRequest() override {
    if (!done_) --gRunning;
    zem_http_release(id_);
  }
  bool IsDone() override {
    if (!done_ && zem_http_done(id_)) {
      done_ = true;
      --gRunning;
      status_ = zem_http_status(id_);
      body_.resize(static_cast<size_t>(zem_http_body_length(id_)));
      if (!body_.empty()) zem_http_copy_body(id_, body_.data());
      char* e = zem_http_error(id_);
      error_ = e;
      std::free(e);
      // A failed exchange hands the game no half answer.
      if (!error_.empty()) body_.clear();
    }
    return done_;
  }
  std::string Error() override { return IsDone() ? error_ : "not done"; }
  const std::string& Body() override {
    IsDone();
    return body_;
  }
  int StatusCode() override { return IsDone() ? status_ : 0; }

 private:
  int id_ = 0;
  bool done_ = false;
  int status_ = 0;
  std::string body_, error_;
};

}  // namespace

std::shared_ptr<HttpRequest> Http::PostForm(const std::string& url, const FormFields& fields, double timeoutSeconds) {
  if (IsOffline()) return Refused();
  const std::string body = EncodeForm(fields);
  return std::make_shared<FetchRequest>("POST", url, &body, timeoutSeconds);
}

std::shared_ptr<HttpRequest> Http::Get(const std::string& url, double timeoutSeconds) {
  if (IsOffline()) return Refused();
  return std::make_shared<FetchRequest>("GET", url, nullptr, timeoutSeconds);
}

// The browser moves transfers on by itself.
void Http::Poll() {}

int Http::Running() { return gRunning; }

}  // namespace platform
