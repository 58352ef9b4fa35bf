// libFuzzer target over sound chunks through the resource dispatch: bank chunks (the slot
// choice, the fit checks, the entry-table copy, the header and body transfers and the driver's
// registration) and the ambient list and area settings chunks, each placed so that it ends where
// the console address space has a gap: any read past its end faults. A few frames then play the
// bank's entries and follow the ambient sounds.
//
// Input: u8 type selector, three key bytes, u8 flags (bit 0 dynamic), then the chunk bytes.
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/loader/link_file.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "sdk/sound_chip.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxChunk = 0x7000;
constexpr uint8_t kTypes[] = {159, 131, 158, 194, 199, 35, 41, 47};

void start_once() {
  static bool started = false;
  if (started) return;
  started = true;
  snd_control(0);
  snd_control(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size - 5 > kMaxChunk) return 0;
  start_once();
  // Every block of sound memory ends its sample unless a body overwrote it: decoding stays short.
  for (uint32_t a = 0; a < kSoundMemoryBytes; a += 16) SoundMemory()[a + 1] = 0x05;
  SoundVoiceMapDestroy();
  SoundVoiceMapCreate();
  const uint32_t length = uint32_t(size - 5);
  const uint32_t at = (kRegionEnd - length) & ~15u;
  std::memset(emu::to_ptr<uint8_t>(at), 0, kRegionEnd - at);
  std::memcpy(emu::to_ptr<uint8_t>(at), data + 5, length);
  ResourceChunkHeader h{};
  h.type = kTypes[data[0] % sizeof kTypes];
  h.id[0] = data[1];
  h.id[1] = data[2];
  h.id[2] = data[3];
  h.size = length;
  h.param = data[4] & 1;
  res_register_chunk(at, &h, 0);
  snd_driver_wait();
  for (uint32_t e = 0; e < 8; ++e) {
    const uint32_t id = e << 24 | uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16;
    const Vec4 position{float(e) * 300.0f, 0.0f, 500.0f, 1.0f};
    se_request(id, int32_t(e), (e & 1) ? &position : nullptr, 0, 0, 0, 0);
    snd_frame();
  }
  snd_frame();
  snd_control(4);
  snd_frame();
  return 0;
}
