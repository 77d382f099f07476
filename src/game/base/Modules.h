#pragma once
// The game-state registry: every value more than one object needs, as
// class-level values, with a few utility routines. There is no instance.
//
// Sections: value lists (balances | run | power-ups | constants | working
// values | settings | terrain | goals | online | addresses | scene
// references) | hooks filled by later subsystems | routines (utilities,
// profile load and save).
//
// Each value list below is written once, as NAME(type, field, default), and
// expanded twice: into the declarations and into ResetToDefaults(), so the
// defaults cannot drift apart.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/base/GoalClasses.h"
#include "game/base/StatusGame.h"
#include "game/base/TypeItems.h"

using GameObjectRef = engine::Ref<engine::GameObject>;
using StringList = std::vector<std::string>;
using ObjectList = std::vector<GameObjectRef>;

// Balances and profile values. The profile load replaces these with its own
// load defaults (a new player has 0 keys and 3 head starts).
#define ZEM_MODULES_BALANCES(X)                    \
  X(int, versionCode, 2)                           \
  X(int, totalKey, 10)                             \
  X(int, totalCoin, 0)                             \
  X(float, totalScore, 100.0f)                     \
  X(int, totalSkis, 5)                             \
  X(int, totalScoreBooster, 0)                     \
  X(int, totalHeadStart, 0)                        \
  X(int, maxHoverboard, 9999)                      \
  X(int, maxHeadstart, 10)                         \
  X(int, maxScorebooster, 7)                       \
  X(int, totalBoxBank, 0)                          \
  X(std::string, codeHeroUse, "001")               \
  X(std::string, codeSkisUse, "001")               \
  X(StringList, listHeroUnlock, StringList{"001"}) \
  X(StringList, listSkisUnlock, StringList{"001"}) \
  X(std::string, codeSkisReward, "002")            \
  X(std::string, codeHeroReward, "002")            \
  X(int, levelUpgradePower, 0)                     \
  X(int, levelUpgradeMagnet, 0)                    \
  X(int, levelUpgradeRocket, 0)                    \
  X(int, levelUpgradeXPoint, 0)                    \
  X(int, levelUpgradeCable, 0)                     \
  X(int, levelUpgradeSkis, 0)                      \
  X(int, maxLevelItem, 10)                         \
  X(int, totalUseGame, 0)                          \
  X(int, clickRate, 0)                             \
  X(int, bonusFirst, 0)                            \
  X(int, bonusWin, 0)                              \
  X(int, totalWin, 0)                              \
  X(std::string, bonusFacebook, "No")              \
  X(int, coinMaxInvite, 5000)                      \
  X(int, coinBonusInvite, 300)

// Values of the current run.
#define ZEM_MODULES_RUN(X)                                             \
  X(float, speedGame, 0.78f)                                           \
  X(float, maxSpeedGame, 1.5f)                                         \
  X(float, speedAddMoreUse, 1.0f)                                      \
  X(float, moreSpeedAni, 0.0f)                                         \
  X(float, maxSpeedAni, 1.75f)                                         \
  X(int, coinPlayer, 0)                                                \
  X(float, scorePlayer, 0.0f)                                          \
  X(float, totalScoreNow, 0.0f)                                        \
  X(int, xPointPlayer, 1)                                              \
  X(int, numberXpoint, 1)                                              \
  X(int, timeSaveMe, 0)                                                \
  X(int, totalMysteryBox, 0)                                           \
  X(bool, showScorePlay, false)                                        \
  /* banked before the first-game-over box: 1, or 2 with a new best */ \
  X(int, runBanked, 0)                                                 \
  X(bool, autoTapPlay, false)                                          \
  X(std::string, nextPageOpenBox, "ShowAchievement")                   \
  X(bool, startBonusRoad, false)                                       \
  X(int, distanceEnemy, 1)                                             \
  X(bool, runAffterDownBonus, false)                                   \
  X(bool, runGameOverEffect, false)                                    \
  X(bool, getPointFirst, false)                                        \
  X(bool, startViewOnline, false)                                      \
  X(StatusGame, statusGame, StatusGame::menu)

