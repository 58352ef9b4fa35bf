// The caster-target packets: the begin packets clear the off-screen target the casters draw
// into, the end packets soften it and set the drawing state the receivers read it back with.
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "game/stage/projector.h"
#include "game/stage/projector_gs.h"
#include "game/stage/view.h"

using namespace stagegs;

namespace {
// Room for 40 quadwords per packet. The builders do not check it, so added writes must still fit.
constexpr uint32_t kPacketBytes = 16 * 40;
constexpr uint32_t kClipVu = 1008, kScreenVu = 1012;
constexpr uint32_t kUnpackV4_32 = 0x6c;
constexpr uint32_t kSoftenCommand = 1;
constexpr uint32_t kTargetTextureId = 17;
constexpr uint64_t kTargetTex0 = pair(0x20010400, 0x6);   // the target as 256 x 256 32-bit
constexpr uint64_t kTargetClamp = pair(0x1fc00a, 0x1fc);  // region u, v 0..127
constexpr uint64_t kShadeAlpha = 0x46;                    // Cd * (1 - As)

uint32_t flush() { return vif(uint32_t(VifCmd::Flush)); }
// The high word is FRAME's write mask; 0xff000000 leaves the destination's alpha byte unchanged.
uint64_t buffer_frame(uint32_t b) { return pair(b ? 0x80008 : 0x80000, 0xff000000); }

// Points drawing at the caster target, clears it with a sprite and leaves the state set for the
// casters. Depth writes stay off until an end packet sends kZbufWrite.
uint32_t build_begin(uint32_t at, uint64_t test) {
  PacketBuilder p;
  PktInit(&p, emu::to_ptr<void>(at));
  open(&p, vif(uint32_t(VifCmd::Flushe)));
  ad(&p, gsreg::kFrame_1, 0x40020);
  ad(&p, gsreg::kScissor_1, scissor(0, 255, 0, 223));
  ad(&p, gsreg::kXyoffset_1, pair(0x7800, 0x7900));
  ad(&p, gsreg::kTest_1, test);
  ad(&p, gsreg::kZbuf_1, kZbufNoWrite);
  ad(&p, gsreg::kScissor_1, scissor(0, 255, 0, 223));
  ad(&p, gsreg::kPrim, 6);
  ad(&p, gsreg::kRgbaq, 0x808080);
  // XYZ3 stores the first corner without drawing and XYZ2 then draws the sprite. Less the offset,
  // the corners are 0, 0 and 0x1000, 0xe00, which is 256 by 224 pixels in 12.4.
  ad(&p, gsreg::kXyz3, 0x79007800);
  ad(&p, gsreg::kXyz2, 0x87008800);
  // The casters never touch the outermost pixel ring, which the end packet paints white.
  ad(&p, gsreg::kScissor_1, scissor(1, 254, 1, 222));
  ret(&p, flush());
  return at;
}

// The command goes in the value's top byte: 1 gives 0x0100000000000000.
void soften(PacketBuilder* p) { ad(p, gsreg::kRenderCommand, pair(0, kSoftenCommand << 24)); }

// The view packet's clip and world-to-screen matrices of the buffer, to VU1 1008 and 1012.
void matrix_uploads(PacketBuilder* p, uint32_t view_packet) {
  // The GIF tag and DIRECT must be closed before reference tags can follow. Without a view packet
  // VU1 keeps the matrices it already has.
  close_gif(p);
  if (view_packet == 0) return;
  const auto* vp = emu::to_ptr<const ViewPacket>(view_packet);
  const uint32_t stcycl = VifCode::make(VifCmd::Stcycl).with_cl(4).with_wl(4).raw;
  auto unpack = [](uint32_t vu) {
    return VifCode{}.with_cmd(kUnpackV4_32).with_num(4).with_immediate(vu).raw;
  };
  // These tags refer to the view packet rather than copying it, so a packet built once sends
  // whatever matrices it holds when the DMA runs. The view packet must therefore stay at its
  // address.
  PktAddDmaRef(p, emu::to_addr(&vp->clip), 4, stcycl, unpack(kClipVu), 0);
  // projector_caster_setup uploads the light's screen matrix to this same VU1 address, so the
  // view's own has to be put back before the receivers are drawn.
  PktAddDmaRef(p, emu::to_addr(&vp->world_to_screen), 4, stcycl, unpack(kScreenVu), 0);
}

uint32_t build_end_c(uint32_t at, uint32_t b, uint32_t view_packet) {
  PacketBuilder p;
  PktInit(&p, emu::to_ptr<void>(at));
  open(&p, flush());
  ad(&p, gsreg::kXyoffset_1, pair(0x8000, 0x8000));
  ad(&p, gsreg::kClamp_1, pair(0x13f801a, 0x378));
  soften(&p);
  // Drops cached texels, since the target has just been drawn into and is about to be read as a
  // texture.
  ad(&p, gsreg::kTexflush, 0);
  ad(&p, gsreg::kFrame_1, buffer_frame(b));
  ad(&p, gsreg::kScissor_1, kScissorScreen);
  ad(&p, gsreg::kZbuf_1, kZbufWrite);
  ad(&p, gsreg::kTest_1, kTestNormal);
  ad(&p, gsreg::kTex0_1, vram_tex_regs(vram_find_texture(0, kTargetTextureId), 0, 0));
  ad(&p, gsreg::kTexflush, 0);
  ad(&p, gsreg::kTex0_1, kTargetTex0);
  ad(&p, gsreg::kClamp_1, kTargetClamp);
  ad(&p, gsreg::kAlpha_1, kShadeAlpha);
  matrix_uploads(&p, view_packet);
  ret(&p, flush());
  return at;
}

// Unlike build_end_c, this switches FRAME to the display buffer before the soften command, and it
// leaves out the lookup of texture 17.
uint32_t build_end_d(uint32_t at, uint32_t b, uint32_t view_packet) {
  PacketBuilder p;
  PktInit(&p, emu::to_ptr<void>(at));
  open(&p, flush());
  ad(&p, gsreg::kXyoffset_1, pair(0x8000, 0x8000));
  ad(&p, gsreg::kClamp_1, pair(0x3f800a, 0x378));
  ad(&p, gsreg::kScissor_1, scissor(0, 255, 0, 223));
  ad(&p, gsreg::kTest_1, 0x3c000);
  ad(&p, gsreg::kRgbaq, 0x80ffffff);
  ad(&p, gsreg::kPrim, 0x106);
  ad(&p, gsreg::kFrame_1, buffer_frame(b));
  soften(&p);
  ad(&p, gsreg::kScissor_1, kScissorScreen);
  ad(&p, gsreg::kZbuf_1, kZbufWrite);
  ad(&p, gsreg::kTest_1, kTestNormal);
  ad(&p, gsreg::kTexflush, 0);
  ad(&p, gsreg::kTex0_1, kTargetTex0);
  ad(&p, gsreg::kClamp_1, kTargetClamp);
  ad(&p, gsreg::kAlpha_1, kShadeAlpha);
  matrix_uploads(&p, view_packet);
  ret(&p, flush());
  return at;
}
}  // namespace

// Needs 8 * 640 = 5120 bytes after rounding: a buffer at 0x1004 starts at 0x1010 and returns
// 0x2410. If that range is not valid, all packet addresses become 0 and buffer comes back
// unchanged.
uint32_t caster_target_packets_build(CasterTargetPackets* out, uint32_t buffer,
                                     const uint32_t view_packets[2]) {
  uint32_t at = (buffer + 15) & ~15u;
  if (!emu::mem_range_ok(at, 8 * kPacketBytes)) {
    *out = CasterTargetPackets{};
    return buffer;
  }
  for (uint32_t b = 0; b < 2; ++b) {
    out->begin_a[b] = build_begin(at, 0x33002);
    out->begin_b[b] = build_begin(at + kPacketBytes, 0x33000);
    out->end_c[b] = build_end_c(at + 2 * kPacketBytes, b, view_packets[b]);
    out->end_d[b] = build_end_d(at + 3 * kPacketBytes, b, view_packets[b]);
    at += 4 * kPacketBytes;
  }
  return at;
}
