/*
 * Keeps a bucket per address in the shard its hash picks, tops it up for the time since it was
 * last seen, and takes one token for each request let through.
 */
#include "RateLimit.h"

#include <algorithm>
#include <functional>

namespace zem::server {

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
  if (perSecond_ <= 0) return true;
  Shard& shard = shards_[std::hash<std::string>{}(address) % shards_.size()];
  std::lock_guard g(shard.lock);
  // Full buckets say nothing: forget them now and then so the map stays small.
  if (shard.buckets.size() > 50'000) {
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
      const double secs = std::chrono::duration<double>(now - it->second.last).count();
      it = it->second.tokens + secs * perSecond_ >= burst_ ? shard.buckets.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = shard.buckets.try_emplace(address, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    // At 2 a second with a burst of 10, a bucket holding 3 has 6 after 1.5 seconds, and 10 after a
    // minute.
    const double secs = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + secs * perSecond_);
    b.last = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace zem::server
