#pragma once
// One fetch of a daily goal from the score service: a form post of its
// table name, checked once per step of the dialog's requestTime.
#include <string>

#include "platform/HttpExchange.h"

class GoalFetch {
 public:
  // Posts "table" = `table` to `url`.
  void Start(const std::string& url, const std::string& table, float maxTime);
  bool Started() const { return exchange_.Started(); }
  // One step; true once the answer (or the failure) is there.
  bool Step(float requestTime, float maxTime) { return exchange_.Step(requestTime, maxTime); }
  // "" when the transfer worked.
  std::string Error() const { return exchange_.Error(); }
  std::string Body() const { return exchange_.Body(); }
  float Waited() const { return exchange_.Waited(); }
  void Clear() { exchange_ = {}; }

 private:
  platform::HttpExchange exchange_;
};
