#pragma once
// Group commit: posts that come in together go to the disk in one commit, so
// one sync serves many players, and each is answered only after its commit.
//
// Event loops commit their own posts (JoinLoop): what one wake-up of a loop
// parsed is committed by that loop at the end of the wake-up, the way a
// single-threaded server does, with no hand-over to another thread and back.
// Several loops share a store that splits its commits (SQLite's journal): they
// take turns writing and one sync serves whoever wrote before it began. On
// PostgreSQL each loop commits on a connection of its own.
//
// Posts from any other thread go to the writer threads: they queue up while a
// commit is on its way to the disk and go together in the next one.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Boards.h"
#include "Store.h"

namespace zem::server {

class Writer {
 public:
  // `done(true)` once the post is durable and the lists show it; `done(false)`
  // when storage failed. Called on a writer thread, or on the loop's own for
  // a post submitted from a loop (JoinLoop).
  using Done = std::function<void(bool stored)>;

  // One thread per store; each store is used by its thread alone.
  // `afterBatch` runs on the writer thread after the answers of a batch have
  // been given, so the HTTP side can hand them to its loops all at once.
  Writer(std::vector<Store*> stores, Boards& boards, size_t batchMax, std::function<void()> afterBatch = {});
  ~Writer();
  void Submit(PostRecord post, Done done);
  // Writes what is queued, then ends the thread. Later submits fail at once.
  void Stop();

  // Posts to run `fn` on the calling loop after the handlers already ready.
  using Later = std::function<void(std::function<void()> fn)>;
  // On an event loop's thread, before it runs: posts submitted from this
  // thread are committed here, at the end of each wake-up, and answered
  // (their Done called) on this thread. LeaveLoop, after the loop's last
  // handler, commits what is left.
  void JoinLoop(Later later);
  void LeaveLoop();
  // Loops commit on a store of their own opened by `open` (PostgreSQL: a
  // connection each); without it they share the first store if it splits its
  // commits, and otherwise leave their posts to the writer threads.
  void SetLoopStores(std::function<std::unique_ptr<Store>()> open) { openLoopStore_ = std::move(open); }

 private:
  struct Lane;
  void Run(Store& store);
  void RunSplit(Store& store);
  void ApplyToLists(const std::vector<PlayerRow>& rows, const Boards::Refill& refill);
  void Gather(Lane& lane);
  void Commit(Lane& lane);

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

  // Loops on a shared split store: batches numbered as they are written,
  // their rows waiting here until a sync has covered them; the lists take
  // them in that order (turnLock_), whichever loop's sync got there first.
  static thread_local Lane* lane_;  // the loop running on this thread, if any
  std::function<std::unique_ptr<Store>()> openLoopStore_;
  std::mutex lanesLock_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::mutex orderLock_;
  uint64_t laneWritten_ = 0;                                          // under writeLock_
  std::deque<std::pair<uint64_t, std::vector<PlayerRow>>> unlisted_;  // under orderLock_
};

}  // namespace zem::server
