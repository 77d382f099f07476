/*
 * Finds an accessory's placement for a hero body and reads placements from JSON, walking the keys
 * of each object and sending each value to its field.
 */
#include "game/hero/ItemAddHero.h"

#include <nlohmann/json.hpp>

const SetupItemBody* ItemAddHero::For(const std::string& codeBody) const {
  for (const SetupItemBody& s : setupItem)
    if (s.codeBody == codeBody) return &s;
  return nullptr;
}

void engine::FieldOps<SetupItemBody>::Read(const nlohmann::json& v, SetupItemBody& out, DataReader& r) {
  if (!v.is_object()) r.Fail("expected a placement {\"codeBody\": ..., \"nameBoneAdd\": ...}");
  // Resets the target first, so keys left out get the defaults: with only codeBody given, the
  // scale is 1 and the offset 0.
  out = {};
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    r.Push(key);
    if (key == "codeBody")
      ReadData(*it, out.codeBody, r);
    else if (key == "nameBoneAdd")
      ReadData(*it, out.nameBoneAdd, r);
    else if (key == "localPoint")
      ReadData(*it, out.localPoint, r);
    else if (key == "localAngle")
      ReadData(*it, out.localAngle, r);
    else if (key == "localScale")
      ReadData(*it, out.localScale, r);
    else
      r.Fail("unknown key");
    r.Pop();
  }
}
