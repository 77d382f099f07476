/*
 * Draws each chosen model alone on a small stage, writes it as a PNG and packs the shrunken
 * pictures into one contact sheet. RunModelSheetCommand opens a hidden window, loads the
 * templates, sets the stage once and asks Views for the list of pictures. For each one it copies
 * the templates' looks under a fresh subject, measures them with Bounds, aims the one shared
 * camera, draws, reads the pixels back and removes the subject. Templates have to be loaded before
 * Views, which looks the numbered boards up in the world.
 */
#include "ModelSheet.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/ImageIo.h"
#include "engine/backends/SdlDriver.h"
#include "engine/core/Input.h"
#include "engine/render/Renderer.h"
#include "game/GameTypes.h"
#include "game/world/WorldTypes.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec3;

namespace {

// How a subject is looked at: the camera's yaw (0 looks along +z, the way
// the run's camera looks at the hero's back) and pitch (down, degrees).
struct View {
  // Names the PNG and is what `only` is matched against, so it has to be unique: a second view of
  // the same name would write over the first one's picture.
  std::string name;
  std::vector<std::string> parts;  // templates: the first is the root, the rest are worn on it
  float yaw;
  float pitch;
  float lift;  // height of the root above the road
  // > 0: the parts lie on the road in three lanes ahead of the first one
  // (a hero), seen from the run's camera at about its distance.
  bool lineup = false;
};

// The list's order is the order of the cells on the contact sheet. The worn views use the first
// hero, and without heroes they and the line-up are left out.
std::vector<View> Views(engine::World& world, const std::vector<std::string>& heroes) {
  std::vector<View> v;
  // Road items float about 1 above the road, turned to face the hero.
  const std::pair<const char*, const char*> items[] = {{"coin", "Coin"},
                                                       {"magnet", "ItemMagnet"},
                                                       {"shoes", "ItemShoes"},
                                                       {"jetpack", "ItemRocket"},
                                                       {"multiplier", "ItemXPoint"},
                                                       {"key", "ItemKey"},
                                                       {"mysterybox", "ItemMysteryBox"},
                                                       {"hoverboard", "ItemSkis"},
                                                       {"scorebooster", "ItemScoreBooster"},
                                                       {"headstart", "ItemHeadStart"},
                                                       {"hoverbike", "ItemCable"}};
  for (const auto& [name, tpl] : items) v.push_back({std::string("item_") + name, {tpl}, 25.0f, 12.0f, 1.0f});
  for (const std::string& h : heroes) {
    v.push_back({"hero_" + h + "_front", {h}, 200.0f, 8.0f, 0.0f});
    v.push_back({"hero_" + h + "_run", {h}, 15.0f, 14.0f, 0.0f});
  }
  if (!heroes.empty()) {
    const std::string& h = heroes.front();
    // As the run's camera sees them (from behind and above), and once from the front.
    v.push_back({"worn_magnet", {h, "WornMagnet"}, 20.0f, 14.0f, 0.0f});
    v.push_back({"worn_magnet_front", {h, "WornMagnet"}, 200.0f, 8.0f, 0.0f});
    v.push_back({"worn_shoes", {h, "WornShoeLeft", "WornShoeRight"}, 20.0f, 14.0f, 0.0f});
    v.push_back({"worn_shoes_front", {h, "WornShoeLeft", "WornShoeRight"}, 200.0f, 8.0f, 0.0f});
    v.push_back({"worn_jetpack", {h, "WornRocket"}, 20.0f, 14.0f, 0.0f});
    v.push_back({"worn_hoverbike", {h, "WornCable"}, 20.0f, 14.0f, 0.0f});
    v.push_back({"worn_board", {h, "001"}, 20.0f, 14.0f, 0.0f});
  }
  if (!heroes.empty()) {
    View line{"road_lineup", {heroes.front()}, 0.0f, 22.0f, 0.0f, true};
    for (const auto& [name, tpl] : items) line.parts.push_back(tpl);
    v.push_back(line);
  }
  for (int i = 1; i <= 10; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "%03d", i);
    // Lists just the boards from 001 to 010 that exist, so a gap in the numbers is no failure. The
    // templates named outright above are not looked up here; a missing one makes its picture fail.
    if (world.FindTemplate(id)) v.push_back({std::string("board_") + id, {id}, 25.0f, 35.0f, 0.3f});
  }
  return v;
}

