#pragma once
// The settings file in force (service addresses, the privacy policy, ad
// units ...): set once at start from the file, read by any floor by key.
#include <string>

#include "platform/Config.h"

class GameSettings {
 public:
  // Puts the settings in force and builds the service addresses from them.
  static void Use(const platform::Config& config);
  // A setting by "section.key"; the default until Use is called.
  static const std::string& Get(const std::string& key);
  // Back to the defaults (tests).
  static void Reset();
};
