#pragma once
// One live-view frame either way it travels (a stream tick or a remote
// call): the own camera's render texture read back and encoded as JPEG, and
// a received JPEG decoded and shown in the corner panel's image. Both count
// into the race's live-view figures.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace live_view {

// Reads `render` into `rgba` and encodes it into `jpeg`; false (with a log
// line when the encoder refused) when there is nothing to send.
bool Capture(const std::string& render, int quality, std::vector<uint8_t>& rgba, std::vector<uint8_t>& jpeg);

// Decodes `frame` into `rgba`, stores it as `picture` and shows it in
// `image`; false when the bytes are not a live-view picture.
bool Show(const std::vector<uint8_t>& frame, std::vector<uint8_t>& rgba, const std::string& picture,
          engine::GameObject* image);

// A received picture with something on it: not one flat colour.
bool NonBlank(const std::vector<uint8_t>& rgba);

}  // namespace live_view
