/*
 * Reads hoverboard look records from JSON and, when the component is enabled, copies the one whose
 * id equals Modules::codeSkisUse to the parent's mesh renderer; with duplicate ids the first wins.
 */
#include "game/progression/ChangeMeshHoverboard.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "game/base/Modules.h"

void engine::FieldOps<SetupMeshHoverboard>::Read(const nlohmann::json& v, SetupMeshHoverboard& out, DataReader& r) {
  if (!v.is_object()) r.Fail("expected a record {\"id\": ..., \"mesh\": ...}");
  // Starting from the defaults means a key left out gets its default, not a value from an earlier
  // read.
  out = {};
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    r.Push(key);
    if (key == "id")
      ReadData(*it, out.id, r);
    else if (key == "mesh")
      ReadData(*it, out.mesh, r);
    else if (key == "size")
      ReadData(*it, out.size, r);
    else if (key == "color")
      ReadData(*it, out.color, r);
    else if (key == "material")
      ReadData(*it, out.material, r);
    else
      r.Fail("unknown key");
    r.Pop();
  }
}

void ChangeMeshHoverboard::OnEnable() {
  engine::Transform* parent = transform().parent();
  auto* mesh = parent ? parent->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
  if (!mesh) return;
  for (const SetupMeshHoverboard& record : listHoverboard) {
    if (record.id != Modules::codeSkisUse) continue;
    // An empty mesh keeps the parent's own; size, colour and material are overwritten even when
    // the record left them out.
    if (!record.mesh.empty()) mesh->mesh = record.mesh;
    mesh->size = record.size;
    mesh->color = record.color;
    mesh->material = record.material;
    return;
  }
}
