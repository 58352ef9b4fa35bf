/*
 * Animates and draws a ring of glowing sprites that shed small drifting particles. Sprites live in
 * one fixed pool, linked by index into an active and a free list; overlay_create moves one from
 * the free list to the active, overlay_free moves it back. A reset makes up to six emitters and
 * runs the animation ahead, after which overlay_frame steps and then draws once a frame. Each
 * emitter circles a shared centre and tries to make a particle at every step, and a particle lives
 * until its frame list ends. Frame and image data come from blobs found through the lookup, which
 * must be set before the reset.
 */
#include "game/menu/overlay_anim.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"

OverlayPool g_OverlayPool;

namespace {

constexpr const char* kModule = "overlay_anim";
constexpr int kLineFrameListOutside = 1;

constexpr uint32_t kRandomStart = 0xB5DCA7F6u;
constexpr float kCentreX = 458.0f, kCentreY = 396.0f, kRadius = 24.0f;
// At 48 angle units a step this is 8160 units, just under two turns, so the ring already has its
// trail of particles when first drawn.
constexpr int kWarmUpSteps = 170;
constexpr uint16_t kAngleStep = 48;
constexpr int32_t kEmitterSpacing = 1365;  // a third of a turn
constexpr uint8_t kEmitterBanks[2] = {1, 2};
constexpr uint8_t kParticleBank = 3;
constexpr uint8_t kEmitterAlpha[2] = {64, 48};
constexpr uint8_t kParticleAlpha = 16;
constexpr float kStartScale = 0.3f;
constexpr float kParticleScaleSpread = 0.04f;
constexpr float kShrinkStep = 0.01f;
constexpr float kDriftX = 0.05f, kRiseMin = 0.2f, kRiseSpread = 0.2f;

// Blob words naming frame lists 0, 5 and 7, and the image table.
constexpr uint32_t kWordImages = 1, kWordList0 = 2, kWordList5 = 7, kWordList7 = 9;
constexpr uint32_t kRecordBytes = 4, kImageBytes = 12;
constexpr uint8_t kFrameLoop = 0x10;

constexpr uint32_t kSpriteBytes = 48;
constexpr uint32_t kSpritePrim = 0x156;  // sprite, textured, blended, UV
constexpr uint32_t kAdditiveBlend = 0x48;
constexpr uint32_t kSpriteQwords = 5;
constexpr uint32_t kDepth = 0xFFFF;
constexpr uint32_t kBucket = 7;
constexpr int32_t kScreenX = 0x7000, kScreenY = 0x7900;

OverlayDataLookup g_lookup = nullptr;

uint32_t rd32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int16_t rd16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void put32(uint8_t* r, int at, uint32_t v) { std::memcpy(r + at, &v, 4); }
void put16(uint8_t* r, int at, uint16_t v) { std::memcpy(r + at, &v, 2); }

OverlaySprite& at(int16_t i) { return g_OverlayPool.sprites[i]; }

// A sprite's blob and its size: every frame list and image read is checked against it.
struct BlobView {
  uint32_t blob, size;
  // Widened to 64 bits so that a large word number cannot wrap round and pass.
  bool has_word(uint32_t w) const { return (uint64_t(w) + 1) * 4 <= size; }
  uint32_t word(uint32_t w) const { return rd32(emu::to_ptr<uint8_t>(blob + 4 * w)); }
  bool holds(uint32_t addr, uint32_t bytes) const {
    // The first test must come before the subtraction, which would wrap for an address below the
    // blob.
    return addr >= blob && uint64_t(addr - blob) + bytes <= size;
  }
  // Record r of the frame list whose word offset blob word w holds, or 0 outside the blob.
  uint32_t record(uint32_t w, uint32_t r) const {
    if (!has_word(w)) return 0;
    // Offsets in the blob count 4-byte words from its start. If word 2 holds 10, record 4 of that
    // list is at blob + 40 + 16, or blob + 56. The sum is made in 64 bits, so a huge offset is
    // refused instead of wrapping back into the blob.
    const uint64_t addr = uint64_t(blob) + uint64_t(word(w)) * 4 + uint64_t(r) * kRecordBytes;
    return addr <= 0xffffffffu && holds(uint32_t(addr), kRecordBytes) ? uint32_t(addr) : 0;
  }
};

// Each sprite's blob size, beside the pool (the sprite record has no field for it).
uint32_t g_blob_size[kOverlaySprites];

BlobView view(const OverlaySprite& s) { return BlobView{s.data.addr, g_blob_size[s.index]}; }

uint8_t duration(uint32_t record) { return emu::to_ptr<uint8_t>(record)[2]; }
uint8_t record_flags(uint32_t record) { return emu::to_ptr<uint8_t>(record)[3]; }
uint16_t image_number(uint32_t record) { return uint16_t(rd16(emu::to_ptr<uint8_t>(record))); }

// A frame list that lies outside its blob: the sprite ends (reported once).
int32_t outside() {
  DbgReportOnce(kModule, kLineFrameListOutside);
  return 0;
}

void start_on(OverlaySprite& s, uint32_t record) {
  s.frame = emu::cptr<uint8_t>(record);
  s.frames_left = duration(record);
}

// Moves to the next record: 0 at the end record (where the sprite stays) or when the list runs
// out of its blob.
int32_t next_record(OverlaySprite& s) {
  const BlobView b = view(s);
  uint32_t r = s.frame.addr;
  if (duration(r) == 0) return 0;
  r += kRecordBytes;
  if (!b.holds(r, kRecordBytes)) return outside();
  s.frame = emu::cptr<uint8_t>(r);
  if (duration(r) == 0) return 0;
  // A loop record is not shown: its duration byte counts the records to go back. A loop at record
  // 5 with 3 there continues at record 2.
  if (record_flags(r) & kFrameLoop) {
    const uint32_t back = uint32_t(duration(r)) * kRecordBytes;
    // A jump longer than the distance from the blob's start would land in front of it.
    if (r - b.blob < back) return outside();
    r -= back;
    s.frame = emu::cptr<uint8_t>(r);
  }
  s.frames_left = duration(r);
  return 1;
}

int32_t frame_step(OverlaySprite& s) {
  // Counts first, so a record of duration 3 lasts three steps: 3 to 2, 2 to 1, then on to the next
  // record.
  if (--s.frames_left != 0) return 1;
  return next_record(s);
}

uint32_t pool_random() { return frand_step(g_OverlayPool.random); }

// Joins at the tail, so a sprite made during overlay_step_all is still reached in that same pass.
void append_active(OverlaySprite& s) {
  OverlayPool& p = g_OverlayPool;
  s.prev = p.active_tail;
  s.next = kOverlayNone;
  if (p.active_tail == kOverlayNone)
    p.active_head = s.index;
  else
    at(p.active_tail).next = s.index;
  p.active_tail = s.index;
}

void make_emitter(uint8_t look, uint8_t emitter) {
  OverlaySprite* s = overlay_create(kEmitterBanks[look], 0);
  if (!s) return;
  s->update_kind = kOverlayEmitter;
  s->emitter_index = emitter;
  s->variant = look;
}

// The frame and look the emitter takes at its first update; false when its list is outside.
bool emitter_start(OverlaySprite& s) {
  const BlobView b = view(s);
  // Look 0 starts the three emitters four records apart, at 0, 4 and 8, so their animations are
  // out of step. Look 1 shares a single record, which overlay_emitter_update leaves unchanged.
  const uint32_t r =
      s.variant == 0 ? b.record(kWordList0, 4u * s.emitter_index) : b.record(kWordList5, 0);
  if (r == 0) return false;
  start_on(s, r);
  s.colour = uint32_t(kEmitterAlpha[s.variant & 1]) << 24;
  // The draw reads bit 0 as a horizontal mirror and bit 1 as a vertical one, so emitter 0 is
  // plain, 1 is mirrored sideways and 2 upside down.
  s.flip = s.emitter_index;
  s.draw_kind = 0;
  s.scale = kStartScale;
  s.palette = 0;
  s.started = 1;
  // Spreads the emitters over the 64-entry colour cycle, at entries 0, 21 and 42.
  s.colour_phase = uint8_t(64 * s.emitter_index / 3);
  return true;
}

bool particle_start(OverlaySprite& s) {
  // The first of five draws from the pool's generator for each particle. Adding, dropping or
  // reordering one changes the look of every later particle after a reset, which starts from a
  // fixed seed.
  const uint32_t r = view(s).record(kWordList7, (pool_random() >> 8) & 1);
  if (r == 0) return false;
  start_on(s, r);
  // Keeps the colour the emitter handed over at birth and sets only the top byte, the alpha.
  s.colour = (s.colour & 0x00FFFFFFu) | uint32_t(kParticleAlpha) << 24;
  s.scale = kStartScale + kParticleScaleSpread * frand_value(pool_random(), 11);
  s.draw_kind = 0;
  s.palette = 0;
  s.flip = uint8_t((pool_random() >> 8) & 1);
  s.drift_x_index = uint8_t((pool_random() >> 14) & 63);
  s.drift_y_index = uint8_t((pool_random() >> 17) & 63);
  s.started = 1;
  s.colour_phase = 0;
  return true;
}

using Update = int32_t (*)(OverlaySprite*);
// Indexed by update_kind, so the order must match the values of kOverlayEmitter and
// kOverlayParticle.
constexpr Update kUpdates[] = {overlay_emitter_update, overlay_particle_update};
using Draw = void (*)(OverlaySprite*);
constexpr Draw kDraws[] = {overlay_draw_sprite};

}  // namespace