// A copy of what a template shows and nothing of what it does: transforms
// and mesh renderers only, so no game logic runs in a picture.
void CopyLook(engine::World& world, const GameObject& from, GameObject* parent) {
  if (!from.activeSelf()) return;
  GameObject* o = world.CreateObject(from.name, parent);
  o->transform().SetLocalPosition(from.transform().localPosition());
  o->transform().SetLocalRotation(from.transform().localRotation());
  o->transform().SetLocalScale(from.transform().localScale());
  for (engine::Component* c : from.Components())
    if (auto* m = dynamic_cast<engine::MeshRenderer*>(c)) {
      auto* r = o->AddComponent<engine::MeshRenderer>();
      // The fields are copied one by one, so a new MeshRenderer field that changes the look has to
      // be added here before the pictures can show it.
      r->mesh = m->mesh;
      r->size = m->size;
      r->offset = m->offset;
      r->color = m->color;
      r->material = m->material;
    }
  for (engine::Transform* t : from.transform().children()) CopyLook(world, *t->gameObject(), o);
}

// The world box of every mesh below `root` but its blob shadows.
bool Bounds(GameObject* root, Vec3& lo, Vec3& hi) {
  // The box starts inside out, lowest corner at the largest float and highest at its negative, so
  // the first point replaces both.
  lo = Vec3(std::numeric_limits<float>::max());
  hi = -lo;
  bool any = false;
  std::vector<engine::MeshRenderer*> meshes;
  root->GetComponentsInChildren<engine::MeshRenderer>(meshes, false);
  for (engine::MeshRenderer* m : meshes) {
    if (m->material == "shadow") continue;
    // Size applies first, then the offset, then the object's world matrix; the mesh is taken as a
    // unit cube around its origin.
    const engine::Mat4 w = glm::scale(glm::translate(m->transform().localToWorldMatrix(), m->offset), m->size);
    // The bits of k pick the corner: k = 5 is binary 101, so x +0.5, y -0.5, z +0.5. A rotation
    // can make any corner the outermost, so all eight are tried.
    for (int k = 0; k < 8; ++k) {
      const Vec3 p = Vec3(w * engine::Vec4(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f, 1.0f));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
      any = true;
    }
  }
  // On false no mesh but shadows was found; lo and hi are still inside out and must not be used.
  return any;
}

// These objects are not under a subject, so they stay while the subjects come and go.
// RunModelSheetCommand finds the camera by the name given here.
void BuildStage(engine::World& world) {
  GameObject* env = world.CreateObject("Environment");
  auto* e = env->AddComponent<engine::Environment>();
  e->clouds = 0.55f;  // the run's sky
  e->cloudColor = {1.0f, 1.0f, 1.0f, 1.0f};
  GameObject* road = world.CreateObject("Road");
  auto* r = road->AddComponent<engine::MeshRenderer>();
  r->mesh = "plane";
  r->size = {9.0f, 1.0f, 60.0f};
  r->color = {0.36f, 0.37f, 0.4f, 1.0f};
  for (float x : {-1.6f, 1.6f}) {
    GameObject* line = world.CreateObject("Line", road);
    // Slightly above the road: two planes at the same height would have the same depth, and the
    // line would show in patches.
    line->transform().SetLocalPosition({x, 0.01f, 0.0f});
    auto* l = line->AddComponent<engine::MeshRenderer>();
    l->mesh = "plane";
    l->size = {0.12f, 1.0f, 60.0f};
    l->color = {0.9f, 0.9f, 0.85f, 1.0f};
  }
  GameObject* cam = world.CreateObject("Camera");
  auto* c = cam->AddComponent<engine::Camera>();
  c->fieldOfView = 30.0f;
  c->nearClip = 0.05f;
  c->farClip = 200.0f;
}

}  // namespace

