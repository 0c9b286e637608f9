// The routine scheduler and the waits.
#include "platform/engine/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine {

// Runs coroutines in step with the frame. Start wraps a routine in an entry and resumes it; each
// wait records its condition in that entry and suspends, and the Resume passes later continue the
// entries whose condition holds. A child shares its parent's entry, with leaf naming the frame to
// resume and top the frame that owns the rest. Ending has two stages: Finish destroys the frames,
// and a sweep deletes the entry later, since passes may still be walking the list.
std::vector<RoutineEntry*> RoutineScheduler::entries_;
std::unordered_map<uint64_t, std::vector<RoutineEntry*>> RoutineScheduler::perOwner_;
size_t RoutineScheduler::dead_ = 0;

namespace {
// Packs both halves of the id, so a reused slot gets a different key: index 3, generation 2 gives
// 0x0000000300000002.
uint64_t OwnerKey(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }
}  // namespace
uint64_t RoutineScheduler::nextId_ = 1;
int RoutineScheduler::depth_ = 0;

namespace {
// Finished entries wait for a batch sweep; the ones still waiting when the program ends are freed
// here (this object is made after the lists above, so it goes before them).
struct SweepAtExit {
  ~SweepAtExit() { RoutineScheduler::SweepFinished(); }
} sweepAtExit;
}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& promise = h.promise();
  // Returning the parent continues it at once within the same resume. A cancelled entry goes on to
  // the no-op handle instead, which hands control back to RoutineScheduler::Resume for cleanup.
  if (promise.parent && !(promise.entry && promise.entry->cancelled)) return promise.parent;
  if (promise.entry) promise.entry->done = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine failed: ") + e.what());
  } catch (...) {
    Log::Error("A routine failed with an unknown exception");
  }
  // The whole routine ends; a waiting parent is not resumed.
  if (entry) entry->cancelled = true;
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) {
  promise_type& promise = child.promise();
  promise.entry = parent.promise().entry;
  promise.parent = parent;
  // A pass must resume the innermost frame; resuming the parent here would continue it before its
  // child has ended.
  if (promise.entry) promise.entry->leaf = child;
  return child;
}

namespace Wait {

bool Awaiter::await_ready() const {
  switch (kind) {
    case EWaitKind::Until:
      return !predicate || predicate();
    default:
      return false;
  }
}

void Awaiter::await_suspend(Routine::Handle h) {
  RoutineEntry* entry = h.promise().entry;
  if (!entry) return;
  entry->leaf = h;
  entry->wait = kind;
  entry->predicate = predicate;
  switch (kind) {
    case EWaitKind::Seconds:
      entry->until = Time::timeAsDouble() + amount;
      break;
    case EWaitKind::RealSeconds:
      entry->until = Time::realtimeSinceStartup() + amount;
      break;
    case EWaitKind::NextFrame:
    case EWaitKind::EndOfFrame:
      // The same mark serves two tests: set in frame 7, NextFrame needs a frame above 7, while
      // EndOfFrame also accepts frame 7 itself.
      entry->mark = Time::frameCount();
      break;
    case EWaitKind::NextFixed:
      entry->mark = Time::fixedStepCount();
      break;
    default:
      break;
  }
}

Awaiter Finished(RoutineHandle handle) {
  // Polls by id rather than by entry pointer, so it still works after the awaited entry has been
  // deleted.
  return Until([handle] { return !RoutineScheduler::IsRunning(handle); });
}

}  // namespace Wait

RoutineHandle RoutineScheduler::Start(ObjectId owner, engine::Routine routine) {
  Routine::Handle top = routine.Release();
  if (!top) return {};
  auto* entry = new RoutineEntry();
  entry->id = nextId_++;
  entry->owner = owner;
  entry->top = top;
  entry->leaf = top;
  // Has to be set before the first resume, because waits and child calls find the entry through
  // the promise.
  top.promise().entry = entry;
  // Ids only grow and entries are appended, so the list stays sorted by id, which the binary
  // search in Find relies on.
  entries_.push_back(entry);
  perOwner_[OwnerKey(owner)].push_back(entry);
  // Copied first because the routine may end inside Resume, and its entry may then be swept.
  uint64_t id = entry->id;
  Resume(*entry);
  return {id};
}

RoutineEntry* RoutineScheduler::Find(uint64_t id) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const RoutineEntry* e, uint64_t value) { return e->id < value; });
  return it != entries_.end() && (*it)->id == id ? *it : nullptr;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) {
  RoutineEntry* entry = handle.IsValid() ? Find(handle.id) : nullptr;
  return entry && !entry->done && !entry->cancelled;
}

void RoutineScheduler::Resume(RoutineEntry& entry) {
  entry.wait = EWaitKind::None;
  entry.predicate = nullptr;
  entry.running = true;
  // A depth above zero holds off Compact, so a nested Finish cannot delete entries that callers up
  // the stack still use.
  ++depth_;
  entry.leaf.resume();
  --depth_;
  entry.running = false;
  if (entry.done || entry.cancelled) Finish(entry);
}

