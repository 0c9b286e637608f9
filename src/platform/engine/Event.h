// Event<Args...>: a multicast notification raised in subscription order over a snapshot,
// so handlers may subscribe or unsubscribe (themselves or others) during the raise.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// Identifies one subscription; 0 is none.
using Subscription = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  /// Copies of an object start with no subscribers.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  Subscription Subscribe(Handler handler, const void* owner = nullptr) {
    Subscription id = ++lastId_;
    entries_.push_back(std::make_shared<Entry>(Entry{id, owner, std::move(handler)}));
    return id;
  }
  void Unsubscribe(Subscription id) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i]->id == id) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  /// Removes every subscription made with this owner.
  void UnsubscribeOwner(const void* owner) {
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i]->owner == owner) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  void Clear() {
    entries_.clear();
  }
  size_t Count() const { return entries_.size(); }
  bool HasSubscribers() const { return !entries_.empty(); }

  /// Every handler subscribed when the raise began runs, in subscription order, even one
  /// another handler removes meanwhile (as with delegate lists).
  void Invoke(Args... args) const {
    if (entries_.empty()) return;
    if (entries_.size() == 1) {
      auto only = entries_[0];
      only->handler(args...);
      return;
    }
    auto snapshot = entries_;
    for (auto& entry : snapshot) entry->handler(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Entry {
    Subscription id;
    const void* owner;
    Handler handler;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  Subscription lastId_ = 0;
};

}  // namespace engine
