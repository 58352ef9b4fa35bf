// libFuzzer target over event data blocks (resource types 28 and 37). The block is placed so that
// it ends where the console address space has a gap: any read past its end faults. A block the
// registration accepts is played as event E-A for up to a few hundred frames, each frame's
// script pass having to end (a pass that does not is a timeout).
#include <cstdint>
#include <cstring>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/event/event_player.h"
#include "game/flow/flow_services.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxBlock = 0x4000;
constexpr uint32_t kMaxFrames = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxBlock) return 0;
  // Byte 0 picks the list ('E' or 'T'), the rest is the block.
  const uint8_t kind = data[0] & 1;
  ++data;
  --size;
  static bool ready = [] {
    obj_manager_init();
    obj_player_set(&game_player());
    return true;
  }();
  (void)ready;
  const uint32_t at = (kRegionEnd - uint32_t(size)) & ~3u;
  const uint32_t length = kRegionEnd - at;
  uint8_t* block = emu::to_ptr<uint8_t>(at);
  std::memset(block, 0, length);
  std::memcpy(block, data, size);
  g_System = SystemObject{};
  progress() = ProgressRecord{};
  event_area_reset();
  kind ? event_add_t_block(at, length) : event_add_e_block(at, length);
  event_set_kind(kind);
  event_set_letter(0);
  state_word_a() |= kEventRequest;
  for (uint32_t f = 0; f < kMaxFrames; ++f) {
    event_player_frame();
    if (progress().player_state == kEventIdle) break;
  }
  return 0;
}
