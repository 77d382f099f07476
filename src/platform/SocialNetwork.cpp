/*
 * Holds the process-wide pointer behind Current(): plain, unlocked, and null until SetCurrent()
 * stores one.
 */
#include "platform/SocialNetwork.h"

namespace platform {

namespace {
SocialNetwork* gCurrent = nullptr;
}  // namespace

SocialNetwork* SocialNetwork::Current() { return gCurrent; }
void SocialNetwork::SetCurrent(SocialNetwork* network) { gCurrent = network; }

}  // namespace platform
