// The special music rows: while state word A bit 0x20 is set and no event-player step is
// pending (byte e is 0), a few areas replace their own music by event step s.
#include "class/c_system.h"
#include "class/c_system_hooks.h"

namespace {
constexpr uint32_t kBitSpecialMusic = 0x20;

struct SpecialRow {
  uint16_t area;
  uint8_t step;
  uint8_t row;
};
constexpr SpecialRow kRows[] = {
    {0x101, 0, 2},
    {0x102, 2, 3},
    {0x102, 3, 4},
    {0x103, 1, 1},
};
}  // namespace

uint8_t sys_special_bgm_index() {
  if (!(g_System.state_a & kBitSpecialMusic)) return 0;
  const SysGameHooks& h = sys_game_hooks();
  if (!h.area_code || !h.event_player_bytes) return 0;
  const uint32_t bytes = h.event_player_bytes();
  if ((bytes & 0xff) != 0) return 0;
  const uint8_t s = uint8_t(bytes >> 8);
  const uint16_t area = h.area_code();
  for (const SpecialRow& r : kRows)
    if (r.area == area && r.step == s) return r.row;
  return 0;
}
