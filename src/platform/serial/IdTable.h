// IdTable: the records of a stream by their object id, as the reader resolves references.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

/// Streams number their records 1, 2, 3... in order, so ids up to about twice the count seen so
/// far sit in a flat array indexed by id, and any other id (negative, or far ahead: nothing a
/// writer of ours or .NET's makes, but a file may hold it) in a map. The array therefore never
/// outgrows the records actually read.
template <class T>
class IdTable {
 public:
  /// The value under the id, or nullptr. The pointer lasts until the next Insert.
  T* Find(int32_t id) {
    if (id > 0 && static_cast<size_t>(id) <= dense_.size() && dense_[id - 1]) return &*dense_[id - 1];
    auto found = sparse_.find(id);
    return found == sparse_.end() ? nullptr : &found->second;
  }
  /// Stores the value under the id; false, changing nothing, when the id holds one already.
  bool Insert(int32_t id, T value) {
    if (Find(id)) return false;
    count_++;
    if (id > 0 && static_cast<size_t>(id) <= std::max(kDenseStart, 2 * count_)) {
      if (static_cast<size_t>(id) > dense_.size()) dense_.resize(std::max<size_t>(id, 2 * dense_.size()));
      dense_[id - 1] = std::move(value);
      return true;
    }
    sparse_.emplace(id, std::move(value));
    return true;
  }
  /// Calls f(value) for every stored value, in no particular order.
  template <class F>
  void ForEach(F f) {
    for (std::optional<T>& value : dense_) {
      if (value) f(*value);
    }
    for (auto& [id, value] : sparse_) f(value);
  }
  size_t Size() const { return count_; }

 private:
  static constexpr size_t kDenseStart = 1024;

  std::vector<std::optional<T>> dense_;
  std::unordered_map<int32_t, T> sparse_;
  size_t count_ = 0;
};

}  // namespace engine
