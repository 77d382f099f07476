// Fuzzes the --inputs script reader and its playing: a script is parsed,
// then every event is fed, with presses of controls that are and are not
// there. Errors are exceptions of the documented kinds; the events come in
// time order.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/app/InputScript.h"
#include "engine/core/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::InputScript script;
  try {
    script = engine::InputScript::Parse(text, "fuzz.txt");
  } catch (const std::invalid_argument& e) {
    if (std::string(e.what()).size() > 400) __builtin_trap();  // a bad line is quoted short
    return 0;
  }
  const auto& entries = script.Entries();
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i].seconds < entries[i - 1].seconds) __builtin_trap();
  engine::Screen::SetSize(480, 800);
  script.locate = [](const std::string& name, engine::Vec2& at, std::string& why) {
    if (name.size() % 2) {
      why = "not shown";
      return false;
    }
    at = {240.0f, 400.0f};
    return true;
  };
  engine::Input::Reset();
  // Each feed stops after a press, so this ends after at most every event.
  const size_t most = entries.size() * 8 + 2;
  double now = 0.0;
  try {
    for (size_t i = 0; i < most && !script.Finished(); ++i) {
      engine::Input::BeginFrame();
      now = i + 1 < most / 2 ? now + 1.0 / 60.0 : 1e300;
      script.Feed(now);
    }
  } catch (const std::runtime_error&) {
  }
  engine::Input::Reset();
  return 0;
}
