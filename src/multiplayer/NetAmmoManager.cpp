// NetAmmoManager.
#include "multiplayer/NetAmmoManager.h"

#include <algorithm>
#include <cmath>

#include "core/ZPoolerObjects.h"
#include "multiplayer/NetAmmoItem.h"
#include "multiplayer/Network.h"
#include "multiplayer/PeerDrops.h"
#include "multiplayer/SyncedList.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"

namespace spacetd {

namespace {
uint16_t IdOf(const engine::Ref<NetAmmoItem>& item) { return item ? item->ammoData.ammoId : 0; }
bool Finite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// [SECTION] The message

uint8_t NetAmmoManager::AngleToByte(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped = 0;
  return static_cast<uint8_t>(wrapped * 100.0f / 360.0f);
}

std::vector<uint8_t> NetAmmoManager::Write(const std::vector<const AmmoData*>& records, const std::vector<uint16_t>& ring) {
  engine::ByteWriter out;
  out.WriteU16(static_cast<uint16_t>(records.size()));
  for (const AmmoData* record : records) {
    out.WriteU16(record->ammoId);
    out.WriteU8(record->ammoType);
    out.WriteU8(AngleToByte(record->angles.x));
    out.WriteU8(AngleToByte(record->angles.y));
    out.WriteU8(AngleToByte(record->angles.z));
    out.WriteF32(record->pos.x);
    out.WriteF32(record->pos.y);
    out.WriteF32(record->pos.z);
  }
  for (uint16_t id : ring) out.WriteU16(id);
  return out.Take();
}

std::optional<NetAmmoManager::Message> NetAmmoManager::Read(std::span<const uint8_t> bytes, size_t ringSize, size_t poolCount) {
  engine::ByteReader in(bytes);
  if (in.Remaining() < 2) return std::nullopt;
  uint16_t count = in.ReadU16();
  if (count > kMaxAmmo || in.Remaining() != count * kRecordBytes + ringSize * 2) return std::nullopt;
  Message message;
  message.records.resize(count);
  for (AmmoData& record : message.records) {
    record.ammoId = in.ReadU16();
    record.ammoType = in.ReadU8();
    record.angles.x = ByteToAngle(in.ReadU8());
    record.angles.y = ByteToAngle(in.ReadU8());
    record.angles.z = ByteToAngle(in.ReadU8());
    record.rotation = engine::Quat::Euler(record.angles);
    record.pos.x = in.ReadF32();
    record.pos.y = in.ReadF32();
    record.pos.z = in.ReadF32();
    if (record.ammoType >= poolCount || !Finite(record.pos)) return std::nullopt;
  }
  message.ring.resize(ringSize);
  for (uint16_t& id : message.ring) id = in.ReadU16();
  if (!in.Ok() || !SerialId::Ascending(message.records, [](const AmmoData& r) { return r.ammoId; })) return std::nullopt;
  return message;
}

// [SECTION] Life cycle

void NetAmmoManager::Awake() {
  if (!ProjectileRegistry::Instance()) instance_ = this;
  bufferHittedAmmo = std::clamp(bufferHittedAmmo, 1, kMaxRing);
  bufferAmmo.assign(static_cast<size_t>(bufferHittedAmmo), 0);
  bufferIndex = 0;
  for (NetAmmoPool& pool : listPools)
    if (engine::GameObject* hit = pool.hitPrefab.Get()) pool.hitPooler = std::make_shared<ZPoolerObjects>(hit, 1);
  if (!view) view = GetComponent<NetView>();
}

void NetAmmoManager::OnDestroy() {
  for (NetAmmoPool& pool : listPools) {
    for (const auto& entry : pool.ammoPool)
      if (NetAmmoItem* item = entry.Get()) engine::Destroy(item->gameObject());
    pool.ammoPool.clear();
    if (pool.hitPooler) pool.hitPooler->Clear();
    pool.hitPooler.reset();
  }
  activeBullets.clear();
  if (ProjectileRegistry::Instance() == this) instance_ = nullptr;
  if (viewId && Network::HasClient()) Network::Client().ClearStreamWriter(viewId);
}

bool NetAmmoManager::IsMine() const {
  NetView* own = view.Get();
  return own && own->IsMine();
}

// [SECTION] Master

std::shared_ptr<AmmoData> NetAmmoManager::SpawnMasterAmmo(uint8_t ammoType, engine::Transform* owner) {
  auto record = std::make_shared<AmmoData>();
  record->owner = owner;
  record->manager = this;
  record->ammoId = ammoId;
  record->ammoType = ammoType;
  // 0 marks an empty ring slot, so the counter steps over it when it wraps.
  if (++ammoId == 0) ammoId = 1;
  ammoList.push_back(record);
  return record;
}

void NetAmmoManager::RemoveAmmo(AmmoData& record, bool hitted) {
  auto at = std::find_if(ammoList.begin(), ammoList.end(), [&record](const auto& entry) { return entry.get() == &record; });
  if (at == ammoList.end()) return;
  ammoList.erase(at);
  if (!hitted || bufferAmmo.empty()) return;
  bufferAmmo[static_cast<size_t>(bufferIndex)] = record.ammoId;
  bufferIndex = (bufferIndex + 1) % static_cast<int>(bufferAmmo.size());
}

bool NetAmmoManager::InRing(uint16_t id) const {
  return id != 0 && std::find(bufferAmmo.begin(), bufferAmmo.end(), id) != bufferAmmo.end();
}

std::vector<uint8_t> NetAmmoManager::WriteStream() {
  // A rocket switched off without ending (its pool cleared, say) leaves no record behind.
  for (size_t i = ammoList.size(); i-- > 0;) {
    engine::Transform* rocket = ammoList[i]->owner.Get();
    if (!rocket || !rocket->gameObject()->activeInHierarchy()) ammoList[i]->Remove(false);
  }
  std::vector<const AmmoData*> records;
  records.reserve(ammoList.size());
  for (const auto& record : ammoList) {
    if (records.size() >= kMaxAmmo) break;  // the others would refuse more
    engine::Transform* rocket = record->owner.Get();
    record->angles = engine::Quat::EulerAngles(rocket->rotation());
    record->pos = rocket->position();
    records.push_back(record.get());
  }
  return Write(records, bufferAmmo);
}

// [SECTION] Other players

void NetAmmoManager::Receive(Message message, double sendTime) {
  sentServerTime = sendTime;
  serialized = true;
  receivedList = std::move(message.records);
  bufferAmmo = std::move(message.ring);
}

bool NetAmmoManager::CreateItem(const AmmoData& record, engine::Ref<NetAmmoItem>& made) {
  NetAmmoPool& pool = listPools[record.ammoType];
  float now = engine::Time::time();
  NetAmmoItem* item = nullptr;
  for (const auto& entry : pool.ammoPool)
    if (NetAmmoItem* free = entry.Get(); free && free->Reusable(now)) {
      item = free;
      break;
    }
  if (!item) {
    engine::GameObject* prefab = pool.ammoPrefab.Get();
    engine::GameObject* copy = prefab ? engine::Instantiate(prefab, record.pos, record.rotation) : nullptr;
    item = copy ? copy->GetComponent<NetAmmoItem>() : nullptr;
    if (!item) return false;
    copy->SetActive(false);
    pool.ammoPool.push_back(item);
  }
  engine::GameObject* object = item->gameObject();
  if (object->activeSelf()) object->SetActive(false);
  item->ammoData = record;
  item->m_Manager = this;
  object->transform().SetPositionAndRotation(record.pos, record.rotation);
  object->SetActive(true);
  made = item;
  return true;
}

void NetAmmoManager::RemoveItem(NetAmmoItem& item) {
  if (InRing(item.ammoData.ammoId)) {
    NetAmmoPool* pool = item.ammoData.ammoType < listPools.size() ? &listPools[item.ammoData.ammoType] : nullptr;
    if (pool && pool->hitPooler)
      if (engine::GameObject* hit = pool->hitPooler->GetPooledObject()) {
        hit->transform().SetPositionAndRotation(item.transform()->position(), item.transform()->rotation());
        hit->SetActive(true);
      }
  }
  item.End(engine::Time::time());
}

void NetAmmoManager::ClientStep(double serverNow, int roundTripMs) {
  TimeSinceUpdate = MirrorSmoothing::MessageAge(roundTripMs, serverNow, sentServerTime);
  if (!serialized) {
    for (const auto& entry : activeBullets)
      if (NetAmmoItem* item = entry.Get()) item->Step(TimeSinceUpdate);
    return;
  }
  serialized = false;
  float age = TimeSinceUpdate;
  MergeById(
      activeBullets, receivedList, scratch_, IdOf, [](const AmmoData& r) { return r.ammoId; },
      [this](const AmmoData& record, engine::Ref<NetAmmoItem>& made) { return CreateItem(record, made); },
      [age](engine::Ref<NetAmmoItem>& mirror, const AmmoData& record) {
        if (NetAmmoItem* item = mirror.Get()) {
          item->Apply(record);
          item->Step(age);
        }
      },
      [this](engine::Ref<NetAmmoItem>& mirror) {
        if (NetAmmoItem* item = mirror.Get()) RemoveItem(*item);
      });
}

void NetAmmoManager::FixedUpdate() {
  if (IsMine() || !Network::HasClient() || !Network::Client().IsConnectedAndReady()) return;
  ClientStep(Network::Client().ServerTime(), Network::Client().RoundTripTime());
}

// [SECTION] Network object

void NetAmmoManager::RegisterTemplate(std::function<void(NetAmmoManager&)> configure) {
  Network::RegisterTemplate(kTemplate, [configure](const engine::NetViewInfo& info) -> engine::GameObject* {
    if (Instance()) {
      engine::Log::Warning("match: a second projectile replicator was ignored");
      return nullptr;
    }
    NetView* netView = Network::CreateViewObject(info, kTemplate);
    auto* manager = netView->gameObject()->AddComponent<NetAmmoManager>();
    manager->view = netView;
    manager->viewId = info.viewId;
    if (configure) configure(*manager);
    engine::Ref<NetAmmoManager> owner = manager;
    Network::ReadControlledStream(*netView, "a rocket list", [owner](const engine::NetStreamMessage& message) {
      NetAmmoManager* m = owner.Get();
      if (!m) return;
      std::optional<Message> read = Read(message.bytes, m->bufferAmmo.size(), m->listPools.size());
      if (!read) {
        PeerDrops::Drop("a malformed rocket list", std::to_string(message.bytes.size()) + " bytes");
        return;
      }
      m->Receive(std::move(*read), message.sendTime);
    });
    Network::WriteStreamIfMine(info.viewId, [owner](std::vector<uint8_t>& out) {
      NetAmmoManager* m = owner.Get();
      if (!m) return false;
      out = m->WriteStream();
      return true;
    });
    netView->gameObject()->SetActive(true);
    return netView->gameObject();
  });
}

}  // namespace spacetd
