// The item glow (class-5 kind 0x58): a glowing spot where a one-time item lies, bound to an
// item-get trigger; it ends once the item's flag is set. Dropped ones (variant non-zero) are
// taken without the player stepping into their square. Its glow is an effect of its own: every
// 49 frames one particle from each of ten emitter rows, at the spot.
#include <cstring>

#include "base/rand.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_random.h"
#include "game/effect/particle_pool.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stageobj/stage_kinds.h"
#include "game/trigger/triggers.h"

namespace {

constexpr uint16_t kNoTrigger = 1;
constexpr uint32_t kGlowId = 0x00ff0002;
constexpr uint32_t kGlowCategory = 0x100000;
constexpr uint16_t kOwnerGone = kObjTakenAway | kObjHidden;
constexpr uint8_t kPoolType = 4;
constexpr uint8_t kRows = 10;
constexpr uint8_t kBurstEvery = 48;  // the timer's reset: one burst every 49 frames

struct Square {
  Vec4 corners[4];
};
SobjConsoleCopy<Square> g_square{
    Square{{{-60, 0, -60, 1}, {60, 0, -60, 1}, {60, 0, 60, 1}, {-60, 0, 60, 1}}}};

// One emitter row: the particle's frame list, its start size and angle (base plus random bits),
// their packed signed speeds, its fade-in, hold and fade-out frames and its colour (alpha in
// the top byte, the peak it fades to).
struct GlowRow {
  uint8_t frame_list;
  uint8_t size_bits;
  uint8_t angle_bits;
  int16_t base_size;
  uint16_t size_speed;
  int16_t base_angle;
  uint16_t angle_speed;
  int16_t fade_in, hold, fade_out;
  uint32_t colour;
};
constexpr GlowRow kGlowRows[kRows] = {
    {7, 0, 0, 13, 4, 0, 0, 1, 2, 27, 0x26d2666f},
    {10, 0, 8, 1, 14, 1610, 0, 0, 3, 9, 0x7f7f7f7f},
    {18, 0, 8, 1, 14, 1061, 0, 0, 3, 10, 0x7f7f7f7f},
    {18, 0, 1, 1, 11, 421, 0, 2, 1, 14, 0x7f7f7f7f},
    {0, 0, 12, 144, 2052, 3072, 2064, 6, 20, 13, 0x20cf3f5f},
    {18, 0, 8, 1, 7, 1610, 0, 0, 6, 15, 0x5f7f7f7f},
    {18, 0, 8, 1, 5, 2730, 0, 0, 6, 15, 0x5f7f7f7f},
    {0, 0, 12, 45, 2, 3072, 24, 0, 6, 24, 0x20af5f6f},
    {5, 0, 0, 0, 4097, 3073, 0, 0, 7, 29, 0x3f7f7c7f},
    {16, 0, 0, 60, 3, 3073, 0, 1, 15, 17, 0x168f6d67},
};

enum : uint8_t { kFadingIn, kHolding, kFadingOut };

// A type-4 particle with the glow's own state in its sixteen family bytes.
struct GlowParticle {
  SpriteParticle sprite;
  int16_t size;
  int16_t size_speed;
  int16_t angle_speed;
  uint16_t frames;  // frames into the present phase
  uint8_t phase;
  uint8_t row;
  uint8_t peak;
  uint8_t spare[5];
};
static_assert(sizeof(GlowParticle) == 64);

enum : uint32_t { kStarted, kTimer };

uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }
bool taken(GameObject* o) { return game_flag_test(key(o, 0)); }

ParticlePool* pool_of(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }

// Start value plus random bits: bits n keep the low n bits of a 12-bit draw.
int32_t with_bits(int32_t base, uint8_t n) {
  const uint32_t mask = n == 0 ? 0u : 0xfffu >> (12 - (n > 12 ? 12 : n));
  return base + int32_t(uint32_t(rand_int32()) & mask);
}

void set_alpha(GlowParticle* p, uint32_t alpha) {
  p->sprite.colour = (p->sprite.colour & 0xffffffu) | (alpha > 255 ? 255u : alpha) << 24;
}

