// Area 0xA05: a small room whose one event is carried by a single effect controller that builds
// a scene about event actor 3: described effects on set frames, six effects bound to the actor,
// and twenty waves of four orbs that gather at one point, each with a glow, a ribbon and a
// stream of puffs.
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage_a.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

// kFlagE0Seen ends the event for good: setup stops requesting its resources and
// ascr_a05_event_accept refuses. kFlagLeave opens the exit to 0x108.
constexpr uint32_t kFlagE0Seen = 335, kFlagLeave = 3073;
constexpr int32_t kEventFile = 502;

constexpr AreaEntryPoint kEntries[] = {{2988, 3000, 4489, 0x809}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 0x2c, 0, 0, 1, {}, 0, 3000, 3310, 2500},
    {0, 5, 0x5f, 0, 0, 1, {2052, 3074, 354, 1}, 0x30c, 2740, 3380, 2604},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 2, kAcceptA05Event},
    {1, {0x108, 5}, 0, 0, kAcceptA05Flag3073Set},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {{kCtlEA05aEffect, "EA05A_EFFECT_CONTROL"}, {}};

bool flag(uint32_t n) { return game_flag_test(n); }

// ---- The event's effects.

// Ours: D0-D14 and D19-D20 event effects about the pool, D15-D18 the actor's sprites, D21 its
// emitter, D22 its spray.
using desc_recipe::Row;
// Lays the rows out on a slant: x cycles through five columns 50 apart while z grows by 8 with
// each index. Row 7 gets x = 2900 + 2 * 50 = 3000 and z = 2450 + 56 = 2506.
constexpr Row event_row(uint32_t i, uint8_t kind) {
  return {4, 0, kind, 1, 0x800, 1, 0, 64, 2900 + float(i % 5) * 50, 3320, 2450 + float(i) * 8};
}
// The place in this table is the number that spawn_descs and bound() ask for, so a row inserted in
// the middle would shift the effects named in EA05A_EFFECT_CONTROL.
constexpr Row kRows[] = {
    event_row(0, 0),
    event_row(1, 1),
    event_row(2, 0),
    event_row(3, 1),
    event_row(4, 0),
    event_row(5, 1),
    event_row(6, 0),
    event_row(7, 1),
    event_row(8, 0),
    event_row(9, 1),
    event_row(10, 0),
    event_row(11, 1),
    event_row(12, 0),
    event_row(13, 1),
    event_row(14, 0),
    event_row(15, 0),
    event_row(16, 0),
    event_row(17, 0),
    event_row(18, 0),
    event_row(19, 1),
    event_row(20, 0),
    event_row(21, 1),
    event_row(22, desc_recipe::kSpray),
};
// The actor's emitter emits for as long as it stays bound (no emission limit).
constexpr auto kDescs = [] {
  auto t = desc_recipe::describe_all(kRows);
  // Patches the finished table, so it has to follow describe_all. Index 21 is the same number the
  // controller passes with kBoundEmitter.
  fx03::put16(t.d[21], fx03::kEmitFrames, 0);
  return t;
}();
// desc() passes the same 23 as a literal; the two must change together.
static_assert(std::size(kDescs.d) == 23);

constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kBoundCategory = 2;
// bound() stores the kind in the top byte of the effect's id, and ascr_a05_bound_update reads it
// back from there to choose the step routine.
constexpr uint8_t kBoundSprite = 0, kBoundEmitter = 1, kBoundSpray = 2;
constexpr uint32_t kActorSlot = 3;
// Two bits, 0x10 and 0x08; either one alone counts as gone.
constexpr uint16_t kActorGone = 0x18;  // taken away or hidden

constexpr Vec4 kOrbPoints[4] = {
    {3220, 3360, 2550, 1}, {2780, 3360, 2550, 1}, {3220, 3360, 3000, 1}, {2780, 3360, 3000, 1}};
constexpr Vec4 kGather = {2999, 3311, 2476.9f, 1};
// orb_step counts down before it acts, so an orb does 67 working steps and is ended on its 68th
// call.
constexpr uint16_t kOrbFrames = 68;
// Both ends are inclusive but only multiples of ten count, so the waves fall on frames 40, 50 and
// so on to 230: twenty waves, eighty orbs.
constexpr uint16_t kWavesFrom = 40, kWavesTo = 235, kWaveEvery = 10;

