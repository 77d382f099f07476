#pragma once
// A first-in first-out queue on one growing ring of slots. Unlike std::deque,
// which takes and frees blocks as values pass through it, a queue that stays
// about the same length allocates nothing once it has grown to that length.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RingQueue {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  T& front() { return slots_[head_]; }
  const T& front() const { return slots_[head_]; }
  T& back() { return slots_[Wrap(head_ + size_ - 1)]; }
  // i-th value from the front.
  T& operator[](size_t i) { return slots_[Wrap(head_ + i)]; }
  const T& operator[](size_t i) const { return slots_[Wrap(head_ + i)]; }

  void push_back(T value) {
    if (size_ == slots_.size()) Grow();
    slots_[Wrap(head_ + size_)] = std::move(value);
    ++size_;
  }
  void pop_front() {
    slots_[head_] = T{};
    head_ = Wrap(head_ + 1);
    --size_;
  }
  // Room for n values without growing.
  void reserve(size_t n) {
    while (slots_.size() < n) Grow();
  }
  // Keeps the slots for the next fill.
  void clear() {
    for (size_t i = 0; i < size_; ++i) (*this)[i] = T{};
    head_ = size_ = 0;
  }

 private:
  size_t Wrap(size_t i) const { return i >= slots_.size() ? i - slots_.size() : i; }
  void Grow() {
    std::vector<T> bigger(slots_.empty() ? 8 : slots_.size() * 2);
    for (size_t i = 0; i < size_; ++i) bigger[i] = std::move((*this)[i]);
    slots_ = std::move(bigger);
    head_ = 0;
  }

  std::vector<T> slots_;
  size_t head_ = 0, size_ = 0;
};

}  // namespace engine
