// The arena boss's falling strikes (kind 0x9a) and their effect family.
#include "game/part/wp9a_strikes.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/heap.h"
#include "base/rand.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wp9b_floor.h"
#include "game/part/wp_em1d_util.h"
#include "game/part/wp_enemy_util.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

// Carries the strikes from spawn to impact and runs the glows, columns, bolts, flashes and rings
// around them. The spawner picks a pattern and makes one part per slot, filling in each part's
// work right after part_spawn. strike_init waits out the slot's delay and turns the pattern's
// centre into that strike's own target; strike_main then takes it through flight, hover, charge
// and hit. The effects reach their strike through owner2: glows watch its frame flags for the
// impact, while columns, bolts and flashes fade once it is gone. Rings have no owner and burn out
// alone.
static_assert(sizeof(FallingStrikeWork) <= kStrikePartSetWork);

namespace {

constexpr const char* kModule = "game\\part\\wp9a_strikes";
constexpr uint8_t kKind = 0x9a, kWeaponKind = 0x98;
using wpem1d::difficulty;

// Indexed by the difficulty, which has to stay within 0 to 3. A count of 6 takes the first six
// entries of kSlotOrder, slots 2, 3, 4, 5, 1 and 6, so slots 0 and 7 exist only in sets of eight.
constexpr uint8_t kPatternCounts[4] = {6, 8, 8, 8};
// This is the order of creation only; when a strike launches and hits follows from its slot
// number.
constexpr int16_t kSlotOrder[8] = {2, 3, 4, 5, 1, 6, 0, 7};
constexpr float kNear = 400.0f, kAbove = 400.0f;
constexpr float kFlightSpeed = 15.0f;
constexpr uint16_t kFlightFrames = 30, kHoverFrames = 15, kChargeFrames = 5, kStrikeFrames = 25;
constexpr uint32_t kSilentFlag = 3073;
constexpr uint32_t kStrikeSound = 0x4c001d02, kLeadSound = 0x4b001d02;

// Distance from the centre and the angle added to the part's yaw; distance 0: the centre itself.
struct PatternPoint {
  float distance;
  int16_t offset;
};
// Angles count 4096 to a full turn. Pattern 0 fans over half a circle, from 1024 to -1020 in steps
// of 292. Pattern 5 has the same points as pattern 2, a centre and seven points 585 apart, but in
// another order, so its strikes jump about the ring instead of running round it.
constexpr PatternPoint kPatterns[6][8] = {
    {{200, 1024},
     {200, 732},
     {200, 440},
     {200, 148},
     {200, -144},
     {200, -436},
     {200, -728},
     {200, -1020}},
    {{350, 0}, {700, 0}, {350, 682}, {350, -682}, {700, 341}, {700, -341}, {700, 682}, {700, -682}},
    {{0, 0},
     {400, 0},
     {400, -585},
     {400, -1170},
     {400, -1755},
     {400, -2340},
     {400, -2925},
     {400, -3510}},
    {{300, -512},
     {300, 512},
     {300, 1536},
     {300, -1536},
     {500, 0},
     {500, 1024},
     {500, -1024},
     {500, -2048}},
    {{600, 0},
     {600, -1024},
     {600, 1024},
     {300, 512},
     {300, -512},
     {300, 1536},
     {300, -1536},
     {600, -2048}},
    {{0, 0},
     {400, 0},
     {400, -2925},
     {400, -1170},
     {400, -3510},
     {400, -585},
     {400, -2340},
     {400, -1755}},
};

constexpr AttackRecord kStrikeTable[] = {
    {0, 5, 400, 10, 8, 1, 1, 4, 4, 0x4d001d02, 0x601, 0x10},
    kAttackEnd,
};

FallingStrikeWork* work(GameObject* p) { return wpen::work_of<FallingStrikeWork>(p, kModule); }
Vec4& velocity(GameObject* p) { return p->destination; }

// The boss or its weapon counts as hidden once the manager no longer holds it.
bool hidden_at(uint32_t addr) {
  // The address is looked up anew on each test, so no pointer to the boss or weapon is kept
  // between steps.
  const GameObject* o = part_object_at(addr);
  return o == nullptr || wpem1d::hidden(o);
}
int32_t yaw_toward(const Vec4& from, const Vec4& to) {
  return int32_t(calc_vec_to_angles(Vec4{to.x - from.x, 0, to.z - from.z, 0}) >> 16) & kAngleMask;
}

// ---- The effects

constexpr uint32_t kGlowIds[5] = {0x00ff001a, 0x00ff0002, 0x00ff0005, 0x00ff0005, 0x00ff0002};
// Entry i goes with kGlowIds[i]. The two glows with parameter 2 are the flickering pair that
// vanishes at the impact.
constexpr uint8_t kGlowParameters[5] = {0, 1, 2, 2, 3};
constexpr uint32_t kColumnId = 0x01ff0002, kBoltId = 0x02ff031a, kFlashId = 0x03ff031a,
                   kRingId = 0x04ff031a;
// The order matches the top byte of the ids above, from 0x00 for glows to 0x04 for rings.
enum FxKind : uint8_t { kGlow, kColumn, kBolt, kFlash, kRing };
enum : uint32_t {
  kParam = 0,
  // Setup waits for the first update, so a creator can still fill in position and velocity after
  // fx_new returns.
  kStarted = 1,
  kPhase = 2,  // glows: fading; column, flash: holding
  kTimer = 3,  // glow 2: frames to its next look; ring: colour index
  kStrength = 4,
};
constexpr uint32_t kBoltActive = 0x40;
constexpr uint32_t kRingFade[16] = {0xeff2f3, 0xd0e3e6, 0xbacacc, 0xa4b2b2, 0x9fa4a3, 0x9a9694,
                                    0x968886, 0x917b77, 0x8d6d68, 0x7e605b, 0x6d544e, 0x5b4741,
                                    0x4a3b34, 0x382f27, 0x27221a, 0x15160d};
// Frame lists named by words 3-6 of the effect data: the data's word 2 + n names list n.
constexpr uint32_t list_of_word(uint32_t word) { return word - 2; }

uint32_t rnd(uint32_t mask) { return rand_int32() & mask; }
float rnd() { return float(rand_real2()); }
float& strength(EffectInstance* e) { return wpem1d::fx_field<float>(e, kStrength); }
using wpem1d::live_owner;

// Null when no effect could be made, so callers that go on to fill it in must test. Given a part,
// the effect starts at its position; without one, as for rings, the caller has to set the
// position.
EffectInstance* fx_new(uint32_t id, uint32_t category, GameObject* part, uint8_t parameter) {
  EffectInstance* e = effect_create(id, category);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wp9a_fx_update);
  e->owner2 = part;
  e->parameters[kParam] = parameter;
  if (part != nullptr) e->position = part->position;
  return e;
}
// Room for the four corners of a quad, 4 x 16 bytes. corners() may be used only after this has
// succeeded.
bool heap_block(EffectInstance* e) {
  void* block = heap_alloc(game_heap(), 64, 16);
  if (block == nullptr) return false;
  e->buffer = emu::to_addr(block);
  return true;
}
Vec4* corners(EffectInstance* e) { return emu::to_ptr<Vec4>(e->buffer); }