// Colour words (red, green, blue bytes; ours past the first two): a cold blue that warms and
// back.
constexpr auto colours() {
  struct Table {
    uint32_t c[64];
  } t{};
  t.c[0] = 84 | 115 << 8 | 171 << 16;
  t.c[1] = 83 | 109 << 8 | 168 << 16;
  // The second half mirrors the first through 63 - i. Entries 31 and 32 both use k = 31 and give
  // red 142, green 136, blue 134; entry 63 uses k = 0 and gives 80, 105, 165. The top byte stays
  // 0, so alpha has to be added by whoever uses a colour.
  for (uint32_t i = 2; i < 64; ++i) {
    const uint32_t k = i < 32 ? i : 63 - i;
    t.c[i] = (80 + k * 2) | (105 + k) << 8 | (165 - k) << 16;
  }
  return t;
}
constexpr auto kColours = colours();

struct Sizes {
  uint16_t orb, glow, ribbon;
};
// By look (0 or 2).
constexpr Sizes kSizes[2] = {{56, 64, 1024}, {192, 192, 2560}};

// The top byte is the kind that ascr_a05_orb_update switches on. Glow and ribbon share kind 1 and
// are told apart by CompanionWork::type.
constexpr uint32_t kOrbId = 0x00ff0001, kGlowId = 0x01ff0002, kRibbonId = 0x01ff0001;
constexpr uint32_t kPuffId = 0x02ff0003;
constexpr uint32_t kOrbCategory = 0x800;
constexpr uint8_t kOrb = 0, kCompanion = 1, kPuff = 2;
constexpr uint8_t kAlive = 0x80, kGlowAlive = 1, kRibbonAlive = 2, kHeldOn = 0x40;
constexpr uint8_t kStart = 0, kApproach = 1, kFade = 2;
// The share of the whole distance covered per step. With 68 frames an orb makes 65 such moves, 65
// * 0.0153 = 0.9945 of the way, and orb_approach closes the remaining gap by placing it on
// kGather.
constexpr float kApproachRate = 0.0153f;

// The orb's parameters.
struct OrbWork {
  // look is 0 or 2 and picks the row of kSizes after halving. children holds one bit for each
  // companion that was created, along with kAlive.
  uint8_t look, mode, children, colour_index;
  uint16_t frames_to_live;
  uint8_t style, pad;
  float speed;
};
// A companion's.
struct CompanionWork {
  // The orb's console address, not a pointer; parent_of turns it back into one.
  uint32_t parent;
  uint8_t type, length;
  uint16_t toggle;
};
struct PuffWork {
  // Added to the puff's scale on each step after the first. It comes from the starting scale
  // divided by 32, so a scale of 80 gives 2 and one of 96 to 111 gives 3.
  int16_t size_step;
  uint8_t fade_step;
};
// The bound emitter's and spray's counters, past the family's own work.
struct BoundCount {
  // Fifty calls make one period, and the fourteenth period ends the effect, which is 700 calls
  // counted from zero.
  uint8_t counter, periods;
};
// Offset of BoundCount inside the effect's parameters. The described family keeps its own data
// below it, so this must stay beyond that data.
constexpr uint32_t kBoundCountAt = 28;
// The bound sprite's flag byte (its fourth state byte).
constexpr uint8_t kFades = 1, kToggle = 2;
// Both structures are laid over an effect's parameter bytes, so a new field may not push either
// past 32.
static_assert(sizeof(OrbWork) <= 32 && sizeof(CompanionWork) <= 32);

// Views the parameter bytes as W without any check. The caller must pick the type that fits the
// effect's kind, because orb, companion and puff use the same bytes differently.
template <typename W>
W& work(EffectInstance* e) {
  return *reinterpret_cast<W*>(e->parameters);
}
BoundCount& bound_count(EffectInstance* e) {
  return *reinterpret_cast<BoundCount*>(e->parameters + kBoundCountAt);
}

// Takes the orb, never a companion: look exists only in OrbWork, and halving it gives row 0 or 1.
const Sizes& sizes(const EffectInstance* orb) {
  return kSizes[reinterpret_cast<const OrbWork*>(orb->parameters)->look >> 1];
}

