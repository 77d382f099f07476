#pragma once
// Turns JSON data files into templates and scene objects.
//
// A file holds two optional lists of object trees:
//   { "templates": [OBJECT...], "objects": [OBJECT...] }
// OBJECT:
//   { "name": "Coin", "active": true, "tag": "Coin", "layer": "Item",
//     "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z] or n,
//     "copy": "TemplateName",            optional: start as a copy of a template
//     "set": {"Type": {"field": value}}, optional: field values for a copy's components
//     "components": [{"type": "MeshRenderer", "enabled": true, "mesh": "box", ...}],
//                   ({"component": "Image", "type": ...} where a field is called "type")
//     "children": [OBJECT...] }
// A field takes a value of its declared type; a reference field takes
//   {"ref": "Top/Child/Grandchild"}   an object of the same file, by path from
//                                     a top-level object's name
//   {"ref": "./Child"} / {"ref": "../Sibling"}   relative to the holder
//   {"template": "Name"}              a template defined before this point
// Templates are finished one by one in order, so "copy" and {"template"} may
// name only templates defined earlier (in this file or an earlier one).
//   null                              no object
// Errors are DataError: "FILE: /json/pointer: what was expected".
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace content {

struct LoadResult {
  std::vector<engine::GameObject*> templates;  // template roots created
  std::vector<engine::GameObject*> objects;    // scene roots created
};

class DataLoader {
 public:
  explicit DataLoader(engine::World& world) : world_(world) {}

  // Loads one file. On error nothing of it stays in the world.
  LoadResult LoadFile(const std::string& path);
  // Loads several files in one go, so templates may be named across them.
  LoadResult LoadFiles(const std::vector<std::string>& paths);
  // Loads from text; `fileName` is used in error messages.
  LoadResult LoadText(const std::string& text, const std::string& fileName);

  // Reads a whole file as text; DataError when it cannot be read.
  static std::string ReadFileText(const std::string& path);
  // Parses JSON text; any fault (bad syntax, a number out of range such as
  // 1e999) is a DataError naming the file, the line and the column.
  static nlohmann::json ParseJson(const std::string& text, const std::string& fileName);
  // Every *.json file below a folder, sorted by path.
  static std::vector<std::string> ListJsonFiles(const std::string& folder);

 private:
  LoadResult LoadSources(const std::vector<std::pair<std::string, std::string>>& sources);
  engine::World& world_;
};

}  // namespace content
