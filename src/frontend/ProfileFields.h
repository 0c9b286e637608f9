// ProfileFields: the texts of a language profile by name, so that one table loads a profile from
// its JSON and lets tests walk every text of every language.
#pragma once
#include <string>
#include <vector>

#include "platform/storage/JsonReader.h"

namespace spacetd {

template <class Profile>
struct ProfileField {
  const char* name;
  std::string Profile::*member;
};

template <class Profile>
using ProfileFieldList = std::vector<ProfileField<Profile>>;

/// Each text named in `fields` is read from `reader`; a text the file leaves out keeps its English default.
template <class Profile>
void LoadProfileTexts(Profile& profile, const engine::JsonReader& reader, const ProfileFieldList<Profile>& fields) {
  for (const ProfileField<Profile>& field : fields) profile.*field.member = reader.String(field.name, profile.*field.member);
}

/// A label's text through a table of (label, text) pairs; empty for a label without a text.
template <class Profile, class Label>
struct LabelField {
  Label label;
  std::string Profile::*member;
};

template <class Profile, class Label>
std::string LabelText(const Profile& profile, const std::vector<LabelField<Profile, Label>>& table, Label label) {
  for (const auto& entry : table)
    if (entry.label == label) return profile.*entry.member;
  return {};
}

}  // namespace spacetd
