// Event loops that commit their own posts: a batch is answered only by its
// own commit's outcome, and the lists take the loops' batches in the order
// they were written, whichever loop's sync covers them first. The store here
// splits its commits as SQLite's journal does; its syncs can fail or be held.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Boards.h"
#include "Store.h"
#include "Writer.h"

using namespace zem::server;

namespace {

class HeldStore final : public Store {
 public:
  std::string Describe() const override { return "rows in memory"; }
  bool Splits() const override { return true; }
  std::vector<PlayerRow> Apply(const std::vector<PostRecord>& posts) override {
    std::vector<PlayerRow> rows = Write(posts);
    Sync();
    return rows;
  }
  std::vector<PlayerRow> Write(const std::vector<PostRecord>& posts) override {
    std::vector<PlayerRow> out;
    for (const PostRecord& p : posts) {
      PlayerRow& r = rows_[p.idUser];
      r = PlayerRow{p.idUser,      p.name,          p.avatar,       p.country, std::max(r.score, p.score),
                    r.win + p.win, r.lose + p.lose, r.fail + p.fail};
      out.push_back(r);
    }
    return out;
  }
  // The first sync waits while `hold` is set; every sync fails while `fail` is.
  void Sync() override {
    std::unique_lock g(lock_);
    wake_.notify_all();
    if (++syncs_ == 1) wake_.wait(g, [&] { return !hold; });
    if (fail) throw StoreError("cannot sync: input/output error");
  }
  std::vector<PlayerRow> TopByScore(size_t) override { return {}; }
  std::vector<PlayerRow> TopByScoreIn(const std::string&, size_t) override { return {}; }
  std::vector<PlayerRow> TopOfEveryCountry(size_t) override { return {}; }
  std::vector<PlayerRow> TopByWins(size_t) override { return {}; }

  void WaitForSyncs(int n) {
    std::unique_lock g(lock_);
    wake_.wait(g, [&] { return syncs_ >= n; });
  }
  void Release() {
    std::lock_guard g(lock_);
    hold = false;
    wake_.notify_all();
  }

  bool hold = false, fail = false;

 private:
  std::map<std::string, PlayerRow> rows_;
  std::mutex lock_;
  std::condition_variable wake_;
  int syncs_ = 0;
};

// A loop on the calling thread: what the writer asks to run later is queued
// here and run by RunAll, as a loop runs its ready handlers.
struct TestLoop {
  std::deque<std::function<void()>> queue;
  explicit TestLoop(Writer& w) : writer(w) {
    writer.JoinLoop([this](std::function<void()> fn) { queue.push_back(std::move(fn)); });
  }
  ~TestLoop() { writer.LeaveLoop(); }
  void RunAll() {
    while (!queue.empty()) {
      auto fn = std::move(queue.front());
      queue.pop_front();
      fn();
    }
  }
  Writer& writer;
};

PostRecord Post(const std::string& id, const std::string& name, int64_t score, int64_t win = 1) {
  PostRecord p;
  p.idUser = id;
  p.name = name;
  p.avatar = "Null";
  p.country = "ES";
  p.score = score;
  p.win = win;
  return p;
}

}  // namespace

TEST(WriterLoops, AFailedSyncAnswersAnErrorAndLeavesTheListsAsTheyWere) {
  HeldStore store;
  Boards boards(30);
  Writer writer({&store}, boards, 64);
  TestLoop loop(writer);
  std::vector<int> answers;  // 1 stored, 0 refused
  auto submit = [&](PostRecord p) { writer.Submit(std::move(p), [&](bool stored) { answers.push_back(stored); }); };

  submit(Post("aaaaaaaa0001", "Ann", 500));
  loop.RunAll();
  ASSERT_EQ(answers, std::vector<int>{1});
  const std::string world = boards.World()->body, race = boards.Race()->body, es = boards.Country("ES")->body;
  EXPECT_EQ(world, "Ann;Null;500");

  store.fail = true;
  submit(Post("bbbbbbbb0002", "Bao", 900));
  submit(Post("aaaaaaaa0001", "Ann B", 700, 3));
  loop.RunAll();
  EXPECT_EQ(answers, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(boards.World()->body, world);
  EXPECT_EQ(boards.Race()->body, race);
  EXPECT_EQ(boards.Country("ES")->body, es);
}

TEST(WriterLoops, ListsTakeBatchesInTheOrderTheyWereWritten) {
  // Loop A writes first and its sync is slow; loop B writes the same player
  // after it (a new name, a lower score) and its sync, which covers A's
  // batch too, returns first. The lists must end with B's row, not A's.
  HeldStore store;
  store.hold = true;
  Boards boards(30);
  Writer writer({&store}, boards, 64);
  const std::string id = "cccccccc0003";
  bool aStored = false, bStored = false;
  std::thread a([&] {
    TestLoop loop(writer);
    writer.Submit(Post(id, "Old", 100), [&](bool stored) { aStored = stored; });
    loop.RunAll();
  });
  store.WaitForSyncs(1);  // A has written and waits for its sync
  {
    TestLoop loop(writer);
    writer.Submit(Post(id, "New", 50), [&](bool stored) { bStored = stored; });
    loop.RunAll();
  }
  EXPECT_TRUE(bStored);
  EXPECT_EQ(boards.World()->body, "New;Null;100");
  EXPECT_EQ(boards.Race()->body, "New;Null;2");
  store.Release();
  a.join();
  EXPECT_TRUE(aStored);
  EXPECT_EQ(boards.World()->body, "New;Null;100");
}
