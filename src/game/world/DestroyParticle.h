#pragma once
// A one-shot effect: when it first shows it plays its sound (one drawn from
// `listSound` when that has any) and, unless `timeMore` is negative, removes
// itself once its particles are done and `timeMore` more seconds have passed.
#include <string>
#include <vector>

#include "engine/core/Component.h"

class DestroyParticle : public engine::Component {
  ZEM_COMPONENT(DestroyParticle)
  static void Declare(engine::TypeBuilder<DestroyParticle>& t) {
    t.Field("sound", &DestroyParticle::sound)
        .Field("listSound", &DestroyParticle::listSound)
        .Field("timeMore", &DestroyParticle::timeMore);
  }
  std::string sound;
  std::vector<std::string> listSound;
  float timeMore = 0.0f;  // seconds after the particles; negative: never removed

  void OnCreate() override;
};
