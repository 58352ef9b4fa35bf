// E102F: a soul leaves the actor of slot 1 and enters the actor of slot 0. Described emitters ride
// both actors' joints, sparks converge on the receiver, then wisps fly over; the closing described
// effects stand in the hall.
#include <cstring>

#include "game/area/ascr_102_fx.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace a102 {
namespace {

constexpr uint32_t kCategory = 2, kEventEffects = 2;
constexpr uint8_t kSprite = 0, kBurstEmitter = 1, kSpray = 2, kJointEmitter = 3, kCycling = 7;
// Offset and joint together give the point on the receiver where the soul effects sit. The wisp
// code keeps its own copy, kTargetPoint and kTargetJoint with the same values; change both or the
// wisps will fly to a different spot than the emitters ride.
constexpr Vec4 kSoulPoint{-33, 7, -1, 1};
constexpr uint32_t kSoulJoint = 16;

uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }

Vec4 soul_point(const GameObject* o) { return joint_point(o, kSoulJoint, kSoulPoint); }

// Packs one byte per field: kind 3 with entry 17 and bank 2 gives 0x03ff1102. The top byte is what
// kind_of reads back in soul_update. Entry must stay below 256, or its bits would run into the
// 0xff byte.
uint32_t described_id(const EffectDescription* d, uint8_t kind) {
  return uint32_t(kind) << 24 | 0xffu << 16 | uint32_t(d->entry) << 8 | d->bank;
}

// A described effect made by this area: its kind chooses the update's behaviour.
EffectInstance* soul_effect(uint32_t n, uint8_t kind, GameObject* owner, const Vec4& at) {
  // Null comes back for a number outside the table as well as for a failed creation, and both are
  // normal results that callers must accept.
  const EffectDescription* d = description(n);
  if (!d) return nullptr;
  EffectInstance* e = effect_create(described_id(d, kind), kCategory);
  if (!e) return nullptr;
  // Every kind but the sprite starts as an emitter, the cycling one included. The init has to
  // match the work structure that the kind's update reads from the parameter bytes.
  if (kind == kSprite)
    fx03_init_sprite_event(e, d);
  else
    fx03_init_emitter(e, d);
  e->owner = owner;
  e->position = at;
  // Set after the init so that soul_update is the routine that runs, whatever the init stored.
  e->update = effect_routine_id(soul_update);
  return e;
}

// Both ends of the range are included, so 20 to 22 makes three effects. One that cannot be made is
// passed over and the rest are still tried.
void on_b(uint32_t first, uint32_t last, uint8_t kind, GameObject* b) {
  for (uint32_t n = first; n <= last; ++n) soul_effect(n, kind, b, joint_position(b, 0));
}
// The point computed here is just the start: soul_update places the effect on the joint again at
// each update.
void on_a(uint32_t first, uint32_t last, uint8_t kind, GameObject* a) {
  for (uint32_t n = first; n <= last; ++n) soul_effect(n, kind, a, soul_point(a));
}
// These go through fx03_spawn_from_desc with neither owner nor soul_update, so they do not follow
// an actor and do not end when one is removed.
void standing(uint32_t first, uint32_t last) {
  for (uint32_t n = first; n <= last; ++n)
    if (const EffectDescription* d = description(n)) fx03_spawn_from_desc(d, kEventEffects);
}

// Top alphas for descriptions 0, 1 and 2 in that order. They are copied in after soul_effect
// returns, so the init cannot overwrite them.
constexpr uint32_t kCyclingAlpha[3] = {89, 95, 80};
constexpr uint32_t kAlphaLimit = 24;  // parameter byte of the kind-7 emitter's top alpha

