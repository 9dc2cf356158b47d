#pragma once
// Internal: an open-addressing table from a nonzero 64-bit key to a value, for the per-pair
// contact records looked up several hundred times per physics step. Linear probing; erasing
// shifts the following entries back, so no tombstones build up. Pointers to values are valid
// until the next insert or erase.
#include <cstdint>
#include <utility>
#include <vector>

namespace fh {

template <class V>
class PairTable {
public:
  size_t size() const { return size_; }

  V* find(uint64_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(key);; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.key == key) return &s.value;
      if (s.key == 0) return nullptr;
    }
  }

  // The key must not be present.
  V& insert(uint64_t key, V value) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    size_t i = home(key);
    while (slots_[i].key != 0) i = (i + 1) & mask();
    slots_[i].key = key;
    slots_[i].value = std::move(value);
    ++size_;
    return slots_[i].value;
  }

  void erase(uint64_t key) {
    if (slots_.empty()) return;
    size_t i = home(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == 0) return;
      i = (i + 1) & mask();
    }
    // Move back every later entry of the run that may not stay behind the hole.
    for (size_t j = (i + 1) & mask();; j = (j + 1) & mask()) {
      if (slots_[j].key == 0) break;
      const size_t h = home(slots_[j].key);
      const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (between) continue;  // already at or after its home, past the hole
      slots_[i].key = slots_[j].key;
      slots_[i].value = std::move(slots_[j].value);
      i = j;
    }
    slots_[i].key = 0;
    slots_[i].value = V{};
    --size_;
  }

  // f(key, value&) for every entry, in no particular order; f must not insert or erase.
  template <class F>
  void forEach(F&& f) {
    for (Slot& s : slots_)
      if (s.key != 0) f(s.key, s.value);
  }

private:
  struct Slot {
    uint64_t key = 0;
    V value{};
  };
  size_t mask() const { return slots_.size() - 1; }
  size_t home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask(); }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    size_ = 0;
    for (Slot& s : old)
      if (s.key != 0) insert(s.key, std::move(s.value));
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace fh