// Each call advances the second random stream, so adding, dropping or reordering draws changes
// every later value taken from it. glow_step uses the first stream and does not disturb this one.
uint32_t draw() { return frand_step(g_System.fast_random[1]); }
float r(uint32_t w, int shift) { return frand_value(w, shift); }

uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
void set_alpha(EffectInstance* e, uint32_t a) { e->colour = (e->colour & 0xffffff) | a << 24; }
// Only marks the effect. companion_step looks for this same flag on the parent, which is how glow
// and ribbon learn that their orb is finished.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
bool owner_gone(const EffectInstance* e) {
  const GameObject* o = e->owner.get();
  return !o || (o->flags & kActorGone);
}
// Valid for companions only, since it reads the parameters as CompanionWork.
EffectInstance* parent_of(EffectInstance* e) {
  return emu::to_ptr<EffectInstance>(work<CompanionWork>(e).parent);
}
// Turns a vector from the effect's own axes into the world's using its three angles. Callers pass
// a vector along z, so the angles alone decide the direction.
Vec4 turned(const EffectInstance* e, const Vec4& v) {
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{e->angle_x, e->angle_y, e->angle_z});
  Vec4 out;
  Vu0ApplyMatrix(out, m, v);
  return out;
}

const EffectDescription* desc(uint32_t n) { return ascr8_description(kDescs.d, 23, n); }

// Creates one described effect tied to the actor, or returns null if the number has no description
// or no effect could be made. The caller may then still set state bytes on the result.
EffectInstance* bound(GameObject* actor, uint32_t n, uint8_t kind) {
  const EffectDescription* d = desc(n);
  if (!d) return nullptr;
  const uint32_t id =
      uint32_t(d->bank) | uint32_t(d->entry) << 8 | 0xffu << 16 | uint32_t(kind) << 24;
  EffectInstance* e = effect_create(id, kBoundCategory);
  if (!e) return nullptr;
  if (kind == kBoundSprite) fx03_init_sprite_event(e, d);
  if (kind == kBoundEmitter) fx03_init_emitter(e, d);
  if (kind == kBoundSpray) fx03_init_spray(e, d);
  e->owner = actor;
  e->position = actor->position;
  // Assigned after the family's initialiser, so this routine is the one that remains whatever the
  // initialiser put there.
  e->update = effect_routine_id(ascr_a05_bound_update);
  return e;
}

// A number without a description is passed over and the rest are still spawned.
void spawn_descs(std::initializer_list<uint32_t> which) {
  for (uint32_t n : which)
    if (const EffectDescription* d = desc(n)) fx03_spawn_from_desc(d, kEventEffects);
}

// ---- The orb and its companions.

void companion(EffectInstance* orb, uint32_t id, void (*init)(EffectInstance*, EffectInstance*),
               uint8_t bit) {
  EffectInstance* c = effect_create(id, kOrbCategory);
  if (!c) return;
  init(c, orb);
  c->owner = orb->owner;
  c->update = effect_routine_id(ascr_a05_orb_update);
  // The bit is set only once the effect exists, so an orb whose glow or ribbon could not be
  // created does not count it as a child.
  work<OrbWork>(orb).children |= bit;
}

void orb_start(EffectInstance* e) {
  OrbWork& o = work<OrbWork>(e);
  const uint32_t w = draw();
  // Look 0 uses one fixed frame list and a random rotation from 0 to 0xfff. The other look picks a
  // list from 2 to 9, and its rotation is just 0 or 1.
  if (o.look == 0) {
    e->flags = kEffectVisible;
    effect_frame_list(e, 3);
    e->draw_kind = 1;
    e->rotation = uint16_t(w >> 8 & 0xfff);
  } else {
    e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    effect_frame_list(e, 2 + (w >> 8 & 7));
    e->rotation = uint16_t(w >> 11 & 1);
  }
  // Has to come before the companions are made, because their init routines copy the orb's colour
  // together with this alpha.
  set_alpha(e, 0x7f);
  e->scale = sizes(e).orb;
  const uint32_t v = draw();
  e->state[0] = kApproach;
  e->state[1] = 1;  // the approach's first call is still to come
  e->state[2] = uint8_t((v >> 8 & 0x3f) + 0x40);
  e->depth_bias = -4;
  // As a signed value this is -512, the same for every orb; only the random angle_y varies the
  // direction of the first movement.
  e->angle_x = int16_t(0xfe00);
  e->angle_y = int16_t(v >> 11 & 0xfff);
  o.colour_index = 0;
  o.mode = 1;
  // A plain assignment that would wipe the companions' bits, so it must stay ahead of the two
  // companion() calls below.
  o.children = kAlive;
  o.speed = 2.0f;
  e->prev_position = e->position;
  companion(e, kGlowId, ascr_a05_orb_glow_init, kGlowAlive);
  companion(e, kRibbonId, ascr_a05_orb_ribbon_init, kRibbonAlive);
}

