/*
 * Checks which special music row sys_special_bgm_index picks from the area code, two event bytes
 * and bit 0x20 of state_a, and that it gives 0 without hooks.
 */
#include <gtest/gtest.h>
#include "class/c_system.h"
#include "class/c_system_hooks.h"

namespace {

// The hook lambdas capture nothing and read these two globals, so each case changes its inputs
// without installing hooks again.
uint16_t g_area = 0;
uint32_t g_event_bytes = 0;

TEST(SystemBgm, SpecialRowsByAreaAndEventStepOnlyWithBitTwentyAndNoPendingStep) {
  SysGameHooks h;
  h.area_code = [] { return g_area; };
  h.event_player_bytes = [] { return g_event_bytes; };
  sys_set_game_hooks(h);
  struct Case {
    uint32_t state_a;
    uint16_t area;
    uint8_t e, s;
    uint8_t want;
  } cases[] = {
      {0x20, 0x101, 0, 0, 2},
      {0x20, 0x101, 0, 1, 0},
      {0x20, 0x102, 0, 2, 3},
      {0x20, 0x102, 0, 3, 4},
      {0x20, 0x102, 0, 0, 0},
      {0x20, 0x103, 0, 1, 1},
      {0x20, 0x103, 0, 0, 0},
      {0x20, 0x104, 0, 1, 0},
      {0x20, 0x201, 0, 0, 0},
      // e not 0, or bit 0x20 clear: 0 whatever the area.
      {0x20, 0x101, 1, 0, 0},
      {0x20, 0x103, 5, 1, 0},
      {0x0, 0x101, 0, 0, 0},
      {0xffffffdf, 0x102, 0, 2, 0},
      {0x0, 0x103, 0, 1, 0},
  };
  for (const Case& c : cases) {
    g_System.state_a = c.state_a;
    g_area = c.area;
    // e is the low byte and s the next one: e 0 with s 2 packs to 0x0200.
    g_event_bytes = c.e | uint32_t(c.s) << 8;
    EXPECT_EQ(sys_special_bgm_index(), c.want)
        << std::hex << c.state_a << " area " << c.area << " e " << int(c.e) << " s " << int(c.s);
  }
  // Hooks and g_System are global, so both are put back for later tests.
  sys_set_game_hooks({});
  g_System.state_a = 0x20;
  EXPECT_EQ(sys_special_bgm_index(), 0) << "no game layer: no special row";
  g_System = SystemObject{};
}

}  // namespace
