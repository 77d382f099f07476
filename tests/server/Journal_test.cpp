// The SQLite store's journal of posts: what a crash between the journal's sync
// and the table's update leaves behind is replayed exactly once at the next
// start, and a block torn by the crash is skipped. A child process plays the
// server and ends with _exit, as after SIGKILL: no destructor, no last write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "Store.h"

using namespace zem::server;

namespace {

PostRecord Post(const std::string& id, int64_t score, int64_t win, const std::string& name = "Ann") {
  PostRecord p;
  p.idUser = id;
  p.name = name;
  p.avatar = "Null";
  p.country = "VN";
  p.score = score;
  p.win = win;
  return p;
}

// Runs `work` in a child that then dies without cleaning up: the store it
// opens (and leaves open) is never closed.
void CrashAfter(const std::function<void(Store&)>& work, const std::function<std::unique_ptr<Store>()>& open) {
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      work(*open().release());
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
}

int64_t TableRows(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM \"useZembrick\"", -1, &s, nullptr);
  const int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

const PlayerRow* Find(const std::vector<PlayerRow>& rows, const std::string& id) {
  for (const PlayerRow& r : rows)
    if (r.idUser == id) return &r;
  return nullptr;
}

struct Fixture {
  zem::test::TempDir dir;
  std::string db = dir.Path() + "/scores.sqlite";
  std::string journal = dir.Path() + "/posts.journal";
  std::unique_ptr<Store> Open(size_t journalBytes = 4u << 20) { return OpenSqliteStore(db, journalBytes); }
};

}  // namespace

TEST(SqliteJournal, PostsSyncedButNotInTheTableAreReplayedOnce) {
  Fixture f;
  const std::string a = "aaaaaaaa0001", b = "bbbbbbbb0002";
  CrashAfter(
      [&](Store& store) {
        store.Apply({Post(a, 500, 1), Post(b, 90, 0)});
        store.Apply({Post(a, 300, 1, "Ann B")});  // a lower score: the best stays
      },
      [&] { return f.Open(); });
  // The kill came between the journal's sync and the table's update.
  EXPECT_EQ(TableRows(f.db), 0);

  CrashAfter(
      [&](Store& store) {
        // The start replayed; then one more post, and another kill.
        const std::vector<PlayerRow> top = store.TopByScore(30);
        const PlayerRow* r = Find(top, a);
        if (!r || r->win != 2) _exit(3);
        store.Apply({Post(a, 800, 1, "Ann C")});
      },
      [&] { return f.Open(); });
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    auto store = f.Open();
    const std::vector<PlayerRow> top = store->TopByScore(30);
    ASSERT_EQ(top.size(), 2u);
    const PlayerRow* r = Find(top, a);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->score, 800);
    EXPECT_EQ(r->win, 3);  // 1 + 1 + 1, however many starts replayed
    EXPECT_EQ(r->name, "Ann C");
    EXPECT_EQ(Find(top, b)->score, 90);
  }
}

TEST(SqliteJournal, ABlockTornByTheCrashIsSkipped) {
  struct Case {
    const char* what;
    long at;      // from the start of the second block
    size_t size;  // bytes overwritten with zeros
  };
  const Case cases[] = {
      {"a record cut short", 40, 8},
      {"the header never written", 0, 32},
      {"the block's page half written", 2048, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string a = "aaaaaaaa0001", b = "bbbbbbbb0002";
    CrashAfter(
        [&](Store& store) {
          store.Apply({Post(a, 500, 1)});
          store.Apply({Post(b, 700, 1, std::string(3000, 'n'))});  // its block fills most of a page
        },
        [&] { return f.Open(); });
    {
      std::fstream j(f.journal, std::ios::in | std::ios::out | std::ios::binary);
      j.seekp(4096 + c.at);
      const std::string zeros(c.size, '\0');
      j.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    auto store = f.Open();
    const std::vector<PlayerRow> top = store->TopByScore(30);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].idUser, a);
    EXPECT_EQ(top[0].win, 1);
    // Writing goes on after it.
    const std::vector<PlayerRow> rows = store->Apply({Post(b, 100, 2)});
    EXPECT_EQ(rows[0].win, 2);
  }
}

TEST(SqliteJournal, WrappingAroundWaitsUntilTheTableIsOnDisk) {
  Fixture f;
  // Each batch takes two pages; 4 MiB hold 512 batches, so this goes round
  // the file about three times.
  const int batches = 1500;
  CrashAfter(
      [&](Store& store) {
        for (int i = 0; i < batches; ++i) {
          std::vector<PostRecord> posts;
          for (int p = 0; p < 4; ++p) {
            char id[16];
            std::snprintf(id, sizeof id, "cccc%08d", p);
            posts.push_back(Post(id, i, 1, std::string(1200, static_cast<char>('a' + p))));
          }
          store.Apply(posts);
          if (i % 97 == 0) store.Idle();
        }
      },
      [&] { return f.Open(4u << 20); });
  auto store = f.Open(4u << 20);
  const std::vector<PlayerRow> top = store->TopByScore(30);
  ASSERT_EQ(top.size(), 4u);
  for (const PlayerRow& r : top) {
    EXPECT_EQ(r.score, batches - 1);
    EXPECT_EQ(r.win, batches);
  }
}

TEST(SqliteJournal, TheTableCatchesUpWhilePostsGoOnAndNoTotalIsLost) {
  // The table is updated on a thread of its own while the posts go on; a
  // post's merge must never read a player's row from the table before the
  // table holds his last record.
  Fixture f;
  const int batches = 3000, players = 8;
  {
    auto store = f.Open(4u << 20);
    for (int i = 0; i < batches; ++i) {
      std::vector<PostRecord> posts;
      for (int p = 0; p < players; ++p) {
        char id[16];
        std::snprintf(id, sizeof id, "dddd%08d", p);
        posts.push_back(Post(id, i, 1));
      }
      const std::vector<PlayerRow> rows = store->Apply(posts);
      for (const PlayerRow& r : rows) ASSERT_EQ(r.win, i + 1) << r.idUser << " in batch " << i;
      store->Idle();
    }
  }
  auto store = f.Open(4u << 20);
  const std::vector<PlayerRow> top = store->TopByScore(30);
  ASSERT_EQ(top.size(), static_cast<size_t>(players));
  for (const PlayerRow& r : top) {
    EXPECT_EQ(r.score, batches - 1);
    EXPECT_EQ(r.win, batches);
  }
  EXPECT_EQ(TableRows(f.db), players);
}