void orb_approach(EffectInstance* e) {
  OrbWork& o = work<OrbWork>(e);
  // The first call only fixes the velocity and stops the forward drift; movement begins with the
  // next. From z = 3000 the step is 0.0153 * (2476.9 - 3000), about -8 units.
  if (e->state[1]) {
    e->state[1] = 0;
    e->velocity = Vec4{kApproachRate * (kGather.x - e->position.x),
                       kApproachRate * (kGather.y - e->position.y),
                       kApproachRate * (kGather.z - e->position.z), 0};
    o.speed = 0;
  } else {
    e->position.x += e->velocity.x;
    e->position.y += e->velocity.y;
    e->position.z += e->velocity.z;
  }
  // The last working step lands exactly on the gathering point, absorbing the part of the path the
  // fixed velocity leaves over.
  if (o.frames_to_live <= 1) e->position = kGather;
}

void orb_fade(EffectInstance* e) {
  if (alpha(e) > 4) {
    set_alpha(e, alpha(e) - 4u);
    return;
  }
  e->flags &= uint16_t(~kEffectVisible);
  set_alpha(e, 0);
  if (work<OrbWork>(e).children == 0) end(e);
}

void orb_step(EffectInstance* e) {
  OrbWork& o = work<OrbWork>(e);
  // Tested before anything else, so an orb whose actor is gone drops its owner and ends without
  // leaving another puff.
  if (owner_gone(e)) {
    e->owner = nullptr;
    end(e);
    return;
  }
  // The count must start at 1 or more: it is unsigned, and 0 would wrap to 65535 instead of ending
  // the orb.
  if (--o.frames_to_live == 0) {
    end(e);
    return;
  }
  if (e->state[0] == kStart)
    orb_start(e);
  else if (e->state[0] == kApproach)
    orb_approach(e);
  else if (e->state[0] == kFade)
    orb_fade(e);
  // One puff per working step. It is made before the colour and the drift below are applied, so it
  // carries the orb's colour from the step before. If no effect is available the orb simply goes
  // on without it.
  if (EffectInstance* p = effect_create(kPuffId, kOrbCategory)) {
    ascr_a05_puff_init(p, e);
    p->owner = e->owner;
    p->update = effect_routine_id(ascr_a05_orb_update);
  }
  // The table's alpha is zero, so set_alpha must follow. Over 67 steps the index runs through all
  // 64 colours and then uses entries 0 to 2 again.
  e->colour = kColours.c[o.colour_index];
  o.colour_index = uint8_t((o.colour_index + 1) % 64);
  set_alpha(e, 0x7f);
  if (o.mode == 1) {
    e->prev_position = e->position;
    // On the first step speed is 2 and the orb drifts two units along its own z. orb_approach then
    // sets speed to 0, so this adds nothing and the approach alone moves it.
    const Vec4 d = turned(e, Vec4{0, 0, o.speed, 0});
    e->position.x += d.x;
    e->position.y += d.y;
    e->position.z += d.z;
  } else if (o.mode == 2) {
    e->prev_position = e->position;
    e->position.x += e->velocity.x;
    e->position.y += e->velocity.y;
    e->position.z += e->velocity.z;
  }
}

