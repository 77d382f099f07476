/*
 * Builds world objects from JSON in two passes: BuildTree makes the objects with default
 * components, ApplyFields then reads the values into them. The Load methods all end in
 * LoadSources, which parses the documents before it touches the world. One Builder serves both
 * passes: it carries the current file, JSON pointer and holder object, which place error messages
 * and resolve references, so At must be called before a node is read. The work runs inside one
 * world batch, and a failure destroys the roots gathered so far.
 */
#include "content/DataLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace content {

using engine::Component;
using engine::DataError;
using engine::GameObject;
using nlohmann::json;

namespace {

// One object built from data, remembered until its fields are read.
struct Pending {
  GameObject* object;
  // Points into FileState::doc, so the documents must neither move nor change until ApplyFields
  // has run.
  const json* node;
  std::string pointer;  // JSON pointer of the node
  size_t file;
};

// tops receives templates and scene objects alike, in the order they are built.
struct FileState {
  std::string name;
  json doc;
  std::vector<GameObject*> tops;  // top-level objects, for absolute paths
};

class Builder : public engine::DataReader {
 public:
  Builder(engine::World& world, std::vector<FileState>& files) : world_(world), files_(files) {}

  // Throws, so code after a call may rely on the condition that was tested. Open Push calls need
  // no Pop on this way out.
  [[noreturn]] void Fail(const std::string& message) override { throw DataError(files_[file_].name, path_, message); }

  // Sets the place afresh and drops the marks left by Push, so nothing carries over from the node
  // read before. The holder may be null only while no relative reference is read, as in BuildTree.
  void At(size_t file, const std::string& pointer, GameObject* holder) {
    file_ = file;
    path_ = pointer;
    marks_.clear();
    holder_ = holder;
  }

  GameObject* ResolveObject(const json& v) override {
    if (v.is_null()) return nullptr;
    // Exactly one key is allowed: an object with both "ref" and "template" has size 2 and fails
    // here.
    if (!v.is_object() || v.size() != 1 || !(v.contains("ref") || v.contains("template")))
      Fail("expected a reference {\"ref\": \"path\"} or {\"template\": \"name\"} or null");
    if (v.contains("template")) {
      if (!v["template"].is_string()) Fail("expected a template name");
      const std::string name = v["template"].get<std::string>();
      // Templates are looked up in the world, not in this file's tops, which is what lets one file
      // name another's.
      GameObject* t = world_.FindTemplate(name);
      if (!t) Fail("no template named \"" + name + "\"");
      return t;
    }
    if (!v["ref"].is_string()) Fail("expected a path text in \"ref\"");
    const std::string path = v["ref"].get<std::string>();
    GameObject* found = FindPath(path);
    if (!found) Fail("no object at path \"" + path + "\"");
    return found;
  }

  // Returns null when a step is missing; ResolveObject turns that into an error with the path in
  // it.
  GameObject* FindPath(const std::string& path) {
    std::string_view rest = path;
    GameObject* at = nullptr;
    // Cuts the first segment off `rest`: "A/B" yields "A" and leaves "B"; the last segment leaves
    // `rest` empty, which ends the loop below.
    auto next = [&]() {
      const size_t slash = rest.find('/');
      std::string_view part = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      return part;
    };
    // A leading dot selects the relative form. From a holder Menu/Button, "../Title" steps up to
    // Menu and then finds Title under it.
    if (!rest.empty() && rest[0] == '.') {
      at = holder_;
      while (!rest.empty()) {
        std::string_view part = next();
        if (part == ".") continue;
        if (part == "..") {
          // Stepping above a root is a failed lookup, not a stop at the root.
          if (!at || !at->transform().parent()) return nullptr;
          at = at->transform().parent()->gameObject();
          continue;
        }
        engine::Transform* t = at->transform().Find(part);
        if (!t) return nullptr;
        at = t->gameObject();
      }
      return at;
    }
    // The slash is optional, but it lets a top-level name that starts with a dot be reached, since
    // the test above then does not apply.
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    std::string_view head = next();
    // Searches the current file only, and the first match wins. Templates enter tops before scene
    // objects, so a template hides a scene object of the same name.
    for (GameObject* top : files_[file_].tops)
      if (top->name == head) {
        at = top;
        break;
      }
    if (!at) return nullptr;
    if (rest.empty()) return at;
    // For "Top/Child/Grandchild" the head is "Top" and "Child/Grandchild" goes to Find in one
    // piece.
    engine::Transform* t = at->transform().Find(rest);
    return t ? t->gameObject() : nullptr;
  }

