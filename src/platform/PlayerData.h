#pragma once
// Puts the player's data folder to use for one run: opens the settings store
// there and binds the device identity kept there. Undoes both on destruction.
#include <string>

#include "platform/Device.h"
#include "platform/SettingsStore.h"

namespace platform {

class PlayerData {
 public:
  explicit PlayerData(const std::string& dataDir);
  ~PlayerData();
  PlayerData(const PlayerData&) = delete;
  PlayerData& operator=(const PlayerData&) = delete;

  SettingsStore& Store() { return store_; }
  FileDeviceIdentity& Identity() { return identity_; }

 private:
  SettingsStore store_;
  FileDeviceIdentity identity_;
};

}  // namespace platform
