#pragma once
// Where an accessory (a hoverboard, shoes, a magnet...) sits on each hero
// body: per body code, the bone it hangs from and its local placement. An
// accessory template that carries one is placed by it; one without keeps the
// placement of its template (see Modules::SetModelUseItem).
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

struct SetupItemBody {
  std::string codeBody;     // the hero body it is for ("N01")
  std::string nameBoneAdd;  // the bone object it hangs from
  engine::Vec3 localPoint{0.0f};
  engine::Vec3 localAngle{0.0f};  // Euler degrees
  engine::Vec3 localScale{1.0f};
};

template <>
struct engine::FieldOps<SetupItemBody> {
  static void Read(const nlohmann::json& v, SetupItemBody& out, DataReader& r);
  static void Copy(const SetupItemBody& s, SetupItemBody& d, const CopyMap&) { d = s; }
};

class ItemAddHero : public engine::Component {
  ZEM_COMPONENT(ItemAddHero)
  static void Declare(engine::TypeBuilder<ItemAddHero>& t) { t.Field("setupItem", &ItemAddHero::setupItem); }
  std::vector<SetupItemBody> setupItem;

  // The first placement for that body, or nullptr.
  const SetupItemBody* For(const std::string& codeBody) const;
};
