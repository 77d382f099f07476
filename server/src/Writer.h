#pragma once
// The one thread that writes: posts queue up while a commit is on its way to
// the disk and go together in the next transaction (group commit), so one
// fsync serves many players. Each post is answered only after its commit.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "Boards.h"
#include "Store.h"

namespace zem::server {

class Writer {
 public:
  // `done(true)` once the post is durable and the lists show it; `done(false)`
  // when storage failed. Called on the writer thread.
  using Done = std::function<void(bool stored)>;

  Writer(Store& store, Boards& boards, size_t batchMax);
  ~Writer();
  void Submit(PostRecord post, Done done);
  // Writes what is queued, then ends the thread. Later submits fail at once.
  void Stop();

 private:
  void Run();

  Store& store_;
  Boards& boards_;
  size_t batchMax_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::pair<PostRecord, Done>> queue_;
  bool stopping_ = false;
  bool idle_ = false;  // waiting for work
  std::thread thread_;
};

}  // namespace zem::server