void overlay_set_data_lookup(OverlayDataLookup lookup) { g_lookup = lookup; }

// Links every sprite into the free list without freeing the active ones, so whatever was running
// is dropped. The lookup has to be set beforehand: without it no emitter is made, and the warm-up
// steps an empty list.
void overlay_reset() {
  OverlayPool& p = g_OverlayPool;
  for (int16_t i = 0; i < kOverlaySprites; ++i) {
    OverlaySprite& s = at(i);
    s.index = i;
    s.prev = int16_t(i - 1);
    s.next = i + 1 < kOverlaySprites ? int16_t(i + 1) : kOverlayNone;
  }
  p.active_head = p.active_tail = kOverlayNone;
  p.free_head = 0;
  p.free_tail = kOverlaySprites - 1;
  p.random = kRandomStart;
  p.centre_x = kCentreX;
  p.centre_y = kCentreY;
  p.radius = kRadius;
  p.step_angle = 0;
  p.spare[0] = p.spare[1] = 0;
  for (uint8_t i = 0; i < 3; ++i) {
    make_emitter(0, i);
    make_emitter(1, i);
  }
  for (int n = 0; n < kWarmUpSteps; ++n) overlay_step_all();
}

void overlay_frame() {
  overlay_step_all();
  overlay_draw_all();
}

