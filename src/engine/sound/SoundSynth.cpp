/*
 * Builds each named clip by adding oscillator and noise voices into a float buffer. Make picks a
 * recipe by exact name, the recipe calls the voice builders (Tone and Whoosh lie beneath the
 * others), and finish scales the result to a chosen peak and moves it into the clip. Times are in
 * seconds; Buf turns them into sample positions and cuts voices off at its end. Noise takes fixed
 * seeds, so a recipe repeats exactly. Since voices simply add up, call order matters only around
 * steps that rewrite the whole buffer, as in Siren and at the end of Music.
 */
#include "engine/sound/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace engine {
namespace {

constexpr float kTau = 6.28318530718f;

// A small writer over a sample buffer: every voice adds into it.
struct Buf {
  int rate;
  std::vector<float> s;
  Buf(int r, float seconds) : rate(r), s(static_cast<size_t>(seconds * r), 0.0f) {}
  float dur() const { return static_cast<float>(s.size()) / rate; }
  // Clamped to 0..size(), so the result serves as a loop bound but need not be a valid index: in a
  // 1 s buffer At(2) gives size().
  size_t At(float t) const { return std::min(s.size(), static_cast<size_t>(std::max(0.0f, t) * rate)); }
};

// Deterministic noise, so a clip is the same on every run.
struct Noise {
  uint32_t state;
  // A zero state would stay zero under the xor shifts, so seed 0 becomes 1.
  explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Maps the 32-bit state onto -1..1.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// The wave functions take a phase in turns, where 1 is a full cycle. This one rises from 0 towards
// 1, jumps to -1 at half a turn and climbs back to 0.
float Saw(float ph) { return 2.0f * (ph - std::floor(ph + 0.5f)); }
float Square(float ph) { return ph - std::floor(ph) < 0.5f ? 1.0f : -1.0f; }
// Starts at -1 and peaks at 1 half a turn later.
float Tri(float ph) { return 4.0f * std::fabs(ph - std::floor(ph + 0.5f)) - 1.0f; }
// Twelve semitones double the frequency: 69 gives 440 Hz, 81 gives 880 Hz.
float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Attack then exponential decay, `decay` seconds to about -60 dB.
float Env(float t, float attack, float decay) {
  if (t < 0.0f) return 0.0f;
  // An attack of 0 never reaches this division, as t is at least 0 here.
  if (t < attack) return t / attack;
  return std::exp(-6.9f * (t - attack) / decay);
}

// A tone whose frequency follows freq(t), with an amplitude envelope.
void Tone(Buf& b, float start, float len, const std::function<float(float)>& freq, float amp, float (*wave)(float),
          float attack, float decay) {
  // Phase is summed step by step, not computed as frequency times t, so a gliding pitch bends
  // without jumps.
  double ph = 0.0;
  const size_t i0 = b.At(start), i1 = b.At(start + len);
  for (size_t i = i0; i < i1; ++i) {
    // The envelope runs on the time since the note began; the tone stops at len even if its decay
    // has not finished.
    const float t = static_cast<float>(i - i0) / b.rate;
    ph += freq(t) / b.rate;
    const float p = static_cast<float>(ph - std::floor(ph));
    b.s[i] += amp * Env(t, attack, decay) * wave(p);
  }
}

float Sine(float ph) { return std::sin(kTau * ph); }

// A bell-like chime: a few inharmonic partials.
void Chime(Buf& b, float start, float hz, float amp, float decay) {
  // Each row is a frequency factor and an amplitude. Higher partials die sooner (decay / factor):
  // with a decay of 0.3 s the 3.01 partial is gone in about 0.1 s.
  const float partials[][2] = {{1.0f, 1.0f}, {2.0f, 0.45f}, {3.01f, 0.25f}, {4.17f, 0.12f}};
  for (auto& p : partials)
    Tone(
        b, start, decay * 1.2f, [=](float) { return hz * p[0]; }, amp * p[1], Sine, 0.003f, decay / p[0]);
}

// Noise through a moving one-pole low-pass: whooshes, roars and hiss.
void Whoosh(Buf& b, float start, float len, float cutFrom, float cutTo, float amp, uint32_t seed, float attack = 0.3f) {
  Noise n(seed);
  float lp = 0.0f, lp2 = 0.0f;
  const size_t i0 = b.At(start), i1 = b.At(start + len);
  for (size_t i = i0; i < i1; ++i) {
    // u runs from 0 to 1 over the sound, so attack here is a fraction of the length, not seconds
    // as in Tone, and must stay below 1.
    const float u = static_cast<float>(i - i0) / static_cast<float>(std::max<size_t>(1, i1 - i0));
    const float cut = cutFrom + (cutTo - cutFrom) * u;
    // One-pole coefficient for this cutoff. It lies between 0 and 1 for a positive cutoff, so the
    // filter cannot run away.
    const float a = 1.0f - std::exp(-kTau * cut / b.rate);
    lp += a * (n.Next() - lp);
    lp2 += a * (lp - lp2);
    // Band-pass-ish: the difference of two low-passes keeps it airy.
    const float env = u < attack ? u / attack : (1.0f - u) / (1.0f - attack);
    b.s[i] += amp * env * (lp - 0.5f * lp2) * 3.0f;
  }
}

// A thud: a sine diving in pitch with a short noise knock.
void Thud(Buf& b, float start, float hz, float amp, float decay, uint32_t seed) {
  // The pitch starts at hz and sinks towards half of it: 150 Hz is down to about 103 Hz after 0.04
  // s and settles near 75 Hz.
  Tone(
      b, start, decay * 1.5f, [=](float t) { return hz * (0.5f + 0.5f * std::exp(-t * 25.0f)); }, amp, Sine, 0.002f,
      decay);
  Whoosh(b, start, 0.06f, 3000.0f, 500.0f, amp * 0.6f, seed, 0.05f);
}

// Plays notes (midi, beats) of a melody with one voice.
void Melody(Buf& b, float start, float beat, std::initializer_list<std::pair<float, float>> notes, float amp,
            float (*wave)(float), float decay) {
  float t = start;
  for (auto [note, beats] : notes) {
    // A note of 0 or less is a rest: nothing sounds, but time still moves on.
    if (note > 0)
      Tone(
          b, t, beats * beat, [hz = MidiHz(note)](float) { return hz; }, amp, wave, 0.005f, decay);
    t += beats * beat;
  }
}

void Siren(Buf& b, float len, float amp, float cutoff, uint32_t seed) {
  // Two tones alternating every 0.35 s, like a patrol car.
  Tone(
      b, 0.0f, len, [](float t) { return std::fmod(t, 0.7f) < 0.35f ? 960.0f : 720.0f; }, amp, Tri, 0.05f, 1e9f);
  // The loop below filters and fades the whole buffer in place, so anything added earlier is
  // changed too. The hiss is added afterwards to stay out of the filter.
  float lp = 0.0f;
  const float a = 1.0f - std::exp(-kTau * cutoff / b.rate);
  for (size_t i = 0; i < b.s.size(); ++i) {
    lp += a * (b.s[i] - lp);
    const float t = static_cast<float>(i) / b.rate;
    // Fades in over 0.1 s and out over the last 0.3 s; the huge decay given to Tone leaves its own
    // level flat after the attack.
    const float fade = std::min(1.0f, std::min(t / 0.1f, (len - t) / 0.3f));
    b.s[i] = lp * fade;
  }
  Whoosh(b, 0.0f, len, 400.0f, 300.0f, amp * 0.1f, seed, 0.5f);
}

// The music: `bars` bars of 4 beats; every voice's tail is wrapped round to
// the start so the loop has no seam.
Buf Music(int rate, float bpm, int bars, const int* roots, float brightness) {
  const float beat = 60.0f / bpm;
  const float len = beat * 4.0f * bars;
  // The extra second is room for sound past the loop end: at 120 bpm four bars take 8 s, in a 9 s
  // buffer.
  Buf b(rate, len + 1.0f);
  Noise n(7);
  for (int bar = 0; bar < bars; ++bar) {
    const float t0 = bar * 4.0f * beat;
    const float root = static_cast<float>(roots[bar % 4]);
    for (int q = 0; q < 8; ++q) {  // bass in eighths
      // Two octaves below the root, with every fourth eighth a fifth higher: root 57 plays 33, 33,
      // 33, 40.
      const float note = root - 24.0f + (q % 4 == 3 ? 7.0f : 0.0f);
      Tone(
          b, t0 + q * beat * 0.5f, beat * 0.5f, [=](float) { return MidiHz(note); }, 0.22f, Square, 0.005f,
          beat * 0.4f);
    }
    for (int k : {0, 4, 7})  // a pad chord per bar
      Tone(
          b, t0, beat * 4.0f, [=](float) { return MidiHz(root + k); }, 0.05f, Saw, 0.05f, beat * 4.0f);
    for (int q = 0; q < 16; ++q) {  // arpeggio in sixteenths
      const int steps[] = {0, 4, 7, 12, 7, 4, 0, 7};
      const float note = root + 12.0f + steps[q % 8];
      Tone(
          b, t0 + q * beat * 0.25f, beat * 0.25f, [=](float) { return MidiHz(note); }, 0.05f * brightness, Tri, 0.003f,
          beat * 0.3f);
    }
    for (int q = 0; q < 4; ++q) {  // kick on the beat, hat off the beat
      Thud(b, t0 + q * beat, 110.0f, 0.35f, 0.18f, 11u + static_cast<uint32_t>(q));
      // n is never advanced, so the hats take seeds 7 to 10 in each bar and repeat exactly.
      Whoosh(b, t0 + (q + 0.5f) * beat, 0.05f, 9000.0f, 7000.0f, 0.08f * brightness, n.state + q, 0.1f);
    }
  }
  // Fold the tail past the loop end back onto the start.
  const size_t loopN = b.At(len);
  // Sample loopN is added to sample 0, the next to sample 1 and so on. The buffer is then cut to
  // the exact loop length, so its end meets its start on the beat.
  for (size_t i = loopN; i < b.s.size(); ++i) b.s[i - loopN] += b.s[i];
  b.s.resize(loopN);
  return b;
}

// Scales up as well as down, so the loudest sample sits at peak. Silence is left alone, as it
// would divide by zero.
void Normalize(std::vector<float>& s, float peak) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0.0f)
    for (float& v : s) v *= peak / m;
}

}  // namespace

