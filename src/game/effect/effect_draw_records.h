#pragma once
// What the draw kinds share: the blend table, the primitive record header and codes, room in the
// frame arena, the image of a frame record inside its blob, the projections and the culls.
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "game/effect/particle_pool.h"
#include "sdk/vu0_types.h"

namespace effect_draw {

// ---- Record codes (the GS word count and the blend selector are ORed in) ----

inline constexpr uint32_t kCodeSprite = 0x24380156;        // kind 9
inline constexpr uint32_t kCodeTurned = 0x28380154;        // kind 10
inline constexpr uint32_t kCodeTriangle = 0x38380053;      // kind 14
inline constexpr uint32_t kCodeQuad = 0x3c400054;          // kind 15
inline constexpr uint32_t kCodeFlatTriangle = 0x30200043;  // kind 12: one colour, untextured
inline constexpr uint32_t kCodeLine = 0x48200049;          // kind 18
inline constexpr uint32_t kCodeShaded = 0x4c28004b;        // kind 19
inline constexpr uint32_t kCodeRingStrip = 0x64000154;     // kind 25
inline constexpr uint32_t kCodeLineStrip3 = 0x6c18004a;    // kind 27
inline constexpr uint32_t kCodeLineStrip5 = 0x6c28004a;
inline constexpr uint32_t kCodeLineStrip9 = 0x6c48004a;
inline constexpr uint32_t kCodeShadedStrip = 0x7000004c;  // kind 28
inline constexpr uint32_t kCodeTexelStrip = 0x7400015c;   // kind 29
inline constexpr uint32_t kCodeStqStrip = 0x7800005c;     // kind 30
inline constexpr uint32_t kCodeQuadWords = 0x8c400054;    // kind 35
inline constexpr uint32_t kCodeSpriteWords = 0x94380156;  // kind 37
inline constexpr uint32_t kCodeTurnedWords = 0x98380154;  // kind 38

// The GS word count field (bits 19-25) holds at most this many.
inline constexpr uint32_t kMaxRecordWords = 0x7f;
inline constexpr uint32_t size_field(uint32_t words) { return words << 19; }

inline constexpr uint32_t kHeaderBytes = 24;
inline constexpr uint32_t kSpriteBytes = 56;
inline constexpr uint32_t kSpriteWordsBytes = 72;
inline constexpr uint32_t kQuadBytes = 104;
inline constexpr uint32_t kQuadWordsBytes = 120;
inline constexpr uint32_t kTriangleBytes = 88;
inline constexpr uint32_t kLineBytes = 40;
inline constexpr uint32_t kShadedBytes = 48;
inline constexpr uint32_t kFlatTriangleBytes = 40;
inline constexpr uint32_t kStripHead = 16;  // kinds 27 and 28: vertices from offset 16
inline constexpr uint32_t kStripVertex = 16;

// ---- Blend modes ----

struct Blend {
  uint8_t selector;
  uint8_t fixed;
};
inline constexpr uint8_t kBlendModes = 16;
// False for a mode the table does not hold: such an instance or particle draws nothing.
bool blend_of(uint8_t mode, Blend& out);

// ---- Records in the frame arena ----

// The cursor when `bytes` more fit before the arena's end, else null: a routine stops at the
// first record that does not fit.
uint8_t* record_room(uint32_t bytes);
void record_done(uint32_t bytes);

inline void put16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
inline void put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
inline void putf(uint8_t* at, float v) { std::memcpy(at, &v, 4); }
inline void put_xy(uint8_t* at, int32_t x, int32_t y) {
  put32(at, (uint32_t(x) & 0xffff) | uint32_t(y) << 16);
}

// Link, code with the selector, colour and fixed alpha: the 16 bytes every record starts with.
void record_head(uint8_t* r, uint32_t code, const Blend& blend, uint32_t colour);
// The same with the texture, texture number 0 and the palette (24 bytes).
void record_head_textured(uint8_t* r, uint32_t code, const Blend& blend, uint32_t colour,
                          uint32_t texture, uint16_t palette);
// Into the main list at depth >> 6.
void record_insert(uint8_t* r, int32_t depth);
// A blended fill of the whole screen (x 0x7000-0x9000, y 0x7900-0x8700 in 12.4) at depth z,
// inserted into bucket `bucket` of the main list; false when the frame arena has no room.
bool screen_fill(const Blend& blend, uint32_t colour, uint32_t z, uint32_t bucket);

// ---- Effect data ----

// The byte range of the blob the instance's data points at; false when no record holds it.
struct Blob {
  uint32_t start = 0, end = 0;
};
bool blob_of(const EffectInstance* e, Blob& out);
// The image of the frame record at frame_addr; null when the frame record (a word of the blob)
// or the image record lies outside the blob.
const EffectImageRecord* image_of(const Blob& blob, uint32_t frame_addr);
// The instance's current image, or null.
const EffectImageRecord* current_image(const EffectInstance* e);

// The texture's size in texels (1 without a texture record).
struct TexSize {
  float width = 1, height = 1;
};
TexSize texture_size(const EffectInstance* e);

// ---- Projection and culls ----

struct Screen {
  IVec4 p;  // x, y in 12.4, depth
  float q;  // 1/w
};
// With rejection (behind the camera, too near or far, outside the clip volume).
bool project(Screen& s, const Vec4& point, int32_t bias);
// Without; true when the depth is in range.
bool project_free(Screen& s, const Vec4& point, int32_t bias);
inline bool fits16(const Screen& s) {
  return s.p.x >= 0 && s.p.x <= 0xffff && s.p.y >= 0 && s.p.y <= 0xffff;
}

// Flag 0x400 and beyond the draw range on x/z.
bool distance_culled(const EffectInstance* e);
// The sphere lies wholly outside the view.
bool sphere_culled(const Vec4& centre, float radius);

// ---- Perspective-textured quads ----

struct QuadVertex {
  Screen s;
  float u, v;  // normalised texture coordinates
  bool ok;     // projected (and within 16 bits)
};
// Writes a kind-15 quad (n = 4, in strip order; kind 35 with the four words) or a kind-14
// triangle (n = 3) with the instance's colour and texture, inserted at depth; false when it did
// not fit.
bool quad_record(const EffectInstance* e, const Blend& blend, uint16_t palette,
                 const QuadVertex* const* x, int n, int32_t depth, const uint32_t* words = nullptr);
// The same with a colour and a texture of the caller's in place of the instance's.
bool quad_record_look(uint32_t colour, uint32_t texture, const Blend& blend, uint16_t palette,
                      const QuadVertex* const* x, int n, int32_t depth);
// The largest depth of n vertices.
int32_t deepest(const QuadVertex* const* x, int n);

// ---- Untextured triangles ----

// A shaded triangle (record kind 19): a and b in one colour, c in another, inserted at the
// largest of the three depths; false when the frame arena is full.
bool shaded_triangle(const Blend& blend, const Screen& a, const Screen& b, const Screen& c,
                     uint32_t ab_colour, uint32_t c_colour);
// A triangle of one colour (record kind 12) inserted at depth; false when the arena is full.
bool flat_triangle(const Blend& blend, const Screen& a, const Screen& b, const Screen& c,
                   uint32_t colour, int32_t depth);

// ---- Pools ----

// The pool in the instance's buffer when its type is one of [low, high].
ParticlePool* pool_of(const EffectInstance* e, uint8_t low, uint8_t high);
// Calls f on each active entry in list order until it answers false; at most count entries, so
// that a broken link ends the walk.
template <typename F>
void pool_walk(ParticlePool* pool, F&& f) {
  uint16_t i = pool->active_head;
  for (uint32_t steps = 0; i < pool->count && steps < pool->count; ++steps) {
    ParticleEntry* p = particle_entry(pool, i);
    i = p->next;
    if (!f(p)) return;
  }
}

// ---- Sprites ----

struct SpriteLook {
  uint32_t colour;
  Blend blend;
  uint32_t texture;
  uint16_t palette;
  uint16_t scale;
  uint16_t rotation;
};
inline constexpr int32_t kBucketByDepth = -1;
// Writes one record of kind 9 or 10 (or 37 or 38 with the four words) into the bucket of its
// depth or the one given; false when it did not fit.
bool sprite_record(bool turned, const SpriteLook& look, const EffectImageRecord& image,
                   const Screen& s, const uint32_t* words = nullptr,
                   int32_t bucket = kBucketByDepth);

// ---- Trail fades and curves ----

// Alpha of point j of c: from the colour's alpha to the tail's.
inline int32_t trail_alpha(int32_t c, int32_t j, int32_t alpha, int32_t tail) {
  return ((c - j) * alpha + j * tail) / c;
}
// Segment i of a curved trail of c segments: the cubic through points first..first + 3 from
// parameter start; its alphas run from point i's to point i + 1's.
struct CurveSegment {
  int32_t first;
  float start;
  float end;
};
CurveSegment curve_segment(int32_t c, int32_t i);
inline constexpr float kThird = 0.333f;
inline constexpr float kTwoThirds = 0.666f;
inline constexpr float kSubStep = 0.0333f;

}  // namespace effect_draw
