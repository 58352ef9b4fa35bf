// The grid packets of a surface, built once at set-up for both frame buffers: the begin packet
// that copies the picture drawn so far for the surface to refract, the texture packet, the draw
// set-up with the water micro program's constants and the row packets that hand each row's
// colours, cells, heights and slopes to VU1, and the end packet.
#include <cstring>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "emu/vif/vif1.h"
#include "game/stage/water_internal.h"
#include "game/stage/water_writer.h"

namespace {

// These sizes must match what the build functions write: packet_bytes adds them up, and the DMA
// tags take their lengths from them.
constexpr uint32_t kBeginItems = 15;
constexpr uint32_t kBeginQwords = 2 + kBeginItems;  // tag, GIF tag, items
constexpr uint32_t kTextureQwords = 2 + 3;
constexpr uint32_t kDrawSetupQwords = 1 + 1 + 3 + 1 + 6 + 1;  // tag, codes, GIF, unpack, data, ref
// One quadword each for the opening tag, the GIF tag, two table references, two mask tags and
// three grid references.
constexpr uint32_t kBatchQwords = 9;
constexpr uint32_t kRowsEndQwords = 1;
constexpr uint32_t kEndQwords = 2;
// The tag, the codes, three GIF quadwords and the UNPACK come before it; a quadword added ahead of
// the matrix must be counted here too.
constexpr uint32_t kMatrixQword = 6;  // of the draw set-up: the grid matrix's first row

constexpr uint32_t kGridProgram = 29;
constexpr uint32_t kVuGridMatrix = 1016;
constexpr uint32_t kVuUploads = 964;
constexpr uint32_t kUploadQwords = 10;
constexpr uint32_t kTextureBlock = 0x200;
constexpr uint32_t kPsmct24 = 1;
constexpr uint32_t kTfxModulate = 0, kTfxHighlight = 2;
constexpr uint32_t kKindHighlight = 5;

// REGION_CLAMP over the display's picture: u 0..511, v 0..223.
constexpr uint64_t kClampPicture = 2 | 2 << 2 | uint64_t(511) << 14 | uint64_t(223) << 34;
constexpr uint64_t kScissorPicture = GsScissor{}.with_scax1(511).with_scay1(223).raw;
constexpr uint64_t kZbufReadOnly = uint64_t(1) << 32 | 0x3a000058;
constexpr uint64_t kZbuf = 0x3a000058;
// Set bits in the upper half of FRAME protect the same bits of a pixel, so drawing leaves the
// alpha byte alone.
constexpr uint64_t kMaskAlpha = uint64_t(0xff000000) << 32;

// A batch of one row: n columns from column c.
struct Batch {
  uint32_t row, column, n;
};

// Calls f for every batch of the row packets in order; returns the count.
template <typename F>
uint32_t for_each_batch(uint16_t area, uint32_t n, uint32_t m, F f) {
  // Both the size count and the build run through here, so the skipped cells agree; separate rules
  // could overrun the memory set aside.
  uint32_t count = 0;
  for (uint32_t r = 0; r < m; ++r) {
    if (area == 0x403 && n < m && r < 128) continue;
    uint32_t first = 0, last = n;
    if (area == 0x715 && r >= 25) last = std::min<uint32_t>(n, 32);
    // With 104 columns or fewer the loop then yields no batch for the row.
    if (area == 0x70c && r < 104) first = 104;
    for (uint32_t c = first; c < last; c += water::kBatchColumns) {
      // The last batch takes what is left: 1000 columns give batches of 800 and 200.
      f(Batch{r, c, std::min(water::kBatchColumns, last - c)});
      ++count;
    }
  }
  return count;
}

using Writer = water::QuadWriter;
using water::ad_list;

DmaTag tag(DmaTagId id, uint32_t qwc, uint32_t address = 0) {
  return DmaTag{}.with_id(id).with_qwc(qwc).with_addr(address);
}
// The two codes travel in the upper half of the tag and reach the VIF ahead of the tag's data.
DmaTag codes(DmaTag t, VifCode a, VifCode b) { return t.with_vif0(a.raw).with_vif1(b.raw); }
VifCode nop() { return VifCode::make(VifCmd::Nop); }
VifCode direct(uint32_t qwords) { return VifCode::make(VifCmd::Direct, qwords); }
VifCode stcycl(uint32_t cl, uint32_t wl) {
  return VifCode::make(VifCmd::Stcycl).with_cl(cl).with_wl(wl);
}
// An UNPACK with the unsigned and double-buffer bits, as every one of the grid's has.
VifCode unpack(VifFormat format, uint32_t address, uint32_t num, bool masked = false) {
  return VifCode::unpack(format, address)
      .with_usn(true)
      .with_flg(true)
      .with_m(masked)
      .with_unpack_num(num);
}

uint32_t display_fbw(uint32_t buffer) {
  // Read while the packets are built, so a later change of the display width does not reach them.
  return GsDispfb{g_System.display_env[buffer & 1].regs.dispfb}.fbw();
}

uint32_t build_begin(Writer& o, uint32_t b) {
  const uint32_t at = o.addr();
  o.tag(codes(tag(DmaTagId::Ret, kBeginQwords - 1), nop(), direct(kBeginQwords - 1)));
  o.gif(ad_list(kBeginItems));
  o.ad(gsreg::kTest_1, 0x30000);
  o.ad(gsreg::kZbuf_1, kZbufReadOnly);
  o.ad(gsreg::kTexa, 0x80);
  o.ad(gsreg::kClamp_1, kClampPicture);
  // Frame page 0x10 is block 0x200, as a page unit holds 32 blocks: the copy goes where
  // build_texture later reads its texture.
  o.ad(gsreg::kFrame_1, 0x80010);
  // The source is the picture of buffer b, at block 0 or 0x100, and must be set before the render
  // command.
  o.ad(gsreg::kTex0_1, uint64_t(2) << 32 | (b ? 0x64020100u : 0x64020000u));
  o.ad(gsreg::kRgbaq, 0x80808080);
  o.ad(gsreg::kRenderCommand, GsRenderCommand{}.with_command(13).raw);
  o.ad(gsreg::kArgumentCarrier, 0);
  o.ad(gsreg::kClamp_1, 0);
  o.ad(gsreg::kScissor_1, kScissorPicture);
  o.ad(gsreg::kTest_1, 0x517fd);
  o.ad(gsreg::kZbuf_1, kZbuf);
  // Turns drawing back to buffer b, at page 0 or 8, the same memory the copy was read from.
  o.ad(gsreg::kFrame_1, kMaskAlpha | (b ? 0x80008u : 0x80000u));
  // The copied picture was just drawn, so the texture cache must be flushed before it is sampled.
  o.ad(gsreg::kTexflush, 0);
  return at;
}

uint32_t build_texture(Writer& o, const WaterSurface& s, uint32_t b) {
  const uint32_t at = o.addr();
  o.tag(codes(tag(DmaTagId::Ret, kTextureQwords - 1), nop(), direct(kTextureQwords - 1)));
  o.gif(ad_list(3));
  o.ad(gsreg::kClamp_1, kClampPicture);
  o.ad(gsreg::kTexa, 0x7f);
  const GsTex0 tex0 = GsTex0{}
                          .with_tbp0(kTextureBlock)
                          .with_tbw(display_fbw(b))
                          .with_psm(kPsmct24)
                          .with_tw(9)
                          .with_th(8)
                          .with_tfx(s.kind == kKindHighlight ? kTfxHighlight : kTfxModulate);
  o.ad(gsreg::kTex0_1, tex0.raw);
  return at;
}

uint32_t build_draw_setup(Writer& o, const WaterSurface& s) {
  const WaterGrid& g = s.grid;
  const uint32_t at = o.addr();
  // The length leaves out this tag and the closing reference tag, both counted in the constant: 13
  // - 2 = 11.
  o.tag(codes(tag(DmaTagId::Cnt, kDrawSetupQwords - 2), VifCode::make(VifCmd::Flusha),
              VifCode::make(VifCmd::Base, 0)));
  o.word(VifCode::make(VifCmd::Offset, 0x1e2).raw);
  o.word(VifCode::make(VifCmd::Mpg, kGridProgram).raw);
  // Pads the quadword so that DIRECT is its last word and the GIF data starts on a quadword
  // boundary.
  o.word(nop().raw);
  o.word(direct(3).raw);
  o.gif(ad_list(2));
  o.ad(gsreg::kTest_1, 0x517fc);
  o.ad(gsreg::kPrim, 0x5c);
  o.word(stcycl(4, 4).raw);
  o.word(nop().raw);
  o.word(nop().raw);
  o.word(unpack(VifFormat::V4_32, kVuGridMatrix, 6).raw);
  // N points span N - 1 gaps: a size of 630 over 64 columns gives a step of 10, and column 63
  // lands on the far bound. A single column or row would divide by zero.
  o.floats(g.size[0] / float(g.columns - 1), 0, 0, 0);
  o.floats(0, 1, 0, 0);
  o.floats(0, 0, g.size[2] / float(g.rows - 1), 0);
  // The translation row; packet_set_level later overwrites its second float.
  o.floats(g.min[0], g.min[1], g.min[2], 1);
  o.floats(1.0f / 512, 1.0f / 224, s.param_a, s.param_c);
  o.floats(-3.4990234f, -8.640625f, s.param_b, s.param_d);
  // Sends the record's own array by address, so the record must stay in place, and new values in
  // it take effect without a rebuild. The chain then goes on at the next quadword, where the rows
  // must follow.
  o.tag(codes(tag(DmaTagId::Ref, kUploadQwords, emu::to_addr(s.upload)), stcycl(4, 4),
              unpack(VifFormat::V4_32, kVuUploads, kUploadQwords)));
  return at;
}

void build_batch(Writer& o, const WaterGrid& g, uint32_t b, const Batch& k) {
  const uint32_t n = k.n;
  o.tag(codes(tag(DmaTagId::Cnt, 1), nop(), unpack(VifFormat::V4_32, 0, 1)));
  o.gif(GifTag{}
            .with_nloop(n)
            .with_eop(true)
            .with_flg(GifFlg::Packed)
            .with_nreg(3)
            .with_reg(0, gsreg::kSt)
            .with_reg(1, gsreg::kRgbaq)
            .with_reg(2, gsreg::kXyzf2));
  const uint32_t cell = k.row * g.columns + k.column;
  // Cycle 6, 1 writes one quadword and skips five, so vertices lie six apart: colours at 2, 8, 14.
  // A colour is 4 bytes, so n must be a multiple of 4 or the length n / 4 falls short.
  o.tag(codes(tag(DmaTagId::Ref, n / 4, g.colours + 4 * cell), stcycl(6, 1),
              unpack(VifFormat::V4_8, 2, n)));
  // The cell goes in as x = column, y = phase, z = row and w = no_draw, at 1, 7, 13.
  o.tag(codes(tag(DmaTagId::Ref, n / 2, g.cells + sizeof(WaterCell) * cell), nop(),
              unpack(VifFormat::V4_16, 1, n)));
  // A byte offset past the border row and the left padding: row 0, column 0 with stride 72 gives 4
  // * 76 = 304.
  const uint32_t e = 4 * ((k.row + 1) * g.stride + k.column + water::kColumnPad);
  // The second word is the mask itself: 0xf3 lets just y through. The height thus replaces the
  // phase of the cell sent before it, and the z slope goes to y of the third quadword; sending the
  // cells later would wipe the heights.
  o.tag(codes(tag(DmaTagId::Cnt, 0), VifCode::make(VifCmd::Stmask), VifCode{0xf3f3f3f3}));
  o.tag(
      codes(tag(DmaTagId::Ref, n / 4, g.height[b] + e), nop(), unpack(VifFormat::S32, 1, n, true)));
  o.tag(codes(tag(DmaTagId::Ref, n / 4, g.slope_z[b] + e), nop(),
              unpack(VifFormat::S32, 3, n, true)));
  // 0xfc lets just x through, so the x slope joins the z slope without overwriting it.
  o.tag(codes(tag(DmaTagId::Cnt, 0), VifCode::make(VifCmd::Stmask), VifCode{0xfcfcfcfc}));
  o.tag(codes(tag(DmaTagId::Ref, n / 4, g.slope_x[b] + e), nop(),
              unpack(VifFormat::S32, 3, n, true)));
}

void build_rows(Writer& o, const WaterGrid& g, uint16_t area, uint32_t b) {
  const uint32_t batches =
      for_each_batch(area, g.columns, g.rows, [&](const Batch& k) { build_batch(o, g, b, k); });
  (void)batches;
  // STMASK takes its value from the first word after the tag, so the zero quadword must follow; it
  // lifts the mask for later unpacks.
  o.tag(codes(tag(DmaTagId::Ret, kRowsEndQwords), VifCode::make(VifCmd::Mscnt),
              VifCode::make(VifCmd::Stmask)));
  o.floats(0, 0, 0, 0);  // STMASK 0, then three NOPs
}

uint32_t build_end(Writer& o) {
  const uint32_t at = o.addr();
  o.tag(codes(tag(DmaTagId::Ret, kEndQwords - 1), VifCode::make(VifCmd::Flusha),
              VifCode::make(VifCmd::Base, 0x288)));
  o.word(VifCode::make(VifCmd::Offset, 0xb0).raw);
  o.word(stcycl(4, 4).raw);
  o.word(nop().raw);
  o.word(nop().raw);
  return at;
}

}  // namespace

