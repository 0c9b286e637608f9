// FlockManager: the scene's list of flock groups, handing out groups by id.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class FlockGroup;

class FlockManager : public engine::Component {
  ENGINE_COMPONENT(FlockManager)
 public:
  FlockManager() = default;
  /// A copy starts with no groups: the groups belong to the original.
  FlockManager(const FlockManager& other) : engine::Component(other) {}

  /// The scene's manager, found in the scene on first use, or made on a new object when the
  /// scene has none, so ships that fly alone always get a group.
  static FlockManager* GetInstance();
  static FlockManager* Instance() { return instance_.Get(); }

  /// 1 + the largest id in the list (ids at or below 0 count as 0).
  int GetNextFlockId() const;
  std::shared_ptr<FlockGroup> GetNewGroup();
  /// The first group with that id, or a new one with it; never none.
  std::shared_ptr<FlockGroup> GetGroup(int flockId);
  /// Drops every group (at the start of a new round).
  void ClearGroups();
  void RemoveGroup(const FlockGroup* group);
  const std::vector<std::shared_ptr<FlockGroup>>& listGroups() const { return listGroups_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<FlockGroup> Append(int flockId);

  std::vector<std::shared_ptr<FlockGroup>> listGroups_;
  // Guards changes of the list; every caller runs on the main thread, so it is never contended.
  std::mutex locker_;
  static engine::Ref<FlockManager> instance_;
};

}  // namespace spacetd
