#include "game/progression/GoalFetch.h"

void GoalFetch::Start(const std::string& url, const std::string& table, float maxTime) {
  waited_ = 0.0f;
  // The transport gives up a little after the polling budget.
  request_ = platform::Http::PostForm(url, {{"table", table}}, static_cast<double>(maxTime) + 5.0);
}

bool GoalFetch::Step(float requestTime, float maxTime) {
  if (!request_ || request_->IsDone()) return true;
  // The budget counts the steps asked for, not the wall clock.
  if (waited_ < maxTime) waited_ += requestTime;
  return false;
}

std::string GoalFetch::Error() const { return request_ ? request_->Error() : "not started"; }

std::string GoalFetch::Body() const { return request_ ? request_->Body() : std::string(); }

void GoalFetch::Clear() {
  request_.reset();
  waited_ = 0.0f;
}
