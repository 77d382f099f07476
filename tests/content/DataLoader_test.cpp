/*
 * Checks that DataLoader turns JSON text into templates and scene objects of a World, and that bad
 * input raises a DataError. One large document covers references, copies and overrides; a table of
 * faulty documents runs through a single parameterised test that compares file, JSON pointer and
 * message and then looks for leftovers in the world. The fixture registers the types and empties
 * Probe's event log before each test, since the expected events are compared as a whole.
 */
#include "content/DataLoader.h"

#include <gtest/gtest.h>

#include "engine/EngineTypes.h"

#include "../engine_core/Probe.h"
#include "engine/core/Layers.h"

using content::DataLoader;
using engine::DataError;
using engine::GameObject;
using probe::Probe;

namespace {

class DataLoaderTest : public ::testing::Test {
 protected:
  // Runs before each test in the same process, so the registrations are repeated, and events left
  // by an earlier test must be cleared.
  void SetUp() override {
    engine::RegisterEngineTypes();
    engine::TypeRegistry::Register<Probe>();
    probe::Events().clear();
  }
  engine::World world;
};

TEST_F(DataLoaderTest, BuildsTemplatesAndSceneWithReferencesAndCopies) {
  const char* text = R"({
    "templates": [
      {"name": "Coin", "tag": "Coin", "layer": "Item", "scale": 0.5,
       "components": [{"type": "Probe", "label": "coin", "count": 3, "target": {"ref": "./Shine"}}],
       "children": [{"name": "Shine", "position": [0, 1, 0]}]}
    ],
    "objects": [
      {"name": "Road", "children": [
        {"name": "Lane", "position": [5, 0, 10], "rotation": [0, 90, 0]},
        {"name": "Coin1", "copy": "Coin", "position": [0, 1, 20], "set": {"Probe": {"count": 9}}},
        {"name": "Keeper", "components": [{"type": "Probe", "label": "keeper",
           "target": {"ref": "Road/Lane"}, "peers": [{"ref": "Road/Coin1"}],
           "anyPart": {"ref": "Road/Coin1"}}]}
      ]},
      {"name": "Spawner", "components": [{"component": "Probe", "type": 4, "label": "spawner", "target": {"template": "Coin"}}]}
    ]})";
  // The name is only a label for errors; the text comes from memory. The counts below cover
  // top-level entries: Road and Spawner make 2, while Road's children are not counted.
  auto result = DataLoader(world).LoadText(text, "level.json");
  ASSERT_EQ(result.templates.size(), 1u);
  ASSERT_EQ(result.objects.size(), 2u);

  GameObject* coin = world.FindTemplate("Coin");
  ASSERT_NE(coin, nullptr);
  // "./Shine" is looked up from the object that holds the component, not from the scene's root.
  EXPECT_EQ(coin->GetComponent<Probe>()->target.Get(), coin->FindDescendant("Shine"));
  EXPECT_EQ(coin->layer, engine::Layers::NameToLayer("Item"));
  EXPECT_FLOAT_EQ(coin->transform().localScale().x, 0.5f);

  GameObject* copy = world.Find("Road/Coin1");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->tag, "Coin");
  // The template says 3 and the copy's "set" replaces it with 9. The label is not in "set" and
  // stays "coin", which the events at the end rely on.
  EXPECT_EQ(copy->GetComponent<Probe>()->count, 9);
  // The reference was remade for the copy: it leads to the copy's own Shine, not to the
  // template's.
  EXPECT_EQ(copy->GetComponent<Probe>()->target.Get(), copy->FindDescendant("Shine"));
  EXPECT_EQ(copy->transform().position(), engine::Vec3(0, 1, 20));

  auto* keeper = world.Find("Road/Keeper")->GetComponent<Probe>();
  EXPECT_EQ(keeper->target.Get(), world.Find("Road/Lane"));
  ASSERT_EQ(keeper->peers.size(), 1u);
  // The data names an object's path, but this field holds a component, so the loader must find the
  // Probe on that object.
  EXPECT_EQ(keeper->peers[0].Get(), copy->GetComponent<Probe>());
  EXPECT_EQ(keeper->anyPart.Get(), copy->GetComponent<Probe>());
  EXPECT_NEAR(world.Find("Road/Lane")->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(world.Find("Spawner")->GetComponent<Probe>()->target.Get(), coin);
  // Probe has a field called "type" itself, so Spawner names its component with the key
  // "component" and leaves "type" to the field.
  EXPECT_EQ(world.Find("Spawner")->GetComponent<Probe>()->type, 4);

  // Fields were in place before any creation callback ran: templates never ran.
  EXPECT_EQ(probe::Events(), (std::vector<std::string>{"coin.create", "coin.enable", "keeper.create", "keeper.enable",
                                                       "spawner.create", "spawner.enable"}));
}

