#pragma once
// One fetch of a daily goal from the score service: a form post of its
// table name, checked once per step of the dialog's requestTime. After
// maxTime seconds of steps it goes on waiting for the transport's own
// time-out; no step ever blocks a frame.
#include <memory>
#include <string>

#include "platform/Http.h"

class GoalFetch {
 public:
  // Posts "table" = `table` to `url`.
  void Start(const std::string& url, const std::string& table, float maxTime);
  bool Started() const { return request_ != nullptr; }
  // One step; true once the answer (or the failure) is there.
  bool Step(float requestTime, float maxTime);
  // "" when the transfer worked.
  std::string Error() const;
  std::string Body() const;
  float Waited() const { return waited_; }
  void Clear();

 private:
  std::shared_ptr<platform::HttpRequest> request_;
  float waited_ = 0.0f;
};
