// The system object's two small GS packet builders: a local VRAM copy and a full-screen fill
// of the third frame buffer.
#include <cstring>

#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/pixel_format.h"
#include "sdk/packet_builder.h"

namespace {
// The third frame buffer (FBP 0x10, 512 pixels wide) and the frame's depth buffer (ZBP 0x58,
// PSMZ16S), as the fill draws them.
constexpr GsFrame kThirdBuffer = GsFrame{}.with_fbp(0x10).with_fbw(8);
constexpr GsZbuf kDepth = GsZbuf{}.with_zbp(0x58).with_psm(gs::kPsmZ16s);
// The fill passes every pixel: alpha and depth tests that always pass.
constexpr GsTest kTestFill = GsTest{}
                                 .with_atst(GsAlphaTest::Always)
                                 .with_aref(0x80)
                                 .with_zte(true)
                                 .with_ztst(GsZTest::Always);
// The game's usual test, put back after the fill: a pixel of alpha 0x7f or less writes its
// colour but not its depth; depth greater or equal.
constexpr GsTest kTestNormal = GsTest{}
                                   .with_ate(true)
                                   .with_atst(GsAlphaTest::Greater)
                                   .with_aref(0x7f)
                                   .with_afail(GsAlphaFail::FbOnly)
                                   .with_zte(true)
                                   .with_ztst(GsZTest::GEqual);
constexpr GsScissor kScissor512x224 = GsScissor{}.with_scax1(511).with_scay1(223);
constexpr uint32_t kFillEdge = 0xfff0;  // the far corner of the sprite, in 12.4 fixed point
constexpr uint32_t kFogFull = 0xff;
// Byte offset of FRAME_1's data in both draw-environment packets: after the DMA and GIF tags.
constexpr uint32_t kDrawEnvFrame1 = 32;

// The FRAME_1 value the current draw environment sets; 0 before the first frame picked one.
uint64_t draw_env_frame1() {
  const auto* env = emu::to_ptr<uint8_t>(g_System.draw_env_current);
  if (!env) return 0;
  uint64_t v;
  std::memcpy(&v, env + kDrawEnvFrame1, sizeof(v));
  return v;
}

}  // namespace

namespace sysgs {
void open_ad_packet(PacketBuilder* b, void* packet, GifTag tag) {
  PktInit(b, packet);
  PktOpenDmaCnt(b, 0);
  PktOpenDirect(b, 0);
  PktOpenGifTag(b,
                tag.with_eop(true).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd));
}

DmaTag* close_ad_packet(PacketBuilder* b) {
  PktCloseGifTag(b);
  PktCloseDirect(b);
  auto* end_tag = reinterpret_cast<DmaTag*>(b->write);
  PktOpenDmaEnd(b, 0);
  PktCloseDmaTag(b);
  return end_tag;
}
}  // namespace sysgs

using sysgs::close_ad_packet;

DmaTag* sys_packet_vram_copy(void* packet, uint32_t source_base, uint32_t destination_base,
                             uint32_t width, uint32_t psm, uint32_t w, uint32_t h) {
  if (!packet) return nullptr;
  PacketBuilder b;
  sysgs::open_ad_packet(&b, packet);
  PktAddAd(&b, GsAdItem{gsreg::kBitbltbuf, GsBitbltbuf{}
                                               .with_sbp(source_base)
                                               .with_sbw(width)
                                               .with_spsm(psm)
                                               .with_dbp(destination_base)
                                               .with_dbw(width)
                                               .with_dpsm(psm)
                                               .raw});
  PktAddAd(&b, GsAdItem{gsreg::kTrxpos, GsTrxpos{}.raw});
  PktAddAd(&b, GsAdItem{gsreg::kTrxreg, GsTrxreg{}.with_rrw(w).with_rrh(h).raw});
  // The port's copy-with-stencil transfer.
  PktAddAd(&b, GsAdItem{gsreg::kTrxdir, GsTrxdir{}.with_xdir(GsTransfer::LocalCopy).raw});
  PktAddAd(&b, GsAdItem{gsreg::kTexflush, 0});
  return close_ad_packet(&b);
}

DmaTag* sys_packet_buffer_fill(void* packet, uint32_t colour, uint32_t mask) {
  if (!packet) return nullptr;
  PacketBuilder b;
  sysgs::open_ad_packet(&b, packet,
                        GifTag{}.with_pre(true).with_prim(GsPrim{}.with_prim(GsPrimType::Sprite)));
  PktAddAd(&b, GsAdItem{gsreg::kFrame_1, kThirdBuffer.with_fbmsk(mask).raw});
  PktAddAd(&b, GsAdItem{gsreg::kTest_1, kTestFill.raw});
  PktAddAd(&b, GsAdItem{gsreg::kZbuf_1, kDepth.with_zmsk(true).raw});
  PktAddAd(&b, GsAdItem{gsreg::kScissor_1, kScissor512x224.raw});
  PktAddAd(&b, GsAdItem{gsreg::kRgbaq, GsRgbaq{}.with_rgba(colour).with_q(1.0f).raw});
  PktAddAd(&b, GsAdItem{gsreg::kXyzf2, GsXyzf{}.with_f(kFogFull).raw});
  PktAddAd(&b, GsAdItem{gsreg::kXyzf2,
                        GsXyzf{}.with_x(kFillEdge).with_y(kFillEdge).with_f(kFogFull).raw});
  PktAddAd(&b, GsAdItem{gsreg::kFrame_1, draw_env_frame1()});
  PktAddAd(&b, GsAdItem{gsreg::kTest_1, kTestNormal.raw});
  PktAddAd(&b, GsAdItem{gsreg::kZbuf_1, kDepth.raw});
  PktAddAd(&b, GsAdItem{gsreg::kScissor_1, kScissor512x224.raw});
  return close_ad_packet(&b);
}
