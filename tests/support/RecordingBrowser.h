// A web browser that only notes the pages the game asks it to open, and is
// the current one while it lives.
#pragma once

#include <string>
#include <vector>

#include "platform/WebBrowser.h"

class RecordingBrowser : public platform::WebBrowser {
 public:
  RecordingBrowser() { SetCurrent(this); }
  ~RecordingBrowser() override { SetCurrent(nullptr); }
  bool Open(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  std::vector<std::string> opened;
};
