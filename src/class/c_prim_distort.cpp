// Distortion kinds 35-38: a quadrilateral of the picture drawn so far is redrawn with its
// content taken from displaced positions, through the 512 x 224 work buffer.
#include <algorithm>
#include <cstring>

#include "class/c_prim_build.h"
#include "class/c_prim_distort.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"

using prim::rd16;
using prim::rd32;
using prim::rd64;
using prim::rds16;

namespace {
constexpr uint64_t kScissorFull = uint64_t(511) << 16 | uint64_t(223) << 48;
// Offsets are 12.4 fixed point: 0x7000 is 1792 and 0x7900 is 1936, which puts 2048, 2048 at the
// middle of 512 x 224.
constexpr uint64_t kXyOffset2d = 0x7000 | uint64_t(0x7900) << 32;
constexpr uint32_t kFlgPacked = 0, kFlgReglist = 1;
constexpr uint8_t kRegFill = 127;  // the port's pseudo-register that skips a copy

struct Out {
  PrimBuild& b;
  void u64(uint64_t v) {
    std::memcpy(emu::to_ptr<uint8_t>(b.w), &v, 8);
    b.w += 8;
  }
  // Each tag carries the end-of-packet bit, and nloop times nreg must match the data written after
  // it.
  void gif(uint32_t nloop, uint32_t flg, uint32_t nreg, uint64_t regs) {
    u64(uint64_t(nloop) | uint64_t(1) << 15 | uint64_t(flg) << 58 | uint64_t(nreg) << 60);
    u64(regs);
  }
  void ad(uint32_t reg, uint64_t data) {
    u64(data);
    u64(reg);
  }
  void pad() {
    if (b.w & 15) u64(0);
  }
};

// Register numbers go in four bits each, the first in the lowest, in the order the data words must
// follow.
uint64_t reglist_bits(std::initializer_list<uint8_t> list) {
  uint64_t v = 0;
  int i = 0;
  for (uint8_t r : list) v |= uint64_t(r & 0xf) << (4 * i++);
  return v;
}

uint64_t float_bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// The current draw environment's FRAME_1 and XYOFFSET_1 (its third and fifth quadwords).
uint64_t draw_env_value(uint32_t quadword, uint64_t fallback) {
  uint32_t env = g_System.draw_env_current;
  // Without a readable draw environment the caller's fallback stands in.
  if (!env || !emu::mem_range_ok(env + quadword * 16, 8)) return fallback;
  uint64_t v;
  std::memcpy(&v, emu::to_ptr<uint8_t>(env + quadword * 16), 8);
  return v;
}
}  // namespace

