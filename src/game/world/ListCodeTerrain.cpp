/*
 * Reads one scene's row of segment codes from JSON, refusing any key but "listTerrain", which is
 * required, and "comment".
 */
#include "game/world/ListCodeTerrain.h"

#include <nlohmann/json.hpp>

void engine::FieldOps<ListCodeTerrain>::Read(const nlohmann::json& v, ListCodeTerrain& out, DataReader& r) {
  if (!v.is_object()) r.Fail("expected a scene {\"listTerrain\": [codes...]}");
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.key() != "listTerrain" && it.key() != "comment") r.Fail("unknown key \"" + it.key() + "\" in a scene");
  // The const operator[] below needs the key to exist.
  if (!v.contains("listTerrain")) r.Fail("a scene needs \"listTerrain\"");
  r.Push("listTerrain");
  FieldOps<std::vector<std::string>>::Read(v["listTerrain"], out.listTerrain, r);
  r.Pop();
}
