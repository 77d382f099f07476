/*
 * Sets the scrambler key from the device and checks it against the saved values. When values fail
 * and none verifies, a persistent store is set aside under another name; if that cannot be done,
 * only the log tells of it.
 */
#include "game/base/DeviceKey.h"

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "game/base/SaveLoadData.h"
#include "platform/Device.h"
#include "platform/SettingsStore.h"

void DeviceKey::Set() {
  const std::string id = platform::Device::Identity().UniqueIdentifier();
  // A shorter identity is used whole.
  if (!id.empty()) SaveLoadData::khoaBiMat = id.substr(0, 5);
}

void DeviceKey::Apply() {
  SaveLoadData::ResetReports();
  Set();
  const SaveLoadData::KeyCheck c = SaveLoadData::CheckKey(SaveLoadData::khoaBiMat);
  // One verified value is enough to accept the key, however many fail; a check without failures
  // passes too.
  if (c.failed == 0 || c.verified > 0) return;
  platform::SettingsStore& store = platform::SettingsStore::Current();
  const std::string why = "none of its " + std::to_string(c.failed) + " saved values verifies";
  const std::string head = "save store: the device identity (device-id) does not open the profile saved in " +
                           store.Path() + " (" + why + ")";
  if (store.IsPersistent()) {
    // An empty name falls through to the log line below, as a store that does not persist does.
    const std::string kept = store.SetAside("other-identity", why);
    if (!kept.empty()) {
      engine::Log(head + "; kept that store as " + kept +
                  " and started a new profile. To get the old one back, put back the device-id it was saved with "
                  "and rename " +
                  std::filesystem::path(kept).filename().string() + " to " +
                  std::filesystem::path(store.Path()).filename().string());
      return;
    }
  }
  engine::Log(head + "; it shows as a new profile and is not written over");
  // Every value would say the same once more.
  SaveLoadData::ResetReports(false);
}
