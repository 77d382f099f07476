// Fuzzes the recording reader (a --replay file is outside input): anything
// it accepts must write back to a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "game/autopilot/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Recording r;
  try {
    r = Recording::Parse(text, "fuzz.rec");
  } catch (const std::invalid_argument&) {
    return 0;
  }
  // The end's score is kept to three decimals, so the second writing is the
  // one that must be a fixed point.
  const std::string once = r.Write();
  Recording back;
  try {
    back = Recording::Parse(once, "written.rec");
  } catch (const std::invalid_argument&) {
    __builtin_trap();  // what it wrote it cannot read
  }
  const std::string twice = back.Write();
  if (Recording::Parse(twice, "again.rec").Write() != twice) __builtin_trap();
  if (back.store != r.store || back.inputs.size() != r.inputs.size() || back.deviceId != r.deviceId) __builtin_trap();
  return 0;
}
