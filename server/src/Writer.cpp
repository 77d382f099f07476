#include "Writer.h"

#include <algorithm>
#include <chrono>

#include "Log.h"

namespace zem::server {

Writer::Writer(std::vector<Store*> stores, Boards& boards, size_t batchMax, std::function<void()> afterBatch)
    : stores_(std::move(stores)),
      afterBatch_(std::move(afterBatch)),
      boards_(boards),
      batchMax_(batchMax ? batchMax : 1) {
  for (Store* s : stores_) threads_.emplace_back([this, s] { Run(*s); });
}

Writer::~Writer() { Stop(); }

void Writer::Submit(PostRecord post, Done done) {
  {
    std::lock_guard g(lock_);
    if (!stopping_) {
      queue_.emplace_back(std::move(post), std::move(done));
      // While a commit is running the writer looks at the queue by itself afterwards.
      if (idle_ > 0) wake_.notify_one();
      return;
    }
  }
  done(false);
  if (afterBatch_) afterBatch_();
}

void Writer::Stop() {
  {
    std::lock_guard g(lock_);
    stopping_ = true;
    wake_.notify_all();
  }
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void Writer::Run(Store& store) {
  std::vector<PostRecord> posts;
  std::vector<Done> dones;
  const Boards::Refill refill = [this, &store](const std::string& country) {
    return store.TopByScoreIn(country, boards_.Size());
  };
  // Players answered by a commit send their next post a moment later. Waiting
  // a little for them lets one fsync serve everyone instead of every other
  // commit serving half of them.
  size_t expect = 0;
  std::chrono::microseconds gather{0};
  for (;;) {
    posts.clear();
    dones.clear();
    {
      std::unique_lock g(lock_);
      ++idle_;
      wake_.wait(g, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.size() < expect && !stopping_)
        wake_.wait_for(g, gather, [&] { return stopping_ || queue_.size() >= expect; });
      --idle_;
      if (queue_.empty()) return;  // stopping, and everything queued is written
      while (!queue_.empty() && posts.size() < batchMax_) {
        posts.push_back(std::move(queue_.front().first));
        dones.push_back(std::move(queue_.front().second));
        queue_.pop_front();
      }
    }
    bool stored = true;
    try {
      const auto t0 = std::chrono::steady_clock::now();
      const std::vector<PlayerRow> rows = store.Apply(posts);
      const auto t1 = std::chrono::steady_clock::now();
      // Up to half a commit's time, within 50 us to 2 ms.
      gather = std::clamp(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0) / 2,
                          std::chrono::microseconds(50), std::chrono::microseconds(2000));
      boards_.Apply(rows, refill);
      if (LogEnabled(LogLevel::debug))
        Log(LogLevel::debug, "wrote ", posts.size(), " posts: commit ",
            std::chrono::duration<double, std::milli>(t1 - t0).count(), " ms, lists ",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count(), " ms");
    } catch (const std::exception& e) {
      stored = false;
      Log(LogLevel::error, "storage: ", e.what(), " (", posts.size(), " posts refused)");
    }
    for (Done& d : dones) d(stored);
    if (afterBatch_) afterBatch_();
    try {
      store.Idle();
    } catch (const std::exception& e) {
      Log(LogLevel::error, "storage upkeep: ", e.what());
    }
    {
      std::lock_guard g(lock_);
      expect = std::min(batchMax_, posts.size() + queue_.size());
    }
  }
}

}  // namespace zem::server
