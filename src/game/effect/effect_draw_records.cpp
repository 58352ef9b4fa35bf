/*
 * Common steps of the draw routines, from instance to linked primitive. A routine culls, looks up
 * its blend and image, projects its points, then asks record_room for space, fills the header and
 * vertices, inserts the record and calls record_done. The arena cursor in g_System and the main
 * primitive list are shared by the routines, so a record must be finished before room for the next
 * is asked. Image lookups are checked against the byte range of the instance's blob before
 * anything is read.
 */
#include "game/effect/effect_draw_records.h"

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "sdk/vu0_math.h"

namespace effect_draw {

namespace {

// Modes 0-7 pick a blend equation; 8-15 draw (source - destination) x fixed + destination with
// the fixed opacity falling by eighths.
constexpr Blend kBlendTable[kBlendModes] = {
    {0x48, 0},    {0x44, 0},    {0x42, 0},    {0x41, 0},    {0x49, 0},    {0x46, 0},
    {0x88, 0},    {0x84, 0},    {0x64, 0x80}, {0x64, 0x70}, {0x64, 0x60}, {0x64, 0x50},
    {0x64, 0x40}, {0x64, 0x30}, {0x64, 0x20}, {0x64, 0x10},
};

constexpr uint32_t kLinkUnlinked = 0x80000000u;
constexpr uint32_t kSelectorShift = 11;

// The sum is made in 64 bits, so an address near the top of the 32-bit range cannot wrap round and
// pass.
bool inside(const Blob& b, uint64_t at, uint64_t bytes) {
  return at >= b.start && at + bytes <= b.end;
}

}  // namespace

bool blend_of(uint8_t mode, Blend& out) {
  if (mode >= kBlendModes) return false;
  out = kBlendTable[mode];
  return true;
}

// Does not reserve anything: a second call before record_done returns the same address. A zero
// cursor counts as no room.
uint8_t* record_room(uint32_t bytes) {
  const uint64_t at = g_System.packet_cursor;
  if (at == 0 || at + bytes > g_System.packet_end) return nullptr;
  return emu::to_ptr<uint8_t>(uint32_t(at));
}

void record_done(uint32_t bytes) { g_System.packet_cursor += bytes; }

void record_head(uint8_t* r, uint32_t code, const Blend& blend, uint32_t colour) {
  put32(r, kLinkUnlinked);
  // The selector lands from bit 11 up: 0x44 becomes 0x22000.
  put32(r + 4, code | uint32_t(blend.selector) << kSelectorShift);
  put32(r + 8, colour);
  r[12] = r[13] = r[14] = 0;
  r[15] = blend.fixed;
}

void record_head_textured(uint8_t* r, uint32_t code, const Blend& blend, uint32_t colour,
                          uint32_t texture, uint16_t palette) {
  record_head(r, code, blend, colour);
  put32(r + 16, texture);
  put16(r + 20, 0);
  put16(r + 22, palette);
}

void record_insert(uint8_t* r, int32_t depth) {
  // Each bucket spans 64 depth units, so depth 6400 goes to bucket 100. A negative depth stays
  // negative after the shift and the record is left out of the list.
  const int32_t bucket = depth >> 6;
  if (bucket < 0) return;
  prim_list_insert(&g_PrimLists[kPrimListMain], r, uint32_t(bucket));
}

bool screen_fill(const Blend& blend, uint32_t colour, uint32_t z, uint32_t bucket) {
  // The screen rectangle of the 4096 drawing space, drawn as one blended sprite.
  constexpr int32_t kScreenX = 1792, kScreenY = 1936, kScreenW = 512, kScreenH = 224;
  constexpr uint32_t kFillPrim = 0x46;
  constexpr uint32_t kFillBytes = 32;
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kFillBytes));
  if (!r) return false;
  std::memset(r, 0, kFillBytes);
  record_head(r, 0, blend, colour);
  // Replaces the control word that record_head has just written with code 0, so it must come after
  // that call.
  put32(r + 4, prim_control(6, 3, blend.selector, kFillPrim));
  // Positions have four fraction bits: 1792 x 16 is 0x7000. x takes bits 0-15, y bits 16-31 and z
  // the upper half.
  const uint64_t xyz = (uint32_t(kScreenX * 16) & 0xffff) |
                       uint64_t(uint32_t(kScreenY * 16) & 0xffff) << 16 | uint64_t(z) << 32;
  std::memcpy(r + 16, &xyz, 8);
  put16(r + 24, uint16_t(kScreenW * 16));
  put16(r + 26, uint16_t(kScreenH * 16));
  prim_list_insert(&g_PrimLists[kPrimListMain], r, bucket);
  return true;
}

