#include "game/progression/GoalFetch.h"

void GoalFetch::Start(const std::string& url, const std::string& table, float maxTime) {
  // The transport gives up a little after the polling budget.
  exchange_ =
      platform::HttpExchange(platform::Http::PostForm(url, {{"table", table}}, static_cast<double>(maxTime) + 5.0));
}
