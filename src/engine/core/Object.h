#pragma once
// Base of everything the engine owns by handle (objects and components), and
// the weak references to them. A reference stores a slot and a generation in
// one process-wide table; destroying the target bumps the generation, so the
// reference tests false afterwards and never dangles.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }
  // A process-unique id, never reused.
  uint64_t InstanceId() const { return instanceId_; }

 private:
  uint32_t slot_;
  uint32_t generation_;
  uint64_t instanceId_;
};

// The table behind every reference. Slots are reused through a free list.
class ObjectTable {
 public:
  static Object* Resolve(uint32_t slot, uint32_t generation);
  static size_t LiveCount();

 private:
  friend class Object;
  struct Entry {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Entry>& Entries();
  static std::vector<uint32_t>& FreeSlots();
};

// Weak, copyable reference to an engine object of type T (GameObject or a
// component type). Tests false once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* target) { Set(target); }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : slot_(other.RawSlot()), generation_(other.RawGeneration()) {}

  T* Get() const {
    if (generation_ == 0) return nullptr;
    return static_cast<T*>(ObjectTable::Resolve(slot_, generation_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }

  void Reset() { slot_ = 0, generation_ = 0; }
  uint32_t RawSlot() const { return slot_; }
  uint32_t RawGeneration() const { return generation_; }

 private:
  void Set(const T* target) {
    if (!target) return;
    slot_ = target->Slot();
    generation_ = target->Generation();
  }
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0: empty reference
};

}  // namespace engine
