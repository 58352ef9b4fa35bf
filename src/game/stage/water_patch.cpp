// The flat floor patches that two areas draw under their mirror pass, built each frame in the
// frame packet arena as one return-tagged chain, and area 0x400's empty stand-in.
#include <cstring>

#include "base/calc.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "emu/vif/vif1.h"
#include "game/stage/area_state.h"
#include "game/stage/water_internal.h"
#include "game/stage/water_writer.h"

namespace {

constexpr uint32_t kPatchTextureArea = 1;
constexpr uint32_t kPatchTexture = 274;
constexpr uint64_t kClampBoth = 5;
constexpr uint32_t kStripPrim = 0x14;  // triangle strip, textured, flat colour
constexpr uint32_t kSide = 8;          // vertices a row; strips of kSide rows
constexpr uint32_t kLoops = kSide * kSide * 2;
constexpr uint32_t kStripQwords = 1 + 3 * kLoops;
constexpr uint32_t kXyzSkipWord = 0x8000;

enum class Patch { None, A, B, Empty };

Patch patch_for(uint16_t area) {
  switch (area) {
    case 0x300:
    case 0x030:
      return Patch::A;
    case 0x30a:
      return Patch::B;
    case 0x400:
      return Patch::Empty;
    default:
      return Patch::None;
  }
}

using Out = water::QuadWriter;
using water::ad_list;

uint32_t fbits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

Vec4 patch_a_vertex(uint32_t i, uint32_t r) {
  return Vec4{1500.0f + 500.0f * float(i), -500.0f, 3500.0f + 500.0f * float(r), 1.0f};
}
Vec4 patch_b_vertex(uint32_t i, uint32_t r) {
  return Vec4{4000.0f * (1.0f + float(i) / 6.0f), -500.0f, 4000.0f * float(r) / 6.0f - 500.0f,
              1.0f};
}

void strip(Out& o, const Mat4& m, Vec4 (*vertex)(uint32_t, uint32_t)) {
  o.gif(GifTag{}
            .with_nloop(kLoops)
            .with_eop(true)
            .with_pre(true)
            .with_prim(kStripPrim)
            .with_flg(GifFlg::Packed)
            .with_nreg(3)
            .with_reg(0, gsreg::kSt)
            .with_reg(1, gsreg::kRgbaq)
            .with_reg(2, gsreg::kXyz2));
  for (uint32_t e = 0; e < kSide; ++e)
    for (uint32_t i = 0; i < kSide; ++i)
      for (uint32_t r : {e, e + 1}) {
        IVec4 s;
        float q = 1.0f;  // non-zero: depth as a plain integer; receives 1 / w
        calc_project_point(s, m, vertex(i, r), &q);
        o.words(fbits(float(i) / 6.0f * q), fbits(float(r) / 6.0f * q), fbits(q), 0);
        o.words(128, 0, 128, 0);
        o.words(uint32_t(s.x), uint32_t(s.y), uint32_t(s.z), kXyzSkipWord);
      }
}

// The texture block ahead of the strip: TEX0 only when the texture is registered.
uint32_t texture_items(Out* o) {
  const TextureRecord* t = vram_find_texture(kPatchTextureArea, kPatchTexture);
  if (o) {
    o->gif(ad_list(t ? 2 : 1));
    if (t) o->ad(gsreg::kTex0_1, vram_tex_regs(t, 0, 0));
    o->ad(gsreg::kClamp_1, kClampBoth);
  }
  return t ? 3 : 2;
}

// A+D TEXFLUSH in its own DIRECT, then FLUSHA and NOPs: four quadwords.
void flush_block(Out& o) {
  o.words(0, 0, 0, VifCode::make(VifCmd::Direct, 2).raw);
  o.gif(ad_list(1));
  o.ad(gsreg::kTexflush, 0);
  o.words(VifCode::make(VifCmd::Flusha).raw, 0, 0, 0);
}

}  // namespace

uint32_t water_floor_patch_build(const Mat4& world_to_screen) {
  const Patch kind = patch_for(area_current_code());
  if (kind == Patch::None) return 0;
  const uint32_t body = kind == Patch::Empty ? 1 : texture_items(nullptr) + kStripQwords;
  const uint32_t flushes = kind == Patch::B ? 2 * 4 : 0;
  // Patch B's DIRECT code for the body sits in its own quadword between the flushes.
  const uint32_t qwords = 1 + body + flushes + (kind == Patch::B ? 1 : 0);
  auto* at = static_cast<uint32_t*>(sys_packet_alloc(16 * qwords));
  if (!at) {
    DbgReportOnce(water::kModule, water::kLineNoPatchRoom);
    return 0;
  }
  Out o{at};
  const DmaTag tag = DmaTag{}.with_id(DmaTagId::Ret).with_qwc(qwords - 1);
  const uint32_t direct = VifCode::make(VifCmd::Direct, body).raw;
  std::memcpy(o.w, &tag.lo, 8);
  o.w += 2;
  if (kind == Patch::B) {
    o.word(0);
    o.word(0);
    flush_block(o);
    o.words(0, 0, 0, direct);
  } else {
    o.word(0);
    o.word(direct);
  }
  if (kind == Patch::Empty) {
    o.gif(GifTag{}
              .with_nloop(0)
              .with_eop(true)
              .with_flg(GifFlg::Packed)
              .with_nreg(1)
              .with_reg(0, gsreg::kAd));
  } else {
    texture_items(&o);
    strip(o, world_to_screen, kind == Patch::A ? patch_a_vertex : patch_b_vertex);
  }
  if (kind == Patch::B) flush_block(o);
  return emu::to_addr(at);
}
