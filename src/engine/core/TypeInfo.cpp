/*
 * Turns JSON values into typed fields and keeps the registry of component types by name. Each
 * reader checks the JSON kind before converting and reports a mismatch through the DataReader,
 * whose path names the value being read. Push and Pop must therefore be paired around each nested
 * value. TypeInfo finds fields and routines by name, and TypeRegistry finds the TypeInfo itself.
 */
#include "engine/core/TypeInfo.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

using nlohmann::json;

// The base class is initialised first, so the full text is built from the three strings before
// they are moved into the members. An empty path, meaning the document root, is shown as "/".
DataError::DataError(std::string file, std::string path, std::string message)
    : std::runtime_error(file + ": " + (path.empty() ? "/" : path) + ": " + message),
      file_(std::move(file)),
      path_(std::move(path)),
      message_(std::move(message)) {}

void DataReader::Push(std::string_view segment) {
  // The length before the segment is saved so that Pop can cut off exactly one segment. At "/x",
  // pushing "a/b" gives "/x/a~1b", and Pop returns to "/x".
  marks_.push_back(path_.size());
  path_ += '/';
  // JSON pointer escaping of "~" and "/".
  for (char c : segment) {
    // The tilde needs its own escape to keep a literal "~1" in a name, written "~01", distinct
    // from an escaped slash.
    if (c == '~')
      path_ += "~0";
    else if (c == '/')
      path_ += "~1";
    else
      path_ += c;
  }
}

void DataReader::Pop() {
  if (marks_.empty()) return;
  path_.resize(marks_.back());
  marks_.pop_back();
}

namespace {
const char* KindName(const json& v) { return v.type_name(); }

// Whole numbers are accepted as well as fractions.
float ReadNumber(const json& v, DataReader& r, const char* what) {
  if (!v.is_number()) r.Fail(std::string("expected ") + what + ", got " + KindName(v));
  return v.get<float>();
}

// The out pointer must lead to N floats in a row, as the vector types provide from x on. Elements
// are stored as they are read, so when the third is bad the first two have already been written.
template <int N>
void ReadVector(const json& v, float* out, DataReader& r) {
  if (!v.is_array() || v.size() != N) {
    r.Fail("expected an array of " + std::to_string(N) + " numbers, got " +
           (v.is_array() ? "an array of " + std::to_string(v.size()) : std::string(KindName(v))));
  }
  for (int i = 0; i < N; ++i) {
    // The index joins the path, so an error in the third element is reported at a path ending in
    // "/2".
    r.Push(std::to_string(i));
    out[i] = ReadNumber(v[i], r, "a number");
    r.Pop();
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void ReadData(const json& v, bool& out, DataReader& r) {
  if (!v.is_boolean()) r.Fail(std::string("expected true or false, got ") + KindName(v));
  out = v.get<bool>();
}

void ReadData(const json& v, int& out, DataReader& r) {
  // The test is on the JSON type, so 3 passes while 3.0 is refused as a float.
  if (!v.is_number_integer()) r.Fail(std::string("expected a whole number, got ") + KindName(v));
  out = v.get<int>();
}

void ReadData(const json& v, float& out, DataReader& r) { out = ReadNumber(v, r, "a number"); }

void ReadData(const json& v, double& out, DataReader& r) {
  if (!v.is_number()) r.Fail(std::string("expected a number, got ") + KindName(v));
  out = v.get<double>();
}

void ReadData(const json& v, std::string& out, DataReader& r) {
  if (!v.is_string()) r.Fail(std::string("expected a text, got ") + KindName(v));
  out = v.get<std::string>();
}

void ReadData(const json& v, Vec2& out, DataReader& r) { ReadVector<2>(v, &out.x, r); }
void ReadData(const json& v, Vec3& out, DataReader& r) { ReadVector<3>(v, &out.x, r); }

// Takes a hex text, three numbers with alpha set to 1, or four numbers.
void ReadData(const json& v, Vec4& out, DataReader& r) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each pass reads the two digits after position i. For "#ff8000" the pairs give 255, 128 and
      // 0, so the colour is 1.0, about 0.502 and 0, and alpha keeps its preset 1. Nine characters
      // add a fourth pass for alpha.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        // A bad digit only clears the flag; the values gathered in c are then dropped and out is
        // left as it was.
        if (hi < 0 || lo < 0) ok = false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = Vec4(c[0], c[1], c[2], c[3]);
        return;
      }
    }
    r.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
  }
  if (v.is_array() && v.size() == 3) {
    ReadVector<3>(v, &out.x, r);
    out.w = 1.0f;
    return;
  }
  ReadVector<4>(v, &out.x, r);
}

void ReadData(const json& v, Ref<GameObject>& out, DataReader& r) { out = r.ResolveObject(v); }

size_t DataArraySize(const json& v, DataReader& r) {
  if (!v.is_array()) r.Fail(std::string("expected an array, got ") + KindName(v));
  return v.size();
}

const json& DataArrayAt(const json& v, size_t i) { return v[i]; }

// Compares the addresses of the type records, not their names, and returns the first match in
// component order. The object must not be null.
Component* FindComponentOfType(GameObject* object, const TypeInfo& type) {
  for (Component* c : object->Components())
    if (&c->Type() == &type) return c;
  return nullptr;
}

const std::vector<Component*>& ComponentsOf(const GameObject* object) { return object->Components(); }

// An integer is returned as it stands, while a name gives its position in the list: with "Low" and
// "High", "High" gives 1. The list must therefore follow the order of the enum values, counted
// from 0. With a null list only integers are accepted.
int ReadEnumData(const json& v, const std::vector<std::string>* names, DataReader& r) {
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_string() && names) {
    const std::string s = v.get<std::string>();
    auto it = std::find(names->begin(), names->end(), s);
    if (it != names->end()) return static_cast<int>(it - names->begin());
    std::string all;
    for (auto& n : *names) all += (all.empty() ? "" : ", ") + n;
    r.Fail("unknown name \"" + s + "\"; expected one of: " + all);
  }
  r.Fail(std::string("expected a whole number") + (names ? " or a name" : "") + ", got " + KindName(v));
  return 0;
}

// Returns a pointer that the caller does not own, or null when no field has the name.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (auto& f : fields_)
    if (f->Name() == name) return f.get();
  return nullptr;
}

const RoutineInfo* TypeInfo::FindRoutine(std::string_view name) const {
  for (auto& f : routines_)
    if (f->Name() == name) return f.get();
  return nullptr;
}

namespace {
// The table is created on first use, so types can register during static initialisation in any
// order. The transparent comparison lets Find search by string_view without building a string.
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
  static std::map<std::string, const TypeInfo*, std::less<>> types;
  return types;
}
}  // namespace

void TypeRegistry::Add(const TypeInfo& info) {
  // An existing entry is left in place by emplace. Adding the same record twice is harmless, and a
  // different record under a taken name throws. Only the address is stored, so the record must
  // outlive its use through the registry.
  auto [it, inserted] = Types().emplace(info.Name(), &info);
  if (!inserted && it->second != &info) throw UsageError("two component types share the name " + info.Name());
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second;
}

// The map keeps its keys sorted, so the names come out in alphabetical order whatever the order of
// registration.
std::vector<std::string> TypeRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [n, _] : Types()) out.push_back(n);
  return out;
}

}  // namespace engine
