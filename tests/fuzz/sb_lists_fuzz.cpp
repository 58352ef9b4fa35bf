// libFuzzer target over the two companion list files (481, the placements; 406, the sb06
// points). The file ends where a poisoned band begins and another lies before it, so under
// AddressSanitizer any read outside it traps; the selection's data requests are counted.
//
// Input: byte 0 bit 0 the file (0 placements, 1 points), byte 1 the area's low byte, byte 2 its
// stage, byte 3 the door, byte 4 the enemy set, then the file.
#include <cstdint>
#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_poison.h"
#include "game/flow/progress.h"
#include "game/player/sb_lists.h"
#include "game/player/sb_world.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFileAt = 0x01400000;  // the file ends here; it starts below
constexpr uint32_t kFileMax = 0x00008000;
constexpr uint32_t kPoison = 0x1000;
constexpr size_t kHead = 5;

uint32_t g_requests = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHead || size - kHead > kFileMax) return 0;
  static bool first = true;
  if (first) {
    emu::mem_clear_all();
    progress_init();
    sb_world_install(SbWorld{[](int32_t, int32_t) { ++g_requests; }, nullptr, nullptr});
    first = false;
  }
  g_AreaState = AreaState{};
  g_AreaState.area = uint16_t(data[2] << 8 | data[1]);
  g_AreaState.door = data[3];
  g_AreaState.emset = data[4];
  const uint32_t bytes = uint32_t(size - kHead);
  const uint32_t file = kFileAt - bytes;
  std::memcpy(emu::to_ptr<uint8_t>(file), data + kHead, bytes);
  fuzz::poison(file - kPoison, kPoison, true);
  fuzz::poison(kFileAt, kPoison, true);
  if (data[0] & 1)
    sb06_points_copy(emu::to_ptr<uint8_t>(file), bytes);
  else
    sb_placement_select(emu::to_ptr<uint8_t>(file), bytes);
  fuzz::poison(file - kPoison, kPoison, false);
  fuzz::poison(kFileAt, kPoison, false);
  return 0;
}
