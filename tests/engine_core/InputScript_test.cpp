#include "engine/app/InputScript.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/AppLoop.h"

namespace {

// What a per-frame reader sees: "frame:down@x,y", "frame:up@x,y", "frame:back".
std::vector<std::string> Play(engine::InputScript script, int frames) {
  engine::World world;
  engine::HeadlessDriver driver;
  std::vector<std::string> seen;
  int64_t frameNo = 0;
  driver.onInput = [&](int64_t frame) {
    frameNo = frame;
    script.Feed(static_cast<double>(frame) / 60.0);
  };
  engine::AppLoop loop(world, driver);
  loop.afterFrame = [&](engine::World&) {
    const engine::Vec2 p = engine::Input::mousePosition();
    const std::string at = "@" + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    if (engine::Input::GetMouseButtonDown()) seen.push_back(std::to_string(frameNo) + ":down" + at);
    if (engine::Input::GetMouseButtonUp()) seen.push_back(std::to_string(frameNo) + ":up" + at);
    if (engine::Input::GetKeyDown(engine::Key::Escape)) seen.push_back(std::to_string(frameNo) + ":back");
  };
  loop.Run({frames, -1.0});
  engine::Input::Reset();
  return seen;
}

TEST(InputScriptTest, CommandsBecomeFingerGesturesOnTheirFrames) {
  engine::Screen::SetSize(480, 800);
  auto script = engine::InputScript::Parse("# a run\n0.5 tap\n\n1.0 left\n1.5 double\n2 back\n", "run.txt");
  ASSERT_EQ(script.Entries().size(), 4u);
  EXPECT_EQ(Play(script, 150), (std::vector<std::string>{"30:down@240,400", "31:up@240,400",  // tap
                                                         "60:down@240,400", "63:up@96,400",  // swipe left by 30% of 480
                                                         "90:down@240,400", "91:up@240,400",  // double: first tap
                                                         "96:down@240,400", "97:up@240,400",  // 0.1 s later
                                                         "120:back"}));
}

TEST(InputScriptTest, BadLinesNameTheSourceAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.0 jump\n", "run.txt:1: unknown command \"jump\""},
      {"tap\n", "run.txt:1: expected"},
      {"0.5 tap\n-1 left\n", "run.txt:2: expected"},
      {"0.5 tap now\n", "run.txt:1: expected"},
      {"nan tap\n", "run.txt:1: expected"},
      {"inf tap\n", "run.txt:1: expected"},
      {"1.0 touch 20\n", "run.txt:1: expected \"SECONDS touch X Y\""},
      {"1.0 touch -1 20\n", "run.txt:1: expected \"SECONDS touch X Y\""},
      {"1.0 press\n", "run.txt:1: expected \"SECONDS press NAME\""},
      {"1.0 press A B\n", "run.txt:1: expected"},
  };
  for (auto& [text, message] : cases) {
    try {
      engine::InputScript::Parse(text, "run.txt");
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

// A line of any length is quoted short: the message stays readable.
TEST(InputScriptTest, AHugeBadLineIsQuotedShort) {
  try {
    engine::InputScript::Parse("1.0 " + std::string(1 << 20, 'x') + "\n", "run.txt");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_LT(std::string(e.what()).size(), 300u);
    EXPECT_NE(std::string(e.what()).find("xxx...\""), std::string::npos) << e.what();
  }
}

// Written in falling time order, a long script still plays in rising order
// (and is sorted once: this took seconds when each line was inserted).
TEST(InputScriptTest, ALongScriptInAnyOrderPlaysInTimeOrder) {
  engine::Screen::SetSize(480, 800);
  std::string text;
  for (int i = 20000; i > 0; --i) text += std::to_string(i) + ".0 back\n";
  text += "0.5 tap\n";
  auto script = engine::InputScript::Parse(text, "long.txt");
  const auto seen = Play(script, 200);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "30:down@240,400");
  EXPECT_EQ(seen[1], "31:up@240,400");
  EXPECT_EQ(seen[2], "60:back");
  EXPECT_EQ(seen[3], "120:back");
}

// "touch X Y" taps a pixel counted from the top-left, as in a picture;
// "press NAME" taps where the interface says the control is, found when the
// press falls due; a control that is not there stops the script by its line.
TEST(InputScriptTest, TouchesAndPressesTapTheirPoints) {
  engine::Screen::SetSize(480, 800);
  auto script = engine::InputScript::Parse("0.5 touch 100 700\n1.0 press ButtonPlay\n2.0 press Gone\n", "run.txt");
  std::vector<std::string> asked;
  script.locate = [&](const std::string& name, engine::Vec2& at, std::string& why) {
    asked.push_back(name);
    if (name != "ButtonPlay") {
      why = "no control of that name is shown";
      return false;
    }
    at = {300.0f, 200.0f};
    return true;
  };
  try {
    Play(script, 100);
  } catch (const std::runtime_error&) {
    ADD_FAILURE() << "the press of a shown control failed";
  }
  EXPECT_EQ(asked, std::vector<std::string>{"ButtonPlay"});
  auto again = engine::InputScript::Parse("0.5 touch 100 700\n1.0 press ButtonPlay\n", "run.txt");
  again.locate = script.locate;
  EXPECT_EQ(Play(again, 100),
            (std::vector<std::string>{"30:down@100,100", "31:up@100,100", "60:down@300,200", "61:up@300,200"}));
  try {
    Play(script, 150);
    ADD_FAILURE() << "a press of a control that is not shown went through";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "run.txt:3: press Gone: no control of that name is shown");
  }
  engine::Input::Reset();
}

}  // namespace

// Commands added while the script plays, as the autopilot adds them, some
// for a moment before ones already waiting: every gesture still comes on its
// frame, long after the first consumed events were dropped, and (as for an
// autopilot that records nothing) without a growing list of entries.
TEST(InputScriptTest, CommandsAddedWhilePlayingComeInTimeOrderAfterOldOnesAreDropped) {
  engine::Screen::SetSize(480, 800);
  engine::InputScript script;
  script.KeepAddedEntries(false);
  engine::World world;
  engine::HeadlessDriver driver;
  int downs = 0, backs = 0;
  int64_t lastDown = -1;
  bool inOrder = true;
  driver.onInput = [&](int64_t frame) {
    // Every 10 frames: a back key 5 frames ahead, then a tap 3 frames ahead.
    if (frame % 10 == 0) {
      script.Add(static_cast<double>(frame + 5) / 60.0, engine::InputScript::Command::Back);
      script.Add(static_cast<double>(frame + 3) / 60.0, engine::InputScript::Command::Tap);
    }
    script.Feed(static_cast<double>(frame) / 60.0);
  };
  engine::AppLoop loop(world, driver);
  loop.afterFrame = [&](engine::World& w) {
    const int64_t frame = w.time().frameCount - 1;
    if (engine::Input::GetMouseButtonDown()) {
      ++downs;
      inOrder = inOrder && frame % 10 == 3 && frame > lastDown;
      lastDown = frame;
    }
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
      ++backs;
      inOrder = inOrder && frame % 10 == 5;
    }
  };
  loop.Run({3000, -1.0});
  engine::Input::Reset();
  EXPECT_TRUE(inOrder);
  EXPECT_GE(downs, 299);  // 300 taps, the last maybe past the end
  EXPECT_GE(backs, 299);
  EXPECT_TRUE(script.Entries().empty());
}
