#pragma once
// Daily missions and challenges: a file of definitions, one of each chosen
// per day. Every server with the same file and clock answers the same record,
// so several of them behind a load balancer agree.
#include <cstdint>
#include <string>
#include <vector>

namespace zem::server {

struct MissionDef {
  std::string id;
  int item = 0, count = 0, reward = 0, amount = 0;
};
struct ChallengeDef {
  std::string id, word;
  int reward = 0, min = 0, max = 0;  // amount drawn from min to max - 1
};

class GoalBook {
 public:
  // Reads and checks a definitions file; throws std::runtime_error naming the
  // file and the entry at fault.
  static GoalBook Load(const std::string& path);
  static GoalBook FromJson(const std::string& text, const std::string& origin);

  // `day` counts days since 1970-01-01 in the server's goal time zone.
  std::string MissionRecord(int64_t day) const;    // 6 fields
  std::string ChallengeRecord(int64_t day) const;  // 5 fields
  static int64_t DayOf(int64_t unixSeconds, int utcOffsetMinutes);

  const std::vector<MissionDef>& Missions() const { return missions_; }
  const std::vector<ChallengeDef>& Challenges() const { return challenges_; }

 private:
  std::vector<MissionDef> missions_;
  std::vector<ChallengeDef> challenges_;
  int itemKinds_ = 0;
};

}  // namespace zem::server
