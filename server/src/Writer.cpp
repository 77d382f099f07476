#include "Writer.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "Log.h"

namespace zem::server {

// One event loop's posts of the current wake-up, and what it commits them on.
struct Writer::Lane {
  Writer* writer = nullptr;
  Later later;
  std::unique_ptr<Store> own;
  Store* store = nullptr;  // nullptr: the writer threads take this loop's posts
  bool scheduled = false;
  std::vector<PostRecord> posts;
  std::vector<Done> dones;
  // Gathering: the posts seen at the last look, since when, and for how long
  // at most (about as long as the last commit took).
  size_t seen = 0;
  std::chrono::steady_clock::time_point since;
  std::chrono::microseconds gather{100};
};

thread_local Writer::Lane* Writer::lane_ = nullptr;

Writer::Writer(std::vector<Store*> stores, Boards& boards, size_t batchMax, std::function<void()> afterBatch)
    : stores_(std::move(stores)),
      afterBatch_(std::move(afterBatch)),
      boards_(boards),
      batchMax_(batchMax ? batchMax : 1) {
  for (Store* s : stores_) threads_.emplace_back([this, s] { s->Splits() ? RunSplit(*s) : Run(*s); });
}

Writer::~Writer() { Stop(); }

void Writer::Submit(PostRecord post, Done done) {
  if (Lane* lane = lane_; lane && lane->writer == this && lane->store) {
    lane->posts.push_back(std::move(post));
    lane->dones.push_back(std::move(done));
    if (!lane->scheduled) {
      lane->scheduled = true;
      lane->seen = lane->posts.size();
      lane->since = std::chrono::steady_clock::now();
      lane->later([this, lane] { Gather(*lane); });
    }
    return;
  }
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

void Writer::JoinLoop(Later later) {
  auto lane = std::make_unique<Lane>();
  lane->writer = this;
  lane->later = std::move(later);
  if (openLoopStore_) {
    try {
      lane->own = openLoopStore_();
      lane->store = lane->own.get();
    } catch (const std::exception& e) {
      Log(LogLevel::warn, "storage: an event loop could not open its own connection (", e.what(),
          "); its posts go to the writer threads");
    }
  } else if (!stores_.empty() && stores_[0]->Splits()) {
    lane->store = stores_[0];
  }
  lane_ = lane.get();
  std::lock_guard g(lanesLock_);
  lanes_.push_back(std::move(lane));
}

void Writer::LeaveLoop() {
  Lane* lane = lane_;
  if (!lane || lane->writer != this) return;
  // A loop stopped with its end-of-batch handler still queued.
  if (!lane->posts.empty()) Commit(*lane);
  lane_ = nullptr;
}

// Players answered by the last commit send their next post moments apart.
// While the loop's last look at its sockets brought more posts, it looks once
// more before committing, within about a commit's time: one sync then serves
// them all instead of every third one.
void Writer::Gather(Lane& lane) {
  if (lane.posts.size() > lane.seen && lane.posts.size() < batchMax_ &&
      std::chrono::steady_clock::now() - lane.since < lane.gather) {
    lane.seen = lane.posts.size();
    lane.later([this, l = &lane] { Gather(*l); });
    return;
  }
  Commit(lane);
}

void Writer::Commit(Lane& lane) {
  lane.scheduled = false;
  std::vector<PostRecord> all;
  std::vector<Done> dones;
  all.swap(lane.posts);
  dones.swap(lane.dones);
  Store& store = *lane.store;
  const bool shared = !lane.own;  // a split store that every loop writes
  const Boards::Refill refill = [this, &store, shared](const std::string& country) {
    std::unique_lock w(writeLock_, std::defer_lock);
    if (shared) w.lock();
    return store.TopByScoreIn(country, boards_.Size());
  };
  std::vector<PostRecord> posts;
  for (size_t from = 0; from < all.size(); from += batchMax_) {
    const size_t to = std::min(all.size(), from + batchMax_);
    posts.assign(std::make_move_iterator(all.begin() + static_cast<ptrdiff_t>(from)),
                 std::make_move_iterator(all.begin() + static_cast<ptrdiff_t>(to)));
    bool stored = true;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<PlayerRow> rows;
    auto tw = t0, ts = t0;
    if (shared) {
      uint64_t ticket = 0;
      {
        std::lock_guard w(writeLock_);
        try {
          rows = store.Write(posts);
          ticket = ++laneWritten_;
          std::lock_guard o(orderLock_);
          unlisted_.emplace_back(ticket, std::move(rows));
        } catch (const std::exception& e) {
          stored = false;
          Log(LogLevel::error, "storage: ", e.what(), " (", posts.size(), " posts refused)");
        }
      }
      tw = std::chrono::steady_clock::now();
      if (stored) {
        try {
          store.Sync();
        } catch (const std::exception& e) {
          stored = false;
          Log(LogLevel::error, "storage: ", e.what(), " (", posts.size(), " posts refused)");
        }
      }
      ts = std::chrono::steady_clock::now();
      if (stored) {
        // The sync covered every batch written before this one too: the
        // lists take them all, in the order they were written.
        std::lock_guard t(turnLock_);
        std::vector<std::vector<PlayerRow>> ready;
        {
          std::lock_guard o(orderLock_);
          while (!unlisted_.empty() && unlisted_.front().first <= ticket) {
            ready.push_back(std::move(unlisted_.front().second));
            unlisted_.pop_front();
          }
        }
        for (const auto& batch : ready) ApplyToLists(batch, refill);
      }
    } else {
      try {
        rows = store.Apply(posts);
      } catch (const std::exception& e) {
        stored = false;
        Log(LogLevel::error, "storage: ", e.what(), " (", posts.size(), " posts refused)");
      }
      if (stored) ApplyToLists(rows, refill);
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    lane.gather = std::clamp(took, std::chrono::microseconds(50), std::chrono::microseconds(2000));
    if (LogEnabled(LogLevel::debug))
      Log(LogLevel::debug, "loop wrote ", posts.size(), " posts: commit and lists ", took.count() / 1000.0,
          " ms (write ", std::chrono::duration<double, std::milli>(tw - t0).count(), " ms, sync ",
          std::chrono::duration<double, std::milli>(ts - tw).count(), " ms)");
    for (size_t i = from; i < to; ++i) dones[i](stored);
  }
  std::unique_lock w(writeLock_, std::defer_lock);
  if (shared && !w.try_lock()) return;
  try {
    store.Idle();
  } catch (const std::exception& e) {
    Log(LogLevel::error, "storage upkeep: ", e.what());
  }
}

// The posts are stored by now: a list that fails to take them is logged, and
// the answers still say "Done".
void Writer::ApplyToLists(const std::vector<PlayerRow>& rows, const Boards::Refill& refill) {
  try {
    boards_.Apply(rows, refill);
  } catch (const std::exception& e) {
    Log(LogLevel::error, "storage: lists: ", e.what());
  }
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
    if (stored) ApplyToLists(rows, refill);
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