// Power-up flags and base durations (x, y) in seconds.
#define ZEM_MODULES_POWERUPS(X)                             \
  X(bool, useSkis, false)                                   \
  X(bool, usePower, false)                                  \
  X(bool, useMagnet, false)                                 \
  X(bool, useRocket, false)                                 \
  X(bool, useJumper, false)                                 \
  X(bool, useXPoint, false)                                 \
  X(bool, useCable, false)                                  \
  X(bool, useBonus, false)                                  \
  X(engine::Vec2, timeUseSkis, engine::Vec2(10.0f, 12.0f))  \
  X(engine::Vec2, timeUsePower, engine::Vec2(5.0f, 10.0f))  \
  X(engine::Vec2, timeUseMagnet, engine::Vec2(5.0f, 10.0f)) \
  X(engine::Vec2, timeUseRocket, engine::Vec2(5.0f, 10.0f)) \
  X(engine::Vec2, timeUseXPoint, engine::Vec2(5.0f, 10.0f)) \
  X(engine::Vec2, timeUseCable, engine::Vec2(5.0f, 10.0f))  \
  X(float, timeAddPerLevel, 3.0f)                           \
  X(bool, allowUseHoverbike, true)                          \
  X(float, speedAddUseRocket, 2.0f)

// Tuning constants: never changed by code.
#define ZEM_MODULES_CONSTANTS(X)                             \
  X(int, timeFarEnemy, 5)                                    \
  X(float, speedSlowCollider, 0.0f)                          \
  X(float, rangeReborn, 100.0f)                              \
  X(float, rangeRunObj, 100.0f)                              \
  X(float, rangeShowCoin, 50.0f)                             \
  X(float, rangeTakeOff, 30.0f)                              \
  X(float, rangeHireBack, 10.0f)                             \
  X(float, timeShowChest, 1.5f)                              \
  X(engine::Vec2, KTCScenes, engine::Vec2(480.0f, 800.0f))   \
  X(float, requestTime, 0.1f)                                \
  X(float, maxTime, 10.0f)                                   \
  X(float, maxPitchCoin, 0.95f)                              \
  X(float, minPitchCoin, 0.75f)                              \
  X(float, numChangePith, 0.04f)                             \
  X(int, timeShowInterstitial, 2)                            \
  X(engine::Vec2, numberSkisBonus, engine::Vec2(1.0f, 3.0f)) \
  X(engine::Vec2, numberKeyBonus, engine::Vec2(1.0f, 2.0f))

// Working values of the sound, run end, rewards and tutorial.
#define ZEM_MODULES_WORKING(X)             \
  X(float, pitchCoin, 0.95f)               \
  X(float, oldTime, 0.0f)                  \
  X(float, oldTimePlayCoin, 0.0f)          \
  X(int, runTimeShowInterstitial, 0)       \
  X(std::string, itemBonusViewAds, "Skis") \
  X(int, oldTypeMessage, 2)                \
  X(std::string, gameGuide, "YES")         \
  X(int, stepGuide, 0)

// Settings the player changes (persisted by the profile).
#define ZEM_MODULES_SETTINGS(X) \
  X(int, indexLanguage, 0)      \
  X(int, autoCheckLang, 1)      \
  X(int, volumeBackground, 1)   \
  X(int, volumeAction, 1)       \
  X(int, reducedEffect, 0)      \
  X(int, skyEffect, 0)          \
  X(int, valueSensitivity, 60)  \
  X(int, countryEnemy, 1)       \
  X(int, curvedWorld, 1)

// The saved terrain position (persisted).
#define ZEM_MODULES_TERRAIN(X)     \
  X(int, indexTypeTerrain, 0)      \
  X(int, indexRunTerrain, 0)       \
  X(float, pointRunTerrain, 0.0f)  \
  X(float, pointHeroTerrain, 0.0f) \
  X(std::string, listCodeTerrain, "")

