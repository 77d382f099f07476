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
  for (Store* s : stores_) threads_.emplace_back([this, s] { s->Splits() ? RunSplit(*s) : Run(*s); });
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

void Writer::RunSplit(Store& store) {
  std::vector<PostRecord> posts;
  std::vector<Done> dones;
  const Boards::Refill refill = [this, &store](const std::string& country) {
    std::lock_guard w(writeLock_);
    return store.TopByScoreIn(country, boards_.Size());
  };
  for (;;) {
    posts.clear();
    dones.clear();
    {
      // Whatever has come in: while this thread waits for its sync, the
      // others write what comes in meanwhile.
      std::unique_lock g(lock_);
      ++idle_;
      wake_.wait(g, [&] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;  // stopping, and everything queued is written
      while (!queue_.empty() && posts.size() < batchMax_) {
        posts.push_back(std::move(queue_.front().first));
        dones.push_back(std::move(queue_.front().second));
        queue_.pop_front();
      }
    }
    bool stored = true;
    std::vector<PlayerRow> rows;
    uint64_t ticket = 0;
    const auto t0 = std::chrono::steady_clock::now();
    {
      std::lock_guard w(writeLock_);
      ticket = ++written_;
      try {
        rows = store.Write(posts);
      } catch (const std::exception& e) {
        stored = false;
        Log(LogLevel::error, "storage: ", e.what(), " (", posts.size(), " posts refused)");
      }
    }
    if (stored) {
      try {
        store.Sync();
      } catch (const std::exception& e) {
        stored = false;
        Log(LogLevel::error, "storage: ", e.what(), " (", posts.size(), " posts refused)");
      }
    }
    const auto t1 = std::chrono::steady_clock::now();
    {
      // A later sync may end first; the lists take the batches in order, so
      // an older record of a player never replaces a newer one.
      std::unique_lock t(turnLock_);
      turnWake_.wait(t, [&] { return answered_ + 1 == ticket; });
    }
    if (stored) {
      try {
        boards_.Apply(rows, refill);
      } catch (const std::exception& e) {
        Log(LogLevel::error, "storage: lists: ", e.what());
      }
    }
    if (LogEnabled(LogLevel::debug))
      Log(LogLevel::debug, "wrote ", posts.size(), " posts: commit ",
          std::chrono::duration<double, std::milli>(t1 - t0).count(), " ms");
    for (Done& d : dones) d(stored);
    {
      std::lock_guard t(turnLock_);
      answered_ = ticket;
      turnWake_.notify_all();
    }
    if (afterBatch_) afterBatch_();
    std::unique_lock w(writeLock_, std::try_to_lock);
    if (w.owns_lock()) {
      try {
        store.Idle();
      } catch (const std::exception& e) {
        Log(LogLevel::error, "storage upkeep: ", e.what());
      }
    }
  }
}

}  // namespace zem::server
