// The class-name registry of designer assets.
#include "platform/storage/AssetRegistry.h"

namespace engine {

std::map<std::string, AssetRegistry::Factory>& AssetRegistry::Factories() {
  static std::map<std::string, Factory> factories;
  return factories;
}

std::unique_ptr<ScriptableObject> AssetRegistry::Create(const std::string& className) {
  auto it = Factories().find(className);
  return it == Factories().end() ? nullptr : it->second();
}

std::unique_ptr<ScriptableObject> AssetRegistry::BuildObject(const JsonReader& reader, const Factory& fallback,
                                                             Fits fits) {
  const std::string className = reader.String("type");
  std::unique_ptr<ScriptableObject> object;
  if (className.empty()) {
    if (!fallback) reader.Fail("type", "missing: name the class of this asset");
    object = fallback();
  } else {
    object = Create(className);
    if (!object) reader.Fail("type", "unknown class \"" + className + "\"");
    if (fits && !fits(*object)) reader.Fail("type", "class \"" + className + "\" does not fit here");
  }
  try {
    object->Load(reader);
  } catch (const nlohmann::json::exception& e) {
    // An asset class that reads the JSON directly still reports bad data as an asset error.
    reader.Fail(e.what());
  }
  return object;
}

}  // namespace engine
