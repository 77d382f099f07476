/*
 * Drives the interface without a window and checks layout, text markup, image fills, presses, text
 * entry and scrolling. A test builds objects in code or loads a JSON page into the fixture's
 * world, then plays frames in which a scripted pointer action and typed characters go into the
 * global Input and one world step lets the interface react. What happened is read back from the
 * components' fields and from a listener's log, which the page's handlers fill by routine name.
 * Input and Screen are shared by the whole program, so the fixture sets them before each test.
 * Positions are screen pixels with y growing upwards from the bottom edge.
 */
#include <gtest/gtest.h>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Logs the routines the interface calls on it.
class Listener : public Component {
  ZEM_COMPONENT(Listener)
  static void Declare(TypeBuilder<Listener>& t) {
    // Handlers in the pages are plain strings, so a routine can be called from a page only under
    // the exact name given here. Renaming one means changing the JSON texts too.
    t.Routine("ButtonOkClick", &Listener::ButtonOkClick);
    t.Routine("InputButtonDown", &Listener::InputButtonDown);
    t.Routine("InputButtonStay", &Listener::InputButtonStay);
    t.Routine("InputButtonUp", &Listener::InputButtonUp);
    t.Routine("NameDone", &Listener::NameDone);
    t.Routine("SliderSensitivity", &Listener::SliderSensitivity);
  }
  // Each routine appends one short word, so comparing the whole vector checks which handlers ran,
  // in what order and how many times.
  std::vector<std::string> log;
  void ButtonOkClick() { log.push_back("ok"); }
  void InputButtonDown() { log.push_back("down"); }
  void InputButtonStay() { log.push_back("stay"); }
  void InputButtonUp() { log.push_back("up"); }
  void NameDone() { log.push_back("name"); }
  void SliderSensitivity() { log.push_back("slider"); }
};

class UiTest : public ::testing::Test {
 protected:
  // The types must be known before a page can name them, and Listener is registered separately
  // because it belongs to these tests, not to the engine. At 480 x 800 the canvas scale is 1, so
  // lengths in the pages can be read directly as pixels.
  void SetUp() override {
    RegisterEngineTypes();
    TypeRegistry::Register<Listener>();
    Input::Reset();
    Screen::SetSize(480, 800);
  }
  // Input outlives the fixture, so a pointer left down or a field left waiting for text would
  // otherwise reach whichever test runs next.
  void TearDown() override { Input::Reset(); }

  // The given file name matters: load errors start with it, and the test for an unknown routine
  // checks that prefix.
  content::LoadResult Load(const std::string& text) { return content::DataLoader(world).LoadText(text, "page.json"); }

  // One headless frame with the pointer doing `what` at `p`.
  enum Pointer { kNone, kPress, kMove, kRelease };
  // Input is filled between BeginFrame and the world step, so the step sees exactly this frame's
  // events. The typed list is replaced on every call, and its empty default means characters from
  // one frame are not typed again in the next. The page sees at most one pointer action per frame.
  void Frame(Pointer what = kNone, Vec2 p = {}, std::vector<uint32_t> typed = {}) {
    Input::BeginFrame();
    if (what == kPress) Input::PointerPress(p);
    if (what == kMove) Input::PointerMove(p);
    if (what == kRelease) Input::PointerRelease(p);
    Input::S().typed = std::move(typed);
    world.Step(1.0f / 60.0f);
  }
  // Press and release go in two consecutive frames with none between, so a tap has no frame in
  // which the pointer is merely held.
  void Tap(Vec2 p) {
    Frame(kPress, p);
    Frame(kRelease, p);
  }

  World world;
  // Declared after the world it is built on, so it is constructed later and destroyed earlier.
  // Swapping the two members would hand it a world that does not exist yet.
  UiSystem ui{world};
};

