/*
 * Opens the store and the identity as members, then publishes both as the process-wide ones.
 */
#include "platform/PlayerData.h"

#include <filesystem>
#include <stdexcept>

namespace platform {

namespace {

FileDeviceIdentity::Options IdentityOptions(const SettingsStore::Options& store) {
  FileDeviceIdentity::Options o;
  o.readOnly = store.access == SettingsStore::Access::ReadOnly;
  return o;
}

}  // namespace

PlayerData::PlayerData(const std::string& dataDir, SettingsStore::Options options)
    : store_((std::filesystem::path(dataDir) / SettingsStore::kFileName).string(), options),
      identity_(dataDir, IdentityOptions(options)) {
  // Checked before anything is published: a throw here leaves the globals as they were.
  if (store_.IsLocked()) throw std::runtime_error("the save store " + store_.Problem());
  SettingsStore::SetCurrent(&store_);
  Device::SetIdentity(&identity_);
}

PlayerData::~PlayerData() {
  // Each global is cleared only if it still points here, so a later replacement survives.
  if (&SettingsStore::Current() == &store_) SettingsStore::SetCurrent(nullptr);
  if (&Device::Identity() == &identity_) Device::SetIdentity(nullptr);
}

}  // namespace platform
