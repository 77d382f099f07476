/*
 * Sends the player's record and settles the answer: Start hands back the exchange, and the caller
 * passes it to Finish once it has ended.
 */
#include "game/online/PostRecord.h"

#include "engine/core/Log.h"
#include "game/base/Modules.h"
#include "platform/Device.h"

namespace post_record {

score_service::Exchange Start(bool& statusPost) {
  const std::string id = platform::Device::Identity().UniqueIdentifier();
  // An empty identity is as good as none: the service would refuse it.
  if (id == "Null" || id.empty()) {
    statusPost = true;
    // The exchange is empty here although statusPost is true, so true does not prove that a record
    // was sent.
    return {};
  }
  return score_service::Exchange(
      platform::Http::PostForm(Modules::linkPost, score_service::PostRecordForm(id), Modules::maxTime + 5.0f));
}

void Finish(const score_service::Exchange& post, bool& statusPost) {
  const std::string error = post.Error();
  if (error.empty() && score_service::IsDone(post.Body())) {
    statusPost = true;
    score_service::AcknowledgePost();
    return;
  }
  statusPost = false;
  // Only the first 40 characters of an unexpected answer are logged.
  engine::Log("score: post not stored: " + (error.empty() ? "answer \"" + post.Body().substr(0, 40) + "\"" : error));
}

}  // namespace post_record
