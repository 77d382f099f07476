#include "game/screens/LoadDataGame.h"

#include "engine/core/Time.h"
#include "game/base/Modules.h"
#include "platform/SettingsStore.h"

void LoadDataGame::StartSequence() {
  // Desktop builds have no screen-sleep setting to restore.
  engine::Time::SetTimeScale(1.0f);

  platform::SettingsStore& store = platform::SettingsStore::Current();
  Modules::totalUseGame = store.GetInt("SaveTotalUseGame", 0);
  if (Modules::totalUseGame == 0) {
    // Both reward cooldowns count from the first launch.
    Modules::SaveNewDateTime("GetSkis");
    Modules::SaveNewDateTime("GetKey");
  }
  Modules::totalUseGame += 1;
  if (Modules::totalUseGame > kMaxLaunches) Modules::totalUseGame = kMaxLaunches;
  store.SetInt("SaveTotalUseGame", Modules::totalUseGame);
  store.Save();

  Modules::LoadDataSave();
}

void LoadDataGame::OnCreate() {
  StartSequence();
  Modules::listResources = listResources;
}
