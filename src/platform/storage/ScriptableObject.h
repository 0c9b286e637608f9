// The base of designer data assets: plain data filled from a JSON file under the assets folder.
#pragma once
#include <string>

namespace engine {

class JsonReader;

class ScriptableObject {
 public:
  virtual ~ScriptableObject() = default;

  /// Fills the fields from the asset's JSON; throws AssetError (through the reader) on bad data.
  virtual void Load(const JsonReader& reader) { (void)reader; }

  /// The asset's file name without its extension ("Level01"); empty for an asset nested in another.
  std::string name;
};

}  // namespace engine