void emit(EffectInstance* e, const GameObject* owner, uint8_t r) {
  ParticleEntry* entry = particle_alloc(pool_of(e));
  if (entry == nullptr) return;
  auto* p = reinterpret_cast<GlowParticle*>(entry);
  const GlowRow& row = kGlowRows[r];
  p->row = r;
  p->sprite.position = owner->position;
  p->sprite.position.w = 1.0f;
  p->sprite.frame = emu::cptr<EffectFrameRecord>(effect_frame_list_find(e, row.frame_list));
  p->sprite.turned = 1;
  p->sprite.blend = e->blend;
  p->sprite.palette = e->palette;
  p->size = int16_t(with_bits(row.base_size, row.size_bits));
  p->sprite.scale = uint16_t(p->size > 0 ? p->size : 0);
  p->sprite.rotation = uint16_t(with_bits(row.base_angle, row.angle_bits) & 0xfff);
  p->size_speed = int16_t(fx03_rand_field_signed(row.size_speed, uint32_t(rand_int32())));
  p->angle_speed = int16_t(fx03_rand_field_signed(row.angle_speed, uint32_t(rand_int32())));
  p->peak = uint8_t(row.colour >> 24);
  p->frames = 0;
  p->sprite.colour = row.colour;
  if (row.fade_in > 0) {
    p->phase = kFadingIn;
    set_alpha(p, 0);
  } else {
    p->phase = kHolding;
  }
}

// One frame of a particle; false once it is spent (faded out or shrunk away).
bool step(GlowParticle* p) {
  const GlowRow& row = kGlowRows[p->row];
  ++p->frames;
  switch (p->phase) {
    case kFadingIn:
      set_alpha(p, uint32_t(p->peak) * p->frames / uint32_t(row.fade_in));
      if (p->frames >= row.fade_in) p->phase = kHolding, p->frames = 0;
      break;
    case kHolding:
      if (p->frames >= row.hold) p->phase = kFadingOut, p->frames = 0;
      break;
    default: {
      const int32_t left = row.fade_out - p->frames;
      if (left <= 0) return false;
      set_alpha(p, uint32_t(p->peak) * uint32_t(left) / uint32_t(row.fade_out));
      break;
    }
  }
  p->size = int16_t(p->size + p->size_speed);
  if (p->size <= 0) return false;
  p->sprite.scale = uint16_t(p->size);
  p->sprite.rotation = uint16_t((p->sprite.rotation + p->angle_speed) & 0xfff);
  return true;
}

void glow_update(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (owner == nullptr || !obj_is_valid(owner) || (owner->flags & kOwnerGone) != 0) {
    e->flags |= kEffectKillAfter;
    return;
  }
  if (e->state[kStarted] == 0) {
    if (!particle_pool_create(e, kPoolType, kRows)) {
      e->flags |= kEffectKillAfter;
      return;
    }
    e->flags |= kEffectVisible;
    e->state[kStarted] = 1;
    e->state[kTimer] = 0;
  }
  ParticlePool* pool = pool_of(e);
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    ParticleEntry* entry = particle_entry(pool, i);
    i = step(reinterpret_cast<GlowParticle*>(entry)) ? entry->next : particle_free(pool, entry);
  }
  if (e->state[kTimer] == 0) {
    for (uint8_t r = 0; r < kRows; ++r) emit(e, owner, r);
    e->state[kTimer] = kBurstEvery;
  } else {
    --e->state[kTimer];
  }
}

void init_58(GameObject* o) {
  if (taken(o)) {
    o->routine = kRoutineFree;
    return;
  }
  o->flags |= kObjCameraTest;
  ++o->routine;
  Square* square = g_square.get();
  if (key(o, 4) != kNoTrigger && square != nullptr &&
      trigger_add(&g_MapTriggers, o, 0, 0, 0) != nullptr) {
    trigger_attach(kTriggerTypeItemOnce, o, emu::to_addr(square->corners), 0);
    // A dropped one is collected where it falls, without the square's test.
    if (o->sub != 0)
      if (TriggerNode* n = static_cast<ActorObject*>(o)->interaction_point.get())
        if (TriggerRecord* r = n->record.get()) r->condition = 0;
  }
  if (o->number != 0) return;
  if (EffectInstance* e = effect_create(kGlowId, kGlowCategory)) {
    e->owner = o;
    e->update = effect_routine_id(glow_update);
  }
}

void main_58(GameObject* o) {
  if (taken(o)) o->routine = kRoutineEnd;
}

}  // namespace

void sobj5_58_run(GameObject* o) { sobj_kind_run(o, init_58, main_58); }