OverlaySprite* overlay_create(uint8_t bank, uint8_t entry) {
  OverlayPool& p = g_OverlayPool;
  OverlayData d;
  // Nothing is taken from the pool until the data and its first frame record have been found, so a
  // failure leaves both lists as they were.
  if (!g_lookup || !g_lookup(bank, entry, &d) || p.free_head == kOverlayNone) return nullptr;
  const BlobView b{d.blob, d.size};
  const uint32_t first = b.record(kWordList0, 0);
  if (first == 0) return nullptr;
  OverlaySprite& s = at(p.free_head);
  p.free_head = s.next;
  if (p.free_head == kOverlayNone)
    p.free_tail = kOverlayNone;
  else
    at(p.free_head).prev = kOverlayNone;
  append_active(s);
  s.started = 0;
  s.colour_phase = 0;
  // Clears from texture to the end of the record. The index and the links just set by
  // append_active must stay ahead of that field, and started and colour_phase are cleared by hand
  // above.
  std::memset(static_cast<void*>(&s.texture), 0,
              sizeof(OverlaySprite) - offsetof(OverlaySprite, texture));
  s.data = emu::cptr<uint8_t>(d.blob);
  g_blob_size[s.index] = d.size;
  s.texture = d.texture;
  start_on(s, first);
  return &s;
}

