// Class instances of an MS-NRBF graph: building and mapping members.
#include "platform/serial/NrbfObject.h"

#include "platform/serial/NrbfList.h"

namespace engine {

// Pairs a class description, which many instances may share, with the values of one instance. The
// two run in parallel: a name is looked up in the description by a linear scan that takes the
// first match, and its index is then used on the values. Building appends to both sides, first
// copying a description that is shared. Reading goes through Find and Member to the typed getters,
// which accept null but throw, naming class and member, on a missing name or a wrong kind of
// value.
int NrbfClassInfo::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < memberNames.size(); ++i) {
    if (memberNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

NrbfObject::NrbfObject(std::string className, std::string libraryName)
    : info_(std::make_shared<NrbfClassInfo>(NrbfClassInfo{std::move(className), std::move(libraryName), {}, {}})) {}

// values_ is sized from info_, so info_ must stay declared before values_ in the class. Types are
// not checked here: until it is filled, even a primitive member is null.
NrbfObject::NrbfObject(std::shared_ptr<const NrbfClassInfo> info)
    : info_(std::move(info)), values_(info_->memberNames.size()) {}

NrbfObject::NrbfObject(std::shared_ptr<const NrbfClassInfo> info, std::vector<NrbfValue> values)
    : info_(std::move(info)), values_(std::move(values)) {
  // Must come before the loop, which indexes memberTypes and memberNames by the number of values.
  if (values_.size() != info_->memberNames.size() || values_.size() != info_->memberTypes.size()) {
    throw NrbfError(ClassName() + ": " + std::to_string(values_.size()) + " values for " +
                    std::to_string(info_->memberNames.size()) + " members");
  }
  for (size_t i = 0; i < values_.size(); ++i) {
    if (!info_->memberTypes[i].Holds(values_[i])) {
      throw WrongType(info_->memberNames[i], info_->memberTypes[i].TypeName(), values_[i]);
    }
  }
}

void NrbfObject::ClearValues() { values_.clear(); }

// Without the copy, a member added to one instance would appear in the description of its siblings
// while their values_ stayed one short.
NrbfClassInfo& NrbfObject::MutableInfo() {
  // Instances read from one class record share its description; building on one copies it.
  if (info_.use_count() > 1) info_ = std::make_shared<NrbfClassInfo>(*info_);
  return const_cast<NrbfClassInfo&>(*info_);
}

NrbfObject& NrbfObject::Add(std::string name, NrbfMemberType type, NrbfValue value) {
  // Checked before anything changes, so a refused name leaves description and values at equal
  // length.
  if (info_->IndexOf(name) >= 0) throw NrbfError(ClassName() + "." + name + ": member added twice");
  NrbfClassInfo& info = MutableInfo();
  info.memberNames.push_back(std::move(name));
  info.memberTypes.push_back(std::move(type));
  values_.push_back(std::move(value));
  return *this;
}

NrbfObject& NrbfObject::Add(std::string name, NrbfValue value) {
  // The type has to be taken here, before the value is moved away in the call below.
  std::optional<NrbfMemberType> type = NrbfMemberType::For(value);
  if (!type) throw NrbfError(ClassName() + "." + name + ": a null member needs its type");
  return Add(std::move(name), std::move(*type), std::move(value));
}

NrbfObject& NrbfObject::Set(std::string_view name, NrbfValue value) {
  int index = info_->IndexOf(name);
  if (index < 0) throw NrbfError(ClassName() + "." + std::string(name) + ": no such member");
  values_[index] = std::move(value);
  return *this;
}

const NrbfValue* NrbfObject::Find(std::string_view name) const {
  int index = info_->IndexOf(name);
  // The index comes from the description, which keeps its members after ClearValues, so the values
  // are checked as well. The pointer returned stays good only until values_ changes length, as it
  // does in Add.
  if (index < 0 || static_cast<size_t>(index) >= values_.size()) return nullptr;
  return &values_[index];
}

const NrbfValue& NrbfObject::Member(std::string_view name) const {
  const NrbfValue* value = Find(name);
  if (!value) throw NrbfError(ClassName() + "." + std::string(name) + ": no such member");
  return *value;
}

NrbfError NrbfObject::WrongType(std::string_view name, const std::string& expected, const NrbfValue& found) const {
  return NrbfError(ClassName() + "." + std::string(name) + ": expected " + expected + ", found " + found.Describe());
}

std::string NrbfObject::GetString(std::string_view name) const {
  return GetNullableString(name).value_or(std::string());
}

std::optional<std::string> NrbfObject::GetNullableString(std::string_view name) const {
  const NrbfValue& value = Member(name);
  if (value.IsNull()) return std::nullopt;
  if (const std::string* text = value.AsString()) return *text;
  throw WrongType(name, "String", value);
}

NrbfObjectPtr NrbfObject::GetObject(std::string_view name) const {
  const NrbfValue& value = Member(name);
  if (value.IsNull() || value.IsObject()) return value.AsObject();
  throw WrongType(name, "an object", value);
}

NrbfArrayPtr NrbfObject::GetArray(std::string_view name) const {
  const NrbfValue& value = Member(name);
  if (value.IsNull() || value.IsArray()) return value.AsArray();
  throw WrongType(name, "an array", value);
}

std::vector<NrbfValue> NrbfObject::GetList(std::string_view name) const {
  NrbfObjectPtr list = GetObject(name);
  if (!list) return {};
  // Items knows only the list itself, so its message gets the member that holds the list in front,
  // as in "PlayerState.items: List _size 5 does not fit its 4 slots".
  try {
    return NrbfList::Items(*list);
  } catch (const NrbfError& error) {
    throw NrbfError(ClassName() + "." + std::string(name) + ": " + error.what());
  }
}

std::vector<NrbfObjectPtr> NrbfObject::GetObjectList(std::string_view name) const {
  std::vector<NrbfObjectPtr> objects;
  std::vector<NrbfValue> items = GetList(name);
  objects.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // Nulls are kept rather than skipped, so positions in the result match those in the list, and
    // the index in the message is that same position.
    if (!items[i].IsNull() && !items[i].IsObject()) {
      throw NrbfError(ClassName() + "." + std::string(name) + "[" + std::to_string(i) + "]: expected an object, found " +
                      items[i].Describe());
    }
    objects.push_back(items[i].AsObject());
  }
  return objects;
}

}  // namespace engine
