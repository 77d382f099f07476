#pragma once
// The player's country code, stored under "CodeCountry" and sent with every
// post and country list: first from the device language (when none is
// stored), then, when the device may tell its position, from the reverse
// geocoding service, whose answer replaces the language's guess.
#include <string>

#include "engine/core/Component.h"
#include "game/online/ScoreService.h"

class GetCountryPlayer : public engine::Component {
  ZEM_COMPONENT(GetCountryPlayer)
  static void Declare(engine::TypeBuilder<GetCountryPlayer>& t) {
    t.Routine("CheckGeocoding", &GetCountryPlayer::CheckGeocoding)
        .Routine("CheckLocation", &GetCountryPlayer::CheckLocation);
  }

  static std::string ToCountryCode(int language) { return score_service::ToCountryCode(language); }

  void OnCreate() override;
  void CheckLocation();
  void CheckGeocoding();

 private:
  int locationChecks_ = 0;
  score_service::Exchange geocoding_;
};
