// The joint-projected shadow: a soft quad a bone laid on the ground plane under an object,
// fading with the bone's height above the ground.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/stage/area_state.h"
#include "game/stage/projector_gs.h"
#include "game/stage/shadow.h"
#include "game/stage/view.h"

namespace {
constexpr uint32_t kStateNoShadows = 0x10000000;
constexpr uint32_t kObjCastsShadow = 0x40;
constexpr uint32_t kModelSkip = 0x8 | 0x1;
constexpr uint32_t kLayer = 6, kLayerLate = 11;
constexpr int32_t kDepthBias = -48;
constexpr uint8_t kParentRoot = 255;
constexpr uint32_t kQuadQwords = 8;  // GIF tag and 14 register values
// The packet around the quads: its DMA tag, the opening GIF tag with its five A+D writes, the
// closing GIF tag with its two, and the end tag.
constexpr uint32_t kFrameQwords = 1 + (1 + 5) + (1 + 2) + 1;

// One corner of a quad. emit_quad overwrites the y and w of p; s and t are still to be multiplied
// by rq there, and only the low eight bits of alpha reach the GS.
struct Corner {
  Vec4 p;
  float s, t;
  uint32_t alpha;
};

bool kind_is(const ShadowSubject& o, uint8_t c, uint8_t k) {
  return o.class_id == c && o.kind == k;
}

// These set w outright, 0 for differences and scaled vectors and 1 for sums, so a corner built by
// sub has w 0 until emit_quad makes it 1.
Vec4 sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vec4 scale(const Vec4& a, float k) { return {a.x * k, a.y * k, a.z * k, 0.0f}; }
float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

uint64_t xyzf(const IVec4& s) {
  return (uint64_t(uint32_t(s.x)) & 0xffff) | (uint64_t(uint32_t(s.y)) & 0xffff) << 16 |
         (uint64_t(uint32_t(s.z)) & 0xffffff) << 32;
}
// The float's bit pattern widened to 64 bits, so two of them can share one register value, the
// second shifted up by 32.
uint64_t fbits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}
void put64(uint32_t*& w, uint64_t v) {
  std::memcpy(w, &v, 8);
  w += 2;
}

// The quad's GIF data at w, or false (nothing written) when a corner leaves the clip volume.
// The plane's y word is 1 / normal y, so a corner drops onto it by that word.
bool emit_quad(uint32_t*& w, Corner (&c)[4], const Vec4& plane, const Mat4& clip, uint64_t tex0) {
  IVec4 screen[4];
  float rq[4];
  for (int k = 0; k < 4; ++k) {
    Vec4& p = c[k].p;
    // Solves the plane equation for y, with the reciprocal in plane.y in place of a division: for
    // plane (0, 1, 0, -10) any corner lands at y 10.
    p.y = -(plane.x * p.x + plane.z * p.z + plane.w) * plane.y;
    p.w = 1.0f;
    // All four corners are projected before the first write, so a rejected quad leaves w where it
    // was.
    if (!calc_trans_pers_clip(screen[k], p, clip, &rq[k], kDepthBias)) return false;
  }
  // The tag announces 14 registers in one loop. The writes below must keep that count and order:
  // two for the quad, then three for each corner, 2 + 4 * 3.
  const GifTag tag = GifTag{uint64_t(0), 0x421421c21c2160ull}
                         .with_nloop(1)
                         .with_eop(true)
                         .with_flg(GifFlg::Reglist)
                         .with_nreg(14);
  put64(w, tag.lo);
  put64(w, tag.hi);
  put64(w, 0x5c);
  put64(w, tex0);
  for (int k = 0; k < 4; ++k) {
    put64(w, uint64_t(c[k].alpha & 0xff) << 24 | fbits(rq[k]) << 32);
    // The GS divides S and T by Q when it maps a texture with perspective, so both are multiplied
    // here by the rq written as Q just before.
    put64(w, fbits(c[k].s * rq[k]) | fbits(c[k].t * rq[k]) << 32);
    put64(w, xyzf(screen[k]));
  }
  return true;
}
}  // namespace

