// PostEffects: the settings' storage.
#include "platform/render/PostEffects.h"

namespace engine {

BloomSettings PostEffects::bloom;

}  // namespace engine
