// A store that can be read but not written shows the saved values and says
// once that progress cannot be saved; opened read-only on purpose (tools
// that only look at a save) it reads even a store in use and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "LogCapture.h"
#include "OtherUser.h"
#include "TempDir.h"
#include "platform/SettingsStore.h"

using platform::SettingsStore;

namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the folder with its bytes; the WAL index (-shm) only by name,
// as any reader of a store in use marks its place there.
std::map<std::string, std::string> Folder(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    out[name] = name.ends_with("-shm") ? std::string() : Bytes(e.path());
  }
  return out;
}

}  // namespace

TEST(SettingsStoreReadOnly, AStoreThatCannotBeWrittenShowsItsValuesAndSaysSoOnce) {
  for (bool folderReadOnly : {false, true}) {
    SCOPED_TRACE(folderReadOnly ? "read-only folder" : "read-only file");
    TempDir dir;
    const std::string file = dir.File(SettingsStore::kFileName);
    {
      SettingsStore s(file);
      s.SetString("SaveCoin", "4242");
      s.SetInt("n", 7);
    }
    chmod(file.c_str(), 0444);
    chmod(dir.path.c_str(), folderReadOnly ? 0555 : 0777);
    const auto before = Folder(dir.path);
    const std::string seen = InChildThatCannotWrite([&] {
      LogCapture log;
      SettingsStore store(file);
      std::string r = "readOnly=" + std::to_string(store.state() == SettingsStore::State::ReadOnly) +
                      " coins=" + store.GetString("SaveCoin") + " n=" + std::to_string(store.GetInt("n"));
      // A minute of play saves often.
      for (int i = 0; i < 42; ++i) {
        store.SetInt("n", i);
        store.Save();
      }
      r += " later=" + std::to_string(store.GetInt("n")) + " lines=" + std::to_string(log.lines.size()) +
           " cannotSave=" + std::to_string(log.Count("progress cannot be saved")) +
           " noReason=" + std::to_string(log.Count("()"));
      return r;
    });
    chmod(dir.path.c_str(), 0700);
    chmod(file.c_str(), 0644);
    EXPECT_EQ(seen, "readOnly=1 coins=4242 n=7 later=41 lines=1 cannotSave=1 noReason=0");
    EXPECT_EQ(Folder(dir.path), before);
  }
}

TEST(SettingsStoreReadOnly, OpenedReadOnlyItReadsEvenAStoreInUseAndWritesNothing) {
  for (bool inUse : {false, true}) {
    SCOPED_TRACE(inUse ? "the game has it open" : "closed cleanly");
    TempDir dir;
    const std::string file = dir.File(SettingsStore::kFileName);
    auto game = std::make_unique<SettingsStore>(file);
    game->SetString("SaveCoin", "4242");
    game->Save();
    if (!inUse) game.reset();
    ASSERT_EQ(std::filesystem::exists(file + "-wal"), inUse);
    const auto before = Folder(dir.path);
    {
      SettingsStore::Options o;
      o.access = SettingsStore::Access::ReadOnly;
      SettingsStore look(file, o);
      EXPECT_EQ(look.state(), SettingsStore::State::ReadOnly);
      EXPECT_EQ(look.GetString("SaveCoin"), "4242");
      look.SetString("SaveCoin", "0");  // a load may write; it stays in memory
      look.Save();
      EXPECT_EQ(look.GetString("SaveCoin"), "0");
    }
    EXPECT_EQ(Folder(dir.path), before);
    if (game) EXPECT_EQ(game->GetString("SaveCoin"), "4242");
  }
  // Where there is no store at all, nothing is made either.
  TempDir empty;
  SettingsStore::Options o;
  o.access = SettingsStore::Access::ReadOnly;
  SettingsStore none(empty.File("missing/settings.db"), o);
  EXPECT_EQ(none.GetString("SaveCoin", "none"), "none");
  EXPECT_TRUE(std::filesystem::is_empty(empty.path));
}