void glow_first(EffectInstance* e, GameObject* part) {
  e->rotation = uint16_t(rnd(0xfff));
  strength(e) = 1.0f;
  switch (e->parameters[kParam]) {
    case 0:
      e->flags = 7;
      effect_frame_list(e, rnd(7));
      e->colour = 0x70ff7f5f;
      e->blend = 3;
      e->scale = 288;
      e->depth_bias = -10;
      break;
    case 1:
      // Glow 1 is a square on the floor and cannot run without its corner block; glow_update tests
      // the kill flag and returns before any corners are written.
      if (!heap_block(e)) return fx11::kill(e);
      e->flags = 0x41;
      e->colour = 0x60ff7f5f;
      e->depth_bias = -30;
      e->draw_kind = 2;
      break;
    case 2:
      e->flags = 1;
      e->colour = 0x7fff7f5f;
      e->scale = uint16_t(224 + rnd(31));
      e->depth_bias = -15;
      break;
    default:
      e->flags = 7;
      e->colour = 0x30ff7f5f;
      e->scale = 512;
      e->depth_bias = -20;
      break;
  }
  e->position = part->position;
}

void glow_update(EffectInstance* e) {
  GameObject* part = live_owner(e);
  // A glow goes at once when its strike is no longer live, unlike the column, bolt and flash,
  // which fade.
  if (part == nullptr) return fx11::kill(e);
  const uint8_t parameter = e->parameters[kParam];
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    glow_first(e, part);
    if (e->flags & kEffectKillAfter) return;
  }
  if (part->frame_flags & kStrikeStarts) {
    if (parameter == 2) return fx11::kill(e);
    // Latched here, so the fade runs on whatever happens to the strike's flags later.
    e->parameters[kPhase] = 1;
  }
  e->position = part->position;
  if (e->parameters[kPhase] != 0) {
    // Strength falls from 1 by a tenth per update, so the fade takes about ten. It scales each
    // glow's starting value: 288 is the size of glow 0, and 96 and 48 are the alphas 0x60 and 0x30
    // of glows 1 and 3.
    float& s = strength(e);
    s -= 0.1f;
    if (s <= 0.0f) return fx11::kill(e);
    if (parameter == 0) e->scale = uint16_t(s * 288);
    if (parameter == 1) fx11::set_alpha(e, uint32_t(s * 96));
    if (parameter == 3) fx11::set_alpha(e, uint32_t(s * 48));
  } else if (parameter == 2) {
    // The position was reset to the strike's just above, so this shake of up to 1 unit each way
    // does not build up.
    e->position = Vec4{e->position.x + rnd() * 2 - 1, e->position.y + rnd() * 2 - 1,
                       e->position.z + rnd() * 2 - 1, 1};
    // A timer of 0 means the first pass. After that it is set to 1 or 2, so list, size and
    // rotation change every one or two updates.
    if (e->parameters[kTimer] == 0 || --e->parameters[kTimer] == 0) {
      e->parameters[kTimer] = uint8_t(1 + rnd(1));
      effect_frame_list(e, rnd(7));
      e->scale = uint16_t(224 + rnd(31));
      e->rotation = uint16_t(rnd(0xfff));
    }
  } else if (parameter == 3) {
    fx11::set_alpha(e, 0x30 + rnd(7));
  }
  if (parameter == 1) {
    // Passing a normal makes the helper use the stage floor, so the square follows its slope.
    // Beyond the arena it still fills in an upright normal and a fixed height.
    Vec4 normal{0, 1, 0, 1};
    float h = 0;
    wp9b_floor_height(e->position, &normal, &h);
    wpem1d::floor_square(corners(e), Vec4{e->position.x, h, e->position.z, 1}, normal, e->rotation,
                         110);
  }
}

