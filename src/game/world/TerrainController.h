#pragma once
// The endless world: a row of pooled segments laid end to end along z that
// moves towards and past the hero, who stays near z = 0. Also owns the run's
// speed steps, the distance score, the score-to-beat marker, the bonus-road
// scene switch, the crash slide and the saved terrain state.
//
// Sections: fields | hooks to other subsystems | routines.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/base/Modules.h"

class CreatePoolTerrains;
class TerrainInformation;

class TerrainController : public engine::Component {
  ZEM_COMPONENT(TerrainController)
  static void Declare(engine::TypeBuilder<TerrainController>& t);

  // ---- fields, in declaration order
  int indexScenesNow = 0;
  std::vector<int> listIndexScenesNormal;
  std::vector<int> listIndexScenesBonus;
  int maxShowTerrainFront = 4;
  int maxShowTerrainBack = 4;
  int originMaxShowFront = 4;
  int originMaxShowBack = 4;
  int runFront = 1;  // 1 normal, -1 bonus scene laid backwards
  std::vector<engine::Ref<engine::GameObject>> listShowTerrain;
  int runCodeTerrain = 0;
  float pointCodeTerrain = 0.0f;
  std::string listCodeTerrain;
  float numEditSpeed = 0.75f;
  float pointBySpeed = 1.0f;
  float timeChangeSpeed = 3.0f;
  float stepSpeedMove = 0.001f;
  float destanShowMore = 15.0f;
  engine::Ref<engine::GameObject> effectAvatar;
  engine::Ref<engine::GameObject> containEffectAvatar;
  engine::Ref<CreatePoolTerrains> poolTerrains;
  float oldSpeedGame = 1.0f;
  int oldIndexScenesNow = -1;
  float pointFirst = 0.0f;
  float distanEffect = 3.0f;
  float speedEffect = 0.25f;
  float oldTimeEffect = 0.0f;
  float oldTimeLoad = 0.0f;

  // The main camera's controller (there is one), for UpdateIndexRunTerrain.
  static inline engine::Ref<TerrainController> mainTerrain;
  // The road's speed towards the hero, units per second: the scene's speed
  // factor times the run speed times the power-up factor.
  float RunSpeed() const { return numEditSpeed * Modules::speedGame * Modules::speedAddMoreUse; }
  // The main terrain's speed, never backwards; 0 without a terrain. What the
  // autopilot plans with and the run line counts as distance.
  static float MainRunSpeed() {
    const TerrainController* t = mainTerrain.Get();
    return t ? t->numEditSpeed * Modules::speedGame * std::max(Modules::speedAddMoreUse, 0.0f) : 0.0f;
  }

  // ---- routines
  void OnCreate() override;
  void OnDestroy() override;
  void OnLateUpdate() override;
  void ResetTerrain();
  void SetNewScene(int indexScene);
  void SetBonusScene();
  void AddNewTerrain(bool handleSafe);
  void UpdateSpeedMap();
  void UpdateSpeedBack();
  // (scene, code position of the first shown segment, its z, hero ground).
  engine::Vec4 GetPointRunTerrain();
  void GetListCodeTerrainNow();
  void CreateEffectAvatar(const std::string& picture, const std::string& caption);
  // Makes the hidden copies of effectAvatar that CreateEffectAvatar shows
  // (called by ResetTerrain): a copy made in play would allocate.
  void PrepareEffectAvatar(int count);
  void LoadImage(const std::string& url);
  // Saves the terrain state of the main controller through the profile.
  static void UpdateIndexRunTerrain();
  // Deactivates every shown segment and empties the row.
  void HideShownTerrains();

  // The score label's text: rounded, left-padded with "0" to 7 digits.
  static void FormatScore(float score, char (&out)[24]);

 private:
  CreatePoolTerrains* Pool();
  void UpdateHighScoreMarker();
  engine::GameObject* NewEffectAvatar(double freeAt);
  struct EffectCopy {
    engine::Ref<engine::GameObject> copy;
    double freeAt;  // world time its hide is done
  };
  std::vector<EffectCopy> effectCopies_;
  long shownScore_ = -1;
  long shownDifference_ = -1;
};
