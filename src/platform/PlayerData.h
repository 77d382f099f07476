#pragma once
// Puts the player's data folder to use for one run: opens the settings store
// there and binds the device identity kept there. Undoes both on destruction.
#include <string>

#include "platform/Device.h"
#include "platform/SettingsStore.h"

namespace platform {

class PlayerData {
 public:
  // Throws std::runtime_error, changing nothing, when another process holds
  // the store locked: a new profile must not start over the player's own.
  // Access::ReadOnly writes nothing to the folder (tools that only look at
  // a save): neither the store nor a missing device identity.
  explicit PlayerData(const std::string& dataDir, SettingsStore::Options options = {});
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
