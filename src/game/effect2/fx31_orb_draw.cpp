// The light orb's drawing: the white disc, a tilted ring of 64 sprites in cycling colours, a bowl
// of eight textured bands turned toward the viewer, and a glow in front of it.
#include <algorithm>
#include <climits>

#include "base/calc.h"
#include "class/c_vram.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_draw.h"
#include "game/effect2/fx31_internal.h"
#include "game/effect2/fx31_orb.h"
#include "sdk/vu0_math.h"

namespace {

using namespace effect_draw;
using namespace fx31::orb;

// Draws one light orb per call in a fixed order: disc, sprite ring, bowl bands, then glow. The
// entry point derives one orientation, reach and centre, from which the ring and the bowl get
// their points by elevation and angle. Unless the orb is of the wide kind, its data and texture
// are switched between layers, so each of those layers relies on the switch before it. The bands
// are written straight into the frame arena.
constexpr uint32_t kWhite = 0xffffff, kBowlGrey = 0xbfbfbf, kGlowGrey = 0x2f2f2f;
constexpr uint8_t kDiscBlend = 1, kBowlBlend = 0;
constexpr uint8_t kBank = 48, kWideEntry = 2, kRingEntry = 4, kBowlEntry = 3;
constexpr uint32_t kRingList = 8, kGlowList = 9;
constexpr int32_t kSprites = 64, kSpriteStep = 64, kRingElevation = 256;
constexpr int16_t kSpriteBias = -10, kBowlBias = -20, kGlowBias = -20;
constexpr int32_t kBands = 8, kBasePoints = 32, kPointStep = 128;
// Each ring lies 88 above the last, so the eighth band ends at 344 + 7 * 88 = 960, the top
// elevation, where the alpha formula reaches 0.
constexpr int32_t kBaseElevation = 256, kFirstElevation = 344, kElevationStep = 88;
constexpr int32_t kTopElevation = 960;
constexpr int32_t kStrips = 4, kStripSegments = 8;
constexpr uint32_t kStqVertexBytes = 24;
constexpr float kGlowReach = 1.1f, kGlowSize = 12.0f;

constexpr uint32_t kRingColours[64] = {
    0x2f2f4f, 0x302d4d, 0x322b4b, 0x332a4a, 0x352848, 0x362747, 0x382545, 0x392444,
    0x3b2242, 0x3c2141, 0x3e1f3f, 0x3f1f3e, 0x41213c, 0x42223b, 0x442439, 0x452538,
    0x472736, 0x482835, 0x4a2a33, 0x4b2b32, 0x4d2d30, 0x4e2e2f, 0x4d302d, 0x4c312c,
    0x4a332a, 0x493429, 0x473627, 0x463726, 0x443924, 0x433a23, 0x413c21, 0x403d20,
    0x3f3f1f, 0x3d4020, 0x3b4222, 0x3a4323, 0x384525, 0x374626, 0x354828, 0x344929,
    0x324b2b, 0x314c2c, 0x2f4e2e, 0x2e4e2f, 0x2c4c31, 0x2b4b32, 0x294934, 0x284835,
    0x264637, 0x254538, 0x23433a, 0x22423b, 0x20403d, 0x1f3f3e, 0x203d40, 0x213c41,
    0x233a43, 0x243944, 0x263746, 0x273647, 0x293449, 0x2a334a, 0x2c314c, 0x2d304d,
};

struct Frame {
  Mat4 m;
  float g;
  Vec4 centre;
};

// Gives a point on a sphere of radius g around the centre. Elevation lifts it from the equator
// toward the turned y axis and angle runs round that axis, with 4096 units to a full turn.
Vec4 at(const Frame& f, int32_t elevation, int32_t angle) {
  const float across = f.g * calc_cos(elevation);
  const Vec4 local{across * calc_sin(angle), f.g * calc_sin(elevation), across * calc_cos(angle),
                   0.0f};
  const Vec4 w = fx2::turned(f.m, local);
  return Vec4{f.centre.x + w.x, f.centre.y + w.y, f.centre.z + w.z, 1.0f};
}

// The instance's data and texture from now on those of bank 48's entry.
void switch_data(EffectInstance* e, uint8_t entry) {
  if (const EffectDataRecord* r = effect_data_find(effect_key(kBank, entry))) {
    e->data = r->data;
    e->texture = r->texture;
  }
}

// The first record of a frame list of the data the instance holds now, which after a switch
// is another entry's than its id names.
const EffectFrameRecord* first_frame(const EffectInstance* e, uint32_t list) {
  // The lookup gets a copy whose low 16 id bits are the key of the record owning the current data,
  // so the instance's own id stays untouched. Without a matching record the copy keeps the
  // original id.
  EffectInstance probe = *e;
  for (const EffectDataRecord& r : effect_stores()->records)
    if (r.data && r.data == e->data) {
      probe.id = (e->id & ~0xffffu) | r.key();
      break;
    }
  return effect_frame_list_find(&probe, list);
}

void sprite_ring(EffectInstance* e, const Frame& f) {
  const EffectFrameRecord* frame = first_frame(e, kRingList);
  if (frame == nullptr) return;
  const int32_t counter = fx2::param_s16(e, kFrameCounter);
  const uint32_t alpha = uint32_t(e->parameters[kBowlAlpha] >> 2) << 24;
  const float width = fx2::param_float(e, kWidth);
  for (int32_t i = 0; i < kSprites; ++i) {
    const int32_t a = e->angle_y + kSpriteStep * i;
    // Two entries per sprite take the ring twice through the table, and the pattern shifts by one
    // entry every two counts. Counter 10 and sprite 30 give 5 + 60 = 65, masked to 1.
    const uint32_t colour = kRingColours[((counter >> 1) + 2 * i) & 63] | alpha;
    // The sine's argument grows by 32 * 64 = 2048, half a turn, per sprite, so neighbours pulse in
    // opposite phase, between 46 and 54 times the width.
    const auto size = uint16_t((50.0f + 4.0f * calc_sin(32 * (counter + a))) * width);
    int32_t rotation = 2 * (a + 8 * counter);
    if ((i & 1) == 0) rotation = -rotation;
    fx31::sprite_at(e, at(f, kRingElevation, a), frame, colour, size, uint16_t(rotation),
                    kSpriteBias, false);
  }
}

struct BandRing {
  Screen s[kBasePoints];
  bool ok[kBasePoints];
  uint32_t colour;
  float v;
};

// One strip of a band: nine point pairs from point 8q on; nothing when one of them did not
// project. False when the frame arena is full.
bool band_strip(const EffectInstance* e, const Blend& blend, const BandRing& low,
                const BandRing& high, int32_t q, float lift) {
  constexpr int32_t kPairs = kStripSegments + 1;
  for (int32_t k = 0; k < kPairs; ++k) {
    const int32_t j = (kStripSegments * q + k) % kBasePoints;
    if (!(low.ok[j] && high.ok[j])) return true;
  }
  constexpr uint32_t kVertices = 2 * kPairs;
  constexpr uint32_t kBytes = kHeaderBytes + kStqVertexBytes * kVertices;
  uint8_t* rec = record_room(kBytes);
  if (rec == nullptr) return false;
  record_head_textured(rec, kCodeStqStrip | size_field(2 * kVertices), blend, low.colour,
                       e->texture.addr, e->palette);
  int32_t depth = INT32_MIN;
  uint8_t* v = rec + kHeaderBytes;
  for (int32_t k = 0; k < kPairs; ++k) {
    // The modulo closes the circle: strip 3 runs over points 24 to 31 and ends on point 0.
    const int32_t j = (kStripSegments * q + k) % kBasePoints;
    const float u = float(k) / float(kStripSegments);
    for (const BandRing* ring : {&low, &high}) {
      const Screen& s = ring->s[j];
      put_xy(v, s.p.x, s.p.y);
      put32(v + 4, uint32_t(s.p.z));
      put32(v + 8, ring->colour);
      putf(v + 12, s.q);
      putf(v + 16, u * s.q);
      putf(v + 20, (ring->v + lift) * s.q);
      depth = std::max(depth, s.p.z);
      v += kStqVertexBytes;
    }
  }
  record_done((kBytes + 15) & ~15u);
  record_insert(rec, depth);
  return true;
}

void project_band_ring(const EffectInstance* e, const Frame& f, int32_t elevation, BandRing& out) {
  for (int32_t j = 0; j < kBasePoints; ++j)
    out.ok[j] = project(out.s[j], at(f, elevation, e->angle_y + kPointStep * j), kBowlBias);
}

void bowl(const EffectInstance* e, const Frame& f, float v_range, float v_step) {
  Blend blend;
  if (!blend_of(kBowlBlend, blend)) return;
  const int32_t alpha = e->parameters[kBowlAlpha];
  BandRing rings[2];
  BandRing* low = &rings[0];
  BandRing* high = &rings[1];
  project_band_ring(e, f, kBaseElevation, *low);
  low->colour = kBowlGrey | uint32_t(alpha) << 24;
  low->v = v_range;
  for (int32_t k = 0; k < kBands; ++k) {
    const int32_t elevation = kFirstElevation + kElevationStep * k;
    project_band_ring(e, f, elevation, *high);
    // The multiplication must come before the integer division, or the fraction would truncate to
    // 0. With alpha 128 the first upper ring gets 128 * 616 / 960 = 82.
    high->colour = kBowlGrey | uint32_t(alpha * (kTopElevation - elevation) / kTopElevation) << 24;
    high->v = v_range - float(k + 1) * v_step;
    // Each band is drawn twice, the second time with v raised by the full range, so the passes
    // sample adjoining slices of the texture.
    for (const float lift : {0.0f, v_range})
      for (int32_t q = 0; q < kStrips; ++q)
        if (!band_strip(e, blend, *low, *high, q, lift)) return;
    // The upper ring, with its colour and v, becomes the next band's lower one, so bands share
    // their edges and each ring is projected once.
    std::swap(low, high);
  }
}

}  // namespace