int RunModelSheetCommand(const ModelSheetCommand& c) {
  int width = 0, height = 0;
  if (std::sscanf(c.size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
    std::fprintf(stderr, "zembrick models: --size wants WxH\n");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(c.outDir, ec);
  if (!fs::is_directory(c.outDir)) {
    std::fprintf(stderr, "zembrick models: cannot make the folder %s\n", c.outDir.c_str());
    return 1;
  }
  // Has to come before the driver is made, since SDL reads the variable when its video starts. The
  // last argument, 0, keeps a value that is already set.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::DriverOptions o;
  o.window.width = width;
  o.window.height = height;
  o.window.hidden = true;
  o.sound = false;
  std::string error;
  auto driver = engine::SdlDriver::Create(o, &error);
  if (!driver) {
    std::fprintf(stderr, "zembrick models: no picture can be drawn here (%s)\n", error.c_str());
    return 1;
  }
  engine::RegisterEngineTypes();
  RegisterGameTypes();
  engine::World world;
  engine::Screen::SetSize(width, height);
  std::vector<std::string> heroes;
  try {
    LoadTerrainData(world, c.contentDir);
    std::vector<std::string> files;
    for (const char* folder : {"/heroes", "/actors", "/ui", "/items"})
      if (fs::is_directory(c.contentDir + folder, ec))
        for (const std::string& f : content::DataLoader::ListJsonFiles(c.contentDir + folder)) files.push_back(f);
    const content::LoadResult loaded = content::DataLoader(world).LoadFiles(files);
    // A hero needs both a name that starts with "Hero" and the tag; the first one in load order
    // wears the items.
    for (GameObject* t : loaded.templates)
      if (t->name.rfind("Hero", 0) == 0 && t->tag == "Player") heroes.push_back(t->name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zembrick models: %s\n", e.what());
    return 1;
  }
  BuildStage(world);
  GameObject* cam = world.Find("Camera");
  engine::Camera* camera = cam->GetComponent<engine::Camera>();

  // The contact sheet: every picture at a third of its size, six across.
  const int cw = width / 3, ch = height / 3, cols = 6, gap = 4;
  std::vector<std::vector<uint8_t>> cells;
  int failed = 0;
  for (const View& v : Views(world, heroes)) {
    if (!c.only.empty() && std::find(c.only.begin(), c.only.end(), v.name) == c.only.end()) continue;
    GameObject* subject = world.CreateObject("Subject");
    subject->transform().SetLocalPosition({0.0f, v.lift, 0.0f});
    bool ok = true;
    for (size_t i = 0; i < v.parts.size(); ++i) {
      const GameObject* t = world.FindTemplate(v.parts[i]);
      if (!t) {
        std::fprintf(stderr, "zembrick models: %s: no template %s\n", v.name.c_str(), v.parts[i].c_str());
        ok = false;
        break;
      }
      // The root template sits at the subject's origin; worn ones keep their placement on it.
      if (v.lineup) {
        CopyLook(world, *t, subject);
        // k counts the items from 0, after the hero: k = 5 gives column 2 and row 1, so x = 2.8
        // and z = 9. The eleven items fill rows at z 5, 9, 13 and 17, two of them in the last.
        const int k = static_cast<int>(i) - 1;
        subject->transform().children().back()->SetLocalPosition(
            i == 0 ? Vec3(0.0f)
                   : Vec3(static_cast<float>(k % 3 - 1) * 2.8f, 1.0f, 5.0f + static_cast<float>(k / 3) * 4.0f));
        continue;
      }
      CopyLook(world, *t, i == 0 ? subject : subject->transform().children().front()->gameObject());
      // Drops the position stored in the template, so the view's lift alone decides the height of
      // the root.
      if (i == 0) subject->transform().children().front()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    Vec3 lo, hi;
    // A missing template can leave a half-built subject, so it is destroyed on this path too;
    // otherwise it would stand in the next picture.
    if (!ok || !Bounds(subject, lo, hi)) {
      ++failed;
      world.Destroy(subject);
      world.FlushDestroys();
      continue;
    }
    // Close enough that the subject's sphere fills about 85% of the narrower side.
    const Vec3 centre = (lo + hi) * 0.5f;
    // Half the box's diagonal is the radius of a sphere around it, which fits at whatever yaw and
    // pitch. The floor of 0.2 keeps the camera from closing in on a tiny model.
    const float radius = std::max(0.2f, glm::length(hi - lo) * 0.5f);
    // Close-ups through a long lens; the line-up through the run's own.
    camera->fieldOfView = v.lineup ? 60.0f : 30.0f;
    camera->minHorizontalFieldOfView = v.lineup ? 66.0f : 0.0f;
    const float aspect = static_cast<float>(width) / height;
    const float halfV = glm::radians(camera->VerticalFieldOfView(aspect)) * 0.5f;
    const float halfH = std::atan(std::tan(halfV) * aspect);
    // A sphere just touches the sides of the view at radius / sin(half angle). At 480x800 with 30
    // degrees vertically, halfV is 15 and halfH about 9.1 degrees; the smaller gives 6.3 radii,
    // and dividing by 0.85 makes it about 7.4.
    const float dist = radius / std::sin(std::min(halfV, halfH)) / 0.85f;
    cam->transform().SetLocalEulerAngles({v.pitch, v.yaw, 0.0f});
    // Needs the rotation set just above: the camera backs off from the centre along its own view
    // direction.
    cam->transform().SetLocalPosition(centre - cam->transform().rotation() * engine::kVecForward * dist);
    if (v.lineup)
      cam->transform().SetLocalPosition({0.0f, 5.5f, -7.5f});  // about where the run's camera follows the hero
    driver->Draw(world);
    glFinish();
    std::vector<uint8_t> rgba;
    engine::GlRenderer::ReadPixels(width, height, rgba);
    const std::string path = c.outDir + "/" + v.name + ".png";
    if (!engine::WritePngBottomUp(path, width, height, rgba)) {
      std::fprintf(stderr, "zembrick models: cannot write %s\n", path.c_str());
      ++failed;
    } else {
      std::printf("%s\n", path.c_str());
    }
    // Each cell pixel is the mean of a 3 x 3 block. A remainder is cut off: 800 rows give 266, and
    // the top two are not used.
    std::vector<uint8_t> cell(static_cast<size_t>(cw) * ch * 4);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        for (int k = 0; k < 4; ++k) {
          int sum = 0;
          for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
              sum += rgba[((static_cast<size_t>(y) * 3 + dy) * width + x * 3 + dx) * 4 + k];
          cell[(static_cast<size_t>(y) * cw + x) * 4 + k] = static_cast<uint8_t>(sum / 9);
        }
    cells.push_back(std::move(cell));
    world.Destroy(subject);
    world.FlushDestroys();
  }
  if (!cells.empty()) {
    const int n = static_cast<int>(cells.size()), across = std::min(cols, n), rows = (n + cols - 1) / cols;
    const int sw = across * (cw + gap) + gap, sh = rows * (ch + gap) + gap;
    std::vector<uint8_t> sheet(static_cast<size_t>(sw) * sh * 4, 40);
    for (size_t i = 3; i < sheet.size(); i += 4) sheet[i] = 255;  // an opaque dark ground
    // Rows run bottom to top, as GL reads them: the first cell goes top left.
    for (int i = 0; i < n; ++i) {
      // Eight cells of 160x266 make a sheet of 988x544. Cell 0 starts at row 274, in the upper
      // half, and cell 6 at row 4, in the lower one, because row 0 is the bottom.
      const int ox = gap + (i % cols) * (cw + gap), oy = sh - (gap + (i / cols) * (ch + gap)) - ch;
      for (int y = 0; y < ch; ++y)
        std::copy_n(&cells[static_cast<size_t>(i)][static_cast<size_t>(y) * cw * 4], cw * 4,
                    &sheet[(static_cast<size_t>(oy + y) * sw + ox) * 4]);
    }
    const std::string path = c.outDir + "/sheet_" + c.size + ".png";
    if (engine::WritePngBottomUp(path, sw, sh, sheet))
      std::printf("%s\n", path.c_str());
    else
      ++failed;
  }
  return failed ? 1 : 0;
}
