#pragma once
// One scene's ordered segment codes. In data a scene is written
//   {"comment": "downtown", "listTerrain": ["A00", "A01", ...]}
// ("comment" is for people and ignored).
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"

struct ListCodeTerrain {
  ListCodeTerrain() = default;
  explicit ListCodeTerrain(std::vector<std::string> codes) : listTerrain(std::move(codes)) {}
  std::vector<std::string> listTerrain;
};

template <>
struct engine::FieldOps<ListCodeTerrain> {
  static void Read(const nlohmann::json& v, ListCodeTerrain& out, DataReader& r);
  static void Copy(const ListCodeTerrain& src, ListCodeTerrain& dst, const CopyMap&) { dst = src; }
};