constexpr Step kSoul[] = {
    {2350, kB, kSkipEmpty,
     [](const Actors& a) {
       for (uint32_t n = 0; n < 3; ++n)
         if (EffectInstance* e = soul_effect(n, kCycling, a.slot[1], joint_position(a.slot[1], 0)))
           std::memcpy(e->parameters + kAlphaLimit, &kCyclingAlpha[n], 4);
     }},
    {4028, kA, kSkipEmpty, [](const Actors& a) { on_a(5, 8, kJointEmitter, a.slot[0]); }},
    {4155, kA, kSkipEmpty, [](const Actors& a) { on_a(15, 15, kJointEmitter, a.slot[0]); }},
    {4457, kA, kSkipEmpty, [](const Actors& a) { on_a(9, 14, kJointEmitter, a.slot[0]); }},
    {4540, kA, kSkipEmpty,
     [](const Actors& a) {
       on_a(16, 18, kJointEmitter, a.slot[0]);
       on_a(19, 19, kSprite, a.slot[0]);
       on_a(26, 26, kSprite, a.slot[0]);
     }},
    {5484, 0, kSkipEmpty, [](const Actors&) { standing(27, 30); }},
    {5707, 0, kSkipEmpty, [](const Actors&) { standing(31, 34); }},
    {5744, 0, kSkipEmpty, [](const Actors&) { standing(35, 38); }},
};

// With one call a frame, sparks are spawned from 4100 to 4280 inclusive, 181 frames of up to two
// sparks. Wisps need a frame divisible by 3, so the first comes at 4281 and the last at 4398, 40
// in all.
constexpr uint16_t kHandOver = 4280, kSparksFrom = 4100, kWispsLast = 4400;

// ---- The soul update's kinds.

constexpr uint32_t kSpriteHold = 200;
constexpr uint32_t kSprayRounds = 14 * 50;
// Kind 7's own bytes after the emitter's work: its phase and a frame parity.
enum : uint32_t { kPhase = 22, kParity = 23 };

// The frames the instance has run, kept in the family word, which the family's steps leave alone
// (a sprite's and a spray's work fill their parameter bytes).
uint32_t count(EffectInstance* e) { return ++e->family_word; }

// Holds the sprite's alpha for 200 frames, then lowers it by 1 a frame until it dies. Counting
// from 1, a base alpha of 72 first drops at frame 201 and reaches 0 at frame 272, where the sprite
// is killed.
void sprite_kind(EffectInstance* e, const GameObject* owner) {
  e->position = soul_point(owner);
  const auto& w = fx03::work<fx03::SpriteWork>(e);
  const EffectDescription* d = fx03::desc_of(w.desc);
  const uint32_t frames = count(e);
  uint32_t alpha = fx03::alpha(e);
  if (frames == 1 && d) alpha = fx03::u8(d, fx03::kBaseAlpha);
  if (frames > kSpriteHold && alpha > 0) --alpha;
  // The alpha was read before this step and is written back after it, so any change the step makes
  // to alpha is discarded and the fade above stays in charge.
  fx03_sprite_step_event(e);
  fx03::set_alpha(e, alpha);
  if (alpha == 0) fx03::kill(e);
}

// Children need their own update: their id has the kind byte cleared, and soul_update would take
// that 0 for kSprite.
void child_update(EffectInstance* e) { fx03_child_step(e); }