// One faulty document and the error it must give. The path is empty for text that is not valid
// JSON, as there is no parsed tree to point into.
struct BadCase {
  const char* what;
  const char* text;
  const char* path;     // JSON pointer the error must name
  const char* message;  // part of the message
};

class DataLoaderErrors : public DataLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(DataLoaderErrors, NameTheFilePathAndWhatWasExpected) {
  const BadCase& c = GetParam();
  try {
    DataLoader(world).LoadText(c.text, "bad.json");
    // Reached only when nothing was thrown; without it a document that loads would pass unnoticed.
    FAIL() << c.what << ": no error";
  } catch (const DataError& e) {
    EXPECT_EQ(e.File(), "bad.json") << c.what;
    EXPECT_EQ(e.Path(), c.path) << c.what << ": " << e.what();
    EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.what();
  }
  // Nothing of a failed file stays behind.
  EXPECT_EQ(world.ObjectCount(), 0u) << c.what;
  // Matters for the "wrong value type" case, whose template T is valid and comes before the faulty
  // object: it must go too.
  EXPECT_EQ(world.FindTemplate("T"), nullptr);
}

// Columns count from 1. In "number too large" column 26 is the first digit of 1e999; in "syntax
// error placed" column 15 is the second comma. In "bad list entry" the error is at peers/1, so the
// null at index 0 passes as an entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataLoaderErrors,
    ::testing::Values(
        BadCase{"broken JSON", R"({"objects": [)", "", "not valid JSON"},
        BadCase{"number too large", "{\"objects\": [\n  {\"name\": \"A\", \"scale\": 1e999}]}", "",
                "not valid JSON at line 2, column 26: number overflow"},
        BadCase{"syntax error placed", "{\"objects\": [\n {\"name\": \"A\",, }]}", "",
                "not valid JSON at line 2, column 15:"},
        BadCase{"unknown top key", R"({"things": []})", "/things", "unknown key"},
        // Cleaning up wakes an object that cannot wake (its clip is unknown): the first fault is told.
        BadCase{
            "a fault after an object that cannot wake",
            R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "nope", "playOnAwake": true}]},
                                {"name": "B", "components": [{"type": "Probe", "count": "x"}]}]})",
            "/objects/1/components/0/count", "expected a whole number"},
        BadCase{"object without name", R"({"objects": [{"active": true}]})", "/objects/0", "\"name\""},
        BadCase{"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "/objects/0/components/0/type", "unknown component type \"Nope\""},
        BadCase{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1}]}]})",
                "/objects/0/components/0/speed", "has no field \"speed\""},
        BadCase{
            "wrong value type",
            R"({"templates": [{"name": "T"}], "objects": [{"name": "A", "components": [{"type": "Probe", "count": "x"}]}]})",
            "/objects/0/components/0/count", "expected a whole number"},
        BadCase{"bad vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "/objects/0/position",
                "expected an array of 3 numbers"},
        BadCase{
            "missing reference",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "target": {"ref": "A/C"}}]}]}]})",
            "/objects/0/children/0/components/0/target", "no object at path \"A/C\""},
        BadCase{"missing template", R"({"objects": [{"name": "A", "copy": "Ghost"}]})", "/objects/0/copy",
                "no template named \"Ghost\""},
        BadCase{"bad list entry",
                R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peers": [null, 3]}]}]})",
                "/objects/0/components/0/peers/1", "expected a reference"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // Test names may hold only letters, digits and underscores: "broken JSON" becomes
      // "broken_JSON". Names must also be unique, so two cases must not differ in punctuation
      // alone.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// A file that cannot be found raises the same type as faulty content, so a caller needs one
// handler for both.
TEST_F(DataLoaderTest, MissingFileIsADataError) {
  EXPECT_THROW(DataLoader(world).LoadFile("/nonexistent/zembrick.json"), DataError);
}

TEST_F(DataLoaderTest, AFolderIsNoFile) {
  try {
    // Opening a folder for reading can succeed on Linux with only the read failing, which would
    // look like an empty file without a check. The test needs /tmp to be a folder.
    DataLoader::ReadFileText("/tmp");
    FAIL() << "a folder read as an empty file";
  } catch (const DataError& e) {
    EXPECT_NE(e.Message().find("is a folder"), std::string::npos) << e.what();
  }
}

}  // namespace
