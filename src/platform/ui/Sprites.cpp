// Sprites: the sprite table.
#include "platform/ui/Sprites.h"

#include <map>

namespace engine {

namespace {
// Keeps one shared map of sprites by name, created on first use; registering a name again replaces
// its entry, and pointers from Find last until Clear.
std::map<std::string, SpriteInfo, std::less<>>& Table() {
  static std::map<std::string, SpriteInfo, std::less<>> table;
  return table;
}
}  // namespace

void Sprites::Register(const std::string& name, SpriteInfo info) {
  // Without a texture, the sprite's name serves as one.
  if (info.texture.empty()) info.texture = name;
  Table()[name] = std::move(info);
}

const SpriteInfo* Sprites::Find(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : &it->second;
}

void Sprites::Clear() { Table().clear(); }

}  // namespace engine