const std::vector<std::string>& SoundSynth::ClipNames() {
  // Each name here needs a branch in Make with the very same spelling; without one Sound::Clip has
  // no built-in sound for it.
  static const std::vector<std::string> names = {
      "audioBackgrond",   "audioRoadBonus",   "audioButton",      "audioTapPlay",    "audioOpenBox",
      "audioSwipeMove",   "audioSwipeUp",     "audioSwipeDown",   "audioUpSkis",     "audioCollider",
      "audioColliderDie", "audioSurprise",    "audioShowMessage", "audioRocket",     "audioCable",
      "audioTrapoline",   "audioBrokenGlass", "audioParReborn",   "audioParColSkis", "audioBonusText",
      "audioEatBonusBox", "audioPoStart",     "audioPoNear",      "audioPoFar",      "EatCoin"};
  return names;
}

// Keep in step with the branches of Make that call Music.
bool SoundSynth::IsLoop(const std::string& name) { return name == "audioBackgrond" || name == "audioRoadBonus"; }

AudioClip SoundSynth::Make(const std::string& name, int rate) {
  AudioClip clip;
  clip.name = name;
  clip.sampleRate = rate;
  // Sets the final level, so the amplitudes inside a recipe only balance its voices against each
  // other. The samples are moved out, which leaves b unusable afterwards.
  auto finish = [&](Buf& b, float peak) {
    Normalize(b.s, peak);
    clip.samples = std::move(b.s);
    return clip;
  };
  if (name == "audioBackgrond") {
    const int roots[] = {57, 53, 60, 55};  // Am F C G
    Buf b = Music(rate, 120.0f, 4, roots, 1.0f);
    return finish(b, 0.7f);
  }
  if (name == "audioRoadBonus") {
    const int roots[] = {60, 64, 65, 67};  // brighter and faster
    Buf b = Music(rate, 150.0f, 4, roots, 1.6f);
    return finish(b, 0.7f);
  }
  if (name == "EatCoin") {  // two quick bell notes, B5 then E6
    Buf b(rate, 0.45f);
    Chime(b, 0.0f, 987.8f, 0.5f, 0.12f);
    // Starts at 0.07 s and lasts 0.3 * 1.2 = 0.36 s, so it ends at 0.43 s, inside the buffer.
    Chime(b, 0.07f, 1318.5f, 0.6f, 0.3f);
    return finish(b, 0.8f);
  }
  if (name == "audioButton") {
    Buf b(rate, 0.09f);
    Tone(
        b, 0.0f, 0.09f, [](float t) { return 1200.0f - 4000.0f * t; }, 0.6f, Sine, 0.002f, 0.05f);
    return finish(b, 0.7f);
  }
  if (name == "audioTapPlay") {
    Buf b(rate, 0.5f);
    Melody(b, 0.0f, 0.1f, {{72, 1}, {79, 3}}, 0.4f, Tri, 0.25f);
    Whoosh(b, 0.0f, 0.3f, 800.0f, 5000.0f, 0.25f, 3);
    return finish(b, 0.8f);
  }
  if (name == "audioOpenBox" || name == "audioEatBonusBox") {
    Buf b(rate, 0.9f);
    const float base = name == "audioOpenBox" ? 1046.5f : 1318.5f;
    // Steps of four semitones, 0.06 s apart: the fifth chime starts at 0.24 s, 16 semitones above
    // base.
    for (int k = 0; k < 5; ++k) Chime(b, k * 0.06f, base * std::pow(2.0f, k * 4.0f / 12.0f), 0.35f, 0.35f);
    return finish(b, 0.8f);
  }
  if (name == "audioSwipeMove" || name == "audioSwipeUp" || name == "audioSwipeDown") {
    Buf b(rate, 0.25f);
    const float from = name == "audioSwipeDown" ? 4000.0f : name == "audioSwipeUp" ? 700.0f : 1500.0f;
    const float to = name == "audioSwipeDown" ? 500.0f : name == "audioSwipeUp" ? 5000.0f : 2500.0f;
    // The seed comes from the name's length: 113 for audioSwipeUp, 115 for the other two.
    Whoosh(b, 0.0f, 0.25f, from, to, 1.0f, 101u + static_cast<uint32_t>(name.size()));
    return finish(b, 0.6f);
  }
  if (name == "audioUpSkis") {  // the board hums up to speed
    Buf b(rate, 0.7f);
    Tone(
        b, 0.0f, 0.7f, [](float t) { return 110.0f + 300.0f * t; }, 0.4f, Saw, 0.05f, 0.6f);
    Whoosh(b, 0.0f, 0.7f, 600.0f, 3000.0f, 0.5f, 21);
    return finish(b, 0.7f);
  }
  if (name == "audioCollider") {
    Buf b(rate, 0.35f);
    Thud(b, 0.0f, 150.0f, 0.9f, 0.2f, 31);
    return finish(b, 0.8f);
  }
  if (name == "audioColliderDie") {
    Buf b(rate, 1.0f);
    Thud(b, 0.0f, 90.0f, 1.0f, 0.5f, 41);
    Whoosh(b, 0.0f, 0.7f, 5000.0f, 300.0f, 0.8f, 42, 0.02f);
    Thud(b, 0.12f, 70.0f, 0.6f, 0.4f, 43);
    return finish(b, 0.9f);
  }
  if (name == "audioSurprise" || name == "audioBonusText") {
    Buf b(rate, 0.9f);
    if (name == "audioSurprise")
      Melody(b, 0.0f, 0.09f, {{72, 1}, {76, 1}, {79, 1}, {84, 4}}, 0.35f, Square, 0.2f);
    else
      Melody(b, 0.0f, 0.08f, {{79, 1}, {84, 1}, {88, 4}}, 0.35f, Tri, 0.3f);
    return finish(b, 0.7f);
  }
  if (name == "audioShowMessage") {
    Buf b(rate, 0.3f);
    // Rises from 500 to 1400 Hz in the first 0.1 s, then holds.
    Tone(
        b, 0.0f, 0.3f, [](float t) { return 500.0f + 900.0f * std::min(t * 10.0f, 1.0f); }, 0.5f, Sine, 0.005f, 0.15f);
    return finish(b, 0.6f);
  }
  if (name == "audioRocket") {
    Buf b(rate, 1.6f);
    Whoosh(b, 0.0f, 1.6f, 700.0f, 1800.0f, 1.0f, 51, 0.15f);
    Tone(
        b, 0.0f, 1.6f, [](float t) { return 60.0f + 20.0f * t; }, 0.25f, Saw, 0.1f, 3.0f);
    return finish(b, 0.8f);
  }
  if (name == "audioCable") {  // pulley whirring along a cable
    Buf b(rate, 1.2f);
    // The pitch swings between 580 and 660 Hz nine times a second.
    Tone(
        b, 0.0f, 1.2f, [](float t) { return 620.0f + 40.0f * std::sin(kTau * 9.0f * t); }, 0.2f, Saw, 0.05f, 2.0f);
    Whoosh(b, 0.0f, 1.2f, 2500.0f, 3500.0f, 0.5f, 61, 0.2f);
    return finish(b, 0.6f);
  }
  if (name == "audioTrapoline") {  // boing
    Buf b(rate, 0.6f);
    Tone(
        b, 0.0f, 0.6f, [](float t) { return 180.0f + 260.0f * t + 30.0f * std::sin(kTau * 18.0f * t); }, 0.7f, Sine,
        0.005f, 0.45f);
    return finish(b, 0.8f);
  }
  if (name == "audioBrokenGlass" || name == "audioParColSkis") {
    // Shattering: many short high partials at random moments over a crack.
    const bool glass = name == "audioBrokenGlass";
    Buf b(rate, glass ? 0.9f : 0.6f);
    Noise n(glass ? 71u : 81u);
    Whoosh(b, 0.0f, 0.15f, 8000.0f, 2000.0f, 1.0f, 72, 0.02f);
    const int bits = glass ? 28 : 12;
    for (int k = 0; k < bits; ++k) {
      // Multiplying two random values favours small results, so the shards crowd near the start;
      // the latest can begin at 0.52 s. In the 0.6 s clip the buffer end cuts such a late one
      // short.
      const float at = 0.02f + 0.5f * std::fabs(n.Next()) * std::fabs(n.Next());
      const float hz = (glass ? 2500.0f : 1200.0f) + 4000.0f * std::fabs(n.Next());
      Tone(
          b, at, 0.25f, [=](float) { return hz; }, 0.25f * (0.5f + std::fabs(n.Next())), Sine, 0.001f, 0.08f);
    }
    return finish(b, 0.8f);
  }
  if (name == "audioParReborn") {  // rising shimmer
    Buf b(rate, 1.2f);
    // Ten chimes climb in whole tones from note 72 to 90; the last ends at 0.63 + 0.48 = 1.11 s.
    for (int k = 0; k < 10; ++k) Chime(b, k * 0.07f, MidiHz(72.0f + k * 2.0f), 0.25f, 0.4f);
    Whoosh(b, 0.0f, 1.0f, 1500.0f, 7000.0f, 0.3f, 91, 0.6f);
    return finish(b, 0.7f);
  }
  if (name == "audioPoStart" || name == "audioPoNear" || name == "audioPoFar") {
    // The chaser's siren: full and long at the start, bright near, dull far.
    const float len = name == "audioPoStart" ? 2.1f : 1.4f;
    const float cutoff = name == "audioPoFar" ? 900.0f : 6000.0f;
    Buf b(rate, len);
    Siren(b, len, 0.8f, cutoff, 95);
    // Far needs its own low peak, because finish would otherwise lift the filtered siren back to
    // full level.
    return finish(b, name == "audioPoFar" ? 0.35f : name == "audioPoNear" ? 0.8f : 0.7f);
  }
  // No recipe matched: the samples stay empty, which Sound::Clip takes as an unknown name.
  return clip;
}

}  // namespace engine
