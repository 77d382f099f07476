#pragma once
// Reading the daily goal records the score service sends: a mission is
// "a;b;item;count;rewardKind;amount", a challenge "a;b;WORD;rewardKind;min,max"
// (the first two fields only make the records of different days differ).
// A record is read strictly: a wrong field count, a field that is not a
// whole number, or a value no goal can use makes it unreadable, with the
// reason, so a bad record is never shown, accepted or paid.
#include <string>
#include <vector>

namespace goal_record {

struct Mission {
  int item = 0;    // index into Modules::listMissions
  int total = 0;   // items to collect in one run
  int kind = 0;    // reward kind, also the index into Modules::listIconBonus
  int amount = 0;  // reward amount
};

struct Challenge {
  std::vector<std::string> letters;  // one per character of the word, in order
  int kind = 0;
  int min = 0, max = 0;  // the amount is drawn from min to max - 1
};

// The record's own form: field count, whole numbers, a goal of at least one
// item, amounts not below 0, a range that holds a number.
bool ParseMission(const std::string& record, Mission& out, std::string* why);
bool ParseChallenge(const std::string& record, Challenge& out, std::string* why);

// Also what the game has to show and play it: the item kind and every letter
// must have a road model (Modules::listMissions, listChallenge).
bool UsableMission(const std::string& record, std::string* why);
bool UsableChallenge(const std::string& record, std::string* why);

}  // namespace goal_record