// Missions and challenges.
#define ZEM_MODULES_GOALS(X)                            \
  X(std::vector<ListMissionsClass>, listMissions, {})   \
  X(std::vector<ListChallengeClass>, listChallenge, {}) \
  X(bool, newMissions, false)                           \
  X(bool, newChallenge, false)                          \
  X(std::string, dataMissionsUse, "")                   \
  X(std::string, dataChallengeUse, "")                  \
  X(std::string, dataMissionsNew, "")                   \
  X(std::string, dataChallengeNew, "")                  \
  X(std::string, dataMissionsOld, "")                   \
  X(std::string, dataChallengeOld, "")                  \
  X(int, indexItemMissions, 0)                          \
  X(int, totalItemMissions, 0)                          \
  X(int, runItemMissions, 0)                            \
  X(int, indexBonusMissions, 0)                         \
  X(int, totalBonusMissions, 0)                         \
  X(int, indexBonusChallenge, 0)                        \
  X(int, totalBonusChallenge, 0)                        \
  X(StringList, listTextRequire, {})                    \
  X(StringList, listTextColect, {})                     \
  X(bool, autoGetMissions, true)                        \
  X(bool, autoGetChallenge, true)

// Social network and online race.
#define ZEM_MODULES_ONLINE(X)                                                              \
  X(std::string, fbID, "")                                                                 \
  X(std::string, fbName, "Null")                                                           \
  X(std::string, fbLinkAvatar, "Null")                                                     \
  X(Picture, fbMyAvatar, "")                                                               \
  X(Picture, fbEnemyAvatar, "")                                                            \
  X(StringList, fbAvatarEnemy, {})                                                         \
  X(StringList, fbNameEnemy, {})                                                           \
  X(std::vector<float>, fbHighScore, {})                                                   \
  X(std::string, namePlayOnline, "")                                                       \
  X(std::string, nameRoomOnline, "")                                                       \
  X(StringList, listNamePlayer, {})                                                        \
  X(int, winNow, 0)                                                                        \
  X(int, loseNow, 0)                                                                       \
  X(int, failNow, 0)                                                                       \
  X(engine::Color, colorListLine, engine::Color(0.9215686f, 0.9215686f, 0.9215686f, 1.0f)) \
  X(GameObjectRef, facebookController, {})                                                 \
  X(GameObjectRef, networkManager, {})

// Web service addresses, built from the two base addresses (settings; see
// SetServiceAddresses).
#define ZEM_MODULES_ADDRESSES(X)                                                                       \
  X(std::string, linkPost, std::string(kScoreServiceBase) + "/PostScoreZR.php")                        \
  X(std::string, linkGet, std::string(kScoreServiceBase) + "/GetScoreZR.php")                          \
  X(std::string, linkGetCountry, std::string(kScoreServiceBase) + "/GetScoreCountryZR.php")            \
  X(std::string, linkGetDataMultiplayer, std::string(kScoreServiceBase) + "/GetDataMultiplayerZR.php") \
  X(std::string, linkGetMissions, std::string(kScoreServiceBase) + "/GetMissions.php")                 \
  X(std::string, linkGetChallenge, std::string(kScoreServiceBase) + "/GetChallenge.php")               \
  X(std::string, linkChange, std::string(kLinkServiceBase) + "/Others/ChangeLink.php")                 \
  X(std::string, linkIconGame, std::string(kLinkServiceBase) + "/Others/IconGame.png")                 \
  X(std::string, linkStoreGame, "?index=0")