bool blob_of(const EffectInstance* e, Blob& out) {
  const EffectDataRecord* found = effect_data_find(uint16_t(e->id));
  if (!found || found->data != e->data) {
    // A family may point its instance at another key's blob.
    found = nullptr;
    const EffectStores* s = effect_stores();
    // Emptied records have null data and are passed over, so an instance with null data does not
    // match them.
    for (const EffectDataRecord& r : s->records)
      if (r.data && r.data == e->data) {
        found = &r;
        break;
      }
  }
  if (!found) return false;
  out.start = found->data.addr;
  out.end = found->data.addr + found->words * 4;
  return true;
}

const EffectImageRecord* image_of(const Blob& blob, uint32_t frame_addr) {
  // Frame records are whole words of the blob.
  if ((frame_addr - blob.start) % sizeof(EffectFrameRecord) != 0 ||
      !inside(blob, frame_addr, sizeof(EffectFrameRecord)) ||
      !inside(blob, blob.start, sizeof(EffectBlobHead)))
    return nullptr;
  const auto* f = emu::to_ptr<const EffectFrameRecord>(frame_addr);
  const auto* head = emu::to_ptr<const EffectBlobHead>(blob.start);
  // Offsets count in words, three to an image after one leading word: with image_table 10 and
  // image 2 the record starts at word 17, byte 68.
  const uint64_t at = blob.start + 4 * (uint64_t(head->image_table) + 1 + 3 * uint64_t(f->image));
  if (!inside(blob, at, sizeof(EffectImageRecord))) return nullptr;
  return emu::to_ptr<const EffectImageRecord>(uint32_t(at));
}

const EffectImageRecord* current_image(const EffectInstance* e) {
  Blob blob;
  if (!blob_of(e, blob)) return nullptr;
  return image_of(blob, e->frame.addr);
}

TexSize texture_size(const EffectInstance* e) {
  TexSize t;
  const TextureRecord* tex = e->texture.get();
  if (!tex || !emu::mem_range_ok(e->texture.addr, sizeof(TextureRecord))) return t;
  t.width = float(1u << (tex->width_log2 & 15));
  t.height = float(1u << (tex->height_log2 & 15));
  return t;
}

bool project(Screen& s, const Vec4& point, int32_t bias) {
  return calc_trans_pers_clip(s.p, point, CameraClipMatrix, &s.q, bias) != 0;
}

bool project_free(Screen& s, const Vec4& point, int32_t bias) {
  return calc_trans_pers_zoff(s.p, point, &s.q, bias) != 0;
}

bool distance_culled(const EffectInstance* e) {
  if (!(e->flags & kEffectDistanceCull)) return false;
  const Vec4& eye = g_EffectDrawContext.eye;
  const float dx = e->position.x - eye.x, dz = e->position.z - eye.z;
  // Squared distances are compared, which needs no root; height plays no part.
  return dx * dx + dz * dz > g_EffectDrawContext.range_sq;
}

bool sphere_culled(const Vec4& centre, float radius) {
  const Vec4 sphere{centre.x, centre.y, centre.z, radius};
  return Vu0SphereOutsideClipPlanes(sphere) != 0;
}

ParticlePool* pool_of(const EffectInstance* e, uint8_t low, uint8_t high) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (!pool || pool->type < low || pool->type > high) return nullptr;
  return pool;
}

// A middle segment uses the cubic's middle third, with one point before it and one after. The end
// segments have no such neighbour and take the first or last third. With c = 5, segment 0 starts
// at point 0, segment 2 at point 1 and segment 4 at point 2, ending on point 5.
CurveSegment curve_segment(int32_t c, int32_t i) {
  if (i == 0) return {0, 0.0f, kThird};
  // Pushes never leave a curved trail at 2 points; were it so, the last segment keeps to the
  // row instead of reaching before point 0.
  if (i == c - 1) return {c >= 3 ? c - 3 : 0, kTwoThirds, 1.0f};
  return {i - 1, kThird, kTwoThirds};
}

}  // namespace effect_draw
