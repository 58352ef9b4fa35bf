// The screen: both buffers' draw-environment packets, the display records, the GS start-up
// packet, and the per-frame choice of which buffer is drawn and which is shown.
#include <cstring>

#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/kernel/emu_kernel.h"

namespace {
using namespace sysgs;

// Quadword of each register write in the draw-environment packets (after the DMA and GIF
// tags): FRAME_1, FRAME_2, XYOFFSET_1, XYOFFSET_2, then the TEST_1 writes.
constexpr uint32_t kQwFrame2 = 3;
constexpr uint32_t kQwXyOffset1 = 4;
constexpr uint32_t kQwXyOffset2 = 5;
constexpr uint32_t kQwClearColour = 8;  // the second of the five normal TEST_1 writes
constexpr uint32_t kNormalTestWrites = 5;
// Display record i shows the buffer that is not i: buffer 0 is drawn at FBP 8 and buffer 1 at FBP
// 0, so record d is the right one while buffer d is drawn.
constexpr uint32_t kDisplayFbp[2] = {0, 8};
constexpr uint32_t kDisplayMagnification = 0x1010;
constexpr uint32_t kChcrGifChain = 0x105;  // chain mode, from memory, start
// Frame-buffer texture words: TEX0 of the 512x256 PSMCT32 picture at the buffer's base.
constexpr uint32_t kTexBuffer1 = 0x24020000;  // TBP 0: buffer 1
constexpr uint32_t kTexBuffer0 = 0x24020100;  // TBP 0x100: buffer 0
// TEX0's height exponent straddles the two words. The 6 supplies its upper bits, giving 8 (256
// lines), and also sets the bit that takes alpha from the texture.
constexpr uint64_t kTexHigh = uint64_t(6) << 32;

uint8_t* packet(uint32_t address) { return emu::to_ptr<uint8_t>(address); }

// Patches a built packet in place. Only the low eight bytes of the quadword change, so the
// register number in its upper half stays. A null packet is skipped.
void store_data(uint32_t packet_address, uint32_t qw, uint64_t value) {
  if (uint8_t* p = packet(packet_address)) std::memcpy(p + 16 * qw, &value, sizeof(value));
}

// This order fixes kQwFrame2, kQwXyOffset1 and kQwXyOffset2. A write added ahead of these would
// make later patches and reads hit the wrong register.
void add_frames(PacketBuilder* b, GsFrame frame) {
  PktAddAd(b, GsAdItem{gsreg::kFrame_1, frame.raw});
  PktAddAd(b, GsAdItem{gsreg::kFrame_2, frame.raw});
  PktAddAd(b, GsAdItem{gsreg::kXyoffset_1, kXyOffset});
  PktAddAd(b, GsAdItem{gsreg::kXyoffset_2, kXyOffset});
}

void add_clamps_and_flush(PacketBuilder* b) {
  PktAddAd(b, GsAdItem{gsreg::kClamp_1, 0});
  PktAddAd(b, GsAdItem{gsreg::kClamp_2, 0});
  PktAddAd(b, GsAdItem{gsreg::kTexflush, 0});
}

// Two tags, four frame and offset writes, six TEST_1 writes, three closing writes and the end tag
// make 16 quadwords. kDrawEnvFullQwords has to agree, because closing_tag finds the end tag by
// that count.
void build_full(uint32_t address, GsFrame frame) {
  PacketBuilder b;
  open_ad_packet(&b, packet(address));
  add_frames(&b, frame);
  PktAddAd(&b, GsAdItem{gsreg::kTest_1, kTestEnvFirst});
  for (uint32_t i = 0; i < kNormalTestWrites; ++i)
    PktAddAd(&b, GsAdItem{gsreg::kTest_1, kTestNormal1});
  add_clamps_and_flush(&b);
  close_ad_packet(&b);
}

// The same layout with a single TEST_1 write, 11 quadwords in all.
void build_short(uint32_t address, GsFrame frame) {
  PacketBuilder b;
  open_ad_packet(&b, packet(address));
  add_frames(&b, frame);
  PktAddAd(&b, GsAdItem{gsreg::kTest_1, kTestNormal1});
  add_clamps_and_flush(&b);
  close_ad_packet(&b);
}

void set_display(SysDisplayEnv& d, uint32_t index, int32_t x, int32_t y) {
  EmuSetDisplayEnv(&d.regs, 0, kScreenWidth, kScreenHeight, uint32_t(x), uint32_t(y));
  // Replaces only FBP, so it has to follow the call that fills the other fields.
  d.regs.dispfb = GsDispfb{d.regs.dispfb}.with_fbp(kDisplayFbp[index]).raw;
  d.x = x;
  d.y = y;
  d.magnification = kDisplayMagnification;
}

DmaTag* closing_tag(uint32_t packet_address, uint32_t qwords) {
  return emu::to_ptr<DmaTag>(packet_address + 16 * (qwords - 1));
}
}  // namespace

void sys_screen_setup(uint32_t psm, uint32_t width, uint32_t, uint32_t, uint32_t, uint32_t) {
  SystemObject& s = g_System;
  for (uint32_t i = 0; i < 2; ++i) {
    // FBW counts units of 64 pixels: a width of 512 gives 8.
    const GsFrame frame = frame_of_buffer(i).with_fbw(width / 64).with_psm(psm);
    build_full(s.draw_env_full[i], frame);
    build_short(s.draw_env_short[i], frame);
    set_display(s.display_env[i], i, 0, 0);
  }
  s.draw_env_current = s.draw_env_full[0];
  s.display_env_current = &s.display_env[0];
}