// The column's sprites: type-6 pool entries that take the instance's alpha.
void column_update(EffectInstance* e) {
  GameObject* part = live_owner(e);
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    if (particle_pool_create(e, 6, 32) == 0) return fx11::kill(e);
    e->flags |= kEffectVisible;
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    for (uint32_t i = 0; i < 32; ++i) {
      auto* s = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
      if (s == nullptr) break;
      // Dividing by 31 puts sprite 0 at the floor end and sprite 31 exactly at the strike.
      const float t = float(i) / 31.0f;
      s->position = Vec4{e->position.x + (e->prev_position.x - e->position.x) * t,
                         e->position.y + (e->prev_position.y - e->position.y) * t,
                         e->position.z + (e->prev_position.z - e->position.z) * t, 1};
      uint8_t left = 0;
      if (!fx11::particle_frame_set(e, s, 0, left)) s->frame = nullptr;
      s->turned = 0;
      s->colour = 0x0d0804;
      s->scale = 480;
    }
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (pool == nullptr) return fx11::kill(e);
  // The column brightens by 32 per update up to 112, then flickers between 112 and 127. Once the
  // strike is gone it loses 40 per update and ends from 40 or less: 112, 72, 32, gone.
  uint32_t a = fx11::alpha(e);
  if (part == nullptr) {
    if (a <= 40) return fx11::kill(e);
    a -= 40;
  } else if (e->parameters[kPhase] == 0) {
    a = std::min<uint32_t>(a + 32, 112);
    if (a == 112) e->parameters[kPhase] = 1;
  } else {
    a = 0x70 + rnd(15);
  }
  fx11::set_alpha(e, a);
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* s = reinterpret_cast<SpriteParticle*>(particle_entry(pool, i));
    s->colour = (s->colour & 0x00ffffff) | a << 24;
    i = a == 0 ? particle_free(pool, &s->head) : s->head.next;
  }
}