// A page with a dialog: a blocking backdrop, a button and a label.
const char* kPage = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Listener"}], "children": [
    {"name": "Touch", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "TouchArea", "onPress": {"target": {"ref": "Canvas"}, "routine": "InputButtonDown"},
       "onHold": [{"target": {"ref": "Canvas"}, "routine": "InputButtonStay"}],
       "onRelease": [{"target": {"ref": "Canvas"}, "routine": "InputButtonUp"}]}]},
    {"name": "Dialog", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}], "children": [
      {"name": "Ok", "position": [0, -100, 0], "components": [
        {"type": "RectTransform", "sizeDelta": [200, 80]},
        {"type": "Image", "sprite": "button"},
        {"type": "Button", "onClick": [{"target": {"ref": "Canvas"}, "routine": "ButtonOkClick"}]}],
       "children": [{"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "<color=lime>OK</color>", "fontSet": "A"}]}]}]}]}]})";

// One box is laid out again and again under different anchors, pivots, scales and screen sizes,
// calling Rebuild directly instead of stepping frames.
TEST_F(UiTest, LayoutScalesReferenceRectanglesToTheScreen) {
  GameObject* canvasObj = world.CreateObject("Canvas");
  auto* canvas = canvasObj->AddComponent<Canvas>();
  GameObject* box = world.CreateObject("Box", canvasObj);
  auto* rt = box->AddComponent<RectTransform>();
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, size, pos, scale;
    int w, h;
    UiRect expect;  // pixels
  };
  // The expected pixels can be worked out by hand. Top-left: the anchor is (0, 800) and the offset
  // (10, -10) puts the box's top at 790, so its lower edge is at 790 - 50 = 740. Double screen:
  // the centre is (480, 800), the offset of 10 becomes 20 and the size 200 x 100, so the
  // lower-left corner is (500 - 100, 800 - 50) = (400, 750).
  const Case cases[] = {
      {"centred box at reference size",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, 50},
       {0, 0},
       {1, 1},
       480,
       800,
       {{190, 375}, {100, 50}}},
      {"top-left corner, pivot at its corner",
       {0, 1},
       {0, 1},
       {0, 1},
       {100, 50},
       {10, -10},
       {1, 1},
       480,
       800,
       {{10, 740}, {100, 50}}},
      {"stretched with insets",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {-40, -40},
       {0, 0},
       {1, 1},
       480,
       800,
       {{20, 20}, {440, 760}}},
      {"double screen doubles everything",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, 50},
       {10, 0},
       {1, 1},
       960,
       1600,
       {{400, 750}, {200, 100}}},
      {"scaled about its pivot",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       {0, 0},
       {2, 0.5f},
       480,
       800,
       {{240, 400}, {200, 25}}},
      {"zero scale (closed dialog) has no area",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {0, 0},
       {0, 0},
       480,
       800,
       {{240, 400}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The box is reused, so every field a case depends on is written each time; one left out would
    // keep the previous case's value.
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->sizeDelta = c.size;
    box->transform().SetLocalPosition({c.pos.x, c.pos.y, 0});
    box->transform().SetLocalScale({c.scale.x, c.scale.y, 1});
    canvas->Rebuild(c.w, c.h);
    const UiRect r = canvas->ScreenRectOf(box);
    EXPECT_NEAR(r.min.x, c.expect.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expect.min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, c.expect.size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, c.expect.size.y, 1e-3f);
  }
  // A wider screen with match 0.5 blends both ratios: 960 x 800 gives sqrt(2).
  EXPECT_NEAR(canvas->ScaleFactor(960, 800), std::sqrt(2.0f), 1e-5f);
  // With match 0 only the width counts: 960 / 480 = 2, while the height ratio of 800 / 800 = 1 is
  // ignored.
  canvas->matchWidthOrHeight = 0.0f;
  EXPECT_NEAR(canvas->ScaleFactor(960, 800), 2.0f, 1e-5f);
}

// A closing tag returns to the colour outside it, so in the nested case "c" is green again after
// the orange "b". Markup that cannot be understood, such as an unknown colour name, a tag never
// finished or a close without an open, stays in the text as typed. A coloured stretch with nothing
// in it yields no run at all.
TEST_F(UiTest, RichTextMarkupBecomesColouredRuns) {
  const Color white{1, 1, 1, 1};
  const Color lime{0, 1, 0, 1}, green{0, 128.0f / 255, 0, 1}, orange{1, 165.0f / 255, 0, 1};
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"plain", {{"plain", white}}},
      {"Get <color=lime>500</color> coins", {{"Get ", white}, {"500", lime}, {" coins", white}}},
      {"<color=green>a<color=orange>b</color>c</color>", {{"a", green}, {"b", orange}, {"c", green}}},
      {"<color=#ff000080>half</color>", {{"half", {1, 0, 0, 128.0f / 255}}}},
      {"<color=lime>open to the end", {{"open to the end", lime}}},
      {"stray</color> close", {{"stray</color> close", white}}},
      {"<color=nosuch>x</color>", {{"<color=nosuch>x</color>", white}}},
      {"<color=lime", {{"<color=lime", white}}},
      {"<color=lime></color>", {}},
  };
  std::vector<TextRun> runs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParseRichText(c.text, white, runs);
    // Asserted, not just expected, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(runs[i].color[k], c.runs[i].color[k], 1e-4f);
    }
  }
  // A half-transparent label keeps its coloured words half-transparent.
  ParseRichText("<color=lime>x</color>", Color(1, 1, 1, 0.5f), runs);
  // The named colour brings its own red, green and blue, while the half transparency comes from
  // the base colour passed in.
  EXPECT_FLOAT_EQ(runs[0].color.w, 0.5f);
}

