/*
 * Gives each object a table slot when it is constructed and frees the slot when it is destroyed. A
 * reference resolves only while its generation equals the slot's, so raising the generation cuts
 * off old references before the slot is reused.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
uint64_t& NextInstanceId() {
  static uint64_t next = 1;
  return next;
}
}  // namespace

std::vector<ObjectTable::Entry>& ObjectTable::Entries() {
  static std::vector<Entry> entries;
  return entries;
}

std::vector<uint32_t>& ObjectTable::FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}

Object* ObjectTable::Resolve(uint32_t slot, uint32_t generation) {
  auto& e = Entries();
  if (slot >= e.size() || e[slot].generation != generation) return nullptr;
  return e[slot].object;
}

// An entry is either live or in the free list, so the difference is the live count.
size_t ObjectTable::LiveCount() { return Entries().size() - FreeSlots().size(); }

Object::Object() : instanceId_(NextInstanceId()++) {
  auto& entries = ObjectTable::Entries();
  auto& free = ObjectTable::FreeSlots();
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(entries.size());
    entries.push_back({});
  }
  entries[slot_].object = this;
  generation_ = entries[slot_].generation;
}

// If slot 3 is at generation 1, this makes it 2: a reference holding (3, 1) then resolves to null,
// even after a new object takes slot 3.
Object::~Object() {
  auto& entries = ObjectTable::Entries();
  auto& e = entries[slot_];
  e.object = nullptr;
  // Generation 0 marks an empty reference, so skip it on wrap-around.
  if (++e.generation == 0) e.generation = 1;
  ObjectTable::FreeSlots().push_back(slot_);
}

}  // namespace engine