void glow_step(EffectInstance* e, EffectInstance* parent) {
  // Follows the orb's red, green and blue but keeps its own alpha, which flickers separately.
  e->colour = (e->colour & 0xff000000) | (parent->colour & 0xffffff);
  OrbWork& o = work<OrbWork>(parent);
  switch (e->state[0]) {
    case 0:
      e->flags |= kEffectVisible;
      e->state[0] = 1;
      return;
    case 1: {
      // A random bit moves alpha up or down by 2. It starts at the orb's 0x7f, where only the
      // downward move is allowed, then wanders between 0x1f and 0x41, as the limits are tested
      // before the change.
      const uint32_t w = frand_step(g_System.fast_random[0]);
      if ((w >> 8 & 1) && alpha(e) < 0x40) set_alpha(e, alpha(e) + 2u);
      if (!(w >> 8 & 1) && alpha(e) > 0x20) set_alpha(e, alpha(e) - 2u);
      if (!(o.children & kAlive)) e->state[0] = 2;
      return;
    }
    default:
      if (alpha(e) <= 8) {
        o.children &= uint8_t(~kGlowAlive);
        end(e);
        return;
      }
      set_alpha(e, alpha(e) - 8u);
      return;
  }
}

void ribbon_step(EffectInstance* e, EffectInstance* parent) {
  e->colour = parent->colour;
  OrbWork& o = work<OrbWork>(parent);
  CompanionWork& c = work<CompanionWork>(e);
  switch (e->state[0]) {
    case 0:
      // The trail gets the draw kind in the low byte and the length above it: 3 and 20 give
      // 0x1403. If it cannot be created, the ribbon clears its bit in the orb and ends without
      // ever becoming visible.
      if (!trail_create(e, uint32_t(e->draw_kind) | uint32_t(c.length) << 8)) {
        o.children &= uint8_t(~kRibbonAlive);
        end(e);
        return;
      }
      e->flags |= kEffectVisible;
      c.toggle = 1;
      e->state[0] = 1;
      return;
    case 1:
      if (o.children & kAlive)
        c.toggle = (o.children & kHeldOn) ? 1 : uint16_t(c.toggle ^ 1);
      else
        e->state[0] = 2;
      trail_push(e, kTrailShift);
      return;
    default:
      c.toggle ^= 1;
      if (alpha(e) == 0) {
        o.children &= uint8_t(~kRibbonAlive);
        end(e);
        return;
      }
      set_alpha(e, alpha(e) - 1u);
      trail_push(e, kTrailShift);
      return;
  }
}

void companion_step(EffectInstance* e) {
  EffectInstance* parent = parent_of(e);
  // An orb marked for removal takes its companions with it. This comes before any use of the
  // parent's position or colour.
  if (!parent || (parent->flags & kEffectKillAfter)) {
    end(e);
    return;
  }
  // The old position is saved before the parent's is copied over it; in the other order the two
  // would always be equal.
  e->prev_position = e->position;
  e->position = parent->position;
  if (work<CompanionWork>(e).type == 0)
    glow_step(e, parent);
  else
    ribbon_step(e, parent);
}

void puff_step(EffectInstance* e) {
  PuffWork& p = work<PuffWork>(e);
  // The first call turns the velocity from the puff's own axes to the world's and does nothing
  // more. Repeating the turn later would bend the path on each step.
  if (e->state[0] == 0) {
    e->velocity = turned(e, e->velocity);
    p.fade_step = 1;
    e->state[0] = 1;
    return;
  }
  const int32_t size = int32_t(e->scale) + p.size_step;
  if (size <= 0) {
    end(e);
    return;
  }
  e->scale = uint16_t(size);
  // A puff starts at alpha 40 and loses 1 per step, so it fades for 39 steps and ends on the next.
  // The comparison comes first so that the subtraction cannot pass below zero.
  if (alpha(e) <= p.fade_step) {
    end(e);
    return;
  }
  set_alpha(e, uint32_t(alpha(e) - p.fade_step));
  e->position.x += e->velocity.x;
  e->position.y += e->velocity.y;
  e->position.z += e->velocity.z;
}

}  // namespace

// Returns 1 for a spawned orb and -1 when no effect could be created.
int32_t ascr_a05_orb_spawn(const Vec4* point, uint32_t style, uint16_t frames, GameObject* owner) {
  EffectInstance* e = effect_create(kOrbId, kOrbCategory);
  if (!e) return -1;
  e->owner = owner;
  ascr_a05_orb_init(e, point, style, frames);
  e->update = effect_routine_id(ascr_a05_orb_update);
  return 1;
}

