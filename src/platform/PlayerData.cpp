#include "platform/PlayerData.h"

#include <filesystem>

namespace platform {

PlayerData::PlayerData(const std::string& dataDir)
    : store_((std::filesystem::path(dataDir) / SettingsStore::kFileName).string()), identity_(dataDir) {
  SettingsStore::SetCurrent(&store_);
  Device::SetIdentity(&identity_);
}

PlayerData::~PlayerData() {
  if (&SettingsStore::Current() == &store_) SettingsStore::SetCurrent(nullptr);
  if (&Device::Identity() == &identity_) Device::SetIdentity(nullptr);
}

}  // namespace platform
