#pragma once
// What the game asks of an advertising network: load an ad for a unit, ask
// whether it is loaded, show it, and hear back through events. Every event
// arrives on the main thread, from Poll(), never inside the call that caused
// it, as a network's answers come later. The game's own house ads
// (HouseAds.h) are the binding on this platform; another network would sit
// behind the same interface.
#include <functional>
#include <string>

namespace platform {

enum class AdFormat { interstitial, rewardedVideo };

// The events of one format. An empty one is skipped.
struct AdEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& why)> failedToLoad;
  std::function<void()> opened;
  std::function<void()> started;   // a video began to play
  std::function<void()> rewarded;  // a video was watched to its end
  std::function<void()> closed;
  std::function<void()> leftApplication;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // Starts loading an ad of the format for the unit; `loaded` or
  // `failedToLoad` follows. A new load replaces an ad that was not shown.
  virtual void Load(AdFormat format, const std::string& unitId) = 0;
  virtual bool IsLoaded(AdFormat format) const = 0;
  // Shows the loaded ad; false, changing nothing, when none is loaded.
  virtual bool Show(AdFormat format) = 0;
  virtual void SetEvents(AdFormat format, AdEvents events) = 0;
  // Delivers the events that are due. Called once a frame.
  virtual void Poll() = 0;

  // The network of the process, or null when there is none.
  static AdNetwork* Current();
  static void SetCurrent(AdNetwork* network);
};

}  // namespace platform