TEST_F(UiTest, FilledImagesShowTheirFillAmount) {
  GameObject* g = world.CreateObject("Ring");
  auto* img = g->AddComponent<Image>();
  const UiRect r{{0, 0}, {100, 50}};
  std::vector<Vec2> poly;
  img->type = ImageType::Filled;
  img->fillAmount = 0.25f;
  struct Case {
    FillMethod method;
    int origin;
    Vec2 lo, hi;
  };
  // Origin 0 fills from the left or the bottom, origin 1 from the right or the top. With an amount
  // of 0.25 on a 100 x 50 rectangle, a horizontal fill from the right covers x 75..100, and a
  // vertical one from the top covers y 37.5..50.
  const Case linear[] = {{FillMethod::Horizontal, 0, {0, 0}, {25, 50}},
                         {FillMethod::Horizontal, 1, {75, 0}, {100, 50}},
                         {FillMethod::Vertical, 0, {0, 0}, {100, 12.5f}},
                         {FillMethod::Vertical, 1, {0, 37.5f}, {100, 50}}};
  for (const Case& c : linear) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    // The return value tells the kinds of fill apart: false for these straight ones, true for the
    // radial one below.
    EXPECT_FALSE(img->FillPolygon(r, poly));
    ASSERT_EQ(poly.size(), 4u);
    // Corners 0 and 2 are opposite each other, lower-left and upper-right, so these two fix the
    // whole rectangle.
    EXPECT_EQ(poly[0], c.lo);
    EXPECT_EQ(poly[2], c.hi);
  }
  // A quarter of a radial fill from the top, clockwise: centre, top middle,
  // the top-right corner, the right middle.
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 0;
  EXPECT_TRUE(img->FillPolygon(r, poly));
  ASSERT_EQ(poly.size(), 4u);
  const Vec2 expect[] = {{50, 25}, {50, 50}, {100, 50}, {100, 25}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(poly[static_cast<size_t>(i)].x, expect[i].x, 1e-3f);
    EXPECT_NEAR(poly[static_cast<size_t>(i)].y, expect[i].y, 1e-3f);
  }
  // A negative amount leaves no polygon, and the points of the previous call must be gone from the
  // reused vector.
  img->SetFillAmount(-1.0f);
  EXPECT_FALSE(img->FillPolygon(r, poly));
  EXPECT_TRUE(poly.empty());
}

