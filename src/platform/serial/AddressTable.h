// AddressTable: a map from addresses to small values, for walks over large object graphs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

/// Open addressing over one flat array, which keeps a graph of many thousand records from
/// spending its time in node allocations and scattered look-ups. Keys are addresses of live
/// objects (never null), so nothing outside the program chooses them. Values start as T{}.
template <class T>
class AddressTable {
 public:
  /// The value kept for the address, and whether it was just added.
  std::pair<T*, bool> Insert(const void* key) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = SlotFor(key);
    if (slot.key == key) return {&slot.value, false};
    slot.key = key;
    count_++;
    return {&slot.value, true};
  }
  /// The value kept for the address, or nullptr.
  T* Find(const void* key) {
    if (!key || slots_.empty()) return nullptr;
    Slot& slot = SlotFor(key);
    return slot.key == key ? &slot.value : nullptr;
  }
  size_t Size() const { return count_; }

 private:
  struct Slot {
    const void* key = nullptr;
    T value{};
  };

  // The key's slot, or the empty slot where it would go.
  Slot& SlotFor(const void* key) {
    size_t mask = slots_.size() - 1;
    // Fibonacci hashing: the top bits of the product depend on all the address's bits.
    uint64_t address = reinterpret_cast<uintptr_t>(key);
    size_t index = static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> shift_);
    while (slots_[index].key && slots_[index].key != key) index = (index + 1) & mask;
    return slots_[index];
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{});
    shift_ = 64;
    for (size_t size = slots_.size(); size > 1; size >>= 1) shift_--;
    for (Slot& slot : old) {
      if (slot.key) SlotFor(slot.key) = std::move(slot);
    }
  }

  static constexpr size_t kFirstSize = 1024;

  std::vector<Slot> slots_;
  size_t count_ = 0;
  int shift_ = 64;
};

}  // namespace engine
