// The resource chunks the sound manager takes: banks (their load steps and the wait between
// them), the ambient list and the area's sound settings. They sit alone in this file so that a
// test's doubles replace them whole.
#include <cstring>

#include "base/snd_iface.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

void se_ambient_set(uint32_t data, uint32_t size) {
  se_ambient_install(size >= kSeAmbientBytes ? data : 0);
}

void snd_area_settings_load(uint32_t data, uint32_t size) {
  if (data != 0 && size >= kSeSettingsBytes) snd_settings_apply(data);
}

int32_t se_bank_transfer(const ResourceChunkHeader* header, uint32_t data, int32_t dynamic) {
  if (header == nullptr) return -1;
  // The chunk header's fixed 16-byte layout: type, the three key bytes, a word, the size.
  const auto* bytes = reinterpret_cast<const uint8_t*>(header);
  uint32_t size;
  std::memcpy(&size, bytes + 8, 4);
  return se_bank_prepare(size, bytes + 1, data, dynamic);
}

int32_t se_bank_load() { return se_bank_step(); }

void snd_driver_wait() { snd_cmd_flush(); }