// Kind 7: an emitter with its own rhythm of emitting and pausing, its children made here.
void cycling_kind(EffectInstance* e, const GameObject* owner) {
  e->position = joint_position(owner, 0);
  auto& w = fx03::work<fx03::EmitterWork>(e);
  const EffectDescription* d = fx03::desc_of(w.desc);
  if (!d) {
    fx03::kill(e);
    return;
  }
  // Both bits are required, running and looping. The cycle then supplies the low 24 bits of the
  // colour while the alpha byte is kept for the fade-in at the end.
  constexpr uint8_t kOn = kColorCycleRunning | kColorCycleLoop;
  if ((w.cycle.flags & kOn) == kOn)
    e->colour = (e->colour & 0xff000000u) | (ascr_color_cycle_step(&w.cycle) & 0x00ffffffu);
  // Phase 0 sets up and lasts one call, phase 1 emits and phase 2 pauses; 1 and 2 then alternate.
  // The reference writes straight into the parameter byte, so the phase survives to the next
  // frame.
  uint8_t& phase = e->parameters[kPhase];
  switch (phase) {
    case 0:
      fx03::set_alpha(e, 0);
      w.phase_frames = uint16_t(ascr_rand_field(fx03::u16(d, fx03::kDuration), rnd()));
      w.interval_left = 0;
      phase = 1;
      break;
    case 1:
      // A drawn interval of 3 puts bursts four calls apart: the burst, then three calls that count
      // down to 0. A pause does not reset interval_left, so the countdown resumes where it
      // stopped.
      if (w.interval_left == 0) {
        int32_t n = ascr_rand_field(fx03::u16(d, fx03::kBurst), rnd());
        if (n < 1) n = 1;
        for (int32_t k = 0; k < n; ++k) {
          // Clearing the top byte turns the emitter's id into a child's. If creation fails the
          // burst is cut short, yet the interval and the burst count below still advance.
          EffectInstance* c = effect_create(e->id & 0x00ffffffu, e->category);
          if (!c) break;
          fx03_init_child_event(c, e);
          c->update = effect_routine_id(child_update);
        }
        w.interval_left = uint16_t(ascr_rand_field(fx03::u16(d, fx03::kInterval), rnd()));
        // The limit counts bursts, not children, and 0 means no limit. With a limit of 3 the
        // emitter is killed right after its third burst.
        const uint16_t limit = fx03::u16(d, fx03::kEmitFrames);
        if (limit != 0 && ++w.emitted >= limit) {
          fx03::kill(e);
          return;
        }
      } else {
        --w.interval_left;
      }
      // Testing for 0 first keeps the unsigned counter from wrapping. A count of 5 lasts five
      // calls, while 0 and 1 both last one.
      if (w.phase_frames == 0 || --w.phase_frames == 0) {
        w.phase_frames = uint16_t(ascr_rand_field(fx03::u16(d, fx03::kDelay), rnd()));
        phase = 2;
      }
      break;
    default:
      if (w.phase_frames == 0 || --w.phase_frames == 0) {
        w.phase_frames = uint16_t(ascr_rand_field(fx03::u16(d, fx03::kDuration), rnd()));
        phase = 1;
      }
      break;
  }
  uint32_t top;
  std::memcpy(&top, e->parameters + kAlphaLimit, 4);
  // The parity byte halves the rate: alpha rises by 1 on every second call, in all phases. From a
  // parity of 0, a top of 89 is reached on call 178.
  if ((e->parameters[kParity] ^= 1) == 0 && fx03::alpha(e) < top)
    fx03::set_alpha(e, fx03::alpha(e) + 1);
}

}  // namespace

void soul_update(EffectInstance* e) {
  // Must stay ahead of the switch, because the kinds read the owner's joints or position. When the
  // owner is gone or being removed, the reference is dropped and the effect ends.
  const GameObject* owner = e->owner.get();
  if (!owner || removing(owner)) {
    e->owner = nullptr;
    fx03::kill(e);
    return;
  }
  switch (kind_of(e)) {
    case kSprite:
      sprite_kind(e, owner);
      break;
    case kBurstEmitter:
      e->position = joint_position(owner, 0);
      fx03_emitter_step_event(e);
      break;
    case kSpray:
      e->position = owner->position;
      fx03_spray_step_event(e);
      // count advances once per update, so the spray is killed on its 700th, 14 times 50.
      if (count(e) >= kSprayRounds) fx03::kill(e);
      break;
    case kJointEmitter:
      e->position = soul_point(owner);
      fx03_emitter_step_event(e);
      break;
    case kCycling:
      cycling_kind(e, owner);
      break;
    default:
      break;
  }
}

}  // namespace a102

void E102F_HALVERIK_SOUL(ControllerState* state) {
  using namespace a102;
  GameObject* a = actor(0);
  // While the receiver is being removed nothing further is spawned and the step table does not
  // advance.
  if (a && removing(a)) return;
  GameObject* b = actor(1);
  const uint16_t f = event_frame();
  if (b && f == kHandOver) {
    // Clears all four progress fields together with the routine change, so that kRoutineEnd starts
    // from state 0 rather than in the middle of the old routine's progress.
    b->state = b->sub_state = b->parameter = b->step = 0;
    b->routine = kRoutineEnd;
    on_b(20, 22, kBurstEmitter, b);
  }
  // Both spawners take the giver's joint 0 as the starting point and the receiver as owner,
  // because the owner is where the lights fly to.
  if (b && f >= kSparksFrom && f <= kHandOver) sparks_converge_spawn(a, joint_position(b, 0));
  if (b && f >= kHandOver && f <= kWispsLast && f % 3 == 0) wisp_spawn(a, joint_position(b, 0));
  run_steps(state, kSoul);
}
