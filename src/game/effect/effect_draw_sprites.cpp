// Sprite kinds: one upright or turned sprite at the instance (kinds 0 and 1, and the family forms
// with corner offsets), one a particle of a sprite pool (kind 11), and turned sprites strung
// along a curved trail (kind 21).
#include "base/calc.h"
#include "class/c_prim_list.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/trail_buffer.h"

using namespace effect_draw;

namespace {

// The culling radius of an image at a scale.
float sprite_radius(const EffectImageRecord& image, uint16_t scale) {
  // The division is done in integers before the conversion: height 512 at scale 4096 gives 256,
  // while a product below 8192 gives a radius of 0.
  return float(int32_t(image.height) * int32_t(scale) / 8192);
}

}  // namespace

// The one writer for every sprite kind here. False means no room was left, and callers that loop
// stop on it. The four optional words lengthen the record and select another code, so size and
// code must change together.
bool effect_draw::sprite_record(bool turned, const SpriteLook& look, const EffectImageRecord& image,
                                const Screen& s, const uint32_t* words, int32_t bucket) {
  const uint32_t bytes = words ? kSpriteWordsBytes : kSpriteBytes;
  uint8_t* r = record_room(bytes);
  if (!r) return false;
  const uint32_t code =
      words ? (turned ? kCodeTurnedWords : kCodeSpriteWords) : (turned ? kCodeTurned : kCodeSprite);
  record_head_textured(r, code, look.blend, look.colour, look.texture, look.palette);
  const auto* img = reinterpret_cast<const uint8_t*>(&image);
  // These copies take raw bytes of the image record at offsets 4, 8 and 0, so reordering the
  // fields of EffectImageRecord would change what is drawn.
  std::memcpy(r + 24, img + 4, 4);
  std::memcpy(r + 28, img + 8, 4);
  std::memcpy(r + 32, img + 0, 4);
  put16(r + 36, look.scale);
  put16(r + 38, look.rotation);
  // x and y each take a full word here, where the strips and triangles pack them with put_xy.
  put32(r + 40, uint32_t(s.p.x));
  put32(r + 44, uint32_t(s.p.y));
  put32(r + 48, uint32_t(s.p.z));
  putf(r + 52, s.q);
  if (words)
    for (int k = 0; k < 4; ++k) put32(r + 56 + 4 * k, words[k]);
  // An explicit bucket bypasses sorting by depth; s.p.z is then just stored in the record.
  if (bucket == kBucketByDepth)
    record_insert(r, s.p.z);
  else
    prim_list_insert(&g_PrimLists[kPrimListMain], r, uint32_t(bucket));
  record_done(bytes);
  return true;
}

namespace {

SpriteLook instance_look(const EffectInstance* e, const Blend& blend) {
  return {e->colour, blend, e->texture.addr, e->palette, e->scale, e->rotation};
}

// Held in 64 bits so that no 32-bit depth a caller passes, 0xffffffff included, can equal it.
constexpr int64_t kOwnDepth = -1;

// Kinds 0 and 1 and their family forms; with a bucket, the record goes into that bucket and takes
// the depth given, or keeps its own.
void instance_sprite(EffectInstance* e, bool turned, const uint32_t* words,
                     int32_t bucket = kBucketByDepth, int64_t depth = kOwnDepth) {
  // Every test comes before sprite_record, so a sprite that is culled or cannot be projected takes
  // no record room.
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const EffectImageRecord* image = current_image(e);
  if (!image) return;
  if (sphere_culled(e->position, sprite_radius(*image, e->scale))) return;
  if (distance_culled(e)) return;
  Screen s;
  if (!project(s, e->position, e->depth_bias)) return;
  // Replaces the projected z only after projection has succeeded, so a fixed depth does not make a
  // failed point visible.
  if (bucket != kBucketByDepth && depth != kOwnDepth) s.p.z = int32_t(depth);
  sprite_record(turned, instance_look(e, blend), *image, s, words, bucket);
}

}  // namespace

void effect_draw_sprite(EffectInstance* e) { instance_sprite(e, false, nullptr); }
void effect_draw_sprite_b(EffectInstance* e) { instance_sprite(e, true, nullptr); }

void effect_draw_sprite_fixed(EffectInstance* e, uint32_t depth, uint32_t bucket) {
  instance_sprite(e, false, nullptr, int32_t(bucket), depth);
}

