/*
 * Starts the game in a throwaway folder, matches the labels of its main scene to text fields, and
 * reports texts that are missing, badly marked up or too big for their label. RunTextsCheck lets
 * the scene run for a few frames, then CollectLabels walks the object tree and notes which field
 * each label shows. CheckTable goes through the fields in each language, and CheckFit, where a
 * text backend is built in, lays the texts out at the label's size. Both add to one list of
 * problems, which is printed at the end and decides the exit code.
 */
#include "TextsCheck.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Input.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/GameApp.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/presentation/LocalizedText.h"
#include "game/screens/PageMainGame.h"
#include "game/screens/PlaceholderScreen.h"
#include "platform/Device.h"
#include "platform/Http.h"
#include "platform/PlayerData.h"

#ifdef ZEM_HAVE_BACKENDS
#include "engine/backends/TextShaper.h"
#endif

namespace {

// Printed as one line in the order of the fields. "--" stands in where a problem belongs to no
// language or field, such as fonts that do not load.
struct Problem {
  std::string language, field, screen, what;
};

// The check starts the game as on an English phone that never ran it.
struct English : platform::DeviceLanguage {
  int SystemLanguage() override { return platform::kLangEnglish; }
};

// A label and the field (and item) it shows.
struct Shown {
  // Points into the world, so the list may be used only while the world is alive; CheckFit
  // therefore runs inside the block that owns it.
  engine::Text* text;
  std::string path;
  std::string field;
  // -1 for a field with a single text; from 0 up, the item of a list field.
  int item = -1;
};

std::string PathOf(const engine::GameObject* o) {
  std::string path = o->name;
  for (const engine::Transform* p = o->transform().parent(); p; p = p->parent())
    path = p->gameObject()->name + "/" + path;
  return path;
}

// The label's rectangle in canvas units at the reference size, whether or not
// it is shown now. False when it is not under a canvas.
bool CanvasSize(const engine::GameObject* o, int width, int height, engine::Vec2& out) {
  std::vector<const engine::GameObject*> chain;
  for (const engine::GameObject* g = o; g;
       g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr)
    chain.push_back(g);
  // The chain runs from the label up to its root, and a later hit replaces an earlier one, so the
  // outermost canvas counts. The chain's size, which is no valid index, means that none was found.
  size_t canvasAt = chain.size();
  for (size_t i = 0; i < chain.size(); ++i)
    if (chain[i]->GetComponent<engine::Canvas>()) canvasAt = i;
  if (canvasAt == chain.size()) return false;
  const auto* canvas = chain[canvasAt]->GetComponent<engine::Canvas>();
  const float scale = canvas->ScaleFactor(width, height);
  // Pixels divided by the scale are canvas units: at 480x800 a scale of 0.5 gives a canvas of
  // 960x1600.
  engine::UiRect rect{engine::Vec2(0.0f), engine::Vec2(static_cast<float>(width), static_cast<float>(height)) / scale};
  // Goes from the canvas's child down to the label at index 0, each rectangle laid out inside the
  // one before. An object without a RectTransform passes its parent's rectangle on.
  for (size_t i = canvasAt; i-- > 0;)
    if (const auto* rt = chain[i]->GetComponent<engine::RectTransform>()) rect = rt->LocalRect(rect);
  out = rect.size;
  return true;
}

void CollectLabels(engine::GameObject* o, std::vector<Shown>& out, const std::map<std::string, std::string>& byEnglish,
                   std::map<const engine::GameObject*, std::string>& titles) {
  // Noted before the children are visited, so a title label below its holder is already known when
  // the walk reaches it. A title goes before a LocalizedText, and that before a match by the
  // English words; a label that fits none of them is left out.
  if (auto* holder = o->GetComponent<PlaceholderScreen>(); holder && holder->titleLabel && !holder->title.empty())
    titles[holder->titleLabel.Get()] = holder->title;
  if (auto* text = o->GetComponent<engine::Text>()) {
    Shown s{text, PathOf(o), "", -1};
    if (auto title = titles.find(o); title != titles.end()) {
      s.field = title->second;
    } else if (auto* own = o->GetComponent<LocalizedText>()) {
      s.field = own->textName;
      s.item = own->item;
    } else if (auto it = byEnglish.find(text->text); it != byEnglish.end()) {
      s.field = it->second;
    }
    if (!s.field.empty()) out.push_back(s);
  }
  for (engine::Transform* child : o->transform().children()) CollectLabels(child->gameObject(), out, byEnglish, titles);
}

// Markup that the interface would not read (an unknown colour, a tag left open) shows as text.
bool MarkupShows(const std::string& text) {
  std::vector<engine::TextRun> runs;
  engine::ParseRichText(text, engine::Color(1.0f), runs);
  std::string plain;
  for (const auto& r : runs) plain += r.text;
  auto count = [&](const char* tag) {
    size_t n = 0;
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) ++n;
    return n;
  };
  // Tags left in the parsed text were not understood. The counts also catch a tag the parser
  // accepts but that is never closed: "<color=red>Hi" has one opening and no closing.
  return plain.find("<color") != std::string::npos || plain.find("</color>") != std::string::npos ||
         count("<color=") != count("</color>");
}

