#pragma once
// A clean registry, a fresh data folder, a fixed clock and a device whose
// language the test chooses. Start() is one launch of the game.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "game/screens/LoadDataGame.h"
#include "platform/Device.h"
#include "platform/PlayerData.h"
#include "platform/TempDir.h"

struct FakeLanguage : platform::DeviceLanguage {
  int language = platform::kLangEnglish;
  int SystemLanguage() override { return language; }
};

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
    if (!GameTexts::Has("topNoName")) GameTexts::LoadFolder(std::string(ZEM_SOURCE_CONTENT_DIR) + "/texts");
    data = std::make_unique<platform::PlayerData>(dir.path.string());
    platform::Device::SetLanguage(&language);
    engine::Clock::SetFixed(kToday);
    engine::Random::Seed(1);
  }
  void TearDown() override {
    engine::Clock::Release();
    platform::Device::SetLanguage(nullptr);
    data.reset();
    Modules::ResetToDefaults();
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
  }

  // A new process: registry and key as at start, then the start sequence.
  void Start() {
    Modules::ResetToDefaults();
    SaveLoadData::khoaBiMat = SaveLoadData::kStartingKey;
    LoadDataGame::StartSequence();
  }
  platform::SettingsStore& Store() { return data->Store(); }

  static constexpr engine::DateTime kToday{2026, 12, 23, 14, 30, 5};
  TempDir dir;
  std::unique_ptr<platform::PlayerData> data;
  FakeLanguage language;
  engine::World world;
};