// Returns the old successor, since the sprite's own next now belongs to the free list. Freed
// sprites join the tail while overlay_create takes from the head, so the one free the longest is
// used first. The sprite must be on the active list when this is called.
int16_t overlay_free(OverlaySprite* s) {
  OverlayPool& p = g_OverlayPool;
  const int16_t next = s->next;
  if (s->prev == kOverlayNone)
    p.active_head = next;
  else
    at(s->prev).next = next;
  if (next == kOverlayNone)
    p.active_tail = s->prev;
  else
    at(next).prev = s->prev;
  s->prev = p.free_tail;
  s->next = kOverlayNone;
  if (p.free_tail == kOverlayNone)
    p.free_head = s->index;
  else
    at(p.free_tail).next = s->index;
  p.free_tail = s->index;
  return next;
}

void overlay_step_all() {
  OverlayPool& p = g_OverlayPool;
  for (int16_t i = p.active_head; i != kOverlayNone;) {
    OverlaySprite& s = at(i);
    const Update update = s.update_kind < std::size(kUpdates) ? kUpdates[s.update_kind] : nullptr;
    // The next index is read after the update, so particles an emitter has just appended are
    // stepped in this pass. A freed sprite's own next is already overwritten, hence the value from
    // overlay_free. An update kind outside the table also ends the sprite.
    i = update && update(&s) ? s.next : overlay_free(&s);
  }
  // Moves on after the whole pass, so all emitters use one angle and keep their spacing.
  p.step_angle = uint16_t((p.step_angle + kAngleStep) & kAngleMask);
}

void overlay_draw_all() {
  for (int16_t i = g_OverlayPool.active_head; i != kOverlayNone; i = at(i).next) {
    OverlaySprite& s = at(i);
    if (s.draw_kind < std::size(kDraws)) kDraws[s.draw_kind](&s);
  }
}

int32_t overlay_anim_step(OverlaySprite* s) { return frame_step(*s); }

int32_t overlay_emitter_update(OverlaySprite* s) {
  if (!s->started) {
    if (!emitter_start(*s)) return outside();
  } else if (s->variant == 0) {
    // The result is dropped on purpose: reaching the end of the frame list does not end an
    // emitter.
    overlay_anim_step(s);
  }
  const OverlayPool& p = g_OverlayPool;
  const int32_t a = (s->emitter_index * kEmitterSpacing + p.step_angle) & kAngleMask;
  s->x = calc_cos(a) * p.radius + p.centre_x;
  s->y = calc_sin(a) * p.radius + p.centre_y;
  // Only the low 24 bits are taken from the cycle, so the alpha set at the start remains. The same
  // bits become the new particle's colour.
  const uint32_t bits = OverlayColourCycles[s->emitter_index % 3][s->colour_phase & 63] & 0xFFFFFF;
  s->colour = (s->colour & 0xFF000000u) | bits;
  s->colour_phase = uint8_t((s->colour_phase + 1) & 63);
  // When the pool is full or the data is missing, this step simply sheds no particle and the
  // emitter carries on.
  if (OverlaySprite* q = overlay_create(kParticleBank, 0)) {
    q->update_kind = kOverlayParticle;
    q->colour = bits;
    q->x = s->x;
    q->y = s->y;
  }
  return 1;
}