// Measures each joint's height over the plane, then builds one packet of a state block, the quads
// and a restoring block, and links it into the ordering table. Each early return comes before the
// packet is linked, so it draws nothing.
void shadow_joints_draw(const ShadowSubject& o) {
  const Model* m = o.model;
  if ((g_System.state_a & kStateNoShadows) || m == nullptr || !(o.flags & kObjCastsShadow) ||
      (m->flags & kModelSkip) || !o.on_ground)
    return;
  const ViewObject* view = view_object();
  const auto* world = emu::to_ptr<const Mat4>(m->world);
  const auto* parents = emu::to_ptr<const uint8_t>(m->parents);
  const auto* types = emu::to_ptr<const uint8_t>(m->types);
  if (view == nullptr || world == nullptr || parents == nullptr || types == nullptr) return;

  // The cap is the size of the arrays p and h below.
  uint32_t n = std::min<uint32_t>(m->joint_count, 256);
  float ox = -0.25f, oz = -0.25f;
  const bool thin = o.class_id == 5 && (o.kind == 0xed || o.kind == 0xee || o.kind == 0xef);
  // Two joints leave the quad loop, which starts at 1, a single quad.
  if (o.class_id == 5 && (o.kind == 0xed || o.kind == 0xee)) {
    n = std::min<uint32_t>(n, 2);
    ox = oz = 0.0f;
  }
  if (kind_is(o, 3, 0x1a)) ox = oz = 0.0f;
  const Vec4& pl = o.plane;
  // pl.y holds the reciprocal, so q is the normal's y itself. A zero pl.y makes q infinite; an
  // infinite pl.y makes q 0, which only the second test catches.
  const float q = 1.0f / pl.y;
  // A vertical (or broken) plane has no height to drop the corners by.
  if (!std::isfinite(q) || !std::isfinite(pl.y)) return;
  const uint16_t area = g_AreaState.area;
  const uint32_t layer = (area == 0x050 || area == 0x500) ? kLayerLate : kLayer;
  if (area == 0x802 && q < 0.8f) return;

  // Joint positions (shifted along the light's slant on flat ground) and heights.
  Vec4 p[256];
  float h[256];
  for (uint32_t i = 0; i < n; ++i) {
    p[i] = world[i].row[3];
    // A joint under the plane counts as height 0. On level ground (q 1, pl.w -10) a joint at y 50
    // has height 40, and the shift below moves it by 40 * -0.25 = -10 in x and z.
    h[i] = std::max(0.0f, pl.x * p[i].x + q * p[i].y + pl.z * p[i].z + pl.w * p[i].w);
    if (q > 0.9f) {
      p[i].x += ox * h[i];
      p[i].z += oz * h[i];
    } else {
      // On a slope the joint is not shifted but counts as 64 higher, so even one touching the
      // ground is partly faded: (144 - 64) / 144 is about 0.56.
      h[i] += 64.0f;
    }
  }

  // Room for every quad: the packets taken after this one start where it ends.
  const uint32_t bytes = 16 * (kFrameQwords + (n > 0 ? n - 1 : 0) * kQuadQwords);
  auto* start = static_cast<uint32_t*>(sys_packet_alloc(bytes));
  if (start == nullptr) return;
  uint32_t* w = start + 4;
  const GifTag ad_tag =
      GifTag{}.with_eop(true).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd);
  // Writes one tag and a quadword for each item. kFrameQwords counts these blocks, so an item
  // added to either call must be added there too.
  auto ad_block = [&](std::initializer_list<GsAdItem> items) {
    const GifTag t = ad_tag.with_nloop(uint32_t(items.size()));
    put64(w, t.lo);
    put64(w, t.hi);
    for (const GsAdItem& it : items) {
      it.store(w);
      w += 4;
    }
  };
  ad_block({{gsreg::kAlpha_1, 0x44},
            {gsreg::kClamp_1, 0},
            {gsreg::kTex1_1, 0x61},
            {gsreg::kTest_1, 0x50000},
            {gsreg::kZbuf_1, stagegs::kZbufNoWrite}});

  const uint64_t tex0 = vram_tex_regs(shadow_texture(), 0, 0);
  const bool tall = kind_is(o, 2, 0x0c) || kind_is(o, 3, 0x1a);
  const float fade = tall ? 480.0f : 144.0f, k = 1.0f / fade;
  // Joint 0 gets no quad of its own; it serves only as the parent end of others.
  for (uint32_t i = 1; i < n; ++i) {
    Corner c[4];
    float alpha_i = 1.0f, alpha_j = 1.0f;
    // These types get a flat 32 by 32 square around the joint, with alpha 16 at any height.
    if (types[i] == 2 || types[i] == 8) {
      c[0].p = add(p[i], {16, 0, 16, 0});
      c[1].p = add(p[i], {-16, 0, 16, 0});
      c[2].p = add(p[i], {16, 0, -16, 0});
      c[3].p = add(p[i], {-16, 0, -16, 0});
    } else {
      uint32_t j = parents[i];
      Vec4 v;
      // Without a usable parent the quad is centred on the joint itself and runs along z. The test
      // against n also keeps p[j] and h[j] within the joints computed above.
      if (j == kParentRoot || j >= n) {
        v = {0.0f, 0.0f, 768.0f, 0.0f};
        j = i;
      } else {
        v = sub(p[i], p[j]);
      }
      float len = length(v);
      float wi = (fade - h[i]) * k, wj = (fade - h[j]) * k;
      // v keeps its real length, so the larger len shortens the overhang ext to 52.8 / 768 of v,
      // and alpha comes to 0.1 * 768, cut to 76.
      if (thin) {
        wi = wj = 0.1f;
        len = 768.0f;
      }
      // The bone's direction turned a quarter in the ground plane. A vertical bone has none, so s
      // stays zero and its quad has no width.
      const Vec4 side{-v.z, 0.0f, v.x, 0.0f};
      const float side_len = length(side);
      const Vec4 s = side_len > 0.0f ? scale(side, 1.0f / side_len) : Vec4{};
      // The quad grows as the joint rises: half width 16 and overhang 24 at wi 1, 48 and 56 at wi
      // 0.
      const Vec4 half = scale(s, 48.0f - 32.0f * wi);
      const Vec4 ext = len > 0.0f ? scale(v, (56.0f - 32.0f * wi) / len) : Vec4{};
      // The division by 16 is undone when the corner alpha is stored, which leaves wi * len: a
      // bone 40 long at wi 0.5 gives 20.
      alpha_i = std::clamp(wi, 0.0f, 1.0f) * len / 16.0f;
      alpha_j = std::clamp(wj, 0.0f, 1.0f) * len / 16.0f;
      c[0].p = sub(sub(p[j], ext), half);
      c[1].p = add(sub(p[j], ext), half);
      c[2].p = sub(add(p[i], ext), half);
      c[3].p = add(add(p[i], ext), half);
    }
    const float st[4][2] = {{0.75f, 0.375f}, {1.0f, 0.375f}, {0.75f, 0.625f}, {1.0f, 0.625f}};
    for (int e = 0; e < 4; ++e) {
      c[e].s = st[e][0];
      c[e].t = st[e][1];
      c[e].alpha = uint32_t(int32_t(16.0f * (e < 2 ? alpha_i : alpha_j)));
    }
    // The result can be ignored: a quad that was not written takes no space, and the next one
    // starts at the same w.
    emit_quad(w, c, pl, view->matrices.clip, tex0);
  }
  // Puts the depth test and depth writes back for what is drawn after this packet.
  ad_block({{gsreg::kTest_1, stagegs::kTestNormal}, {gsreg::kZbuf_1, stagegs::kZbufWrite}});
  const uint32_t end = emu::to_addr(w);
  prim_packet_close(end, emu::to_addr(start), end);
  auto* closing = emu::to_ptr<DmaTag>(end);
  *closing = DmaTag{}.with_id(DmaTagId::End);
  ot_link_chain(reinterpret_cast<DmaTag*>(start), closing, layer);
}