TEST_F(UiTest, TapOnButtonRunsItsHandlerAndTheBackdropBlocksTheTouchArea) {
  auto res = Load(kPage);
  GameObject* canvas = res.objects[0];
  auto* log = canvas->GetComponent<Listener>();
  GameObject* dialog = canvas->FindDescendant("Dialog");
  auto* ok = canvas->FindDescendant("Ok")->GetComponent<Button>();
  // The button sits 100 below the canvas centre (240, 400), so its centre is (240, 300) and its
  // 200 x 80 area covers x 140..340 and y 260..340. The other point lies well above it but still
  // inside the full-screen backdrop and touch area.
  const Vec2 okCentre{240, 300}, outside{240, 700};

  // Dialog closed: the touch area gets press, a hold every frame, release.
  Frame(kPress, outside);
  Frame();
  Frame(kMove, outside + Vec2(0, 30));
  Frame(kRelease, outside + Vec2(0, 30));
  // The press frame logs only "down" and the release frame only "up"; the two frames between, one
  // idle and one moving, log a "stay" each.
  EXPECT_EQ(log->log, (std::vector<std::string>{"down", "stay", "stay", "up"}));
  log->log.clear();

  // Dialog open: the button is tinted while held and clicks on release.
  dialog->SetActive(true);
  Frame(kPress, okCentre);
  EXPECT_TRUE(ok->IsPressed());
  EXPECT_EQ(dialog->FindDescendant("Ok")->GetComponent<Image>()->tint, ok->pressedColor);
  Frame(kRelease, okCentre);
  EXPECT_EQ(log->log, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(dialog->FindDescendant("Ok")->GetComponent<Image>()->tint, ok->normalColor);
  log->log.clear();

  // The backdrop swallows taps beside the button; a press dragged off the
  // button and released elsewhere is no click.
  Tap(outside);
  Frame(kPress, okCentre);
  Frame(kMove, outside);
  // Leaving the button's area is enough to drop the pressed state, even before the finger lifts.
  EXPECT_FALSE(ok->IsPressed());
  Frame(kRelease, outside);
  EXPECT_TRUE(log->log.empty());

  // Not interactable: still blocks, never clicks, shows the disabled tint.
  ok->SetInteractable(false);
  Tap(okCentre);
  EXPECT_TRUE(log->log.empty());
  EXPECT_EQ(dialog->FindDescendant("Ok")->GetComponent<Image>()->tint, ok->disabledColor);

  UiHit hit;
  // A hit and a handler are separate questions: the switched-off button is still what lies under
  // the finger, which is why nothing behind it is reached, yet no handler is offered there. The
  // label stretched over the button is not reported in its place.
  ASSERT_TRUE(ui.HitTest(okCentre, hit));
  EXPECT_EQ(hit.node->object->name, "Ok");
  EXPECT_EQ(ui.HandlerAt(okCentre), nullptr);
}

TEST_F(UiTest, CopiedDialogButtonCallsTheCopyAndSliderFollowsTheFinger) {
  auto res = Load(R"({"templates": [
    {"name": "Box", "components": [{"type": "RectTransform", "sizeDelta": [480, 800]}, {"type": "Listener"}],
     "children": [
      {"name": "Ok", "position": [0, 200, 0], "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
        {"type": "Image"}, {"type": "Button", "onClick": {"target": {"ref": "Box"}, "routine": "ButtonOkClick"}}]},
      {"name": "Sensitivity", "position": [0, -200, 0], "components": [{"type": "RectTransform", "sizeDelta": [200, 40]},
        {"type": "Image"}, {"type": "Slider", "value": 0.5, "onValueChanged": {"target": {"ref": "Box"}, "routine": "SliderSensitivity"},
         "fillRect": {"ref": "Box/Sensitivity/Fill"}}], "children": [
        {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]}]}]}]}],
    "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}]}]})");
  // The template's references name "Box", which is the template itself. In the copy they must lead
  // to the copy's own listener and fill, or the tap below would be logged on the template.
  GameObject* copy = world.Instantiate(world.FindTemplate("Box"), res.objects[0]);
  Tap({240, 600});
  EXPECT_EQ(copy->GetComponent<Listener>()->log, (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(world.FindTemplate("Box")->GetComponent<Listener>()->log.empty());

  // The slider spans x 140..340: a press at 190 sets a quarter and a drag
  // past its end sets the top; the fill follows.
  auto* slider = copy->FindDescendant("Sensitivity")->GetComponent<Slider>();
  Frame(kPress, {190, 200});
  // (190 - 140) / 200 = 0.25.
  EXPECT_NEAR(slider->value, 0.25f, 1e-5f);
  Frame(kMove, {400, 200});
  Frame(kRelease, {400, 200});
  EXPECT_FLOAT_EQ(slider->value, 1.0f);
  EXPECT_FLOAT_EQ(copy->FindDescendant("Fill")->GetComponent<RectTransform>()->anchorMax.x, 1.0f);
  // The press and the drag each changed the value and logged once; the release at the same spot
  // changed nothing and adds no third entry.
  EXPECT_EQ(copy->GetComponent<Listener>()->log, (std::vector<std::string>{"ok", "slider", "slider"}));
}

TEST_F(UiTest, UnknownHandlerRoutineIsALoudErrorAtLoad) {
  std::string page = kPage;
  page.replace(page.find("ButtonOkClick"), 13, "ButtonNoSuchClick");
  // Without the inactive flag the dialog is live from the start, so its button's handler is looked
  // up during the load itself. The lengths 13 and 17 are those of the searched texts and must
  // change with them.
  page.replace(page.find("\"active\": false, "), 17, "");
  try {
    Load(page);
    // Reached only if the load did not throw.
    FAIL() << "expected a UsageError";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("ButtonNoSuchClick"), std::string::npos);
    // Finding the text at position 0 means that the message starts with the file name.
    EXPECT_EQ(std::string(e.what()).rfind("page.json: ", 0), 0u) << e.what();
  }
  // Found as the page came alive: still nothing of it is left behind.
  EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(UiTest, InputFieldTakesFocusTypedTextAndShowsThePlaceholderWhenEmpty) {
  auto res = Load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Listener"}], "children": [
      {"name": "Name", "components": [{"type": "RectTransform", "sizeDelta": [300, 60]}, {"type": "Image"},
        {"type": "InputField", "characterLimit": 4, "textComponent": {"ref": "Canvas/Name/Text"},
         "placeholder": {"ref": "Canvas/Name/Hint"}, "placeholderColor": [1, 0, 0, 1],
         "onEndEdit": {"target": {"ref": "Canvas"}, "routine": "NameDone"}}],
       "children": [{"name": "Text", "components": [{"type": "Text"}]},
                    {"name": "Hint", "components": [{"type": "Text", "text": "Your name"}]}]}]}]})");
  GameObject* canvas = res.objects[0];
  auto* field = canvas->FindDescendant("Name")->GetComponent<InputField>();
  GameObject* hint = canvas->FindDescendant("Hint");
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_EQ(hint->GetComponent<Text>()->color, Color(1, 0, 0, 1));

  // Typed characters go to the focused field only, and this one must not turn up in the text
  // later.
  Frame(kNone, {}, {'x'});  // not focused: ignored
  Tap({240, 400});
  ASSERT_TRUE(field->IsFocused());
  Frame(kNone, {}, {'A', 0x00e9, 'b', 'c', 'd', 'e'});  // limit 4 code points
  // The limit counts code points, not bytes: four characters are kept, though the accented one
  // takes two bytes, and "d" and "e" are dropped. The literal is split because b and c are hex
  // digits and would otherwise be read as part of the \xa9 escape.
  EXPECT_EQ(field->text,
            "A\xc3\xa9"
            "bc");
  // Code 8 is a backspace; each one removes a character from the end, here "c" and then "b".
  Frame(kNone, {}, {8, 8});
  EXPECT_EQ(field->text, "A\xc3\xa9");
  EXPECT_EQ(canvas->FindDescendant("Text")->GetComponent<Text>()->text, "A\xc3\xa9");
  EXPECT_FALSE(hint->activeSelf());
  // The device's input method runs while the field has the focus; what it
  // composes shows after the text without being typed yet.
  EXPECT_TRUE(Input::S().textInputWanted);
  // Set directly, standing in for the device's input method. Starting a frame does not clear it,
  // so it has to be emptied by hand below once the check is done.
  Input::S().composition = "\xe6\x97\xa5";
  Frame();
  EXPECT_EQ(canvas->FindDescendant("Text")->GetComponent<Text>()->text, "A\xc3\xa9\xe6\x97\xa5");
  EXPECT_EQ(field->text, "A\xc3\xa9");
  Input::S().composition.clear();
  // A tap elsewhere ends the edit and calls its handler once.
  Tap({10, 10});
  EXPECT_FALSE(field->IsFocused());
  EXPECT_FALSE(Input::S().textInputWanted);
  EXPECT_EQ(canvas->FindDescendant("Text")->GetComponent<Text>()->text, "A\xc3\xa9");
  EXPECT_EQ(canvas->GetComponent<Listener>()->log, (std::vector<std::string>{"name"}));
}

