// Builds designer assets by class name, for assets and fields that say which class they are.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/storage/JsonReader.h"
#include "platform/storage/ScriptableObject.h"

namespace engine {

/// A polymorphic asset names its class in a "type" field ({"type": "FlockCohesion", ...}); the
/// class must have been registered under that name first (at start-up, before any asset loads).
class AssetRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ScriptableObject>()>;
  /// True when the object is of the class a field asks for.
  using Fits = bool (*)(const ScriptableObject&);

  template <class T>
  static void Register(const std::string& className) {
    static_assert(std::is_base_of_v<ScriptableObject, T>, "assets derive from ScriptableObject");
    Factories()[className] = [] { return std::unique_ptr<ScriptableObject>(std::make_unique<T>()); };
  }

  static bool IsRegistered(const std::string& className) { return Factories().count(className) != 0; }

  /// A new object of the registered class, or nullptr when no class has that name.
  static std::unique_ptr<ScriptableObject> Create(const std::string& className);

  /// Builds and loads the object `reader` describes: the class its "type" names, which must be a T,
  /// or a plain T when it names none. Throws AssetError for an unknown or unfitting class.
  template <class T>
  static std::unique_ptr<T> Build(const JsonReader& reader) {
    std::unique_ptr<ScriptableObject> object = BuildObject(reader, DefaultFactory<T>(), &IsA<T>);
    T* typed = dynamic_cast<T*>(object.get());
    object.release();
    return std::unique_ptr<T>(typed);
  }

  /// Builds and loads without a class check; `fallback` makes the object when "type" is absent
  /// (none: "type" is then required).
  static std::unique_ptr<ScriptableObject> BuildObject(const JsonReader& reader, const Factory& fallback,
                                                       Fits fits = nullptr);

  /// Makes a plain T, or nothing when T cannot be made on its own (an abstract base).
  template <class T>
  static Factory DefaultFactory() {
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      return [] { return std::unique_ptr<ScriptableObject>(std::make_unique<T>()); };
    else
      return nullptr;
  }

  template <class T>
  static bool IsA(const ScriptableObject& object) {
    return dynamic_cast<const T*>(&object) != nullptr;
  }

 private:
  static std::map<std::string, Factory>& Factories();
};

}  // namespace engine
