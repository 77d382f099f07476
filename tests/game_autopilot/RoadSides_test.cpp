// The sides of the road stop the hero at every height it can reach: from an
// edge lane, a swipe outwards in the air (a jump, a jump with the shoes, the
// fall after a flight) bounces off the side as it does on the ground, instead
// of clearing the low wall onto the pavement where nothing can hit it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/autopilot/HeadlessRun.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"
#include "platform/TempDir.h"

namespace {

engine::InputScript::Entry Tap(double seconds) {
  engine::InputScript::Entry e{};
  e.seconds = seconds;
  e.command = engine::InputScript::Command::Tap;
  return e;
}

// Nothing on the road: only the sides can stop the hero.
void ClearTheRoad() {
  TerrainController* terrain = TerrainController::mainTerrain.Get();
  if (!terrain) return;
  for (const auto& ref : terrain->listShowTerrain) {
    engine::GameObject* seg = ref.Get();
    auto* info = seg ? seg->GetComponent<TerrainInformation>() : nullptr;
    engine::GameObject* displays = info ? info->containDisplays.Get() : nullptr;
    if (!displays) continue;
    for (engine::Transform* d : displays->transform().children())
      if (d->gameObject()->activeSelf()) d->gameObject()->SetActive(false);
  }
}

}  // namespace

TEST(RoadSides, ASwipeOutOfAnEdgeLaneInTheAirBouncesOffTheSide) {
  const struct {
    const char* what;
    int side;  // -1 left, 1 right
    std::function<void(HeroController&)> lift;
  } cases[] = {
      {"a jump, to the right", 1, [](HeroController& h) { h.MoveUp(false); }},
      {"a jump, to the left", -1, [](HeroController& h) { h.MoveUp(false); }},
      {"a jump with the shoes", 1,
       [](HeroController& h) {
         Modules::usePower = true;
         h.MoveUp(false);
       }},
      {"falling from a flight's height", -1,
       [](HeroController& h) {
         const engine::Vec3 p = h.transform().position();
         h.transform().SetPosition({p.x, 20.0f, p.z});
       }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    RunOptions o;
    o.contentDir = ZEM_SOURCE_CONTENT_DIR;
    o.dataDir = dir.path.string();
    o.seconds = 60.0;
    o.inputs = {Tap(6.0)};
    o.onMainScene = [] { Modules::gameGuide = "NO"; };
    const RunReport* live = nullptr;
    o.report = [&](RunReport& r) { live = &r; };
    int step = 0;
    double stepAt = 0.0, widest = 0.0;
    o.afterFrame = [&](int64_t) {
      ClearTheRoad();
      engine::GameObject* obj = Modules::mainCharacter.Get();
      HeroController* h = obj ? obj->GetComponent<HeroController>() : nullptr;
      if (!h || Modules::statusGame != StatusGame::play) return true;
      const double t = live->seconds;
      if (step >= 2) widest = std::max(widest, static_cast<double>(std::abs(h->transform().position().x)));
      if (step == 0 && t > 8.0) {
        c.side < 0 ? h->MoveLeft(false) : h->MoveRight(false);  // into the edge lane
        step = 1;
        stepAt = t;
      } else if (step == 1 && t > stepAt + 1.0) {
        c.lift(*h);
        step = 2;
        stepAt = t;
      } else if (step == 2 && t > stepAt + 0.25) {
        c.side < 0 ? h->MoveLeft(false) : h->MoveRight(false);  // outwards, in the air
        step = 3;
        stepAt = t;
      }
      return step < 3 || t < stepAt + 4.0;
    };
    const RunReport r = PlayHeadless(o);
    EXPECT_EQ(step, 3) << c.what << ": " << r.Json();
    EXPECT_LT(widest, 7.5) << c.what << ": the hero went over the side to x " << widest << "; " << r.Json();
    EXPECT_NE(r.cause, "leftWorld") << c.what;
  }
}
