#pragma once
// Requests per client address: a token bucket each, refilled at `perSecond`
// up to `burst`. Buckets live in shards so the event loops rarely meet on a lock.
#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zem::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // perSecond 0 turns the limit off.
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  bool Allow(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  struct Shard {
    std::mutex lock;
    std::unordered_map<std::string, Bucket> buckets;
  };
  double perSecond_, burst_;
  std::array<Shard, 16> shards_;
};

}  // namespace zem::server
