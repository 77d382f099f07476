/*
 * Plays an object's clips by name, keeping one playing state per clip name. OnCreate builds the
 * states from the component's own clips and those of its library; Play marks one as playing and
 * rewinds the others. Advance then moves the time each frame, poses the targets through the
 * state's ClipBinding and fires the events passed, giving up for that frame once an event has left
 * the object inactive.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
const std::string kEmpty;

// A library clip is skipped when its name is already in the list, so a component's own "Open" wins
// over the library's.
void AddLibrary(const Ref<GameObject>& library, std::vector<ClipHandle>& clips) {
  if (!library) return;
  if (auto* lib = library->GetComponent<ClipLibrary>())
    for (const ClipHandle& c : lib->clips)
      if (std::none_of(clips.begin(), clips.end(), [&](const ClipHandle& x) { return x && x->name == c->name; }))
        clips.push_back(c);
}
}  // namespace

void Animation::OnCreate() {
  AddLibrary(library, clips);
  states_.clear();
  // Each handle comes from clips itself, so AddClip finds it there and does not push it again,
  // which would invalidate this loop's iterators.
  for (const ClipHandle& c : clips) AddClip(c);
}

void Animation::AddClip(const ClipHandle& c) {
  if (!c) return;
  // A known name keeps its state, with speed, time and playing untouched; only wrap mode and
  // binding are replaced. A new name grows states_, which may move the states, so pointers from an
  // earlier GetState must not be kept across this call.
  AnimationState* s = GetState(c->name);
  if (!s) {
    states_.emplace_back();
    s = &states_.back();
    s->name = c->name;
  }
  s->wrapMode = c->wrap;
  s->binding.Bind(c, gameObject());
  if (std::none_of(clips.begin(), clips.end(), [&](const ClipHandle& x) { return x == c; })) clips.push_back(c);
}

void Animation::OnEnable() {
  Animated::OnEnable();
  // Disabling leaves the playing flag set, so a clip cut off midway goes on from its old time
  // instead of giving way to the default clip.
  if (playAutomatically && !clip.empty() && !IsPlaying()) Play(clip);
}

AnimationState* Animation::GetState(std::string_view name) {
  for (AnimationState& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animation::HasClip(std::string_view name) const {
  for (const AnimationState& s : states_)
    if (s.name == name) return true;
  return false;
}

float Animation::ClipLength(std::string_view name) const {
  for (const AnimationState& s : states_)
    if (s.name == name) return s.length();
  return 0.0f;
}

bool Animation::Play(std::string_view name) {
  AnimationState* target = GetState(name);
  if (!target) return false;
  for (AnimationState& s : states_)
    if (&s != target && s.playing) {
      s.playing = false;
      s.time = 0.0f;
    }
  if (!target->playing) {
    target->playing = true;
    // Poses at once, so the first pose does not wait for the next Advance.
    target->binding.Sample(target->time);
  }
  return true;
}

void Animation::Stop() {
  for (AnimationState& s : states_) {
    s.playing = false;
    s.time = 0.0f;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = GetState(name)) {
    s->playing = false;
    s->time = 0.0f;
  }
}

bool Animation::IsPlaying() const {
  for (const AnimationState& s : states_)
    if (s.playing) return true;
  return false;
}

bool Animation::IsPlaying(std::string_view name) const {
  for (const AnimationState& s : states_)
    if (s.name == name) return s.playing;
  return false;
}

const std::string& Animation::PlayingName() const {
  for (const AnimationState& s : states_)
    if (s.playing) return s.name;
  return kEmpty;
}

void Animation::Advance(float seconds) {
  for (size_t i = 0; i < states_.size(); ++i) {
    AnimationState& s = states_[i];
    if (!s.playing) continue;
    const float len = s.length();
    const float from = s.time;
    float to = from + seconds * s.speed;
    if (s.wrapMode == WrapMode::Loop && len > 0.0f && to >= len) {
      // Fire the rest of this lap, then start the next (a slow frame may span several).
      if (!s.binding.FireEvents(from, len)) return;
      // With len 1, from 0.9 and to 1.2, the events in (0.9, 1] have fired by now. The remainder
      // is 0.2, and starting at -1 lets an event at time 0 fire as well.
      to = std::fmod(to, len);
      if (!s.binding.FireEvents(-1.0f, to)) return;
      s.time = to;
      s.binding.Sample(to);
      continue;
    }
    if (s.wrapMode != WrapMode::Loop && to >= len) {
      // ClampForever comes back here each frame with from equal to len; the range (len, len] is
      // empty, so its last events do not repeat.
      s.time = len;
      s.binding.Sample(len);
      if (s.wrapMode == WrapMode::Once) {
        // Ends rewound, and not playing, before its end routine runs: the
        // routine may start the next clip.
        s.playing = false;
        s.time = 0.0f;
      }
      if (!s.binding.FireEvents(from, len)) return;
      continue;
    }
    // A looping clip of length 0 also lands here, because fmod by 0 gives NaN; its time simply
    // keeps growing.
    s.time = to;
    s.binding.Sample(to);
    if (!s.binding.FireEvents(from, to)) return;
  }
}

bool Animation::PlayFromStart(std::string_view name, float speed, bool loop) {
  AnimationState* state = GetState(name);
  if (!state) return false;
  state->speed = speed;
  // If the clip already plays, Play does not pose it again, and the rewind shows at the next
  // Advance. Speed and wrap mode stay on the state for later calls of Play.
  state->time = 0.0f;
  state->wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
  return Play(name);
}

}  // namespace engine
