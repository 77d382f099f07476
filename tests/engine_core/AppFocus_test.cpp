// The app's coming to the front and going behind: posted by the driver,
// handed on at the next frame's input phase, once per change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AppFocus.h"
#include "engine/core/World.h"

using engine::AppFocus;

TEST(AppFocus, ChangesReachTheListenersInOrderAtTheNextFramesInputPhaseAndRepeatsAreDropped) {
  AppFocus::Reset();
  engine::World world;
  std::vector<std::string> heard;
  int second = 0;
  const int first = AppFocus::Add([&](bool front) { heard.push_back(front ? "front" : "behind"); });
  second = AppFocus::Add([&](bool front) {
    heard.push_back(front ? "2:front" : "2:behind");
    // A listener may leave while it is being told.
    if (front) AppFocus::Remove(second);
  });

  AppFocus::Post(true);  // the app starts in front
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(heard.empty());

  AppFocus::Post(false);
  AppFocus::Post(false);
  EXPECT_FALSE(AppFocus::InFront());
  EXPECT_TRUE(heard.empty()) << "told at the frame, not when posted";
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(heard, (std::vector<std::string>{"behind", "2:behind"}));

  heard.clear();
  AppFocus::Post(true);   // back in front...
  AppFocus::Post(true);   // ...as two device events say
  AppFocus::Post(false);  // and away and back again before the frame
  AppFocus::Post(true);
  world.Step(1.0f / 60.0f);
  EXPECT_EQ(heard, (std::vector<std::string>{"front", "2:front", "behind", "front"}));

  heard.clear();
  AppFocus::Remove(first);
  AppFocus::Post(false);
  world.Step(1.0f / 60.0f);
  EXPECT_TRUE(heard.empty());
  AppFocus::Reset();
  EXPECT_TRUE(AppFocus::InFront());
}