TEST_F(UiTest, ScrollViewDragMovesContentWithinRangeAndCancelsTheItemTap) {
  auto res = Load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "Listener"}], "children": [
      {"name": "List", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]}, {"type": "Image"},
        {"type": "ScrollView", "content": {"ref": "Canvas/List/Content"}}], "children": [
        {"name": "Content", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
           "pivot": [0.5, 1], "sizeDelta": [0, 600]}], "children": [
          {"name": "Row", "position": [0, -50, 0], "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [400, 100]},
            {"type": "Image"},
            {"type": "Button", "onClick": {"target": {"ref": "Canvas"}, "routine": "ButtonOkClick"}}]}]}]}]}]})");
  GameObject* canvas = res.objects[0];
  auto* list = canvas->FindDescendant("List")->GetComponent<ScrollView>();
  auto* content = canvas->FindDescendant("Content")->GetComponent<RectTransform>();
  auto* log = canvas->GetComponent<Listener>();
  Frame();
  // Vertical positions run from 1 at the top of the content to 0 at its end.
  EXPECT_NEAR(list->NormalizedPosition().y, 1.0f, 1e-4f);  // top shown

  // The row spans y 400..500 on screen; a short tap clicks it.
  Tap({240, 450});
  EXPECT_EQ(log->log.size(), 1u);
  // Dragging up 150 px scrolls instead of clicking.
  Frame(kPress, {240, 450});
  Frame(kMove, {240, 600});
  Frame(kRelease, {240, 600});
  // Still one entry, the one from the tap: once the drag scrolls, the release no longer counts as
  // a click on the row where it began.
  EXPECT_EQ(log->log.size(), 1u);
  EXPECT_NEAR(content->anchoredPosition().y, 150.0f, 1e-3f);
  // Past the end it stops: 600 high content in a 200 high view moves 400 at most.
  Frame(kPress, {240, 300});
  Frame(kMove, {240, 790});
  Frame(kRelease, {240, 790});
  // The content already stood at 150, so the 490 px drag asks for 640 and is held at 600 - 200 =
  // 400.
  EXPECT_NEAR(content->anchoredPosition().y, 400.0f, 1e-3f);
  EXPECT_NEAR(list->NormalizedPosition().y, 0.0f, 1e-4f);
  list->SetNormalizedPosition({0, 0.5f});
  // Halfway along the range of 400 is 200.
  EXPECT_NEAR(content->anchoredPosition().y, 200.0f, 1e-3f);
}

}  // namespace

