#include "game/screens/LoadDataGame.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/base/DeviceKey.h"
#include "game/base/Modules.h"
#include "platform/SettingsStore.h"

void LoadDataGame::StartSequence() {
  // Desktop builds have no screen-sleep setting to restore.
  engine::Time::SetTimeScale(1.0f);

  // Before anything is written: a store the device's key does not open is
  // kept aside first, launch counter and all.
  DeviceKey::Apply();

  platform::SettingsStore& store = platform::SettingsStore::Current();
  // Clamped before counting: a stored count at the int limit must not wrap.
  Modules::totalUseGame = std::clamp(store.GetInt("SaveTotalUseGame", 0), 0, kMaxLaunches);
  if (Modules::totalUseGame == 0) {
    // Both reward cooldowns count from the first launch.
    Modules::SaveNewDateTime("GetSkis");
    Modules::SaveNewDateTime("GetKey");
  }
  Modules::totalUseGame = std::min(Modules::totalUseGame + 1, kMaxLaunches);
  store.SetInt("SaveTotalUseGame", Modules::totalUseGame);
  store.Save();

  Modules::LoadDataSave();
}

void LoadDataGame::OnCreate() {
  StartSequence();
  Modules::listResources = listResources;
}