// With no part passed, the ring has no owner, so the hidden test in wp9a_fx_update passes it by.
// Its velocity is not a movement: it carries the floor normal along which ring_update lays the
// flat ring.
void ring_spawn(EffectInstance* bolt, uint8_t parameter) {
  if (EffectInstance* r = fx_new(kRingId, bolt->category, nullptr, parameter)) {
    r->position = bolt->position;
    r->velocity = bolt->velocity;
  }
}

void bolt_update(EffectInstance* e) {
  GameObject* part = live_owner(e);
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    if (trail_create(e, 0x01000813) == 0) return fx11::kill(e);
    e->flags = kEffectVisible;
    e->colour = 0x707f7f7f;
    e->scale = 0x3000;
    e->depth_bias = 0;
  }
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  if (trail == nullptr || trail->points.get() == nullptr) return fx11::kill(e);
  if (part == nullptr) {
    const uint8_t a = fx11::alpha(e);
    if (a < 41) return fx11::kill(e);
    fx11::set_alpha(e, a - 40u);
  }
  effect_frame_list(e, rnd(1));
  trail->tail_alpha = fx11::alpha(e);
  Vec4* p = trail->points.get();
  const Vec4 &foot = e->position, &top = e->prev_position;
  // Nine points run from the floor to the strike, so the trail must hold at least nine. The ends
  // stay put; the seven between are moved by up to 7.5 in x and z and 2.5 in y, starting again
  // from the straight line each update, so the bolt crackles without drifting.
  for (uint32_t i = 0; i <= 8; ++i) {
    const float t = float(i) / 8.0f;
    p[i] = Vec4{foot.x + (top.x - foot.x) * t, foot.y + (top.y - foot.y) * t,
                foot.z + (top.z - foot.z) * t, 1};
    if (i != 0 && i != 8) {
      p[i].x += (rnd() - 0.5f) * 15;
      p[i].y += (rnd() - 0.5f) * 5;
      p[i].z += (rnd() - 0.5f) * 15;
    }
  }
  trail_push(e, 0);
  // Set on each update the bolt survives, its fade included.
  g_EffectManager.work.frame_word |= kBoltActive;
  // One ring of each parameter per update while the strike lives; none are added once the bolt is
  // fading.
  if (part != nullptr) {
    ring_spawn(e, 0);
    ring_spawn(e, 1);
  }
}

