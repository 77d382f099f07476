// The run's framing on phone and wide screens: a whole headless game played
// by the autopilot with a plain jump, a trampoline flight ended by a fast
// drop, a balloon flight and a bonus road put into it, and at every frame
// the hero projected with the real follow camera at each screen shape. The
// hero must stay inside the view and below the score plates, never behind
// the chaser; the three lanes and the vehicles in them stay in view at the
// hero's depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "game/autopilot/HeadlessRun.h"
#include "game/base/Modules.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroController.h"
#include "game/world/ItemInformation.h"
#include "platform/TempDir.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Screen-space box in normalised coordinates: x and y in [-1, 1], y up.
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  float nearest = 1e9f;  // smallest view depth of a corner
  bool Empty() const { return x0 > x1; }
  void Add(float x, float y, float depth) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    nearest = std::min(nearest, depth);
  }
  // Share of this box's area that `o` covers.
  float CoveredBy(const Box& o) const {
    const float w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
    if (w <= 0.0f || h <= 0.0f || Empty()) return 0.0f;
    return (w * h) / ((x1 - x0) * (y1 - y0));
  }
};

// The renderer's view and projection of a camera on a screen of this shape.
struct View {
  glm::mat4 view{1.0f}, proj{1.0f};
  mutable bool behindHides = true;
  View(const engine::Camera& cam, float aspect) {
    const engine::Transform& t = cam.transform();
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    view = glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
    proj = glm::perspective(glm::radians(cam.VerticalFieldOfView(aspect)), aspect, cam.nearClip, cam.farClip);
  }
  void Add(Box& box, const Vec3& p) const {
    const glm::vec4 v = view * glm::vec4(p, 1.0f);
    const glm::vec4 c = proj * v;
    if (c.w <= 1e-4f) {  // behind the camera: off to every side for the hero, not drawn for the chaser
      if (!behindHides) return;
      box.Add(-10.0f, -10.0f, -v.z);
      box.Add(10.0f, 10.0f, -v.z);
      return;
    }
    box.Add(c.x / c.w, c.y / c.w, -v.z);
  }
  // Every corner of every shown mesh under `root` (not under `skip`).
  void AddMeshes(Box& box, const GameObject& root, const GameObject* skip = nullptr) const {
    std::vector<engine::MeshRenderer*> meshes;
    root.GetComponentsInChildren(meshes);
    for (const engine::MeshRenderer* m : meshes) {
      if (!m->enabled() || m->material == "shadow") continue;
      bool skipped = false;
      for (const engine::Transform* t = &m->transform(); t && skip; t = t->parent())
        if (t->gameObject() == skip) skipped = true;
      if (skipped) continue;
      const glm::mat4 model = glm::scale(glm::translate(m->transform().localToWorldMatrix(), m->offset), m->size);
      for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        Add(box, Vec3(model * glm::vec4(corner, 1.0f)));
      }
    }
  }
};

struct Shape {
  int w, h;
};
constexpr Shape kShapes[] = {{480, 800}, {720, 1280}, {1280, 720}, {2560, 1080}, {1080, 2520}};

// What the run goes through, in order.
enum class Moment { run, jump, trampoline, drop, balloon, bonus };
const char* Name(Moment m) {
  switch (m) {
    case Moment::run:
      return "run";
    case Moment::jump:
      return "jump";
    case Moment::trampoline:
      return "trampoline";
    case Moment::drop:
      return "fast drop";
    case Moment::balloon:
      return "balloon";
    case Moment::bonus:
      return "bonus road";
  }
  return "?";
}

GameObject* FindItem(const GameObject& root, TypeItems kind) {
  if (auto* item = root.GetComponent<ItemInformation>(); item && item->typeItem == kind && !root.IsTemplate())
    return const_cast<GameObject*>(&root);
  for (const engine::Transform* c : root.transform().children())
    if (GameObject* found = FindItem(*c->gameObject(), kind)) return found;
  return nullptr;
}

// The lowest edge of the run screen's score and coin texts, as a share of
// the screen height from its top (0 when none is shown). Interface
// rectangles count y up from the bottom.
float HudBand() {
  float band = 0.0f;
  for (GameObject* text : {Modules::textScorePlay.Get(), Modules::textCoinPlay.Get()}) {
    if (!text || !text->activeInHierarchy()) continue;
    const GameObject* o = text;
    engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
    if (!canvas) continue;
    canvas->Rebuild();
    const engine::UiRect r = canvas->ScreenRectOf(o);
    if (r.size.y > 0.0f) band = std::max(band, 1.0f - r.min.y / static_cast<float>(engine::Screen::height()));
  }
  return band;
}