 private:
  engine::World& world_;
  std::vector<FileState>& files_;
  size_t file_ = 0;
  GameObject* holder_ = nullptr;
};

// The closed list of keys BuildTree accepts. "comment" is let through without being read, so data
// can carry notes; a new key must be added here as well as handled below.
const std::vector<std::string> kObjectKeys = {"name",  "active", "tag",        "layer",    "position", "rotation",
                                              "scale", "copy",   "components", "children", "set",      "comment"};

void Expect(bool ok, Builder& b, const std::string& msg) {
  if (!ok) b.Fail(msg);
}

engine::Vec3 ReadVec3(const json& v, Builder& b) {
  engine::Vec3 out;
  engine::ReadData(v, out, b);
  return out;
}

// Pass 1: the object tree with default-valued components.
GameObject* BuildTree(engine::World& world, Builder& b, size_t file, const json& node, const std::string& pointer,
                      GameObject* parent, bool asTemplate, std::vector<Pending>& pending,
                      std::vector<GameObject*>& tops) {
  // Moves b to this node, and the recursion for children moves it again without putting it back.
  // That is why children come last: a Push after them would extend a child's pointer.
  b.At(file, pointer, nullptr);
  Expect(node.is_object(), b, "expected an object description {\"name\": ...}");
  for (auto it = node.begin(); it != node.end(); ++it)
    if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end()) {
      // Pushed so that the error's pointer ends in the offending key.
      b.Push(it.key());
      b.Fail(
          "unknown key; an object takes: name, active, tag, layer, position, rotation, scale, copy, set, "
          "components, children");
    }
  Expect(node.contains("name") && node["name"].is_string(), b, "expected a \"name\" text");
  const std::string name = node["name"].get<std::string>();

  GameObject* obj = nullptr;
  if (node.contains("copy")) {
    b.Push("copy");
    Expect(node["copy"].is_string(), b, "expected a template name");
    GameObject* tmpl = world.FindTemplate(node["copy"].get<std::string>());
    if (!tmpl) b.Fail("no template named \"" + node["copy"].get<std::string>() + "\"");
    b.Pop();
    obj = world.Instantiate(tmpl, parent);
    // Only the root of a template tree is marked as a template; nodes with a parent are made as
    // ordinary objects under it.
    if (asTemplate && !parent) world.MakeTemplate(obj);
    obj->name = name;
  } else if (asTemplate && !parent) {
    obj = world.CreateTemplate(name);
  } else {
    obj = world.CreateObject(name, parent);
  }
  // `tops` is the result list that cleanUp destroys from, so a root missing here would outlive a
  // failed load. LoadSources also takes its back() as the root just built.
  if (!parent) tops.push_back(obj);  // before anything below can fail

