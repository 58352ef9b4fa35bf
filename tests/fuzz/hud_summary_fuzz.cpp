// libFuzzer target over the 48-byte slot summary the save and load screens show in the HUD:
// the summary is set, the HUD set up for it and updated and drawn in modes 2 and 3 for a few
// frames, with the special-layout bit of state word A from the input's first byte.
#include <cstdint>
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/menu/hud.h"
#include "program_startup.h"

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::program_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + kHudSummaryBytes) return 0;
  if (!test::program_startup().started) __builtin_trap();  // nothing would be fuzzed
  g_System.state_b = (data[0] & 1) ? 0x8000u : 0;
  g_System.freeze[0] = 0;
  hud_set_summary(data + 1);
  hud_init_summary();
  for (int32_t frame = 0; frame < 4; ++frame) {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    const int32_t mode = 2 + (frame & 1);
    hud_update(mode);
    hud_draw(mode);
  }
  return 0;
}
