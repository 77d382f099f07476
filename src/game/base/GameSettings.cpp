/*
 * Keeps one configuration in a function-local static, built on first use, so Get works before Use;
 * Reset replaces only that, not the addresses handed to Modules.
 */
#include "game/base/GameSettings.h"

#include "game/base/Modules.h"

namespace {
platform::Config& Current() {
  static platform::Config c;
  return c;
}
}  // namespace

void GameSettings::Use(const platform::Config& config) {
  Current() = config;
  Modules::SetServiceAddresses(config.Get("services.score"), config.Get("services.link"));
}

const std::string& GameSettings::Get(const std::string& key) { return Current().Get(key); }

void GameSettings::Reset() { Current() = platform::Config(); }
