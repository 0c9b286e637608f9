// VoyageRadio.
#include "voyage/VoyageRadio.h"

#include "core/SoundManager.h"
#include "platform/engine/Log.h"

namespace spacetd {

// A null clip drops only the sound; the line is still counted, kept in LastLine and logged.
void VoyageRadio::Speak(const std::shared_ptr<engine::AudioClip>& clip, const std::string& text) {
  ++LinesSaid;
  LastLine = text;
  engine::Log::Info("voyage: the commander says \"" + text + "\"");
  if (clip)
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySingle(clip);
}

// Shares the counter and LastLine with Speak, so the two kinds of line are counted together.
void VoyageRadio::Captain(const std::string& text) {
  ++LinesSaid;
  LastLine = text;
  engine::Log::Info("voyage: captain's line \"" + text + "\"");
}

}  // namespace spacetd
