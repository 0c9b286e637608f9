// Notifier: tags.
#include "frontend/Notifier.h"

#include <algorithm>

namespace spacetd {

// Keeps a list of unique tags. A missing list holds no tags, and AddTag leaves it missing. GetCopy
// gives a new object even for a null source.
std::shared_ptr<Notifier> Notifier::GetCopy(const Notifier* from) {
  auto copy = std::make_shared<Notifier>();
  if (from && from->listTags_) copy->listTags_ = from->listTags_;
  return copy;
}

bool Notifier::HasTag(const std::string& tag) const {
  if (!listTags_) return false;
  return std::find(listTags_->begin(), listTags_->end(), NullableString(tag)) != listTags_->end();
}

void Notifier::AddTag(const std::string& tag) {
  if (!listTags_ || HasTag(tag)) return;
  listTags_->push_back(tag);
}

}  // namespace spacetd
