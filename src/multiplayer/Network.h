// Network: the game's one room client for the whole run, its network objects as scene objects,
// and the synchronised scene load. Pumped once a frame by the loop.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetClient.h"

namespace spacetd {

/// The scene object of one network object: its id, owner and instantiation data, and what it
/// does with the calls and stream messages that reach it. An instantiated object has its view,
/// with `info` filled, before any of its components wakes, so they read the data in Awake and
/// OnEnable.
class NetView : public engine::Component {
  ENGINE_COMPONENT(NetView)
 public:
  engine::NetViewInfo info;
  std::function<void(const engine::NetRpcCall&)> onRpc;
  /// Only the view's controller's messages reach it.
  std::function<void(const engine::NetStreamMessage&)> onStream;
  /// Control passed to another peer (new owner, previous owner): the owner step and the stream
  /// writer of the object follow it.
  engine::Event<int, int> OnOwnerChanged;
  /// The room service refused a request of this peer about this view: for a call, its method
  /// and arguments, so that what already ran here ("Upg", "Change", "Skn", "Sync", "StUpg") can
  /// be undone or resynced.
  engine::Event<const engine::NetRefusal&> OnRefused;

  int ViewId() const { return info.viewId; }
  bool IsMine() const;
  /// The actor whose client controls the view now.
  int Owner() const;
  void OnDestroy() override;
};

class Network {
 public:
  /// Builds the object of an instantiated network object (in the active scene), inactive (made
  /// with NewObject, or a copy of an inactive template); may return none. Network then gives it
  /// its NetView with the view's info and activates it, so its components wake with the view
  /// in place. A factory may add the NetView itself (to set onRpc and onStream).
  using Factory = std::function<engine::GameObject*(const engine::NetViewInfo&)>;

  /// The run's client, created on first use with the region table of the assets.
  static engine::NetClient& Client();
  static bool HasClient();
  /// Drops the client (tests); the next Client() makes a new one.
  static void ResetClient();

  static void RegisterTemplate(const std::string& name, Factory factory);
  /// An inactive object for a factory to build on: its components wake when Network activates it.
  static engine::GameObject* NewObject(const std::string& name, engine::GameObject* parent = nullptr);
  static NetView* FindView(int viewId);
  /// Registers a scene object as the view `viewId` (instantiated objects register themselves).
  static void Bind(NetView* view);
  static void Unbind(int viewId);

  /// The stream message comes from the client that controls its view (offline: always), so a
  /// player cannot speak for an object that is not its own.
  static bool StreamFromController(const engine::NetStreamMessage& message);
  /// A new inactive object named `name` with the view of `info`: a template puts the object's
  /// components on it and then activates it, so they wake with their view and data in place.
  static NetView* CreateViewObject(const engine::NetViewInfo& info, const std::string& name);
  /// The view's stream messages that come from the client controlling it go to `read`; the rest
  /// are dropped and counted as `what` (PeerDrops). This client's own messages never come back.
  static void ReadControlledStream(NetView& view, const std::string& what,
                                   std::function<void(const engine::NetStreamMessage&)> read);
  /// While this client controls the view it writes the view's stream (unreliable, sequenced).
  static void WriteStreamIfMine(int viewId, engine::NetClient::StreamWriter writer);

  /// Server time narrowed to a 32-bit float, as start times travel.
  static float ServerTimeF() { return HasClient() ? static_cast<float>(Client().ServerTime()) : 0.0f; }

  /// Frames keep pace with the wall clock (headless network runs): each frame waits until real
  /// time has caught up with the loop's clock.
  static void SetRealTimePacing(bool on);
  static bool RealTimePacing();

  /// The room service's regions: the file named by $SPACETD_REGIONS, else the asset
  /// Multiplayer/Regions.txt (one "code host:port" a line). A table that does not read gives an
  /// empty one (and a log line), and the menu then plays offline.
  static engine::RegionTable LoadRegions();
};

}  // namespace spacetd
