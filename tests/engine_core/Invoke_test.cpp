/*
 * Checks calls scheduled by routine name: when they fall due, how they repeat, and what cancels or
 * drops them. Each test schedules on one Probe, steps the world in 0.1 s frames and compares the
 * shared event log with an expected list. The number after "@" is the frame count during the call,
 * starting at 0, so it shows the exact frame a call ran in.
 */
#include <gtest/gtest.h>

#include "Probe.h"

using engine::World;
using probe::Events;
using probe::Probe;

namespace {

class InvokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events().clear();
    p = world.CreateObject("O")->AddComponent<Probe>();
    // Adding the Probe has just logged its create and enable, so the log is emptied again.
    Events().clear();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1f);
  }
  // Keeps only what the routines logged and drops start, update and the like. The whole log is
  // emptied, so each result covers the frames since the last call.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (auto& e : Events())
      if (e.find('@') != std::string::npos || e.find("StopSelf") != std::string::npos ||
          e.find("Schedule") != std::string::npos)
        out.push_back(e);
    Events().clear();
    return out;
  }
  World world;
  Probe* p = nullptr;
};

TEST_F(InvokeTest, DelayedAndRepeatingCallsFallDueInTheirFrames) {
  p->Invoke("Once", 0.25f);                // due at 0.25: frame 2 ends at 0.3
  p->InvokeRepeating("Tick", 0.1f, 0.2f);  // 0.1, 0.3, 0.5
  Frames(5);
  // Frame 0 ends at 0.1, frame 2 at 0.3 and frame 4 at 0.5. In frame 2 Once, due at 0.25, comes
  // ahead of Tick, due at 0.3.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Tick@0", "p.Once@2", "p.Tick@2", "p.Tick@4"}));
  EXPECT_TRUE(p->IsInvoking("Tick"));
  EXPECT_FALSE(p->IsInvoking("Once"));
}

TEST_F(InvokeTest, RepeatingCallCancelledFromInsideItself) {
  p->InvokeRepeating("StopSelf", 0.0f, 0.1f);
  Frames(6);
  // Probe cancels the routine when its count reaches 3, so the other three frames add nothing.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.StopSelf1", "p.StopSelf2", "p.StopSelf3"}));
  EXPECT_FALSE(p->IsInvoking());
}

TEST_F(InvokeTest, CallScheduledDuringThePassWaitsForTheNextPass) {
  p->Invoke("Schedule", 0.0f);
  Frames(1);
  // Schedule itself invokes Once with no delay, yet Once is missing here: it was added while due
  // calls were being run.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Schedule"}));
  Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Once@1"}));

  // Scheduled from a per-frame callback with no delay: runs in that frame.
  p->onUpdate = [this] { p->Invoke("Once", 0.0f); };
  Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Once@2"}));
}

TEST_F(InvokeTest, TimeScaleZeroHoldsCallsAndCancelAllDropsThem) {
  p->Invoke("Once", 0.15f);
  p->InvokeRepeating("Tick", 0.15f, 0.1f);
  world.time().timeScale = 0.0f;
  Frames(10);
  EXPECT_EQ(Calls(), (std::vector<std::string>{}));
  world.time().timeScale = 1.0f;
  Frames(2);
  // Frames 0 to 9 passed with time standing still. Frame 10 ends at 0.1 and frame 11 at 0.2, the
  // first past 0.15.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Once@11", "p.Tick@11"}));
  p->CancelInvoke();
  Frames(3);
  EXPECT_EQ(Calls(), (std::vector<std::string>{}));
  EXPECT_EQ(world.PendingCallCount(), 0u);
}

TEST_F(InvokeTest, CancelByNameLeavesOthersAndDestroyedTargetsAreDropped) {
  p->InvokeRepeating("Tick", 0.0f, 0.1f);
  p->Invoke("Once", 0.1f);
  p->CancelInvoke("Tick");
  Frames(2);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Once@0"}));

  p->InvokeRepeating("Tick", 0.0f, 0.1f);
  world.Destroy(p->gameObject());
  Frames(3);  // destroyed at the end of the first frame, after one call
  EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Tick@2"}));
  EXPECT_EQ(world.PendingCallCount(), 0u);
}

TEST_F(InvokeTest, UnknownRoutineNameIsAnErrorAtOnce) {
  EXPECT_THROW(p->Invoke("Missing", 1.0f), engine::UsageError);
  EXPECT_THROW(p->InvokeRepeating("Missing", 0.0f, 1.0f), engine::UsageError);
  EXPECT_THROW(p->CancelInvoke("Missing"), engine::UsageError);
  // Tick exists, but a repeat interval of zero is refused too.
  EXPECT_THROW(p->InvokeRepeating("Tick", 0.0f, 0.0f), engine::UsageError);
  EXPECT_THROW(p->gameObject()->SendMessage("Missing"), engine::UsageError);
  // A refused call leaves nothing queued.
  EXPECT_EQ(world.PendingCallCount(), 0u);
}

}  // namespace