// Where a script's "press NAME" lands: the centre of the shown control
// found by name or path tail, and why not when it is hidden, covered or off.
TEST_F(UiTest, ControlsAreFoundByNameWhereAFingerWouldPressThem) {
  auto res = Load(kPage);
  GameObject* canvas = res.objects[0];
  GameObject* dialog = canvas->FindDescendant("Dialog");
  auto* ok = canvas->FindDescendant("Ok")->GetComponent<Button>();
  // Names match from the end of the path, so "Ok", "Dialog/Ok" and the full path all find the
  // button while "Other/Ok" does not. The list of shown controls in the message names only what a
  // finger could reach: with the dialog open it holds Ok but not the covered Touch.
  const struct {
    bool dialogOpen, okInteractable;
    const char* name;
    bool found;
    const char* why;
  } cases[] = {
      {false, true, "Ok", false, "no control of that name is shown (shown: Touch)"},
      {true, true, "Ok", true, ""},
      {true, true, "Dialog/Ok", true, ""},
      {true, true, "Canvas/Dialog/Ok", true, ""},
      {true, true, "Ok/Label", true, ""},  // a label on the button presses the button
      {true, true, "Other/Ok", false, "no control of that name is shown (shown: Ok)"},
      {true, true, "Touch", false, "it is covered by \"Dialog\""},
      {true, false, "Ok", false, "it is shown but takes no presses now"},
  };
  for (const auto& c : cases) {
    // Both switches are set for every case, since all cases share one page, and a frame then runs
    // so that the search meets the page in its new state.
    dialog->SetActive(c.dialogOpen);
    ok->SetInteractable(c.okInteractable);
    Frame();
    Vec2 at{-1.0f};
    std::string why;
    EXPECT_EQ(ui.FindControl(c.name, at, why), c.found) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    // The point is checked only for a control that was found. The label fills the button, so its
    // centre is the same (240, 300).
    if (c.found) EXPECT_EQ(at, Vec2(240, 300)) << c.name;
  }
}