// References to scene objects and assets. The objects belong to the scene;
// an empty reference is skipped by every routine here.
#define ZEM_MODULES_SCENE(X)                   \
  X(GameObjectRef, mainCharacter, {})          \
  X(GameObjectRef, itemShoeLeft, {})           \
  X(GameObjectRef, itemShoeRight, {})          \
  X(GameObjectRef, itemMagnet, {})             \
  X(GameObjectRef, itemRocket, {})             \
  X(GameObjectRef, itemCable, {})              \
  X(GameObjectRef, textCoinPlay, {})           \
  X(GameObjectRef, textScorePlay, {})          \
  X(GameObjectRef, textXPointPlay, {})         \
  X(GameObjectRef, textHighScore, {})          \
  X(GameObjectRef, panelEffectAddPoint, {})    \
  X(GameObjectRef, panelHighScoreNow, {})      \
  X(GameObjectRef, panelViewEnemy, {})         \
  X(GameObjectRef, panelGameGuide, {})         \
  X(GameObjectRef, panelMissions, {})          \
  X(GameObjectRef, panelChallenge, {})         \
  X(GameObjectRef, panelBonus, {})             \
  X(GameObjectRef, panelCrackGlass, {})        \
  X(GameObjectRef, panelBGEffectBonus, {})     \
  X(GameObjectRef, panelTextEffectBonus, {})   \
  X(GameObjectRef, panelTextEffectWinLose, {}) \
  X(GameObjectRef, panelFakeCity, {})          \
  X(GameObjectRef, parentResultOnline, {})     \
  X(GameObjectRef, containMesItems, {})        \
  X(GameObjectRef, containButtonBuy, {})       \
  X(GameObjectRef, containEffectAddPoint, {})  \
  X(GameObjectRef, panelShowEatItemsLeft, {})  \
  X(GameObjectRef, panelShowEatItemsRight, {}) \
  X(GameObjectRef, mesSaveMeBox, {})           \
  X(GameObjectRef, mesNotEnoughKey, {})        \
  X(GameObjectRef, bonusFirstBox, {})          \
  X(GameObjectRef, resultOnlineBox, {})        \
  X(GameObjectRef, containMainGame, {})        \
  X(GameObjectRef, containHeroConstruct, {})   \
  X(GameObjectRef, containAchievement, {})     \
  X(GameObjectRef, containShopItem, {})        \
  X(GameObjectRef, containHighScore, {})       \
  X(GameObjectRef, containOpenBox, {})         \
  X(GameObjectRef, parReborn, {})              \
  X(GameObjectRef, parSkisCollider, {})        \
  X(GameObjectRef, parSpeedFly, {})            \
  X(GameObjectRef, listResources, {})          \
  X(GameObjectRef, poolTerrains, {})           \
  X(GameObjectRef, poolOthers, {})             \
  X(ObjectList, listHeroUse, {})               \
  X(ObjectList, listSkisUse, {})               \
  X(std::vector<Picture>, listIconItem, {})    \
  X(std::vector<Picture>, listIconBonus, {})   \
  X(Picture, iconHeadStart, "")                \
  X(Picture, iconScoreBooster, "")             \
  X(Picture, iconAvatarNull, "")               \
  X(ObjectList, audioSource, {})               \
  X(SoundClip, audioBackgrond, "")             \
  X(SoundClip, audioRoadBonus, "")             \
  X(SoundClip, audioButton, "")                \
  X(SoundClip, audioTapPlay, "")               \
  X(SoundClip, audioOpenBox, "")               \
  X(SoundClip, audioSwipeMove, "")             \
  X(SoundClip, audioSwipeUp, "")               \
  X(SoundClip, audioSwipeDown, "")             \
  X(SoundClip, audioUpSkis, "")                \
  X(SoundClip, audioCollider, "")              \
  X(SoundClip, audioColliderDie, "")           \
  X(SoundClip, audioSurprise, "")              \
  X(SoundClip, audioShowMessage, "")           \
  X(SoundClip, audioRocket, "")                \
  X(SoundClip, audioCable, "")                 \
  X(SoundClip, audioTrapoline, "")             \
  X(SoundClip, audioBrokenGlass, "")           \
  X(SoundClip, audioParReborn, "")             \
  X(SoundClip, audioParColSkis, "")            \
  X(SoundClip, audioBonusText, "")             \
  X(SoundClip, audioEatBonusBox, "")           \
  X(SoundClip, audioPoStart, "")               \
  X(SoundClip, audioPoNear, "")                \
  X(SoundClip, audioPoFar, "")

