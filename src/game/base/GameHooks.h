#pragma once
// Every call that crosses from a lower floor of the game to a higher one, in
// one list. A floor calls up only through these; the top floor binds them all
// in one place (BindGameHooks, src/game/GameHooksBind.cpp), and Reset()
// empties them all so each test starts clean. A hook that is empty is skipped
// by its caller, so a subsystem runs alone in tests.
//
// Each entry is NAME(signature, need): `needed` hooks must be bound before a
// game runs (RequireBound throws at start, naming them); `pending` hooks stand
// in for a part of the game that is not built yet and stay empty until it is.
//
// Sections: camera | sound and texts | run end and race | interface | world |
// goals and rewards | online | scene
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

#define ZEM_GAME_HOOKS(X)                                                                                        \
  /* ---- camera: back to the normal lag; set the lag (seconds); the normal lag; lower the                       \
     pitch by some degrees, not below 0 */                                                                       \
  X(resetTimeFollow, void(), needed)                                                                             \
  X(setTimeFollow, void(float seconds), needed)                                                                  \
  X(originTimeFollow, float(), needed)                                                                           \
  X(lowerCameraPitch, void(float degrees), needed)                                                               \
  /* ---- sound and texts: one clip on a free player; a text by name in the current                              \
     language ("" when unknown, so the name shows); the new-best caption */                                      \
  X(playAudioClip, void(const std::string& clip), needed)                                                        \
  X(localizedText, std::string(const std::string& textName), needed)                                             \
  X(playHighScore, std::string(), needed)                                                                        \
  X(menuWaitMoment, std::string(int indexLanguage), needed)                                                      \
  /* ---- run end: ends the run without the save-me offer; opens the save-me offer on its                        \
     box; the recording stops at a crash */                                                                      \
  X(handleGameOver, void(), needed)                                                                              \
  X(startSaveMeOffer, void(engine::GameObject & box), needed)                                                    \
  X(stopRecord, void(), needed)                                                                                  \
  /* the run end's interstitial advertisement; the mystery-box and results pages (each                           \
     after its page root was activated): without them a finished run goes home */                                \
  X(showInterstitial, void(), needed)                                                                            \
  X(startOpenBox, void(), needed)                                                                                \
  X(startResults, void(), needed)                                                                                \
  /* ---- interface: fires a "Tri..." trigger;                                                                   \
     true while a jetpack or hoverbike countdown is shown (the hero stays at the top of                          \
     its climb); moves the swipe thresholds by an offset in pixels */                                            \
  X(fireTrigger, void(engine::GameObject & object, const std::string& trigger), needed)                          \
  X(flightPanelShown, bool(), needed)                                                                            \
  X(swipeThresholds, void(int offset), needed)                                                                   \
  X(hideChallengeLater, void(float delay), needed)                                                               \
  /* ---- world: the board's sparks on a wall ride (left side when true); ground height                          \
     under the hero; the chaser of the main screen, or none; resets every collectible of                         \
     a pool; a save-me clears one object near the hero (a barrier's moving parent or a                           \
     collectible); the bonus-road banner (type 2 when the bonus scene ends) */                                   \
  X(playSparksSkis, void(bool left), needed)                                                                     \
  X(groundNear, float(), needed)                                                                                 \
  X(currentChaser, engine::GameObject*(), needed)                                                                \
  X(resetCollectibles, void(engine::GameObject & poolOthers), needed)                                            \
  X(clearForReborn, void(engine::GameObject & object), needed)                                                   \
  X(showMessageBonusRoad, void(int type), needed)                                                                \
  /* balloon landing on `ground`: the balloon stays there and goes later */                                      \
  X(landBalloon, void(engine::GameObject & ground), needed)                                                      \
  /* ---- goals: refill the goal panels; new goals of the day; a paid reward changed                             \
     the booster stock, so the run screen's booster buttons are made again */                                    \
  X(updateValueMissions, void(), needed)                                                                         \
  X(updateValueChallenge, void(), needed)                                                                        \
  X(resetMissions, void(), needed)                                                                               \
  X(resetChallenge, void(), needed)                                                                              \
  X(reCreateButtonItemBuys, void(), needed)                                                                      \
  /* ---- online: the race room is left, or cancelled when a race run ends; the rival                            \
     list held by `listResources` is reloaded; a picture download (`done` gets the                               \
     picture, or "" on failure) */                                                                               \
  X(resetRoom, void(), needed)                                                                                   \
  X(cancelRoom, void(), needed)                                                                                  \
  /* the race's own run: starts as the play button does; the main screen again after the                         \
     result; the in-run controls shown or hidden; the pause button usable (false in a race) */                  \
  X(startRaceRun, void(), needed)                                                                                \
  X(resetMainScreen, void(), needed)                                                                             \
  X(showRunControls, void(bool shown), needed)                                                                   \
  X(enablePause, void(bool usable), needed)                                                                      \
  X(reloadRivals, void(engine::GameObject & listResources), needed)                                              \
  X(downloadPicture, void(const std::string& url, std::function<void(const std::string& picture)> done), needed) \
  /* rivals from social-network friends when countryEnemy is not 1 */                                            \
  X(loadFriendRivals, void(), needed)                                                                           \
  /* ---- recording: a recorded video can be shared now */                                                       \
  X(videoAvailable, bool(), needed)                                                                              \
  /* the language table takes the flags and font sets of the resource holder */                                  \
  X(languageResources, void(engine::GameObject & listResources), needed)                                         \
  /* ---- scene: loads a scene by name at the end of the frame */                                                \
  X(loadScene, void(const std::string& sceneName), needed)

struct GameHooks {
#define ZEM_GAME_HOOK_DECLARE(name, signature, need) static inline std::function<signature> name;
  ZEM_GAME_HOOKS(ZEM_GAME_HOOK_DECLARE)
#undef ZEM_GAME_HOOK_DECLARE

  // Empties every hook.
  static void Reset();
  // Names of the `needed` hooks that are empty.
  static std::vector<std::string> Unbound();
  // Throws engine::UsageError naming every empty `needed` hook.
  static void RequireBound();
  // Names of the `pending` hooks (for the docs and the start-up log).
  static std::vector<std::string> Pending();
};
