#pragma once
// Posting the player's record, shared by every screen that posts (the run's
// rivals, the results page, the race lobby); each keeps its own statusPost.
#include "game/online/ScoreService.h"

namespace post_record {

// Starts the post. Without a device identity there is nothing to post:
// statusPost becomes true at once and nothing is sent.
score_service::Exchange Start(bool& statusPost);
// After the exchange ended: an answer of exactly "Done" sets statusPost and
// clears the race results it carried; anything else keeps them for the next
// post.
void Finish(const score_service::Exchange& post, bool& statusPost);

}  // namespace post_record