void CheckTable(std::vector<Problem>& out, const std::set<std::string>& shownKeys) {
  std::vector<std::string> keys;
  std::map<std::string, size_t> items;
  std::map<std::string, std::string> screen;
  for (const GameTexts::Field& f : GameTexts::Fields()) {
    keys.push_back(f.name);
    items[f.name] = f.items;
    screen[f.name] = f.shownBy;
  }
  // Labels can name keys that the field table does not list; they are added as single texts, with
  // 0 items.
  for (const std::string& k : shownKeys)
    if (!items.count(k)) {
      keys.push_back(k);
      items[k] = 0;
      screen[k] = "(a label of the main scene)";
    }
  for (const std::string& key : keys) {
    for (size_t l = 0; l < AllLanguages::listLangShort.size(); ++l) {
      const int lang = static_cast<int>(l);
      const std::string& code = AllLanguages::listLangShort[l];
      if (!GameTexts::Has(key)) {
        out.push_back({code, key, screen[key], "missing"});
        continue;
      }
      std::vector<std::string> texts;
      if (items[key] > 0) {
        if (GameTexts::ItemCount(key) != items[key])
          out.push_back({code, key, screen[key],
                         std::to_string(GameTexts::ItemCount(key)) + " items, wants " + std::to_string(items[key])});
        // Goes by the number of items there are, not the number wanted, so a wrong count is
        // reported once per language and the items present are still checked.
        for (size_t i = 0; i < GameTexts::ItemCount(key); ++i) texts.push_back(GameTexts::OwnItem(key, i, lang));
      } else {
        texts.push_back(GameTexts::Own(key, lang));
      }
      for (size_t i = 0; i < texts.size(); ++i) {
        const std::string which = items[key] > 0 ? "item " + std::to_string(i) + ": " : "";
        if (texts[i].empty())
          out.push_back({code, key, screen[key], which + "missing or empty"});
        else if (MarkupShows(texts[i]))
          out.push_back({code, key, screen[key], which + "colour markup would show as text"});
      }
      if (key == "playWinXTimes" && texts[0].find('?') == std::string::npos)
        out.push_back({code, key, screen[key], "has no \"?\" for the number of wins"});
    }
  }
}

