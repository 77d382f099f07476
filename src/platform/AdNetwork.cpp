/*
 * Holds the process-wide network pointer, null until set and never deleted here.
 */
#include "platform/AdNetwork.h"

namespace platform {
namespace {
AdNetwork* current = nullptr;
}

AdNetwork* AdNetwork::Current() { return current; }
void AdNetwork::SetCurrent(AdNetwork* network) { current = network; }

}  // namespace platform