void ascr_a05_orb_init(EffectInstance* e, const Vec4* point, uint32_t style, uint16_t frames) {
  OrbWork& o = work<OrbWork>(e);
  e->position = *point;
  // Scatters the orb around its point, each axis with its own draw: a draw of 0.75 shifts it by
  // 0.25 * 50 = 12.5 units.
  e->position.x += (r(draw(), 8) - 0.5f) * 50;
  e->position.y += (r(draw(), 8) - 0.5f) * 50;
  e->position.z += (r(draw(), 8) - 0.5f) * 50;
  o.style = uint8_t(style & 3);
  // The result is dropped, but the draw still advances the stream; without it look and everything
  // after would come out differently.
  draw();
  // One random bit doubled, giving 0 or 2. It must be set before orb_start, which uses it for the
  // frame list and for the sizes of orb, glow and ribbon.
  o.look = uint8_t(2 * (draw() >> 8 & 1));
  o.frames_to_live = frames;
}

void ascr_a05_orb_glow_init(EffectInstance* e, EffectInstance* orb) {
  CompanionWork& c = work<CompanionWork>(e);
  c.parent = emu::to_addr(orb);
  c.type = 0;
  e->colour = orb->colour;
  e->scale = sizes(orb).glow;
  e->rotation = uint16_t(draw() >> 8 & 0xfff);
  e->depth_bias = -6;
  effect_frame_list(e, 7);
  e->draw_kind = 1;
}

void ascr_a05_orb_ribbon_init(EffectInstance* e, EffectInstance* orb) {
  CompanionWork& c = work<CompanionWork>(e);
  c.parent = emu::to_addr(orb);
  c.type = 1;
  c.length = 20;
  e->colour = orb->colour;
  e->scale = sizes(orb).ribbon;
  e->depth_bias = -4;
  effect_frame_list(e, 4 + (draw() >> 8 & 3));
  // Added to the flags without kEffectVisible, which ribbon_step sets once the trail exists.
  e->flags |= kEffectFrameStep | kEffectHoldFirst;
  e->draw_kind = 3;
}

void ascr_a05_puff_init(EffectInstance* e, EffectInstance* orb) {
  // One random word serves several fields through shifted, partly overlapping bits, so scale,
  // rotation and angles are not independent. The offsets and the speed below use fresh draws.
  const uint32_t w = draw();
  e->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  e->colour = (orb->colour & 0xffffff) | 40u << 24;
  e->scale = uint16_t((w >> 8 & 0x1f) + 80);
  e->rotation = uint16_t(w >> 11 & 1);
  e->depth_bias = -6;
  e->position = orb->position;
  effect_frame_list(e, 7 + (w >> 14 & 3));
  e->angle_x = int16_t(0x400 - (w >> 17 & 0x7ff));
  e->angle_y = int16_t(w >> 8 & 0xfff);
  e->position.x += (r(draw(), 11) - 0.5f) * 2;
  e->position.y += (r(draw(), 14) - 0.5f) * 2;
  e->position.z += (r(draw(), 17) - 0.5f) * 2;
  e->velocity = Vec4{0, 0, r(draw(), 8) * 0.5f + 0.5f, 0};
  // Derived from the scale, so it must follow the line that sets it.
  work<PuffWork>(e).size_step = int16_t(e->scale >> 5);
}

// The shared update routine for orbs, companions and puffs. The id's top byte selects the step,
// and an unknown kind is left untouched.
void ascr_a05_orb_update(EffectInstance* e) {
  switch (uint8_t(e->id >> 24)) {
    case kOrb:
      orb_step(e);
      return;
    case kCompanion:
      companion_step(e);
      return;
    case kPuff:
      puff_step(e);
      return;
    default:
      return;
  }
}