#define ZEM_MODULES_ALL(X)                                                                        \
  ZEM_MODULES_BALANCES(X)                                                                         \
  ZEM_MODULES_RUN(X)                                                                              \
  ZEM_MODULES_POWERUPS(X) ZEM_MODULES_CONSTANTS(X) ZEM_MODULES_WORKING(X) ZEM_MODULES_SETTINGS(X) \
      ZEM_MODULES_TERRAIN(X) ZEM_MODULES_GOALS(X) ZEM_MODULES_ONLINE(X) ZEM_MODULES_ADDRESSES(X) ZEM_MODULES_SCENE(X)

class Modules {
 public:
  // Default base addresses of the two web services (settings override them).
  static constexpr const char* kScoreServiceBase = "http://127.0.0.1:8080";
  static constexpr const char* kLinkServiceBase = "http://127.0.0.1:8080";

#define ZEM_MODULES_DECLARE(type, name, value) static inline type name = value;
  ZEM_MODULES_ALL(ZEM_MODULES_DECLARE)
#undef ZEM_MODULES_DECLARE

  // Puts every value above back to its default (each test starts clean).
  static void ResetToDefaults();
  // Rebuilds the service addresses from their base addresses.
  static void SetServiceAddresses(const std::string& scoreServiceBase, const std::string& linkServiceBase);

  // ---- utilities
  static void ResetGame();
  static void RebornGame();
  // Physics steps in `seconds` (32-bit float division, rounded up).
  static int SecondsToTimePerFrame(int seconds);
  // Decimal text to int with no checks: every character adds its distance
  // from '0', so callers pass digits only (and strip a leading '-').
  static int IntParseFast(const std::string& value);
  static engine::GameObject* GetChildObject(engine::GameObject* obj, const std::string& name);
  static void SetAllRenderer(engine::GameObject* obj, const std::vector<std::string>& nameStop, bool on);
  static void SetLayer(engine::GameObject* obj, const std::string& layerName, bool includeChildren);
  // Makes hidden copies for ShowPanelEffectAddPoint ahead of play.
  static void PrepareEffectAddPoint(int count);
  static void ShowPanelEffectAddPoint(int pointAdd, const engine::Vec3& location, engine::GameObject* parent,
                                      float timeDestroy);
  // Sets the text of the label on `label`; no object or no label: skipped.
  static void SetText(engine::GameObject* label, const std::string& text);

  // ---- sound (ModulesAudio.cpp)
  // One-shot: the first idle player of audioSource plays `audio` once, only
  // while volumeAction is on; a coin (typeCoin) sounds at most every 0.1 s,
  // its pitch rising by numChangePith per coin of a streak (a gap of 0.5 s
  // starts it again). All players busy: dropped (a coin's pitch still moves).
  static void PlayAudioClipFree(const SoundClip& audio, bool typeCoin);
  // Loops `audio` from its start on the object's player (one is added when
  // there is none), at volumeBackground.
  static void PlayAudioClipLoop(const SoundClip& audio, engine::GameObject* tran);
  // The share-video button's look: enabled only while a recorded video can
  // be shared (services/ButtonStatus.cpp).
  static void SetStatusButShareVideo(engine::GameObject* objButton);

  // ---- power-ups (PanelShowUseItem.cpp, HeroItems.cpp)
  // A power-up's duration range in seconds, lengthened by its upgrade level.
  static engine::Vec2 GetTimeItemUse(TypeItems codeItem);
  // Starts the kind's countdown panel, or restarts the one already running.
  static void SetPanelShowItem(TypeItems codeItem, const Picture& iconItem);
  // A copy of `item` worn under `parent` by the given name (once); its
  // scale is the template's when autoScale is set. Returns the worn copy.
  static engine::GameObject* SetModelUseItem(engine::GameObject* parent, const std::string& codeBody,
                                             engine::GameObject* item, const std::string& nameItem, bool autoScale);
  static void RemoveModelUseItem(engine::GameObject* parent, const std::string& nameItem);
  // Hides the worn model of that name; returns it, or none.
  static engine::GameObject* HideModelUseItem(engine::GameObject* parent, const std::string& nameItem);
  // Offers or locks the head-start booster: the flag, and the lock picture
  // of the run screen's head-start button. Nothing when it is already so.
  static void SetAllowHoverbike(bool valueSet);
  // Makes, before a run, a put-away copy of every worn model the hero may
  // need and of the countdown panels, so taking power-ups creates nothing.
  static void PrepareUseItems();