// Destroys the coroutine frames (children go with their parent's frame); the entry itself is
// removed by Compact so indices stay put while a resume pass walks the list.
void RoutineScheduler::Finish(RoutineEntry& entry) {
  entry.cancelled = true;
  // A routine that stops itself is only flagged here, since its frame is still executing; Resume
  // calls Finish again once it has suspended.
  if (entry.running || !entry.top) return;
  std::coroutine_handle<> top = entry.top;
  // Cleared before the frame is destroyed, so a destructor that stops this same routine returns
  // early above.
  entry.top = nullptr;
  entry.leaf = nullptr;
  auto owned = perOwner_.find(OwnerKey(entry.owner));
  if (owned != perOwner_.end()) {
    auto& list = owned->second;
    if (auto at = std::find(list.begin(), list.end(), &entry); at != list.end()) list.erase(at);
    if (list.empty()) perOwner_.erase(owned);
  }
  ++dead_;
  top.destroy();
  if (depth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  // Sweeping is linear in the list, so it waits until the dead make up a quarter of it.
  if (dead_ < 32 || dead_ * 4 < entries_.size()) return;
  SweepFinished();
}

void RoutineScheduler::SweepFinished() {
  dead_ = 0;
  auto dead = [](RoutineEntry* e) {
    // A cancelled entry that still has its frame is kept, because Resume has yet to finish it.
    if (e->cancelled && !e->top) {
      delete e;
      return true;
    }
    return false;
  };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (RoutineEntry* entry = handle.IsValid() ? Find(handle.id) : nullptr) Finish(*entry);
}

void RoutineScheduler::StopAll(ObjectId owner) {
  auto owned = perOwner_.find(OwnerKey(owner));
  if (owned == perOwner_.end()) return;
  // Finishing edits the owner's list (and a frame's destructor may start routines): walk a copy.
  std::vector<RoutineEntry*> stopping = owned->second;
  // Keeps Compact from deleting entries that the copied list still points to.
  ++depth_;
  for (RoutineEntry* entry : stopping)
    if (!entry->cancelled) Finish(*entry);
  --depth_;
  if (depth_ == 0) Compact();
}

size_t RoutineScheduler::Count(ObjectId owner) {
  auto owned = perOwner_.find(OwnerKey(owner));
  if (owned == perOwner_.end()) return 0;
  size_t count = 0;
  for (RoutineEntry* e : owned->second)
    if (!e->cancelled && !e->done) ++count;
  return count;
}

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
  ++depth_;
  // Routines started during the pass are appended and looked at in the same pass.
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Fetched by index on each turn, because a resumed routine may start others and make the
    // vector reallocate.
    RoutineEntry* entry = entries_[i];
    // The running test matters when a routine triggers a pass itself: resuming a coroutine that is
    // not suspended is undefined behaviour.
    if (entry->cancelled || entry->done || entry->running || !entry->top) continue;
    if (ready(*entry)) Resume(*entry);
  }
  --depth_;
  if (depth_ == 0) Compact();
}

void RoutineScheduler::ResumeFixed() {
  int64_t step = Time::fixedStepCount();
  ResumeWhere([step](const RoutineEntry& e) { return e.wait == EWaitKind::NextFixed && step > e.mark; });
}

void RoutineScheduler::ResumeFrame() {
  // The clocks are read once, so every routine in the pass is judged against the same moment.
  double now = Time::timeAsDouble();
  double real = Time::realtimeSinceStartup();
  int64_t frame = Time::frameCount();
  ResumeWhere([=](const RoutineEntry& e) {
    switch (e.wait) {
      case EWaitKind::Seconds:
        return now >= e.until;
      case EWaitKind::RealSeconds:
        return real >= e.until;
      case EWaitKind::NextFrame:
        return frame > e.mark;
      case EWaitKind::Until:
        return !e.predicate || e.predicate();
      default:
        return false;
    }
  });
}

void RoutineScheduler::ResumeEndOfFrame() {
  int64_t frame = Time::frameCount();
  ResumeWhere([frame](const RoutineEntry& e) { return e.wait == EWaitKind::EndOfFrame && frame >= e.mark; });
}

void RoutineScheduler::Clear() {
  ++depth_;
  for (RoutineEntry* e : entries_) Finish(*e);
  --depth_;
  dead_ = 0;
  auto dead = [](RoutineEntry* e) {
    if (e->cancelled && !e->top) {
      delete e;
      return true;
    }
    return false;
  };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
  // A routine that calls Clear is still running and keeps its entry; its owner's list must then
  // survive until Resume finishes it.
  if (entries_.empty()) perOwner_.clear();
}

}  // namespace engine
