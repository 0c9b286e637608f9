// Routines: C++20 coroutines owned by a component, resumed by the world's frame loop.
//
//   Routine Blink() { for (;;) { co_await Wait::Seconds(0.5f); Toggle(); } }
//   StartRoutine(Blink());
//
// Starting a routine runs it to its first wait before StartRoutine returns. A routine stops for
// good when its component's object is deactivated or destroyed; awaiting another Routine runs it
// as a child and resumes when it ends.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

enum class EWaitKind { None, Seconds, RealSeconds, NextFrame, NextFixed, EndOfFrame, Until };

struct RoutineEntry;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineEntry* entry = nullptr;
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  struct ChildAwaiter {
    Handle child;
    bool await_ready() { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume() {}
    ~ChildAwaiter() {
      if (child) child.destroy();
    }
  };

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  /// `co_await Child()` runs the child routine inside this one.
  ChildAwaiter operator co_await() && {
    Handle h = handle_;
    handle_ = nullptr;
    return ChildAwaiter{h};
  }
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

/// Names one started routine; stays valid (and reads as not running) after it ends.
struct RoutineHandle {
  uint64_t id = 0;
  bool IsValid() const { return id != 0; }
};

struct RoutineEntry {
  uint64_t id = 0;
  ObjectId owner;
  std::coroutine_handle<> top;
  std::coroutine_handle<> leaf;
  EWaitKind wait = EWaitKind::None;
  double until = 0;
  int64_t mark = 0;
  std::function<bool()> predicate;
  bool running = false;
  bool done = false;
  bool cancelled = false;
};

/// What a routine can wait on.
namespace Wait {

struct Awaiter {
  EWaitKind kind;
  double amount = 0;
  std::function<bool()> predicate;
  bool await_ready() const;
  void await_suspend(Routine::Handle h);
  void await_resume() const {}
};

/// Game seconds: stalls while the time scale is 0.
inline Awaiter Seconds(double seconds) { return {EWaitKind::Seconds, seconds, {}}; }
/// Real seconds: runs on while the game is paused.
inline Awaiter RealSeconds(double seconds) { return {EWaitKind::RealSeconds, seconds, {}}; }
inline Awaiter NextFrame() { return {EWaitKind::NextFrame, 0, {}}; }
inline Awaiter NextFixed() { return {EWaitKind::NextFixed, 0, {}}; }
inline Awaiter EndOfFrame() { return {EWaitKind::EndOfFrame, 0, {}}; }
/// Checked once a frame after the updates; goes on at once when already true.
inline Awaiter Until(std::function<bool()> predicate) { return {EWaitKind::Until, 0, std::move(predicate)}; }
inline Awaiter While(std::function<bool()> predicate) {
  return Until([p = std::move(predicate)] { return !p(); });
}
/// Until another started routine has ended.
Awaiter Finished(RoutineHandle handle);

}  // namespace Wait

/// Keeps every running routine and resumes them at their phase of the frame.
class RoutineScheduler {
 public:
  static RoutineHandle Start(ObjectId owner, Routine routine);
  static void Stop(RoutineHandle handle);
  static void StopAll(ObjectId owner);
  static bool IsRunning(RoutineHandle handle);
  static size_t Count(ObjectId owner);
  static size_t Count() { return entries_.size() - dead_; }

  /// Called by the frame loop.
  static void ResumeFixed();
  static void ResumeFrame();
  static void ResumeEndOfFrame();
  static void Clear();
  /// Frees the entries of finished routines now (the frame loop frees them in batches).
  static void SweepFinished();

 private:
  static RoutineEntry* Find(uint64_t id);
  static void Resume(RoutineEntry& entry);
  static void Finish(RoutineEntry& entry);
  static void Compact();
  template <class Ready>
  static void ResumeWhere(Ready ready);

  static std::vector<RoutineEntry*> entries_;
  // Live routines per owner in start order, so stopping an owner costs its own routines only
  // (pooled objects are deactivated all the time).
  static std::unordered_map<uint64_t, std::vector<RoutineEntry*>> perOwner_;
  // Finished entries still in entries_; they are swept once they are a good share of the list.
  static size_t dead_;
  static uint64_t nextId_;
  static int depth_;
};

}  // namespace engine
