#pragma once
// The legacy clip player: clips by name, each with its own speed, time and
// wrap mode; one clip plays at a time (playing one stops the others).
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animated.h"
#include "engine/anim/AnimationClip.h"

namespace engine {

// The per-clip playing state.
struct AnimationState {
  std::string name;
  float time = 0.0f;   // seconds into the clip
  float speed = 1.0f;  // time runs at this rate
  WrapMode wrapMode = WrapMode::Once;
  bool playing = false;
  float length() const { return binding.clip() ? binding.clip()->length : 0.0f; }
  ClipBinding binding;
};

// A component holding clips that several players share, usually on a
// template: players name it in their "library" field.
class ClipLibrary : public Component {
  ZEM_COMPONENT(ClipLibrary)
  static void Declare(TypeBuilder<ClipLibrary>& t) { t.Field("clips", &ClipLibrary::clips); }
  std::vector<ClipHandle> clips;
};

class Animation : public Animated {
  ZEM_COMPONENT(Animation)
  static void Declare(TypeBuilder<Animation>& t) {
    t.Field("clips", &Animation::clips);
    t.Field("library", &Animation::library);
    t.Field("clip", &Animation::clip);
    t.Field("playAutomatically", &Animation::playAutomatically);
    t.Field("unscaledTime", &Animation::unscaledTime);
  }
  std::vector<ClipHandle> clips;
  Ref<GameObject> library;  // an object with a ClipLibrary; its clips are added
  std::string clip;         // the default clip
  bool playAutomatically = false;

  // Starts a clip from its current time (0 unless set), stopping the others.
  // Playing the clip that already plays changes nothing. False when missing.
  bool Play(std::string_view name);
  bool Play() { return Play(clip); }
  // Plays a clip from its start at a speed, looping or once. False when missing.
  bool PlayFromStart(std::string_view name, float speed, bool loop);
  // Stops and rewinds every clip, or one.
  void Stop();
  void Stop(std::string_view name);
  bool IsPlaying() const;
  bool IsPlaying(std::string_view name) const;
  // The clip playing now, or "".
  const std::string& PlayingName() const;
  // The state of a clip (speed, time, wrap mode), or null when missing.
  AnimationState* GetState(std::string_view name);
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  bool HasClip(std::string_view name) const;
  float ClipLength(std::string_view name) const;
  // Adds (or replaces) a clip by its name.
  void AddClip(const ClipHandle& c);

  void OnCreate() override;
  void OnEnable() override;
  void Advance(float seconds) override;

 private:
  std::vector<AnimationState> states_;
};

}  // namespace engine