  // From here a key that is absent changes nothing, so a copy keeps what it took from its
  // template.
  if (node.contains("active")) {
    b.Push("active");
    Expect(node["active"].is_boolean(), b, "expected true or false");
    obj->SetActive(node["active"].get<bool>());
    b.Pop();
  }
  if (node.contains("tag")) {
    b.Push("tag");
    Expect(node["tag"].is_string(), b, "expected a text");
    obj->tag = node["tag"].get<std::string>();
    b.Pop();
  }
  if (node.contains("layer")) {
    b.Push("layer");
    Expect(node["layer"].is_string(), b, "expected a layer name");
    obj->SetLayerByName(node["layer"].get<std::string>());
    b.Pop();
  }
  if (node.contains("position")) {
    b.Push("position");
    obj->transform().SetLocalPosition(ReadVec3(node["position"], b));
    b.Pop();
  }
  if (node.contains("rotation")) {
    b.Push("rotation");
    obj->transform().SetLocalEulerAngles(ReadVec3(node["rotation"], b));
    b.Pop();
  }
  if (node.contains("scale")) {
    b.Push("scale");
    const json& s = node["scale"];
    obj->transform().SetLocalScale(s.is_number() ? engine::Vec3(s.get<float>()) : ReadVec3(s, b));
    b.Pop();
  }
  if (node.contains("components")) {
    const json& list = node["components"];
    b.Push("components");
    Expect(list.is_array(), b, "expected an array of components");
    for (size_t i = 0; i < list.size(); ++i) {
      b.Push(std::to_string(i));
      const json& c = list[i];
      // "component" names the type where the component has a field called "type".
      const char* typeKey = c.is_object() && c.contains("component") ? "component" : "type";
      // In {"component": "Image", "type": "x"} the type name comes from "component", and "type" is
      // left for ReadFields as an ordinary field.
      Expect(c.is_object() && c.contains(typeKey) && c[typeKey].is_string(), b,
             "expected a component {\"type\": \"Name\", ...} or {\"component\": \"Name\", ...}");
      const std::string type = c[typeKey].get<std::string>();
      const engine::TypeInfo* info = engine::TypeRegistry::Find(type);
      if (!info) {
        b.Push(typeKey);
        b.Fail("unknown component type \"" + type + "\"");
      }
      // Added in list order and without values: ApplyFields later pairs list entries with
      // components by position.
      obj->AddComponent(*info);
      b.Pop();
    }
    b.Pop();
  }
  // Queued before the children, so a parent's fields are read before theirs.
  pending.push_back({obj, &node, pointer, file});
  if (node.contains("children")) {
    const json& kids = node["children"];
    // The recursive calls get the plain pointer extended, for example "/objects/0/children/2". For
    // a copy, these children are built in addition to what the template brought.
    b.At(file, pointer + "/children", obj);
    Expect(kids.is_array(), b, "expected an array of objects");
    for (size_t i = 0; i < kids.size(); ++i)
      BuildTree(world, b, file, kids[i], pointer + "/children/" + std::to_string(i), obj, asTemplate, pending, tops);
  }
  return obj;
}

// Handles one component's keys. An unknown key is an error that lists the known fields, so a
// misspelling does not pass silently.
void ReadFields(Component* c, const json& fields, Builder& b, bool skipTypeKey) {
  const engine::TypeInfo& info = c->Type();
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    // Skips the one key that named the component. Values under "set" come with skipTypeKey false,
    // because there the name stands outside the object and "type" can only be a field.
    if (skipTypeKey && it.key() == (fields.contains("component") ? "component" : "type")) continue;
    b.Push(it.key());
    // Taken before the field lookup, so a component's own field called "enabled" could not be
    // reached from data.
    if (it.key() == "enabled") {
      Expect(it->is_boolean(), b, "expected true or false");
      c->SetEnabled(it->get<bool>());
    } else {
      const engine::FieldInfo* f = info.FindField(it.key());
      if (!f) {
        std::string known;
        for (auto& fi : info.Fields()) known += (known.empty() ? "" : ", ") + fi->Name();
        b.Fail("component " + info.Name() + " has no field \"" + it.key() + "\"" +
               (known.empty() ? "" : "; its fields are: " + known));
      }
      // b goes along so that a reference field can resolve its object and an error knows its
      // place.
      f->Read(c, *it, b);
    }
    b.Pop();
  }
}