namespace water {

uint32_t packet_bytes(uint16_t area, uint32_t n, uint32_t m) {
  const uint32_t batches = for_each_batch(area, n, m, [](const Batch&) {});
  // The extra 1 is the tag that closes the rows. With 64 batches the sum is 615 quadwords, or 9840
  // bytes.
  return 16 * (kBeginQwords + kTextureQwords + kDrawSetupQwords + kBatchQwords * batches +
               kRowsEndQwords + 1 + kEndQwords);
}

uint32_t build_packets(WaterSurface* s, uint16_t area, uint32_t at) {
  WaterGrid& g = s->grid;
  // Just a report: the build goes on, with the row split into several batches.
  if (g.columns > kBatchColumns) DbgReportOnce(kModule, kLineWideRow);
  Writer o{emu::to_ptr<uint32_t>(at)};
  for (uint32_t b = 0; b < 2; ++b) {
    WaterGridPackets& p = g.packets[b];
    p.begin = build_begin(o, b);
    p.texture = build_texture(o, *s, b);
    // The rows must come straight after, since the chain runs on into them and no address of their
    // own is kept.
    p.draw = build_draw_setup(o, *s);
    build_rows(o, g, area, b);
    p.end = build_end(o);
  }
  return o.addr();
}

void packet_set_level(WaterSurface* s, uint32_t buffer, float level) {
  const uint32_t draw = s->grid.packets[buffer & 1].draw;
  // An address of 0 means no packet has been built, so there is no matrix to patch.
  if (!draw) return;
  // The fourth matrix row lies 16 * 9 = 144 bytes into the packet.
  float* row3 = emu::to_ptr<float>(draw + 16 * (kMatrixQword + 3));
  row3[1] = level;
}

}  // namespace water
