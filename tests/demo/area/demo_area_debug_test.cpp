/*
 * Holds the up key after a new game and traces the player's state, pad input, position and motion
 * to stderr, with no expectations of its own.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "class/c_pad.h"
#include "class/c_system.h"
#include "demo_area_program.h"
namespace {
using namespace demo_area_test;
TEST_F(DemoArea, Debug) {
  new_game();
  frames(30);
  key(true, input::dik::kUp);
  for (int i = 0; i < 160; ++i) {
    frame();
    const Playing p = playing();
    // Only multiples of 8 go on to print: frames 0, 8 and so on to 152, 20 lines in all.
    if (i % 8) continue;
    std::fprintf(stderr, "DBG yaw %d st %d sub %d step %d rout %d pad %x %x held %x A %x B %x Ap %x pos %f %f bank %u m %u f %d\n",
                 player().angles.y, player().state, player().sub_state, player().step, player().routine, g_Pad.views[0].buttons,
                 g_Pad.views[0].game_held, g_Pad.ports[0].buttons, g_System.state_a, g_System.state_b,
                 g_System.pause, position().x, position().z, p.bank, p.motion, p.frame);
  }
}
}