void flash_update(EffectInstance* e) {
  GameObject* part = live_owner(e);
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    const bool wide = e->parameters[kParam] == 0;
    effect_frame_list(e, list_of_word(wide ? 5 : 4));
    e->scale = wide ? 1280 : 320;
    e->rotation = wide ? uint16_t(rnd(0xfff)) : 0;
    e->draw_kind = wide ? 2 : 0;
    e->flags = kEffectVisible;
    e->depth_bias = -10;
    e->colour = 0x7f7f7f;
    // The final sizes are 1920 for the wide flash and 480 for the narrow one.
    e->scale = uint16_t(e->scale * 3 / 2);
    // Its first step of 32 leaves it below the hold's alpha: it holds at once.
    fx11::set_alpha(e, 112);
    e->parameters[kPhase] = 1;
  }
  if (e->parameters[kParam] == 0) e->rotation = uint16_t((e->rotation + 48) & kAngleMask);
  // The alpha stays at 112 while the strike lives; after that the flash shows 72, then 32, and
  // ends on the third update.
  if (part != nullptr) return;
  const uint8_t a = fx11::alpha(e);
  if (a <= 40) return fx11::kill(e);
  fx11::set_alpha(e, a - 40u);
}

void ring_update(EffectInstance* e) {
  const bool flat = e->parameters[kParam] == 0;
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    if (flat) {
      if (!heap_block(e)) return fx11::kill(e);
      e->flags = 0x41;
      effect_frame_list(e, list_of_word(6));
      e->colour = 0x387f7f7f;
      e->scale = uint16_t(128 + rnd(15));
      e->draw_kind = 2;
    } else {
      e->flags = 1;
      effect_frame_list(e, list_of_word(3));
      e->colour = 0x707f7f7f;
      e->scale = uint16_t(256 + rnd(31));
      e->draw_kind = 1;
      e->parameters[kTimer] = uint8_t(rnd(7));
    }
    e->depth_bias = -30;
    e->rotation = uint16_t(rnd(0xfff));
  }
  // Both rings last equally long: 56 in steps of 8 and 112 in steps of 16 each give six visible
  // updates and end on the seventh.
  const int32_t a = int32_t(fx11::alpha(e)) - (flat ? 8 : 16);
  if (a <= 0) return fx11::kill(e);
  fx11::set_alpha(e, uint32_t(a));
  e->scale = uint16_t(e->scale + (flat ? 16 : 32));
  if (flat) {
    wpem1d::floor_square(corners(e), e->position, e->velocity, e->rotation, float(e->scale));
    return;
  }
  // It starts at 0 to 7 and moves one entry per update, so in six visible updates it gets no
  // further than entry 12.
  uint8_t& c = e->parameters[kTimer];
  if (c < 16) e->colour = (e->colour & 0xff000000u) | kRingFade[c++];
}

// ---- The strikes

void strike_init(PartObject* p) {
  FallingStrikeWork* w = work(p);
  // The weapon matters until launch because the start point is read from it; strike_main tests
  // only the boss. If either goes, the strikes still waiting end here.
  if (hidden_at(w->thrower) || hidden_at(w->weapon)) return part_go_routine(p, kRoutineEnd);
  if (p->state == 0) {
    p->flags |= 0x4;
    p->fixed_direction = 1;
    // Launches are 4 steps apart by slot, so slot 7 waits 28 steps.
    w->timer0 = uint16_t(w->slot * 4);
    p->state = 1;
    return;
  }
  if (w->timer0 != 0) {
    --w->timer0;
    return;
  }
  Vu0IdentityMatrix(w->frame);
  GameObject* weapon = part_object_at(w->weapon);
  const Model* m = weapon->model.get();
  const Mat4* joint = m != nullptr && m->joint_count > 0 ? model_world_matrix(m, 0) : nullptr;
  // The start is the point 98 along the z axis of the weapon's joint 0, or the weapon's own
  // position if its model has no joints.
  p->position = joint != nullptr ? wpen::through(*joint, Vec4{0, 0, 98, 1}) : weapon->position;
  p->position.w = 1;
  w->frame.row[3] = p->prev_position = w->start_point = p->position;
  // Both numbers index kPatterns, so a value out of range has to end the part before the lookup.
  if (w->pattern < 0 || w->pattern > 5 || w->slot < 0 || w->slot > 7)
    return part_go_routine(p, kRoutineEnd);
  const PatternPoint& at = kPatterns[w->pattern][w->slot];
  if (at.distance != 0.0f) {
    // The yaw came in as the pattern's facing; with the offset added it points from the centre to
    // this strike's place. The centre is then moved along it and is from here on the strike's own
    // target.
    p->angles.y = int16_t((p->angles.y + at.offset) & kAngleMask);
    w->centre.x += at.distance * calc_sin(p->angles.y);
    w->centre.z += at.distance * calc_cos(p->angles.y);
  }
  w->floor_normal = Vec4{0, 1, 0, 1};
  // The target's own y doubles as the output, which works because the helper writes the height
  // only when it is done with the point.
  wp9b_floor_height(w->centre, &w->floor_normal, &w->centre.y);
  w->centre.y += kAbove;
  w->centre.w = 1;
  w->timer0 = kFlightFrames;
  w->timer1 = 0;
  // The heading lies within a quarter turn of the yaw, from yaw + 1024 down to yaw - 1023, so the
  // strikes leave on different curves.
  const int32_t out = p->angles.y + 1024 - int32_t(rnd(2047));
  velocity(p) = Vec4{kFlightSpeed * calc_sin(out), 0, kFlightSpeed * calc_cos(out), 0};
  for (uint32_t i = 0; i < 5; ++i) fx_new(kGlowIds[i], p->hit_attr, p, kGlowParameters[i]);
  part_go_routine(p, kRoutineMain);
}