void sys_draw_env_packets() {
  const uint32_t address = g_System.gs_init_packet;
  if (!address) return;
  PacketBuilder b;
  PktInit(&b, packet(address));
  PktOpenDmaEnd(&b, 0);
  PktAddWord(&b, 0);  // the GIF channel takes no VIF codes
  PktAddWord(&b, 0);
  PktOpenGifTag(
      &b, GifTag{}.with_eop(true).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd));
  const GsAdItem items[] = {
      {gsreg::kDthe, 0},
      {gsreg::kScanmsk, 1},
      {gsreg::kPrmodecont, 1},
      {gsreg::kColclamp, 1},
      {gsreg::kPabe, 0},
      {gsreg::kScissor_1, kScissorScreen.raw},
      {gsreg::kFba_1, 0},
      {gsreg::kTest_1, kTestNormal1},
      {gsreg::kTex1_1, kTex1Value},
      {gsreg::kZbuf_1, kZbufValue},
      {gsreg::kScissor_2, kScissorScreen.raw},
      {gsreg::kFba_2, 0},
      {gsreg::kTest_2, kTestNormal2},
      {gsreg::kTex1_2, kTex1Value},
      {gsreg::kZbuf_2, kZbufValue},
  };
  for (const GsAdItem& item : items) PktAddAd(&b, item);
  PktCloseGifTag(&b);
  PktCloseDmaTag(&b);

  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  // With QWC zero the channel starts by reading the tag at TADR instead of sending leftover data.
  // The CHCR write starts the transfer, so it comes last.
  gif->qwc.value = 0;
  gif->tadr.value = address;
  EmuDmaWriteChcr(gif, kChcrGifChain);
}

// Draws into the buffer opposite to buffer_index: index 1 gives d = 0. Call it after
// ot_begin_frame, which resets layer 0's tail and would drop this link, and before other chains
// join layer 0, so that they draw with the new environment.
void sys_display_env() {
  SystemObject& s = g_System;
  const uint32_t d = (s.buffer_index ^ 1) & 1;
  const bool full = s.draw_env_kind == 0;
  const uint32_t env = full ? s.draw_env_full[d] : s.draw_env_short[d];
  if (env) {
    // The packets are reused from frame to frame, so an offset patched in earlier would persist
    // without these two writes.
    store_data(env, kQwXyOffset1, kXyOffset);
    store_data(env, kQwXyOffset2, kXyOffset);
    ot_link_chain(emu::to_ptr<DmaTag>(env),
                  closing_tag(env, full ? kDrawEnvFullQwords : kDrawEnvShortQwords), 0);
    s.draw_env_current = env;
  }

  // The offset pairs add up: (3, -2) and (1, 0) move the picture by (4, -2).
  int32_t x = 0, y = 0;
  for (const auto& pair : s.display_offset) {
    x += pair[0];
    y += pair[1];
  }
  for (uint32_t i = 0; i < 2; ++i) set_display(s.display_env[i], i, x, y);
  s.display_env_current = &s.display_env[d];

  // [0] is the buffer not drawn this frame, [1] the one drawn.
  const uint32_t shown = d == 0 ? kTexBuffer1 : kTexBuffer0;
  const uint32_t drawn = d == 0 ? kTexBuffer0 : kTexBuffer1;
  s.frame_buffer_tex[0] = kTexHigh | shown;
  s.frame_buffer_tex[1] = kTexHigh | drawn;
}

// Reads the offset back from the packet itself, so a value patched there is seen. Before a packet
// is chosen it returns the default.
uint64_t sys_draw_env_xyoffset() {
  uint64_t v = kXyOffset;
  if (const uint8_t* p = packet(g_System.draw_env_current))
    std::memcpy(&v, p + 16 * kQwXyOffset2, 8);
  return v;
}

uint64_t sys_draw_env_frame() {
  uint64_t v = 0;
  if (const uint8_t* p = packet(g_System.draw_env_current)) std::memcpy(&v, p + 16 * kQwFrame2, 8);
  return v;
}

void sys_set_display_offset_b(int16_t x, int16_t y) {
  g_System.display_offset[1][0] = x;
  g_System.display_offset[1][1] = y;
}

void sys_set_display_offset_c(int16_t x, int16_t y) {
  g_System.display_offset[2][0] = x;
  g_System.display_offset[2][1] = y;
}

void sys_clear_display_offsets() {
  for (auto& pair : g_System.display_offset) pair[0] = pair[1] = 0;
}

// Only the full packets are patched, since quadword 8 of a short one is a CLAMP_2 write.
// sys_screen_setup rebuilds the packets and so discards a value stored earlier.
void sys_set_clear_color(uint8_t r, uint8_t g, uint8_t b) {
  const uint64_t value = uint64_t(1) << 32 | uint32_t(b) << 16 | uint32_t(g) << 8 | r;
  for (uint32_t i = 0; i < 2; ++i) store_data(g_System.draw_env_full[i], kQwClearColour, value);
}
