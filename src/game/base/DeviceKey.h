#pragma once
// The scrambler key from the device identity, and the check that it still
// opens the saved profile: when the store holds values and not one of them
// verifies, the identity is not the one the profile was saved with. The old
// store is then kept aside, with a log line saying how to get it back,
// instead of being read as a new profile and saved over.
class DeviceKey {
 public:
  // Sets SaveLoadData::khoaBiMat to the identity's first five characters
  // (the starting key stays when the device has no identity).
  static void Set();
  // Set(), then the check; run once per start before anything is saved.
  static void Apply();
};