Vec4 below(const Vec4& p) { return Vec4{p.x, p.y - kAbove, p.z, 1}; }

void strike_main(PartObject* p) {
  FallingStrikeWork* w = work(p);
  if (hidden_at(w->thrower)) return part_go_routine(p, kRoutineEnd);
  switch (p->state) {
    case 0:
      // The start point drifts by 15 a step while the weight s shifts from it to the target, which
      // bends the path. With 29 steps left s is the sine of 38, about 0.06; with 1 left it is that
      // of 990, almost 1. The last step sets the target exactly.
      if (--w->timer0 != 0) {
        const Vec4& v = velocity(p);
        w->start_point =
            Vec4{w->start_point.x + v.x, w->start_point.y + v.y, w->start_point.z + v.z, 1};
        const float s = calc_sin(1024 - 34 * int32_t(w->timer0));
        const Vec4 &a = w->start_point, &b = w->centre;
        p->position =
            Vec4{a.x * (1 - s) + b.x * s, a.y * (1 - s) + b.y * s, a.z * (1 - s) + b.z * s, 1};
      } else {
        p->position = w->centre;
        // Launch was already 4 steps later per slot and the hover adds 4 more, so neighbouring
        // slots hit 8 steps apart. Slot 0 hovers for 15 steps, slot 7 for 43.
        w->timer0 = uint16_t(w->slot * 4 + kHoverFrames);
        p->state = 1;
        p->sub_state = p->step = 0;
      }
      break;
    case 1:
      if (--w->timer0 == 0) {
        if (EffectInstance* c = fx_new(kColumnId, p->hit_attr, p, 0)) {
          // The column, like the bolt later, wants its floor end in position and the strike in
          // prev_position, so the position set by fx_new is replaced.
          c->position = below(p->position);
          c->prev_position = p->position;
          c->velocity = w->floor_normal;
        }
        for (uint8_t k = 0; k < 2; ++k) fx_new(kFlashId, p->hit_attr, p, k);
        w->timer0 = kChargeFrames;
        p->state = 2;
      }
      break;
    case 2:
      if (--w->timer0 == 0) {
        // The strike no longer moves, so placing the frame once is enough. The volume's ends lie
        // 160 and 340 below it, and 60 more under the lower end reaches 400, the floor.
        w->frame.row[3] = p->position;
        const Vec4 top{0, -160, 0, 1}, bottom{0, -340, 0, 1};
        hit_volume_setup(p, 0, 3, 1, &w->frame, 60, &top, 60, &bottom, 2, 0);
        p->attack_table = part_table_copy(kStrikeTable);
        part_attack_load(p, &p->attack, p->attack_table.get(), 0);
        if (EffectInstance* b = fx_new(kBoltId, p->hit_attr, p, 0)) {
          b->position = below(p->position);
          b->prev_position = p->position;
          b->velocity = w->floor_normal;
        }
        if (!game_flag_test(kSilentFlag)) {
          se_request(kStrikeSound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
          if (w->slot == 0)
            se_request(kLeadSound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
        }
        // This is the bit the glows wait for.
        p->frame_flags |= kStrikeStarts;
        w->timer0 = kStrikeFrames;
        p->state = 3;
      }
      break;
    default:
      // The count starts at 25, so the volumes are active for 24 steps and the 25th ends the part,
      // which lets the column, bolt and flash begin to fade.
      if (--w->timer0 == 0) return part_go_routine(p, kRoutineEnd);
      for (uint32_t i = 0; i < p->hit_volume_count; ++i) p->hit_volumes[i]->active = 1;
      hit_volume_update(p);
      break;
  }
}

}  // namespace

void wp9a_run(GameObject* part) { part_kind_step(part, strike_init, strike_main); }

GameObject* wp9a_spawn_near_player(GameObject* boss) {
  GameObject* player = obj_player();
  if (boss == nullptr || player == nullptr) return nullptr;
  const float dx = player->position.x - boss->position.x,
              dz = player->position.z - boss->position.z;
  int16_t pattern;
  int32_t yaw;
  Vec4 centre;
  // Closer than 400 on the ground plane, patterns 0 and 1 lie round the boss, facing the player.
  // Farther off, 2 and 3 lie round the player, turned by the player's own yaw, and 4 and 5 round
  // the midpoint between the two.
  if (std::sqrt(dx * dx + dz * dz) < kNear) {
    pattern = int16_t(rand_int32() & 1);
    yaw = yaw_toward(boss->position, player->position);
    centre = boss->position;
  } else {
    pattern = int16_t((rand_int32() & 3) + 2);
    if (pattern <= 3) {
      centre = player->position;
      yaw = player->angles.y;
    } else {
      yaw = yaw_toward(boss->position, player->position);
      centre = Vec4{(boss->position.x + player->position.x) * 0.5f,
                    (boss->position.y + player->position.y) * 0.5f,
                    (boss->position.z + player->position.z) * 0.5f, 1};
    }
  }
  GameObject* weapon = part_find(boss, kWeaponKind, 0);
  if (weapon == nullptr) return nullptr;
  GameObject* last = nullptr;
  for (uint32_t i = 0; i < kPatternCounts[difficulty()]; ++i) {
    PartObject* p = part_spawn(boss, kKind, 0, 0xff, 0, 0);
    // A failed spawn leaves its slot empty; the other strikes keep their places and timing.
    if (p == nullptr) continue;
    FallingStrikeWork* w = work(p);
    p->angles.y = int16_t(yaw & kAngleMask);
    w->thrower = emu::to_addr(boss);
    w->weapon = emu::to_addr(weapon);
    w->pattern = pattern;
    w->slot = kSlotOrder[i];
    w->centre = Vec4{centre.x, centre.y, centre.z, 1};
    last = p;
  }
  return last;
}

void wp9a_fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  // Every effect that follows a strike goes with it once it is hidden; one that has ended is
  // faded out by the kind.
  const GameObject* o = e->owner2.get();
  if (o != nullptr && obj_is_valid(o) && wpem1d::hidden(o)) return fx11::kill(e);
  switch (fx11::kind_of(e)) {
    case kGlow:
      glow_update(e);
      break;
    case kColumn:
      column_update(e);
      break;
    case kBolt:
      bolt_update(e);
      break;
    case kFlash:
      flash_update(e);
      break;
    case kRing:
      ring_update(e);
      break;
    default:
      fx11::kill(e);
      break;
  }
}