  // ---- run end (RunEnd.cpp)
  // Pays 2^timeSaveMe keys and continues the run; false, changing nothing,
  // when the keys are too few.
  static bool HandleReborn();
  static void HandleGameOver();
  static void ShowBonusFirst();
  static void CheckShowAds();
  // typeMessage 0 win, 1 lose; a bonus of 1 or more coins is paid.
  static void ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus);
  // typeMessage 0 win, 1 lose, anything else the bonus road.
  static void ShowMessageBonusRoad(int typeMessage);
  // Pays a goal or bonus-box reward of kind indexBonus (0 coins, 1 keys,
  // 2 hoverboards, 3 head starts, 4 score boosters), stores it and shows it
  // on panelBonus; pointShow is not used.
  static void BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus,
                                     const engine::Vec3& pointShow);

  // ---- goals (progression/ModulesGoals.cpp; lower floors reach them through GameHooks)
  // Progress of the active mission and challenge starts again from nothing;
  // a stored record that does not parse is dropped, with a log line.
  static void ResetMissions();
  static void ResetChallenge();
  // Fill the run-screen panels from the active goals.
  static void UpdateValueMissions();
  static void UpdateValueChallenge();

  // ---- rewards (ModulesRewards.cpp)
  // Pays the cooldown reward that itemBonusViewAds names ("Key", "Skis").
  static void RewardKeysSkis();

  // ---- profile (load once at scene start, then one save per change)
  static void LoadDataSave();
  static void SaveScore();
  static void SaveCoin();
  static void SaveKey();
  static void SaveSkis();
  static void SaveHeadStart();
  static void SaveScoreBooster();
  // Chest boxes bought while there is no mystery-box page to open them.
  static void SaveBoxBank();
  static void SaveBodyHero();
  static void SaveSkisHero();
  // Stores the upgrade level of a kind under its row's key (ItemKinds).
  static void SaveLevelUpgrade(TypeItems kind);
  static void SaveLevelRocket();
  static void SaveLevelPower();
  static void SaveLevelMagnet();
  static void SaveLevelXPoint();
  static void SaveLevelCable();
  static void SaveLevelSkis();
  static void SaveListHeroUnlock();
  static void SaveListSkisUnlock();
  static void SaveBonusFacebook();
  static void SaveCheckLanguage();
  static void SaveRateGame();
  static void SaveCheckInviteFB();
  // ---- social network sharing (ModulesSocial.cpp): share the store link;
  // its answer unlocks the share hero once; true once it is unlocked.
  static void ClickShareFB();
  static void RewardShareFB(const std::string& result);
  static bool CheckReceivedFB();
  static void SaveIndexTypeTerrain();
  static void SaveIndexRunTerrain();
  static void SavePointRunTerrain();
  static void SavePointHeroTerrain();
  static void SaveCodeRunTerrain();
  static void SaveGameGuide();
  static void SaveDataMissions();
  static void SaveDataChallenge();
  static void SaveDataMissionsOld();
  static void SaveDataChallengeOld();
  static void SaveNetworkNamePlay();
  static void SaveNetworkNameRoom();
  static void SaveBonusWinFirst();
  static void SaveSettingValue();
  static void SaveNewDateTime(const std::string& firstSave);
  static engine::DateTime LoadOldDateTime(const std::string& firstSave);
  // The stamp as seconds since the epoch, which time zones and daylight
  // saving do not move; a missing stamp is now.
  static int64_t LoadStampSeconds(const std::string& firstSave);
  static void UpdateValueSensitivity();
  // The swipe-threshold offset for the current valueSensitivity.
  static int SensitivityOffset();
};