struct Framing {
  Shape shape;
  std::vector<std::string> faults;  // the first few, with the moment and the frame
  int faultCount = 0;
  std::vector<Moment> seen;
  std::string report;
  int perMoment[6] = {0, 0, 0, 0, 0, 0};
  void Fault(Moment m, const std::string& s) {
    if (perMoment[static_cast<int>(m)]++ < 3) faults.push_back(s);
    ++faultCount;
  }
};

Framing PlayAndFrame(Shape shape) {
  TempDir dir;
  RunOptions o;
  o.contentDir = ZEM_SOURCE_CONTENT_DIR;
  o.dataDir = dir.path.string();
  o.seed = 3;
  o.seconds = 75.0;
  o.autopilot = true;
  o.width = shape.w;
  o.height = shape.h;
  o.onMainScene = [] { Modules::gameGuide = "NO"; };
  const RunReport* live = nullptr;
  o.report = [&](RunReport& r) { live = &r; };

  Framing f{shape, {}, 0, {}};
  const float aspect = static_cast<float>(shape.w) / static_cast<float>(shape.h);
  Moment now = Moment::run;
  double playStart = -1.0;
  bool jumped = false, tramp = false, dropped = false, balloon = false, bonus = false;
  o.afterFrame = [&](int64_t) {
    GameObject* h = Modules::mainCharacter.Get();
    CameraController* camCtl = CameraController::Current();
    if (!h || !camCtl || !camCtl->mesStartFollow) return true;
    auto* hero = h->GetComponent<HeroController>();
    // Only the run itself: the home screen and the run's end pages have
    // their own camera moves.
    const StatusGame s = Modules::statusGame;
    if (s != StatusGame::start && s != StatusGame::play && s != StatusGame::flyScene && s != StatusGame::bonusEffect)
      return true;
    if (playStart < 0.0 && Modules::statusGame == StatusGame::play) playStart = live->playSeconds;
    const double t = playStart < 0.0 ? 0.0 : live->playSeconds - playStart;
    // The moments, each once, started on level ground in play; the autopilot
    // plays on around them.
    const bool calm = playStart >= 0.0 && Modules::statusGame == StatusGame::play && hero->doneJumpHero &&
                      !Modules::useJumper && !Modules::useRocket && !Modules::useCable && !hero->checkFalling;
    if (!jumped && t > 2.0 && calm) {
      hero->MoveUp(false);
      jumped = true, now = Moment::jump;
    } else if (jumped && !tramp && t > 5.0 && calm) {
      hero->RunFunctionItem(TypeItems::trampoline, h->transform().position().x, false);
      tramp = true, now = Moment::trampoline;
    } else if (tramp && !dropped && !hero->mesStartJump && hero->checkFalling && h->transform().position().y > 4.0f) {
      hero->MoveDown(false);  // the fast drop from the top of the flight
      dropped = true, now = Moment::drop;
    } else if (dropped && !balloon && t > 14.0 && calm) {
      for (GameObject* root : engine::World::Current()->Roots())
        if (GameObject* item = FindItem(*root, TypeItems::balloon)) {
          item->SetActive(true);
          item->transform().SetPosition(h->transform().position());
          hero->OnTriggerBegin(item->GetComponent<engine::BoxCollider>());
          break;
        }
      balloon = Modules::statusGame == StatusGame::flyScene, now = Moment::balloon;
    } else if (balloon && !bonus && t > 27.0 && calm) {
      hero->RunFunctionItem(TypeItems::roadBonus, h->transform().position().x, false);
      bonus = Modules::statusGame == StatusGame::bonusEffect, now = Moment::bonus;
    } else if (now != Moment::run && calm && hero->doneJumpHero && !Modules::useBonus &&
               Modules::statusGame == StatusGame::play) {
      now = Moment::run;
    }
    if (f.seen.empty() || f.seen.back() != now) {
      f.seen.push_back(now);
      return true;  // put in after this frame's camera step: the camera answers in the next
    }

    const auto* cam = camCtl->gameObject()->GetComponent<engine::Camera>();
    const View v(*cam, aspect);
    const std::string at = std::string(Name(now)) + " at " + std::to_string(t).substr(0, 5) + " s: ";

    // The hero, with the basket it stands in; hidden (the bonus road's
    // covered launch) means nothing to frame.
    if (!hero->hideMeshBonus) {
      Box heroBox;
      GameObject* carried = hero->myHotAirBalloon.Get();
      v.AddMeshes(heroBox, *h, carried);
      if (carried && carried->transform().parent() == &h->transform())
        if (GameObject* basket = Modules::GetChildObject(carried, "Basket")) v.AddMeshes(heroBox, *basket);
      const float top = 1.0f - 2.0f * HudBand();
      char buf[300];
      if (heroBox.x0 < -1.0f || heroBox.x1 > 1.0f || heroBox.y0 < -1.0f || heroBox.y1 > top) {
        std::snprintf(buf, sizeof buf, "hero out of view: x %.2f..%.2f y %.2f..%.2f (top %.2f)", heroBox.x0, heroBox.x1,
                      heroBox.y0, heroBox.y1, top);
        f.Fault(now, at + buf);
      }
      // The chaser in front of the hero may not hide much of it.
      if (EnemyController* chaser = EnemyController::Current()) {
        Box chaserBox;
        v.behindHides = false;
        v.AddMeshes(chaserBox, *chaser->gameObject());
        v.behindHides = true;
        const float covered = heroBox.CoveredBy(chaserBox);
        if (!chaserBox.Empty() && chaserBox.nearest < heroBox.nearest && covered > 0.25f) {
          const Vec3 cp = chaser->transform().position(), hp = h->transform().position(),
                     ep = camCtl->transform().position();
          std::snprintf(buf, sizeof buf,
                        "the chaser hides %.0f%% of the hero (chaser %.1f %.1f %.1f hero %.1f %.1f %.1f eye %.1f %.1f "
                        "%.1f pitch %.1f)",
                        covered * 100.0f, cp.x, cp.y, cp.z, hp.x, hp.y, hp.z, ep.x, ep.y, ep.z, camCtl->Angles().x);
          f.Fault(now, at + buf);
        }
      }
    }
    // In a plain run on the ground, the hero's lane and the lanes beside it
    // (all three from the middle one) with a bus or tram in each: their
    // outer sides, ground to roof, at the hero's depth. Once the camera has
    // caught up sideways: a balloon lands where it was taken.
    if (now == Moment::run && calm && hero->doneMoveLeftRight && std::abs(h->transform().position().y) < 0.2f &&
        std::abs(camCtl->transform().position().x - h->transform().position().x) < 0.3f) {
      Box lanes;
      const int lane = hero->numberLaneNew;
      const float side = 1.7f;  // half a bus or tram
      for (float x :
           {std::max(lane - 1, -1) * hero->moveLeftRight - side, std::min(lane + 1, 1) * hero->moveLeftRight + side})
        for (float y : {0.0f, 3.5f}) v.Add(lanes, Vec3(x, y, 0.0f));
      if (lanes.x0 < -1.0f || lanes.x1 > 1.0f) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "side lanes cut at the hero's depth: x %.2f..%.2f (lane %d, hero x %.2f, eye x %.2f)", lanes.x0,
                      lanes.x1, lane, h->transform().position().x, camCtl->transform().position().x);
        f.Fault(now, at + buf);
      }
    }
    return true;
  };
  o.stopAtRunEnd = false;
  f.report = PlayHeadless(o).Json();
  return f;
}

}  // namespace

TEST(Framing, TheHeroStaysInViewThroughJumpsFlightsBalloonAndBonusRoadOnEveryScreenShape) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    const Framing f = PlayAndFrame(s);
    std::string seen;
    for (Moment m : f.seen) seen += std::string(Name(m)) + ", ";
    // Every moment came (and the run went back to running between them).
    for (Moment m : {Moment::jump, Moment::trampoline, Moment::drop, Moment::balloon, Moment::bonus})
      EXPECT_NE(std::find(f.seen.begin(), f.seen.end(), m), f.seen.end())
          << Name(m) << " never came: " << seen << f.report;
    std::string faults = "per moment:";
    for (int n : f.perMoment) faults += " " + std::to_string(n);
    for (const std::string& x : f.faults) faults += "\n  " + x;
    EXPECT_EQ(f.faultCount, 0) << f.faultCount << " frames out of frame:" << faults;
  }
}
