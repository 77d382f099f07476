#pragma once
// What the hero asks of subsystems that are built around it (the follow
// camera, the run end, the race room, sound, the text table, the booster
// buttons, the goal panels). Each is bound by its owner; an empty one does
// nothing, so the hero runs alone in tests and before those parts exist.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"

struct HeroLinks {
  // Follow camera: back to the normal lag; set the lag (seconds); the normal
  // lag; lower the camera's pitch by some degrees, not below 0.
  static inline std::function<void()> resetTimeFollow;
  static inline std::function<void(float)> setTimeFollow;
  static inline std::function<float()> originTimeFollow;
  static inline std::function<void(float degrees)> lowerCameraPitch;
  // Plays a sound clip once on a free sound player.
  static inline std::function<void(const std::string& clip)> playAudioClip;
  // Ends the run without the save-me offer.
  static inline std::function<void()> handleGameOver;
  // Leaves the online race room.
  static inline std::function<void()> resetRoom;
  // Offers or locks the head-start booster.
  static inline std::function<void(bool)> setAllowHoverbike;
  // A shown text by its name in the current language; empty when unknown
  // (the name is shown then, so a missing text is seen).
  static inline std::function<std::string(const std::string& textName)> localizedText;
  // Refill the goal panels; hide the challenge panel again a little later.
  static inline std::function<void()> updateValueMissions;
  static inline std::function<void()> updateValueChallenge;
  static inline std::function<void(float delay)> hideChallengeLater;
  // Fires an animator trigger ("TriOpen") on an object.
  static inline std::function<void(engine::GameObject&, const std::string&)> fireTrigger;
  // True while a jetpack or hoverbike countdown panel is shown: the hero
  // then stays up at the top of its climb.
  static inline std::function<bool()> flightPanelShown;

  // The hoverboard's sparks on a wall ride (left side when true).
  static inline std::function<void(bool left)> playSparksSkis;
  // Balloon landing on `ground`: the balloon stays there and goes later.
  static inline std::function<void(engine::GameObject& ground)> landBalloon;
  // Cancels the online race room when a race run ends.
  static inline std::function<void()> cancelRoom;

  // Empties every link (each test starts clean).
  static void Clear() {
    resetTimeFollow = nullptr;
    setTimeFollow = nullptr;
    originTimeFollow = nullptr;
    lowerCameraPitch = nullptr;
    playAudioClip = nullptr;
    handleGameOver = nullptr;
    resetRoom = nullptr;
    setAllowHoverbike = nullptr;
    localizedText = nullptr;
    updateValueMissions = nullptr;
    updateValueChallenge = nullptr;
    hideChallengeLater = nullptr;
    fireTrigger = nullptr;
    flightPanelShown = nullptr;
    playSparksSkis = nullptr;
    landBalloon = nullptr;
    cancelRoom = nullptr;
  }
};
