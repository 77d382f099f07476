#pragma once
// The game's HTTP client: form posts and downloads that run in the
// background and are polled for completion, so no frame ever waits for the
// network. A request is a handle: start it, ask whether it is done, then read
// its error or its body; dropping the last handle releases it (and cancels a
// transfer still running).
//
// The desktop binding runs on libcurl's multi interface on the calling
// thread: Poll() moves every transfer as far as it can without blocking.
// Every query on a request polls first, so a caller that only asks
// IsDone() once a step still sees its request finish.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using FormFields = std::vector<std::pair<std::string, std::string>>;

class HttpRequest {
 public:
  virtual ~HttpRequest() = default;
  // True once the transfer has ended, with an answer or with an error.
  virtual bool IsDone() = 0;
  // Empty when the transfer worked and the server answered 2xx; otherwise
  // what went wrong ("timed out", "HTTP 500", "could not connect ...").
  virtual std::string Error() = 0;
  // The answer's body (empty until done).
  virtual const std::string& Body() = 0;
  virtual int StatusCode() = 0;
};

class Http {
 public:
  // Largest body kept; a longer answer ends the transfer with an error, so a
  // broken or hostile server cannot fill the memory.
  static constexpr size_t kMaxBody = 8u << 20;

  // POSTs the fields URL-encoded, in their order. `timeoutSeconds` bounds the
  // whole transfer (the transport's own time-out).
  static std::shared_ptr<HttpRequest> PostForm(const std::string& url, const FormFields& fields,
                                               double timeoutSeconds = 15.0);
  static std::shared_ptr<HttpRequest> Get(const std::string& url, double timeoutSeconds = 15.0);
  // Any request: method "GET" or "POST", extra header lines ("Name: value"),
  // a body of `contentType` (POST). With `keepErrorBody` an answer outside
  // 2xx keeps its body, for services that explain their refusals in it.
  struct Send {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;
    std::string body;
    std::string contentType;
    bool keepErrorBody = false;
    double timeoutSeconds = 15.0;
  };
  static std::shared_ptr<HttpRequest> Request(const Send& send);
  // Moves every running transfer on without blocking; call once a frame.
  static void Poll();
  // Transfers still running.
  static int Running();
  // Offline, every new request fails at once ("offline"): headless runs,
  // recordings and replays play the same with or without a network.
  static void SetOffline(bool offline);
  static bool IsOffline();
  // The request every binding hands out while offline: done, failed "offline".
  static std::shared_ptr<HttpRequest> Refused();
  // "a=1&b=x%20y": the form body PostForm sends.
  static std::string EncodeForm(const FormFields& fields);
};

}  // namespace platform
