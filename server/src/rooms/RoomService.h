#pragma once
// The race rooms on WebSocket: makes the handler HttpServer hands /rooms to.
#include <memory>

#include "Config.h"

namespace zem::server {

class UpgradeHandler;
std::unique_ptr<UpgradeHandler> MakeRoomService(const RoomsConfig& config);

}  // namespace zem::server
