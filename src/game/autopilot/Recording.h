#pragma once
// A recorded run: what a replay needs to start from the same place (seed,
// clock, screen, save-me choice, the device identity and every entry of the
// player's store) and every command with the frame it was given in, plus how
// the run ended. A text file, one item per line:
//
//   zembrick-recording 1
//   seed 42
//   clock 1766400000
//   screen 480 800
//   save-me never
//   device-id 0123456789abcdef0123456789abcdef
//   store-text SaveCoin%20mh 4f%3Ba        (keys and texts percent-escaped)
//   store-int SaveVersionCode 3
//   input 312 5.2000000000000002 up        (frame it falls due, driver seconds, command)
//   touch 9001 150.2 0.5 0.36              (frame, driver seconds, screen point)
//   press 9400 156.7 ButtonPlay            (frame, driver seconds, control name)
//   end 3912 1234.500 17 dieFront
//
// Nothing in a recording names a file or folder: a replay writes the store
// into a fresh temporary folder of its own.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/InputScript.h"
#include "platform/SettingsStore.h"

struct RunEnd {
  int64_t frame = 0;
  double score = 0.0;
  int coins = 0;
  std::string cause;
  bool operator==(const RunEnd&) const = default;
};

struct Recording {
  uint64_t seed = 1;
  int64_t clockEpoch = 0;
  int width = 480, height = 800;
  bool payWhenKeysAllow = false;
  std::string deviceId;
  std::vector<platform::SettingsStore::Entry> store;
  struct Input {
    int64_t frame;
    double seconds;
    engine::InputScript::Command command;
    // A tap at a point instead (a button off the middle of a page), as a
    // fraction of the screen, origin bottom-left.
    bool touch = false;
    float x = 0.0f, y = 0.0f;
    std::string name = {};  // Press: the interface control
  };
  std::vector<Input> inputs;
  bool hasEnd = false;
  RunEnd end;

  std::string Write() const;
  // Throws std::invalid_argument naming the line that is wrong.
  static Recording Parse(const std::string& text, const std::string& sourceName);
};
