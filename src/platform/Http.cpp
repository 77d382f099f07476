/*
 * Runs HTTP transfers on one shared curl multi handle, without a thread of its own. Creating a
 * CurlRequest configures an easy handle, attaches it and lists the request as running. Http::Poll
 * then moves all the listed transfers on, matches each finished one to its request and lets it
 * record its status, error and body. The list holds plain pointers, so a request has to leave it
 * before it is destroyed. No lock guards the list or the handle, so requests and polls belong on
 * one thread.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

class CurlRequest;

// One multi handle for the process; requests register while running.
struct Multi {
  CURLM* handle = nullptr;
  std::vector<CurlRequest*> running;
  Multi() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    handle = curl_multi_init();
  }
  ~Multi() {
    if (handle) curl_multi_cleanup(handle);
  }
};

Multi& M() {
  static Multi m;
  return m;
}

class CurlRequest : public HttpRequest {
 public:
  // A null `postBody` makes a GET; an empty one still makes a POST. Failures here do not throw:
  // the request is simply done from the start, with its error set. curl keeps the address of this
  // object and of its error buffer, so the object must stay in place.
  CurlRequest(const std::string& url, const std::string* postBody, double timeoutSeconds,
              const std::vector<std::string>& headers = {}, bool keepErrorBody = false)
      : keepErrorBody_(keepErrorBody) {
    easy_ = curl_easy_init();
    if (!easy_) {
      Finish("could not start a request");
      return;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlRequest::Write);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0));
    // Connecting gets at most 10 seconds of the whole: a limit of 15 gives 10000 ms here, a limit
    // of 3 gives 3000 ms.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(timeoutSeconds, 10.0) * 1000.0));
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 3L);
    // Only the web's own schemes: an address from a server or a setting can
    // never make the client read a local file or speak another protocol.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "zembrick");
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    if (postBody) {
      // curl keeps only a pointer to the post data, and the caller's text may be gone before the
      // transfer ends, so the request holds its own copy.
      postBody_ = *postBody;
      curl_easy_setopt(easy_, CURLOPT_POST, 1L);
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, postBody_.c_str());
      // With the size given, curl does not look for a terminating zero, so a body containing zero
      // bytes is sent whole.
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody_.size()));
    }
    for (const std::string& h : headers) headers_ = curl_slist_append(headers_, h.c_str());
    if (headers_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    if (curl_multi_add_handle(M().handle, easy_) != CURLM_OK) {
      Finish("could not start a request");
      return;
    }
    M().running.push_back(this);
  }

  // The order matters: the easy handle leaves the multi handle before it is freed, and the header
  // list, which curl does not copy, goes last.
  ~CurlRequest() override {
    Detach();
    if (easy_) curl_easy_cleanup(easy_);
    if (headers_) curl_slist_free_all(headers_);
  }

  bool IsDone() override {
    if (!done_) Http::Poll();
    return done_;
  }
  std::string Error() override {
    IsDone();
    return done_ ? error_ : std::string();
  }
  const std::string& Body() override {
    IsDone();
    static const std::string none;
    return done_ ? body_ : none;
  }
  // Stays 0 until the transfer ends, and also when no HTTP answer came, as with a refused
  // connection.
  int StatusCode() override {
    IsDone();
    return status_;
  }

  CURL* Easy() const { return easy_; }

  // The multi handle said this transfer ended with `result`.
  void Ended(CURLcode result) {
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    status_ = static_cast<int>(code);
    Detach();
    // Tested before the curl result, because a body cut off by Write also ends as a curl write
    // error, which would hide the real reason.
    if (tooLong_) return Finish("the answer is longer than " + std::to_string(Http::kMaxBody) + " bytes");
    if (result != CURLE_OK) {
      const std::string detail = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(result);
      return Finish(result == CURLE_OPERATION_TIMEDOUT ? "timed out: " + detail : detail);
    }
    // Redirects have been followed by now, so a remaining 3xx counts as a failure: 204 passes, 304
    // gives "HTTP 304".
    if (status_ < 200 || status_ >= 300) return Finish("HTTP " + std::to_string(status_));
    Finish("");
  }

 private:
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<CurlRequest*>(self);
    const size_t n = size * count;
    // Tested before appending, so the stored body never exceeds the limit; one of exactly kMaxBody
    // bytes still passes.
    if (r->body_.size() + n > Http::kMaxBody) {
      r->tooLong_ = true;
      return 0;  // ends the transfer
    }
    r->body_.append(data, n);
    return n;
  }

  // Being in the list stands for being attached to the multi handle, so a second call, such as the
  // destructor's after Ended, does nothing.
  void Detach() {
    auto& list = M().running;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    curl_multi_remove_handle(M().handle, easy_);
  }

  void Finish(std::string error) {
    error_ = std::move(error);
    done_ = true;
    // A failed request drops its partial body unless the caller asked for error bodies and the
    // status is 300 or more. With that flag a 404 keeps its text, while a time-out in the middle
    // of a 200 does not.
    if (!error_.empty() && !(keepErrorBody_ && status_ >= 300)) body_.clear();
  }

  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  bool keepErrorBody_ = false;
  std::string postBody_;
  std::string body_;
  std::string error_;
  int status_ = 0;
  bool done_ = false;
  bool tooLong_ = false;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::shared_ptr<HttpRequest> Http::PostForm(const std::string& url, const FormFields& fields, double timeoutSeconds) {
  if (IsOffline()) return Refused();
  const std::string body = EncodeForm(fields);
  auto r = std::make_shared<CurlRequest>(url, &body, timeoutSeconds);
  Poll();
  return r;
}

std::shared_ptr<HttpRequest> Http::Get(const std::string& url, double timeoutSeconds) {
  if (IsOffline()) return Refused();
  auto r = std::make_shared<CurlRequest>(url, nullptr, timeoutSeconds);
  Poll();
  return r;
}

// Only the exact method "POST" sends the body; any other value goes out as a GET.
std::shared_ptr<HttpRequest> Http::Request(const Send& s) {
  if (IsOffline()) return Refused();
  std::vector<std::string> headers = s.headers;
  if (!s.contentType.empty()) headers.push_back("Content-Type: " + s.contentType);
  // Bodies over 1 KiB would otherwise wait for a "100 Continue".
  headers.push_back("Expect:");
  auto r = std::make_shared<CurlRequest>(s.url, s.method == "POST" ? &s.body : nullptr, s.timeoutSeconds, headers,
                                         s.keepErrorBody);
  Poll();
  return r;
}

void Http::Poll() {
  Multi& m = M();
  if (m.running.empty()) return;
  int still = 0;
  curl_multi_perform(m.handle, &still);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m.handle, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    for (CurlRequest* r : m.running) {
      if (r->Easy() != msg->easy_handle) continue;
      // Ended takes the request out of the list being walked, so the loop has to stop right after
      // it. The result is passed by value because detaching the handle invalidates `msg`.
      r->Ended(msg->data.result);
      break;
    }
  }
}

int Http::Running() { return static_cast<int>(M().running.size()); }

}  // namespace platform