void fx31_orb_draw(EffectInstance* e) {
  const Block* b = block(e);
  if (b == nullptr) return;
  if (fx2::param_float(e, kDisc) > 0.0f) {
    e->colour = kWhite | uint32_t(e->parameters[kDiscAlpha]) << 24;
    e->blend = kDiscBlend;
    e->depth_bias = 0;
    effect_draw_k15(e);
  }
  const float bowl_scale = fx2::param_float(e, kBowl), width = fx2::param_float(e, kWidth);
  // The bowl parameter acts here only as a switch; the size comes from radius times width.
  if (bowl_scale == 0.0f || width == 0.0f) return;
  Frame f;
  calc_matrix_vec_to_vec(f.m, Vec4{0, 1, 0, 0}, b->disc.axis);
  f.g = fx2::param_float(e, kRadius) * width;
  f.centre = e->position;
  const bool wide = uint8_t(e->id >> 8) == kWideEntry;
  const float v_range = wide ? 0.25f : 0.5f, v_step = wide ? 1.0f / 32.0f : 1.0f / 16.0f;
  if (!wide) switch_data(e, kRingEntry);
  sprite_ring(e, f);
  if (!wide) switch_data(e, kBowlEntry);
  bowl(e, f, v_range, v_step);
  // The list is looked up in the data the bowl left selected, so this must follow the switch. The
  // glow sits on the axis just beyond the sphere: g = 50 gives a distance of 55 and a size of 600.
  if (const EffectFrameRecord* glow = first_frame(e, kGlowList)) {
    const Vec4& d = b->disc.axis;
    const float reach = kGlowReach * f.g;
    const Vec4 p{f.centre.x + d.x * reach, f.centre.y + d.y * reach, f.centre.z + d.z * reach,
                 1.0f};
    fx31::sprite_at(e, p, glow, kGlowGrey | uint32_t(e->parameters[kBowlAlpha]) << 24,
                    uint16_t(int32_t(kGlowSize * f.g)), e->rotation, kGlowBias, false);
  }
}
