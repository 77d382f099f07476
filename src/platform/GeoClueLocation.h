#pragma once
// The desktop's location service (GeoClue over the system D-Bus), asked for
// country-level accuracy on a worker thread of its own: the game only ever
// reads the last fix, which stays empty while the service starts, when the
// user or the system refuses, or when there is no such service.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Device.h"

namespace platform {

class GeoClueLocation : public DeviceLocation {
 public:
  // Starts asking at once; gives up after `timeoutSeconds`.
  explicit GeoClueLocation(double timeoutSeconds = 20.0);
  ~GeoClueLocation() override;
  std::optional<LocationFix> LastFix() override;
  // Why there is no fix ("" while still asking or once there is one).
  std::string Problem();

 private:
  void Ask(double timeoutSeconds);
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::optional<LocationFix> fix_;
  std::string problem_;
};

}  // namespace platform
