// libFuzzer target over animated-texture chunks (type 193) with the size the resource dispatch
// passes, over the GS memory layout of the system start-up: a list of operations that load
// chunks into the three slots, step and upload them, freeze the effects, fill the frame arena
// and free the slots. Each loaded chunk lies so that it ends where the console address space
// has a gap, so any read past its end faults; it stays there while its slot is in use, as
// loaded data does.
#include <cstdint>
#include <cstring>

#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/anim_texture.h"

namespace {

using fuzz::Reader;

// Where the chunks end: VU1 memory, the scratch pad and VU0 memory, each followed by unmapped
// addresses.
struct Region {
  uint32_t end, size;
};
constexpr Region kRegions[kAnimTextureSlots] = {
    {emu::kVu1Base + emu::kVu1Size, emu::kVu1Size},
    {emu::kScratchBase + emu::kScratchSize, emu::kScratchSize},
    {emu::kVu0Base + emu::kVu0Size, emu::kVu0Size},
};
constexpr uint32_t kFreezeEffects = 0x2000000;
constexpr uint32_t kUploadBytes = 144;

VramManager g_vram_start;
bool g_ready = false;
// The region each slot's chunk lies in, or -1.
int g_region_of_slot[kAnimTextureSlots];
bool g_region_used[kAnimTextureSlots];

void load(Reader& in) {
  const uint8_t area = uint8_t(in.take(1) % kVramAreaCount);
  const uint8_t texture = uint8_t(in.take(1));
  const uint32_t id = uint32_t(in.take(3));
  int r = 0;
  while (r < int(kAnimTextureSlots) && g_region_used[r]) ++r;
  if (r == int(kAnimTextureSlots)) {
    // Every region holds a loaded chunk, so every slot is in use.
    (void)anim_texture_load(0, 0, id, area, texture);
    return;
  }
  const Region& g = kRegions[r];
  const uint32_t n = uint32_t(in.take(2)) % (g.size + 1);
  const uint32_t at = g.end - n;
  uint8_t* p = emu::to_ptr<uint8_t>(g.end - g.size);
  std::memset(p, 0, g.size);
  for (uint32_t i = 0; i < n; ++i) emu::to_ptr<uint8_t>(at)[i] = uint8_t(in.take(1));
  if (anim_texture_load(n ? at : 0, n, id, area, texture) != 1) return;
  for (uint32_t s = 0; s < kAnimTextureSlots; ++s)
    if (g_AnimTextureSlots[s].in_use && g_region_of_slot[s] < 0) {
      g_region_of_slot[s] = r;
      g_region_used[r] = true;
    }
}

void free_slots() {
  anim_texture_reset();
  for (uint32_t s = 0; s < kAnimTextureSlots; ++s) {
    g_region_of_slot[s] = -1;
    g_region_used[s] = false;
  }
}

void room_for_uploads() {
  if (g_System.packet_end - g_System.packet_cursor < 4 * kUploadBytes) sys_arena_select();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  emu::mem_clear_all();
  sys_set_game_hooks({});
  sys_init();
  if (!vram_manager()) return 0;
  g_vram_start = *vram_manager();
  g_ready = true;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_ready) return 0;
  *vram_manager() = g_vram_start;
  free_slots();
  g_System.freeze[0] = 0;
  sys_arena_select();
  ot_begin_frame(0);
  Reader in{data, size};
  while (!in.empty()) {
    switch (in.take(1) % 6) {
      case 0:
        load(in);
        break;
      case 1:
        room_for_uploads();
        anim_texture_step();
        break;
      case 2:
        room_for_uploads();
        anim_texture_upload(uint32_t(in.take(1) % (kAnimTextureSlots + 1)));
        break;
      case 3:
        g_System.freeze[0] = (in.take(1) & 1) ? kFreezeEffects : 0;
        break;
      case 4:
        free_slots();
        break;
      case 5:
        g_System.packet_cursor = g_System.packet_end - uint32_t(in.take(1)) * 16;
        break;
    }
  }
  return 0;
}
