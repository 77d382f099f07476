// `zembrick texts --check` over the shipped data and over a copy with faults.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/TempDir.h"

namespace {

const std::string kGame = std::string(ZEM_TEST_BINARY_DIR) + "/zembrick";

// Runs the command through the shell and returns its normal and error output together. If the pipe
// can't be opened, *status is left alone, so callers start it at -1 to keep that from passing as
// success.
std::string Check(const std::string& contentDir, int* status) {
  const std::string cmd = "'" + kGame + "' texts --check --content '" + contentDir + "' 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  std::string out;
  if (!pipe) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  // The output is read to its end first, so the child can't stall on a full pipe. pclose gives a
  // wait status, not an exit code; a run ended by a signal becomes -1.
  const int rc = pclose(pipe);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace

TEST(TextsCommand, TheShippedTextsAreCompleteAndFitTheirLabels) {
  int status = -1;
  const std::string out = Check(ZEM_SOURCE_CONTENT_DIR, &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("0 problems"), std::string::npos) << out;
}

TEST(TextsCommand, AMissingAnEmptyAndATooLongTextAreEachNamedWithLanguageFieldAndScreen) {
  TempDir dir;
  const std::filesystem::path data = dir.path / "data";
  // The faults go into a copy, so the shipped texts stay untouched.
  std::filesystem::copy(ZEM_SOURCE_CONTENT_DIR, data, std::filesystem::copy_options::recursive);
  const std::filesystem::path ru = data / "texts" / "languages" / "RU.json";
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(ru));
  doc["texts"].erase("menuQuitGame");
  doc["texts"]["menuCancel"] = "";
  doc["texts"]["menuTapToPlay"] = "Нажми на экран в любом месте, чтобы начать новый забег";
  // The second colour tag is never closed, which is the fault here.
  doc["texts"]["playBonusContent"] = "<color=orange>5000</color> монет и <color=green>Outspace SL";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // command reads it.
  std::ofstream(ru) << doc.dump(1);

  int status = -1;
  const std::string out = Check(data.string(), &status);
  EXPECT_EQ(status, 1) << out;
  for (const char* line : {"RU menuQuitGame MessageSetting: missing or empty",
                           "RU menuCancel ChallengeController, MissionsController, PageMainGame: missing or empty",
                           "RU menuTapToPlay MainGame/UI/UIMenu/TapToPlay/TextTapToPlay: ",
                           "RU playBonusContent PageMainGame: colour markup would show as text"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // Only RU was changed, so no later line may start with EN.
  EXPECT_EQ(out.find("\nEN "), std::string::npos) << out;
}
