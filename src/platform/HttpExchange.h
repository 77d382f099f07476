#pragma once
// One exchange with a web service, checked once per step of `requestTime`
// seconds by whoever waits for it: after `maxTime` seconds of steps it goes
// on waiting for the transport's own time-out, and no step ever blocks a
// frame. The budget counts the steps asked for, not the wall clock.
#include <memory>
#include <string>
#include <utility>

#include "platform/Http.h"

namespace platform {

class HttpExchange {
 public:
  HttpExchange() = default;
  explicit HttpExchange(std::shared_ptr<HttpRequest> request) : request_(std::move(request)) {}
  bool Started() const { return request_ != nullptr; }
  // One step; true once the answer (or the failure) is there.
  bool Step(float requestTime, float maxTime) {
    if (!request_ || request_->IsDone()) return true;
    if (waited_ < maxTime) waited_ += requestTime;
    return false;
  }
  // "" when it worked.
  std::string Error() const { return request_ ? request_->Error() : "not started"; }
  const std::string& Body() const {
    static const std::string none;
    return request_ ? request_->Body() : none;
  }
  float Waited() const { return waited_; }

 private:
  std::shared_ptr<HttpRequest> request_;
  float waited_ = 0.0f;
};

}  // namespace platform