void ascr_a05_bound_update(EffectInstance* e) {
  // The owner is followed just below, so this test must come first.
  if (owner_gone(e)) {
    e->owner = nullptr;
    end(e);
    return;
  }
  e->position = e->owner->position;
  const uint8_t kind = uint8_t(e->id >> 24);
  if (kind == kBoundSprite) {
    // state: started, counter, periods, bit 0 the fade flag and bit 1 the toggle.
    if (!e->state[0]) {
      fx03_sprite_step_event(e);
      e->state[0] = 1;
      e->state[1] = 1;
    }
    // The counter starts at 1 and goes back to 1, so a period is 50 calls.
    if (++e->state[1] == 51) {
      ++e->state[2];
      e->state[1] = 1;
    }
    // After thirteen periods, 650 calls, the toggle flips on each call and alpha drops by 1 on
    // every second one. Sprites without kFades keep their alpha. None is ended here by reaching
    // zero; that is left to the owner test above.
    if (e->state[2] >= 13) {
      e->state[3] ^= kToggle;
      if (!(e->state[3] & kToggle) && (e->state[3] & kFades) && alpha(e) > 0)
        set_alpha(e, alpha(e) - 1u);
    }
    return;
  }
  if (kind == kBoundEmitter)
    fx03_emitter_step_event(e);
  else if (kind == kBoundSpray)
    fx03_spray_step_event(e);
  else
    return;
  BoundCount& c = bound_count(e);
  if (++c.counter == 50) {
    ++c.periods;
    c.counter = 0;
  }
  if (c.periods == 14) end(e);
}

// Everything is done at step 0, including the triggers, which 0xA04, 0xA06 and 0xA07 register in
// their event setup instead.
void ascr_a05_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kControllerList);
  area_spawn_kind30(kAscraHookPoint, 1);
}

void ascr_a05_event_setup() {
  // The extra resources and the mask bit are needed only while the event is still ahead; the event
  // file is requested either way.
  if (!flag(kFlagE0Seen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 14, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
}

int32_t ascr_a05_event_accept() {
  if (flag(kFlagE0Seen)) return 0;
  // Accepting refills the player first and then rebuilds the HUD from that player, so the HUD
  // starts with the refilled values. A refusal changes neither.
  pl_refill(&game_player());
  hud_init_from_player(&hud_state());
  return 1;
}
int32_t ascr_a05_accept_flag3073_set() { return flag(kFlagLeave); }

// Each stage waits for a minimum frame, so a late call still spawns its effects, while the step
// number keeps them from spawning twice. Normally a call advances one step. Without a present
// actor nothing advances and no wave is sent.
void EA05A_EFFECT_CONTROL(ControllerState* state) {
  const uint32_t slot = progress().actor_slots[kActorSlot];
  GameObject* actor = slot ? emu::to_ptr<GameObject>(slot) : nullptr;
  if (!actor || (actor->flags & kActorGone)) return;
  const uint16_t frame = progress().event_frame;
  switch (state->step) {
    case 0:
      state->step = 1;
      break;
    case 1:
      if (frame < 20) break;
      spawn_descs({0, 1, 6, 7});
      state->step = 2;
      break;
    case 2:
      if (frame < 28) break;
      spawn_descs({2, 3, 4, 5});
      state->step = 3;
      break;
    case 3:
      if (frame < 106) break;
      spawn_descs({8, 9, 19, 20});
      state->step = 4;
      // If frame 300 has already been reached, the last group is spawned in this same call.
      [[fallthrough]];
    case 4:
      if (frame < 300) break;
      spawn_descs({10, 11, 12, 13, 14});
      // Descriptions 15 to 18 are the four sprites. A failed one is skipped without affecting the
      // others.
      for (uint32_t i = 0; i < 4; ++i)
        if (EffectInstance* e = bound(actor, 15 + i, kBoundSprite))
          e->state[3] = i < 3 ? kFades : 0;  // all but the fourth fade
      bound(actor, 21, kBoundEmitter);
      bound(actor, 22, kBoundSpray);
      state->step = 5;
      break;
    default:
      break;
  }
  // Runs at any step but needs the exact frame: a multiple of ten on which this routine is not
  // called loses its wave.
  if (frame < kWavesFrom || frame > kWavesTo || frame % kWaveEvery != 0) return;
  for (const Vec4& p : kOrbPoints) {
    const uint32_t w = draw();
    ascr_a05_orb_spawn(&p, w >> 8 & 0x80, kOrbFrames, actor);
  }
}
