// Shapes shared by the saved records: texts and lists that may be missing in a save file.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spacetd {

/// A saved text; nullopt is a missing text (null in the file), which differs from "".
using NullableString = std::optional<std::string>;

/// A saved list of records that may itself be missing. Records are shared: two places holding the
/// same pointer hold one record, and the save file keeps it as one.
template <class T>
using RecordList = std::optional<std::vector<std::shared_ptr<T>>>;

}  // namespace spacetd
