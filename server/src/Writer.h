#pragma once
// The threads that write: posts queue up while a commit is on its way to the
// disk and go together in the next transaction (group commit), so one fsync
// serves many players. Each post is answered only after its commit. On
// PostgreSQL a second connection commits while the first waits for its flush;
// a store that splits its commits (SQLite's journal) is given several times,
// and its threads take turns writing while their syncs overlap.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Boards.h"
#include "Store.h"

namespace zem::server {

class Writer {
 public:
  // `done(true)` once the post is durable and the lists show it; `done(false)`
  // when storage failed. Called on the writer thread.
  using Done = std::function<void(bool stored)>;

  // One thread per store; each store is used by its thread alone.
  // `afterBatch` runs on the writer thread after the answers of a batch have
  // been given, so the HTTP side can hand them to its loops all at once.
  Writer(std::vector<Store*> stores, Boards& boards, size_t batchMax, std::function<void()> afterBatch = {});
  ~Writer();
  void Submit(PostRecord post, Done done);
  // Writes what is queued, then ends the thread. Later submits fail at once.
  void Stop();

 private:
  void Run(Store& store);
  void RunSplit(Store& store);

  std::vector<Store*> stores_;
  std::function<void()> afterBatch_;
  Boards& boards_;
  size_t batchMax_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::pair<PostRecord, Done>> queue_;
  bool stopping_ = false;
  int idle_ = 0;  // threads waiting for work
  std::vector<std::thread> threads_;
  // Split stores: one thread writes at a time, and batches are answered in
  // the order they were written.
  std::mutex writeLock_;
  std::mutex turnLock_;
  std::condition_variable turnWake_;
  uint64_t written_ = 0, answered_ = 0;
};

}  // namespace zem::server