// Pass 2: field values, once every object of every file exists.
void ApplyFields(const Pending& p, Builder& b) {
  const json& node = *p.node;
  b.At(p.file, p.pointer, p.object);
  // Components declared by this node come after any copied from a template.
  size_t first = p.object->Components().size();
  // If the template brought 3 components and this node lists 2, the object has 5 and first is 5 -
  // 2 = 3: indexes 0 to 2 are copied, 3 and 4 are the node's own.
  if (node.contains("components")) first -= node["components"].size();
  if (node.contains("set")) {
    b.Push("set");
    Expect(node["set"].is_object(), b, "expected {\"ComponentType\": {\"field\": value}}");
    for (auto it = node["set"].begin(); it != node["set"].end(); ++it) {
      b.Push(it.key());
      Component* target = nullptr;
      // Stops at `first`, so "set" reaches copied components only. There is no break: of two
      // copied components of one type, the last takes the values.
      for (size_t i = 0; i < first; ++i)
        if (p.object->Components()[i]->Type().Name() == it.key()) target = p.object->Components()[i];
      if (!target) b.Fail("the copied template has no component " + it.key());
      Expect(it->is_object(), b, "expected {\"field\": value}");
      ReadFields(target, *it, b, false);
      b.Pop();
    }
    b.Pop();
  }
  if (!node.contains("components")) return;
  const json& list = node["components"];
  b.Push("components");
  for (size_t i = 0; i < list.size(); ++i) {
    b.Push(std::to_string(i));
    // Entry i belongs to component first + i, which holds only while the node's own components sit
    // at the end in list order.
    ReadFields(p.object->Components()[first + i], list[i], b, true);
    b.Pop();
  }
  b.Pop();
}

}  // namespace

// The errors carry an empty pointer because there is no JSON place yet. An empty file is not an
// error here; it returns an empty text, which ParseJson refuses.
std::string DataLoader::ReadFileText(const std::string& path) {
  std::error_code ec;
  // A folder opens as a stream on Linux and reads as nothing.
  if (std::filesystem::is_directory(path, ec)) throw DataError(path, "", "is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(path, "", "cannot open the file");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw DataError(path, "", "cannot read the file");
  return ss.str();
}

namespace {
// Accepts everything and remembers where the first fault was: the parser
// reports a number out of range with its place only to a handler like this.
struct FaultPlace {
  // A byte offset from 0. The library counts syntax errors from 1, so byte 5 becomes 4; a number
  // "1e999" reported at position 10 becomes 10 - 5 = 5.
  size_t at = 0;
  std::string what;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(json::binary_t&) { return true; }
  bool start_object(size_t) { return true; }
  bool key(std::string&) { return true; }
  bool end_object() { return true; }
  bool start_array(size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    // A syntax error knows the byte it stopped at; a number out of range is
    // reported past its token, so the place is where the token began.
    if (const auto* syntax = dynamic_cast<const json::parse_error*>(&e); syntax && syntax->byte > 0)
      at = syntax->byte - 1;
    else
      at = position >= token.size() ? position - token.size() : 0;
    what = e.what();
    // Returning false ends the parse and makes sax_parse return false, so the first fault is the
    // one kept.
    return false;
  }
};
}  // namespace

json DataLoader::ParseJson(const std::string& text, const std::string& fileName) {
  FaultPlace fault;
  // Good text is parsed twice: once to find a fault with its place, once to build the value.
  if (json::sax_parse(text, &fault)) return json::parse(text);
  // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." -> what follows the place.
  std::string what = fault.what;
  // Removes the "[json.exception...] " tag; the next step drops the library's own line and column,
  // but only from messages that start with "parse error".
  if (const size_t close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
  if (const size_t colon = what.find(": "); what.rfind("parse error", 0) == 0 && colon != std::string::npos)
    what.erase(0, colon + 2);
  // Clamped because a fault at the end of the input may lie past the last byte.
  const size_t upTo = std::min(fault.at, text.size());
  const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(upTo), '\n'));
  const size_t lineStart = upTo == 0 ? std::string::npos : text.rfind('\n', upTo - 1);
  const size_t column = lineStart == std::string::npos ? upTo + 1 : upTo - lineStart;
  throw DataError(
      fileName, "",
      "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
}

std::vector<std::string> DataLoader::ListJsonFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw DataError(folder, "", "not a folder");
  for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().string());
  // Directory order is unspecified, and load order matters because templates may name only earlier
  // ones; sorting makes it the same on each run.
  std::sort(out.begin(), out.end());
  return out;
}

LoadResult DataLoader::LoadFile(const std::string& path) { return LoadFiles({path}); }

LoadResult DataLoader::LoadFiles(const std::vector<std::string>& paths) {
  std::vector<std::pair<std::string, std::string>> sources;
  // The files are read before any is loaded, so an unreadable one leaves the world untouched.
  for (auto& p : paths) sources.emplace_back(p, ReadFileText(p));
  return LoadSources(sources);
}