// Each step relies on GS registers set by the one before, so the order matters. Kinds 35 and 36
// also write to the record r.
void prim_distortion_build(PrimBuild& b, uint8_t* r, const DistortQuad& q) {
  Out o{b};
  uint32_t kind = rd32(r, 4) >> 26;
  // Bounding box of the sample positions, clamped to the screen.
  int32_t lo_x = 0xffff, hi_x = 0, lo_y = 0xffff, hi_y = 0;
  for (int i = 0; i < 4; ++i) {
    lo_x = std::min(lo_x, q.sx[i]);
    hi_x = std::max(hi_x, q.sx[i]);
    lo_y = std::min(lo_y, q.sy[i]);
    hi_y = std::max(hi_y, q.sy[i]);
  }
  // Clamping before the shift gives inclusive pixels 0-511 and 0-223; an x of 0x8123 becomes
  // 0x1123 >> 4 = 274.
  auto cx = [](int32_t v) { return (std::clamp(v, 0x7000, 0x8ff0) - 0x7000) >> 4; };
  auto cy = [](int32_t v) { return (std::clamp(v, 0x7900, 0x86f0) - 0x7900) >> 4; };
  uint64_t xmin = cx(lo_x), xmax = cx(hi_x), ymin = cy(lo_y), ymax = cy(hi_y);
  uint64_t box = xmin | xmax << 16 | ymin << 32 | ymax << 48;
  uint64_t env_offset = draw_env_value(4, kXyOffset2d);

  // 1. Copy the box of the drawn picture one to one into the work buffer.
  o.gif(17, kFlgPacked, 1, gsreg::kAd);
  o.ad(gsreg::kFrame_1, 0x80010);
  o.ad(gsreg::kScissor_1, kScissorFull);
  // The alpha test never passes and its failure writes the frame only, so depth is left alone.
  o.ad(gsreg::kTest_1, 0x31001);
  o.ad(gsreg::kTex0_1, (0x24020000u + (g_System.buffer_index == 1 ? 0x100u : 0u)) | uint64_t(6)
                                                                                        << 32);
  o.ad(gsreg::kClamp_1, 0x7fc00a | uint64_t(0x37c) << 32);
  o.ad(gsreg::kScissor_1, box);
  o.ad(gsreg::kXyoffset_1, kXyOffset2d);
  o.ad(gsreg::kPrim, 0x116);
  o.ad(gsreg::kRgbaq, 0x808080);
  o.ad(gsreg::kUv, 8 | 8u << 16);
  // Kind 36 sends no vertices and so reuses what the work buffer already holds. The fill entries
  // keep the tag's count of 17 true.
  if (kind == 36)
    o.ad(kRegFill, kRegFill);
  else
    o.ad(gsreg::kXyz3, 0x7000 | 0x7900u << 16);
  o.ad(gsreg::kUv, 0x2008 | 0xe08u << 16);
  if (kind == 36)
    o.ad(kRegFill, kRegFill);
  else
    o.ad(gsreg::kXyz2, 0x9000 | 0x8700u << 16);
  // The scissor opens again because the mask reaches past the box.
  o.ad(gsreg::kScissor_1, kScissorFull);
  // Blending adds source to destination. The mask's vertices are black with alpha 0x80, so under
  // modulation the colour stays and only alpha changes.
  o.ad(gsreg::kAlpha_1, 0x68 | uint64_t(0x80) << 32);
  o.ad(gsreg::kClamp_1, 5);
  o.ad(gsreg::kXyoffset_1, env_offset);

  // 2. Mask: only the work buffer's alpha takes the texture's alpha, at the sample positions
  // pushed out from the centre by a sixteenth.
  uint64_t tex0 = prim_tex0(r);
  uint64_t prim = rd32(r, 4) & 0x7ff;
  // Bit 0x200 of PRIM selects the second drawing context, so TEX0 must go to that context's
  // register.
  uint8_t tex_reg = (prim & 0x200) ? gsreg::kTex0_2 : gsreg::kTex0_1;
  const int q_at[4] = {32, 36, 72, 76}, st_at[4] = {24, 48, 64, 88};
  const int xyz_at[4] = {40, 56, 80, 96};
  if (kind == 35 || kind == 36) {
    int32_t sum_x = 0, sum_y = 0;
    for (int i = 0; i < 4; ++i) {
      sum_x += q.x[i];
      sum_y += q.y[i];
    }
    int32_t mx = sum_x >> 2, my = sum_y >> 2;
    o.gif(1, kFlgReglist, 14, reglist_bits({0, tex_reg, 1, 2, 4, 1, 2, 4, 1, 2, 4, 1, 2, 4}));
    o.u64(prim);
    o.u64(tex0);
    for (int i = 0; i < 4; ++i) {
      o.u64(0x80000000u | uint64_t(rd32(r, q_at[i])) << 32);
      o.u64(rd64(r, st_at[i]));
      uint64_t v = rd64(r, xyz_at[i]);
      // A corner at 0x8400 with the centre at 0x8000 moves out by 0x40, four pixels, before the
      // record's own offset is added.
      uint16_t x = uint16_t(q.x[i] + ((q.x[i] - mx) >> 4) + rds16(r, 104 + 4 * i));
      uint16_t y = uint16_t(q.y[i] + ((q.y[i] - my) >> 4) + rds16(r, 106 + 4 * i));
      // The upper half, depth and fog, is kept; only x and y are replaced.
      o.u64((v & 0xffffffff00000000ull) | x | uint32_t(y) << 16);
    }
    // The mask has read the record's Q values by now; they become 1, so building the same record
    // again would emit 1.
    const float one = 1.0f;
    for (int at : q_at) std::memcpy(r + at, &one, 4);
  } else {
    uint32_t u0 = rd16(r, 24), v0 = rd16(r, 26);
    uint32_t u1 = u0 + rd16(r, 28), v1 = v0 + rd16(r, 30);
    // Swapping the u ends mirrors the texture horizontally.
    if (kind == 37 && (r[38] & 1)) std::swap(u0, u1);
    uint32_t us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    uint64_t z = uint64_t(rd32(r, 48) & 0xffffff) << 32;
    // Eleven registers would end in half a quadword, so a twelfth, a no-op fed by the closing
    // zero, fills it.
    o.gif(1, kFlgReglist, 12, reglist_bits({0, tex_reg, 1, 3, 4, 3, 4, 3, 4, 3, 4, 15}));
    o.u64(0x154);
    o.u64(tex0);
    o.u64(0x80000000u);
    for (int i = 0; i < 4; ++i) {
      uint16_t x = uint16_t(q.sx[i] + ((q.sx[i] - q.cx) >> 4));
      uint16_t y = uint16_t(q.sy[i] + ((q.sy[i] - q.cy) >> 4));
      o.u64((us[i] & 0xffff) | vs[i] << 16);
      o.u64(z | x | uint32_t(y) << 16);
    }
    o.u64(0);
  }

  // 3. Draw set-up: back into the frame, alpha kept, sampling only the box.
  o.gif(7, kFlgPacked, 1, gsreg::kAd);
  // The upper word is the write mask; 0xff000000 there protects the frame's alpha.
  o.ad(gsreg::kFrame_1, draw_env_value(2, 0) | 0xff00000000000000ull);
  o.ad(gsreg::kScissor_1, kScissorFull);
  // The work buffer was just drawn to, so cached texels must be dropped before it is sampled.
  o.ad(gsreg::kTexflush, 0);
  // Region clamping stops samples at the edge of the box, beyond which this build copied nothing.
  o.ad(gsreg::kClamp_1, 2 | 2 << 2 | xmin << 4 | xmax << 14 | ymin << 24 | ymax << 34);
  // The blend weighs by source alpha, so the mask decides how strongly the displaced picture
  // shows.
  o.ad(gsreg::kAlpha_1, 0x44);
  o.ad(gsreg::kXyoffset_1, kXyOffset2d);
  o.ad(gsreg::kTest_1, 0x517fd);

  // 4. Draw-back from the work buffer at the corners, sampling the displaced positions.
  const uint64_t work_tex0 = 0x64020200u | uint64_t(6) << 32;
  uint64_t colour = rd32(r, 8) | float_bits(1.0f) << 32;
  if (kind == 35 || kind == 36) {
    o.gif(1, kFlgReglist, 14, reglist_bits({0, 6, 1, 2, 4, 1, 2, 4, 1, 2, 4, 1, 2, 4}));
    // Clearing 0x208 selects the first context, which the set-up has just filled, and flat
    // shading.
    o.u64(prim & ~uint64_t(0x208));
    o.u64(work_tex0);
    for (int i = 0; i < 4; ++i) {
      o.u64(colour);
      // 0x6ff8 is the screen origin less half a pixel, and 8192 is 512 texels in 12.4: an sx of
      // 0x8000 gives 0x1008 / 8192, texel 256.5.
      o.u64(float_bits(float(q.sx[i] - 0x6ff8) / 8192.0f) |
            float_bits(float(q.sy[i] - 0x78f8) / 8192.0f) << 32);
      o.u64(rd64(r, xyz_at[i]));
    }
  } else {
    uint64_t z = uint64_t(rd32(r, 48) & 0xffffff) << 32;
    o.gif(1, kFlgReglist, 14, reglist_bits({0, 6, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4}));
    o.u64(0x54);
    o.u64(work_tex0);
    for (int i = 0; i < 4; ++i) {
      o.u64(float_bits(float(q.sx[i] - 0x6ff8) / 8192.0f) |
            float_bits(float(q.sy[i] - 0x78f8) / 8192.0f) << 32);
      o.u64(colour);
      o.u64(z | uint32_t(q.x[i] & 0xffff) | uint32_t(q.y[i] & 0xffff) << 16);
    }
  }

  // 5. Restore.
  o.gif(2, kFlgPacked, 1, gsreg::kAd);
  // Only the offset and the clamp are put back; frame, test and blend stay as the draw set-up left
  // them.
  o.ad(gsreg::kXyoffset_1, env_offset);
  o.ad(gsreg::kClamp_1, 0);
}