int32_t overlay_particle_update(OverlaySprite* s) {
  if (!s->started) {
    if (!particle_start(*s)) return outside();
  } else {
    if (frame_step(*s) == 0) return 0;
    // The test keeps the scale from going below zero on a particle whose frames outlast its
    // shrinking.
    if (s->scale > kShrinkStep) s->scale -= kShrinkStep;
  }
  // The two table indexes are fixed at the start, so a particle drifts at constant speed. A table
  // value of 0.5 gives no sideways drift and moves y by -0.3 a step.
  s->x += (FastRandTable[s->drift_x_index & 63] - 0.5f) * kDriftX;
  s->y += -kRiseMin - FastRandTable[s->drift_y_index & 63] * kRiseSpread;
  return 1;
}

void overlay_draw_sprite(OverlaySprite* s) {
  const BlobView b = view(*s);
  if (!b.has_word(kWordImages) || !b.holds(s->frame.addr, kRecordBytes)) return;
  // Word 1 gives the image table's place in words, and one more word is skipped before its 12-byte
  // entries. If it holds 20, image 2 is at blob + 84 + 24.
  const uint64_t image = uint64_t(b.blob) + (uint64_t(b.word(kWordImages)) + 1) * 4 +
                         image_number(s->frame.addr) * 12ull;
  if (image > 0xffffffffu || !b.holds(uint32_t(image), kImageBytes)) return;
  const uint8_t* im = emu::to_ptr<uint8_t>(uint32_t(image));
  const int32_t anchor_x = rd16(im), anchor_y = rd16(im + 2);
  const int32_t u = uint16_t(rd16(im + 4)), v = uint16_t(rd16(im + 6));
  const int32_t w = rd16(im + 8), h = rd16(im + 10);
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kSpriteBytes));
  // Without packet memory the sprite is left out of this frame; its animation state is not
  // affected.
  if (!r) return;
  std::memset(r, 0, kSpriteBytes);
  // Positions are fixed-point, 16 units a pixel across and 8 down, added to the screen origin. The
  // anchor is scaled with the sprite, so it shrinks about its own position. An x of 458 with
  // anchor 0 gives 0x7000 + 7328.
  const int32_t x = kScreenX + int32_t((float(anchor_x) * s->scale + s->x) * 16.0f);
  const int32_t y = kScreenY + int32_t((float(anchor_y) * s->scale + s->y) * 8.0f);
  // The size is cut to whole pixels after scaling: a width of 512 is 32 pixels, at scale 0.3 that
  // is 9.6, kept as 9 and stored as 144.
  const int32_t size_w = int32_t(float(w >> 4) * s->scale) * 16;
  const int32_t size_h = int32_t(float(h >> 4) * s->scale) * 16;
  const bool mirror_x = s->flip & 1, mirror_y = s->flip & 2;
  // Mirroring swaps the texture edges and leaves the screen rectangle where it is.
  const int32_t u0 = mirror_x ? u + w : u, u1 = mirror_x ? u : u + w;
  const int32_t v0 = mirror_y ? v + h : v, v1 = mirror_y ? v : v + h;
  put32(r, 4, prim_control(8, kSpriteQwords, kAdditiveBlend, kSpritePrim));
  put32(r, 8, s->colour);
  put32(r, 16, s->texture);
  put16(r, 22, s->palette);
  put32(r, 24, (uint32_t(u0) & 0xffff) | uint32_t(v0) << 16);
  put32(r, 28, (uint32_t(u1) & 0xffff) | uint32_t(v1) << 16);
  put32(r, 32, (uint32_t(x) & 0xffff) | (uint32_t(y) & 0xffff) << 16);
  put32(r, 36, kDepth);
  put16(r, 40, uint16_t(size_w));
  put16(r, 42, uint16_t(size_h));
  prim_list_insert(&g_PrimLists[kPrimListOverlay], r, kBucket);
}
