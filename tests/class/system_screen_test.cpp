/*
 * Checks the screen set-up at two levels: the GS registers after the start-up packet has gone
 * through the GIF, and the packets and display records that each frame selects. The frame tests
 * set the state in g_System, call sys_display_env and read back what it made current. Packet
 * contents are read straight from emulated memory by quadword number.
 */
#include <cstring>

#include "emu/gif/gif.h"
#include "system_fixture.h"

namespace {

// Quadwords 0 and 1 of a packet are the DMA tag and the GIF tag, so the first A+D item is quadword
// 2. Its data are the low 8 bytes, its register number is byte 8.
uint64_t data_of(uint32_t packet, uint32_t qw) {
  uint64_t v;
  std::memcpy(&v, emu::to_ptr<uint8_t>(packet + 16 * qw), 8);
  return v;
}
uint8_t reg_of(uint32_t packet, uint32_t qw) { return *emu::to_ptr<uint8_t>(packet + 16 * qw + 8); }

class SystemScreenTest : public test::SystemTest {};

TEST_F(SystemScreenTest, TheStartUpPacketReachesTheGsThroughTheGifChannel) {
  // Clears the registers first, so the values below must come from the start.
  EmuGsReset();
  start();
  const GsRegisterFile& gs = EmuGsRegisters();
  EXPECT_EQ(gs.test[0].raw, 0x517fdu);
  EXPECT_EQ(gs.test[1].raw, 0x5020bu);
  EXPECT_EQ(gs.zbuf[0].raw, 0x3a000058u);
  EXPECT_EQ(gs.zbuf[1].raw, 0x3a000058u);
  EXPECT_EQ(gs.tex1[1], 0x61u);
  EXPECT_EQ(gs.scissor[1], GsScissor{}.with_scax1(511).with_scay1(223).raw);
}

TEST_F(SystemScreenTest, EachFrameDrawsTheOtherBufferWithItsEnvironmentAndTextureWords) {
  start();
  // With buffer index 1, d is 0: the frame shows FBP 0 and draws to FBP 8. The texture words count
  // in blocks, 32 to an FBP unit, so FBP 8 appears as 0x100 in drawn_low.
  struct Case {
    uint8_t buffer_index;
    uint8_t kind;
    uint32_t env_fbp;
    uint32_t shown_low, drawn_low;
  } cases[] = {
      {1, 0, 8, 0x24020000, 0x24020100},
      {0, 0, 0, 0x24020100, 0x24020000},
      {1, 2, 8, 0x24020000, 0x24020100},
      {0, 1, 0, 0x24020100, 0x24020000},
  };
  for (const Case& c : cases) {
    g_System.buffer_index = c.buffer_index;
    g_System.draw_env_kind = c.kind;
    ot_begin_frame(c.buffer_index);
    sys_display_env();
    const uint32_t d = c.buffer_index ^ 1;
    const uint32_t env = g_System.draw_env_current;
    // Kinds 1 and 2 both select the short packet; 0 selects the full one.
    EXPECT_EQ(env, c.kind ? g_System.draw_env_short[d] : g_System.draw_env_full[d]);
    EXPECT_EQ(GsFrame{data_of(env, 2)}.fbp(), c.env_fbp);
    // In 12.4 fixed point these are 1936 and 1792, which is 2048 less half of 224 and of 512.
    EXPECT_EQ(data_of(env, 4), uint64_t(0x7900) << 32 | 0x7000);
    // The environment is the first chain of layer 0.
    EXPECT_EQ(ot_table(c.buffer_index)[0].addr(), env);
    EXPECT_EQ(g_System.frame_buffer_tex[0], uint64_t(6) << 32 | c.shown_low);
    EXPECT_EQ(g_System.frame_buffer_tex[1], uint64_t(6) << 32 | c.drawn_low);
    EXPECT_EQ(g_System.frame_buffer_tex[2], uint64_t(6) << 32 | 0x64020010);
    EXPECT_EQ(g_System.display_env_current, &g_System.display_env[d]);
  }
}

TEST_F(SystemScreenTest, ClearColourGoesIntoTheThirdTestSlotOfBothFullPackets) {
  start();
  sys_set_clear_color(0x11, 0x22, 0x33);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t env = g_System.draw_env_full[i];
    EXPECT_EQ(data_of(env, 6), 0x30000u);
    EXPECT_EQ(reg_of(env, 8), gsreg::kTest_1);
    // Red is the lowest byte: 0x11, 0x22, 0x33 become 0x332211.
    EXPECT_EQ(data_of(env, 8), uint64_t(1) << 32 | 0x332211);
    EXPECT_EQ(data_of(env, 9), 0x517fdu) << "the TEST_1 after it puts the test back";
    EXPECT_EQ(reg_of(env, 14), gsreg::kTexflush);
  }
  // The short packets have no clear-colour slot.
  EXPECT_EQ(data_of(g_System.draw_env_short[0], 6), 0x517fdu);
}

TEST_F(SystemScreenTest, DisplayPositionIsTheSumOfTheThreeOffsetPairs) {
  start();
  // Pair a is written directly, the other two through their setters. The sums are 3 - 5 + 10 = 8
  // for x and 1 + 4 - 2 = 3 for y.
  g_System.display_offset[0][0] = 3;
  g_System.display_offset[0][1] = 1;
  sys_set_display_offset_b(-5, 4);
  sys_set_display_offset_c(10, -2);
  ot_begin_frame(0);
  sys_display_env();
  const SysDisplayEnv& d = *g_System.display_env_current;
  EXPECT_EQ(d.x, 8);
  EXPECT_EQ(d.y, 3);
  GsDisplayEnv want;
  EmuSetDisplayEnv(&want, 0, 512, 224, 8, 3);
  EXPECT_EQ(d.regs.display, want.display);
  EXPECT_EQ(GsDispfb{g_System.display_env[0].regs.dispfb}.fbp(), 0u);
  EXPECT_EQ(GsDispfb{g_System.display_env[1].regs.dispfb}.fbp(), 8u);
  sys_clear_display_offsets();
  // The position is worked out in this call, so it has to run again after the offsets are cleared.
  sys_display_env();
  EXPECT_EQ(g_System.display_env_current->x, 0);
  EXPECT_EQ(g_System.display_env_current->y, 0);
}

}  // namespace