#ifdef ZEM_HAVE_BACKENDS
void CheckFit(const std::vector<Shown>& labels, std::vector<Problem>& out) {
  engine::TextShaper shaper;
  std::string error;
  if (!shaper.Init(&error)) {
    out.push_back({"--", "--", "fonts", error});
    return;
  }
  for (const Shown& s : labels) {
    engine::Vec2 size;
    // The same size as the screen set in RunTextsCheck; a label outside a canvas has no size to
    // measure against and is skipped.
    if (!CanvasSize(s.text->gameObject(), 480, 800, size)) continue;
    const char font = GameTexts::FontOf(s.field);
    for (size_t l = 0; l < AllLanguages::listLangShort.size(); ++l) {
      const int lang = static_cast<int>(l);
      const std::string text =
          s.item >= 0 ? GameTexts::GetItem(s.field, static_cast<size_t>(s.item), lang) : GameTexts::Get(s.field, lang);
      // An empty text has nothing to measure; CheckTable is where empty ones are reported.
      if (text.empty()) continue;
      engine::TextStyle style;
      style.language = lang;
      // The field's 'B' decides first, '-' leaves the choice to the label, and the rest use face
      // set A.
      style.fontSet = font == 'B' || (font == '-' && s.text->fontSet == engine::FontSet::B) ? engine::FaceSet::B
                                                                                            : engine::FaceSet::A;
      style.pixelSize = s.text->fontSize;
      style.richText = s.text->richText;
      style.wrapWidth = s.text->wrap ? std::max(1, static_cast<int>(size.x)) : 0;
      style.lineSpacing = s.text->lineSpacing;
      engine::TextLayout layout = shaper.Layout(text, style);
      // Shrinks by a tenth in whole numbers, 30 to 27 to 24, until the text fits or the label's
      // smallest size is reached. Width alone does not shrink it; a line that is still too wide is
      // reported below.
      while (s.text->bestFit && (layout.height > size.y || layout.brokeWord) && style.pixelSize > s.text->minFontSize) {
        style.pixelSize = std::max(s.text->minFontSize, style.pixelSize * 9 / 10);
        layout = shaper.Layout(text, style);
      }
      // One pixel of slack: the rectangle is in whole canvas units, glyph edges are not.
      // A single line may reach above and below its label (the Arabic faces
      // have tall line boxes); only lines that no longer fit count.
      const bool tall = layout.lines > 1 && layout.height > size.y + 1.0f;
      const bool wide = layout.width > size.x + 1.0f;
      if (!tall && !wide && !layout.brokeWord) continue;
      char what[160];
      std::snprintf(what, sizeof what, "%dx%d px at %d px%s in a %dx%d label%s", layout.width, layout.height,
                    style.pixelSize, s.text->bestFit ? " (best fit)" : "", static_cast<int>(size.x),
                    static_cast<int>(size.y), layout.brokeWord ? ", a word cut in two" : "");
      out.push_back({AllLanguages::listLangShort[l], s.field, s.path, what});
    }
  }
}
#endif

}  // namespace

int RunTextsCheck(const std::string& contentDir) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zembrick-texts-XXXXXX").string();
  // mkdtemp fills in the X's in place, so from here on tmpl is the name of the real folder.
  if (!mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "zembrick texts: no temporary folder\n");
    return 1;
  }
  std::vector<Problem> problems;
  // Declared outside the block, as plain strings, so they can be printed after the game and its
  // world are gone.
  std::vector<std::string> overrides;
  {
    platform::Http::SetOffline(true);  // the check looks at labels, not at the network
    English english;
    platform::Device::SetLanguage(&english);
    platform::PlayerData data(tmpl);
    engine::World world;
    engine::UiSystem ui(world);
    engine::Screen::SetSize(480, 800);
    Modules::ResetToDefaults();
    try {
      GameApp game(world, GameApp::Options{contentDir, false});
      game.Start();
      game.LoadScene("MainGame");
      // Ten frames, a sixth of a second, give the scene time to set its labels before they are
      // read.
      for (int i = 0; i < 10; ++i) {
        world.Step(1.0f / 60.0f);
        game.AfterFrame();
      }
      // English labels name their field; the first field in table order wins
      // where two say the same.
      std::map<std::string, std::string> byEnglish;
      for (const std::string& k : GameTexts::Keys()) byEnglish.emplace(GameTexts::Get(k, 0), k);
      // Walked backwards with plain assignment, so the first field in the table is written last
      // and stays. These entries also replace those from Keys above; list fields are passed over.
      for (auto it = GameTexts::Fields().rbegin(); it != GameTexts::Fields().rend(); ++it)
        if (it->items == 0) byEnglish[GameTexts::Get(it->name, 0)] = it->name;
      std::vector<Shown> labels;
      std::map<const engine::GameObject*, std::string> titles;
      for (engine::GameObject* root : world.Roots()) CollectLabels(root, labels, byEnglish, titles);
      std::set<std::string> shownKeys;
      for (const Shown& s : labels) shownKeys.insert(s.field);
      CheckTable(problems, shownKeys);
#ifdef ZEM_HAVE_BACKENDS
      CheckFit(labels, problems);
#else
      std::printf("note: this build has no text backend; the sizes of the labels were not measured\n");
#endif
      overrides = GameTexts::Overrides();
    } catch (const std::exception& e) {
      // Becomes a problem like the others, so the exit code is 1 and the temporary folder is still
      // removed.
      problems.push_back({"--", "--", "data", e.what()});
    }
    // `english` ends with this block, so the device must let go of it first.
    platform::Device::SetLanguage(nullptr);
  }
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  for (const std::string& o : overrides) std::printf("note: %s\n", o.c_str());
  for (const Problem& p : problems)
    std::printf("%s %s %s: %s\n", p.language.c_str(), p.field.c_str(), p.screen.c_str(), p.what.c_str());
  std::printf("%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
  return problems.empty() ? 0 : 1;
}