LoadResult DataLoader::LoadText(const std::string& text, const std::string& fileName) {
  return LoadSources({{fileName, text}});
}

LoadResult DataLoader::LoadSources(const std::vector<std::pair<std::string, std::string>>& sources) {
  // Sized once and never grown, since the Builder and the Pending entries keep references into it.
  // Faults in the loop below need no clean-up, as the world has not been touched yet.
  std::vector<FileState> files(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    files[i].name = sources[i].first;
    files[i].doc = ParseJson(sources[i].second, files[i].name);
    if (!files[i].doc.is_object())
      throw DataError(files[i].name, "", "expected {\"templates\": [...], \"objects\": [...]}");
    for (auto it = files[i].doc.begin(); it != files[i].doc.end(); ++it)
      if (it.key() != "templates" && it.key() != "objects" && it.key() != "comment")
        throw DataError(files[i].name, "/" + it.key(), "unknown key; a data file takes \"templates\" and \"objects\"");
  }

  LoadResult result;
  Builder b(world_, files);
  // Creation callbacks wait for EndBatch, so no object comes alive with its fields half read.
  world_.BeginBatch();
  bool batchOpen = true;
  // A file that fails leaves nothing behind, also when it fails as its
  // objects come alive (a button naming a routine its target lacks).
  auto cleanUp = [&] {
    for (GameObject* o : result.objects) world_.Destroy(o);
    for (GameObject* o : result.templates) world_.Destroy(o);
    // Closing the batch may wake what is about to go; a second fault there
    // must not hide the first one, nor keep the rest from going.
    if (batchOpen) try {
        world_.EndBatch();
      } catch (const std::exception&) {
      }
    // Carries out the queued destroys before the exception reaches the caller.
    world_.FlushDestroys();
  };
  try {
    // Each template is finished (fields too) before the next, so a template
    // or an object may copy any template defined before it. Scene objects are
    // all built before their fields are read, so they may refer forward.
    for (size_t f = 0; f < files.size(); ++f) {
      if (!files[f].doc.contains("templates")) continue;
      const json& list = files[f].doc["templates"];
      b.At(f, "/templates", nullptr);
      Expect(list.is_array(), b, "expected an array of objects");
      for (size_t i = 0; i < list.size(); ++i) {
        std::vector<Pending> pending;
        BuildTree(world_, b, f, list[i], "/templates/" + std::to_string(i), nullptr, true, pending, result.templates);
        // Entered before its fields are read, so a template can refer to its own parts by absolute
        // path.
        files[f].tops.push_back(result.templates.back());
        for (const Pending& p : pending) ApplyFields(p, b);
      }
    }
    // One list for the scene objects of every file, applied only after the last of them is built.
    std::vector<Pending> pending;
    for (size_t f = 0; f < files.size(); ++f) {
      if (!files[f].doc.contains("objects")) continue;
      const json& list = files[f].doc["objects"];
      b.At(f, "/objects", nullptr);
      Expect(list.is_array(), b, "expected an array of objects");
      for (size_t i = 0; i < list.size(); ++i) {
        BuildTree(world_, b, f, list[i], "/objects/" + std::to_string(i), nullptr, false, pending, result.objects);
        files[f].tops.push_back(result.objects.back());
      }
    }
    for (const Pending& p : pending) ApplyFields(p, b);
    // Cleared before the call, not after: if EndBatch throws, cleanUp must not close the batch a
    // second time.
    batchOpen = false;
    world_.EndBatch();  // binds handlers by name and runs the creation callbacks
  } catch (const engine::UsageError& e) {
    cleanUp();
    // This kind of error does not say which file it came from, so the message names all that were
    // loaded together, as in "a.json, b.json: ...".
    std::string names;
    for (const FileState& f : files) names += (names.empty() ? "" : ", ") + f.name;
    throw engine::UsageError(names + ": " + e.what());
  } catch (...) {
    cleanUp();
    // Other exceptions go on unchanged; a DataError already names its file and pointer.
    throw;
  }
  return result;
}

}  // namespace content