// Passes no depth, so the record keeps its projected z although the bucket is fixed.
void effect_draw_sprite_b_into(EffectInstance* e, uint32_t bucket) {
  instance_sprite(e, true, nullptr, int32_t(bucket));
}

void effect_draw_extra_a(EffectInstance* e, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  const uint32_t words[4] = {w0, w1, w2, w3};
  instance_sprite(e, false, words);
}

void effect_draw_extra_b(EffectInstance* e, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  const uint32_t words[4] = {w0, w1, w2, w3};
  instance_sprite(e, true, words);
}

void effect_draw_pool_sprites(EffectInstance* e) { effect_draw_pool_sprites_offset(e, nullptr); }

// Distance is tested once for the instance, the culling sphere for each particle. A skipped
// particle returns true so that the walk goes on; the result of sprite_record is passed back, so a
// lack of room can end it.
void effect_draw_pool_sprites_offset(EffectInstance* e, ParticleOffsetPair offset) {
  if (distance_culled(e)) return;
  ParticlePool* pool = pool_of(e, 4, 6);
  if (!pool) return;
  Blob blob;
  if (!blob_of(e, blob)) return;
  pool_walk(pool, [&](ParticleEntry* entry) {
    const auto* p = reinterpret_cast<const SpriteParticle*>(entry);
    if ((p->colour >> 24) == 0) return true;
    Blend blend;
    if (!blend_of(p->blend, blend)) return true;
    const EffectImageRecord* image = image_of(blob, p->frame.addr);
    if (!image) return true;
    if (sphere_culled(p->position, sprite_radius(*image, p->scale))) return true;
    Screen s;
    if (!project(s, p->position, e->depth_bias)) return true;
    // Colour, palette, scale and rotation are the particle's own, while the texture and the depth
    // bias come from the instance.
    const SpriteLook look{p->colour, blend, e->texture.addr, p->palette, p->scale, p->rotation};
    if (offset == nullptr) return sprite_record(p->turned != 0, look, *image, s);
    // The callback is asked once for a particle and its value fills all four words.
    const uint32_t pair = offset(entry);
    const uint32_t words[4] = {pair, pair, pair, pair};
    return sprite_record(p->turned != 0, look, *image, s, words);
  });
}

// Places ten sprites on each curve segment. Step 10 would be the first point of the next segment,
// so it is left out to avoid doubling, and the trail's last point gets no sprite.
void effect_draw_k21(EffectInstance* e) {
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  if (!trail) return;
  const int32_t c = trail->drawn;
  // The curves reach point c and points 0-3.
  if (c == 0 || c > trail->n || trail->n < 3) return;
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const EffectImageRecord* image = current_image(e);
  if (!image) return;
  const Vec4* points = trail->points.get();
  const int32_t alpha = int32_t(e->colour >> 24), tail = trail->tail_alpha;
  SpriteLook look = instance_look(e, blend);
  // Each sprite written turns the next one by e->rotation, wrapping at 16 bits: 100 gives 0, 100,
  // 200. A point that fails to project does not advance it.
  uint16_t rotation = 0;
  for (int32_t i = 0; i < c; ++i) {
    const CurveSegment seg = curve_segment(c, i);
    Vec4 coeffs[4];
    calc_cubic_coeffs(coeffs, points + seg.first);
    // One segment's end alpha is the next one's start alpha, so the fade has no jump at the joins.
    const int32_t from = trail_alpha(c, i, alpha, tail), to = trail_alpha(c, i + 1, alpha, tail);
    float t = seg.start;
    for (int32_t k = 0; k < 10; ++k, t += kSubStep) {
      Vec4 at;
      calc_cubic_eval(at, coeffs, t);
      Screen s;
      if (!project(s, at, e->depth_bias)) continue;
      // A linear mix in tenths: from 100 to 50 at k 3 gives (150 + 700) / 10 = 85.
      const uint32_t a = uint32_t((k * to + (10 - k) * from) / 10);
      look.colour = (e->colour & 0x00ffffff) | a << 24;
      look.rotation = rotation;
      if (!sprite_record(true, look, *image, s)) return;
      rotation = uint16_t(rotation + e->rotation);
    }
  }
}

// Fills the slot of a kind that draws nothing, so its table entry is still a callable routine.
void effect_draw_none(EffectInstance*) {}
