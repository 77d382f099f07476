#pragma once
// The whole screen as drawn, for game code that sends a picture of it (the
// photo post). Game code asks during a frame; the driver that draws reads
// the frame back once it is drawn, interface included, before it is shown,
// and answers every request made since. Where nothing is drawn (headless
// runs, tests without a window) there is no reader, and a request is
// answered at once without a picture.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class ScreenCapture {
 public:
  struct Picture {
    int width = 0, height = 0;  // the drawable's pixels
    std::vector<uint8_t> rgb;   // 8 bits a channel, top row first
  };
  // nullptr: no picture (nothing is drawn here, or the read failed).
  using Done = std::function<void(const Picture* picture)>;

  // Asks for the frame being made now; `done` runs once, on the main thread.
  static void Request(Done done);
  static bool Waiting();

  // Driver side. The reader fills the drawn frame's RGBA pixels, bottom row
  // first (GL's order), and its size; false when it cannot.
  using Reader = std::function<bool(std::vector<uint8_t>& rgba, int& width, int& height)>;
  // Set while a driver draws; clearing it answers the waiting requests
  // without a picture.
  static void SetReader(Reader reader);
  static bool HasReader();
  // The driver has drawn a frame: read once if anyone waits, and answer.
  static void FrameDrawn();
};

}  // namespace engine
