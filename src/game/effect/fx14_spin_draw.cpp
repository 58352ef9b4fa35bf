// Kind 10's own draw: its pool's sprites, each with four corner offsets that turn with the
// particle's spin angle.
#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/fx14_internal.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kSpinRecordCode = 0x94380156;
constexpr uint32_t kSpinRecordBytes = 72;
constexpr uint32_t kPrimLink = 0x80000000;
constexpr uint32_t kBuckets = 1024;

// The image record of a frame record inside the instance's effect data; null outside it.
const EffectImageRecord* image_of(const EffectInstance* e, const EffectFrameRecord* frame) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  // The record found by id must still point at the same data as the instance, otherwise offsets
  // taken from it would not belong to this frame record.
  if (!r || r->data != e->data || !frame) return nullptr;
  const uint32_t start = r->data.addr, size = r->words * 4;
  uint32_t table = 0;
  std::memcpy(&table, r->data.get() + offsetof(EffectBlobHead, image_table), 4);
  // The table offset counts 32-bit words and one more word is skipped before the first record.
  // With table 10 the records begin 44 bytes after the start. The sum is 64-bit so that a large
  // offset cannot wrap round and pass the bounds test.
  const uint64_t at = uint64_t(start) + uint64_t(table) * 4 + 4 +
                      uint64_t(frame->image) * sizeof(EffectImageRecord);
  if (at + sizeof(EffectImageRecord) > uint64_t(start) + size) return nullptr;
  return emu::to_ptr<const EffectImageRecord>(uint32_t(at));
}

// Bits 1 and 2 of third pick the corner signs and fourth gives an angle from 0 to 4080 in steps of
// 16. Each half goes through uint16_t before packing, so a negative x such as -16 becomes 0xFFF0
// and does not spill into y.
uint32_t corner(const fx14::Particle* p) {
  static constexpr int16_t kU[4] = {16, 16, -16, -16}, kV[4] = {16, -16, 16, -16};
  const uint32_t pick = (p->third >> 1) & 3;
  const int32_t angle = 16 * int32_t(p->fourth);
  const auto x = int16_t(calc_sin(angle) * float(kU[pick]));
  const auto y = int16_t(calc_cos(angle) * float(kV[pick]));
  return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

void write_record(EffectInstance* e, const fx14::Particle* p, const EffectImageRecord& image,
                  const IVec4& screen, float q) {
  // Each record is measured against the room left before it is written, in the arena's whole
  // quadwords, so that a full arena stops the draw without a report.
  const uint64_t start = (uint64_t(g_System.packet_cursor) + 15) & ~uint64_t(15);
  if (((start + kSpinRecordBytes + 15) & ~uint64_t(15)) > g_System.packet_end) return;
  auto* w = static_cast<uint32_t*>(sys_packet_alloc(kSpinRecordBytes));
  if (!w) return;
  auto* b = reinterpret_cast<uint8_t*>(w);
  std::memset(w, 0, kSpinRecordBytes);
  effect_draw::Blend blend{};
  effect_draw::blend_of(uint8_t(p->blend & 15), blend);
  w[0] = kPrimLink;
  w[1] = kSpinRecordCode | uint32_t(blend.selector) << 11;
  w[2] = p->colour;
  b[15] = blend.fixed;
  w[4] = e->texture.addr;
  const uint16_t palette = p->palette;
  std::memcpy(b + 22, &palette, 2);
  std::memcpy(b + 24, &image.u, 4);
  std::memcpy(b + 28, &image.width, 4);
  std::memcpy(b + 32, &image.anchor_x, 4);
  std::memcpy(b + 36, &p->scale, 2);
  std::memcpy(b + 38, &p->rotation, 2);
  std::memcpy(b + 40, &screen.x, 4);
  std::memcpy(b + 44, &screen.y, 4);
  std::memcpy(b + 48, &screen.z, 4);
  std::memcpy(b + 52, &q, 4);
  const uint32_t c = corner(p);
  // Words 14 to 17 are the last 16 of the record's 72 bytes, and all four take the same packed
  // offset.
  for (uint32_t i = 0; i < 4; ++i) w[14 + i] = c;
  // Depth is sorted in bands of 64, so a z of 6400 goes to bucket 100. Values outside the list are
  // clamped to its first or last bucket, which keeps the insert within range.
  const int32_t bucket = screen.z >> 6;
  prim_list_insert(&g_PrimLists[kPrimListMain], w,
                   uint32_t(bucket < 0                    ? 0
                            : bucket >= int32_t(kBuckets) ? kBuckets - 1
                                                          : bucket));
}

}  // namespace

void fx14_draw_spin_sprites(EffectInstance* e) {
  if (!e->buffer) return;
  ParticlePool* pool = fx14::pool(e);
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* p = reinterpret_cast<fx14::Particle*>(particle_entry(pool, i));
    // The next index is taken before any of the tests below, so that each continue still moves the
    // walk forward.
    i = p->next;
    if (p->alpha() == 0) continue;
    const EffectImageRecord* image = image_of(e, p->frame.get());
    if (!image) continue;
    Vec4 sphere = p->position;
    // The radius is worked out in integers: a height of 64 at scale 4096 gives 32. It goes into
    // the w of a copy, leaving the particle's position alone.
    sphere.w = float(int32_t(image->height) * int32_t(p->scale) / 8192);
    if (Vu0SphereOutsideClipPlanes(sphere)) continue;
    Vec4 at = p->position;
    at.w = 1.0f;
    IVec4 screen;
    float q = 0;
    if (!calc_trans_pers_clip(screen, at, CameraClipMatrix, &q, e->depth_bias)) continue;
    write_record(e, p, *image, screen, q);
  }
}
