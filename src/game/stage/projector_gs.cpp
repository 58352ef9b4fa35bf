/*
 * Builds DMA packets step by step on a caller's PacketBuilder and reads the display's register
 * values from the current draw environment. A packet starts with open, takes register writes
 * through ad, and finishes with ret or end, which close the GIF tag and DIRECT before adding their
 * own tag. After call no GIF tag is left open, so further writes need a new open.
 */
#include "game/stage/projector_gs.h"

#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"

namespace stagegs {
namespace {
constexpr uint32_t kEnvQwFrame1 = 2;
constexpr uint32_t kEnvQwXyOffset1 = 4;
constexpr uint64_t kFrameBuffer0 = 0x80008;  // the 512-wide buffer at FBP 8

uint64_t env_value(uint32_t qw, uint64_t fallback) {
  const uint32_t env = g_System.draw_env_current;
  if (env == 0 || !emu::mem_range_ok(env + qw * 16, 8)) return fallback;
  uint64_t v;
  std::memcpy(&v, emu::to_ptr<uint8_t>(env + qw * 16), 8);
  return v;
}

void open_gif(PacketBuilder* b) {
  PktOpenDirect(b, 0);
  PktOpenGifTag(
      b, GifTag{}.with_eop(true).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd));
}
}  // namespace

uint32_t vif(uint32_t cmd) { return VifCode::make(VifCmd(cmd)).raw; }

void open(PacketBuilder* b, uint32_t vif_code) {
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, vif_code);
  open_gif(b);
}

void close_gif(PacketBuilder* b) {
  // matrix_uploads closes the GIF tag itself and ret then comes here again, so a tag that is
  // already closed has to be accepted.
  if (b->gif_tag) PktCloseGifTag(b);
  PktCloseDirect(b);
}

void reopen(PacketBuilder* b) {
  close_gif(b);
  open_gif(b);
}

void ad(PacketBuilder* b, uint8_t reg, uint64_t value) { PktAddAd(b, GsAdItem{reg, value}); }

void ret(PacketBuilder* b, uint32_t vif_code) {
  close_gif(b);
  PktOpenDmaRet(b, 0);
  PktAddWord(b, vif_code);
  PktAddWord(b, 0);
  PktCloseDmaTag(b);
}

DmaTag* end(PacketBuilder* b) {
  close_gif(b);
  PktCloseDmaTag(b);
  // Taken after the cnt tag is closed and before the end tag is opened, so it points at the end
  // tag itself.
  auto* tag = reinterpret_cast<DmaTag*>(b->write);
  PktOpenDmaEnd(b, 0);
  PktCloseDmaTag(b);
  return tag;
}

void call(PacketBuilder* b, uint32_t packet) {
  close_gif(b);
  PktOpenDmaCall(b, packet, 0);
  PktCloseDmaTag(b);
}

uint64_t display_frame() { return env_value(kEnvQwFrame1, kFrameBuffer0); }
uint64_t display_xyoffset() { return env_value(kEnvQwXyOffset1, kXyOffsetScreen); }
}  // namespace stagegs
