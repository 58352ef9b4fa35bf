// em0c's slime ball (kind 0xe9) and its effect set.
#include "game/part/wpe9.h"

#include <algorithm>
#include <cmath>

#include "base/rand.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/thrown_part_work.h"
#include "game/sound/sound_services.h"

namespace {

// Flies a thrown ball part and animates the effects it leaves behind. The thrower's matrix gives
// the start point and heading; ball_init turns them into a velocity, and ball_main moves the ball
// until it deals or takes a hit, meets a surface or runs out of time. Effects are made by fx_new
// and all updated through wpe9fx_update, which picks a routine from the top byte of the effect id.
// An instance keeps its state in its parameter bytes, and whoever spawns it fills in the binding
// and direction right after fx_new, for its first update to read.
constexpr const char* kModule = "game\\part\\wpe9";
constexpr AttackRecord kSlimeTable[] = {
    {0, 5, 110, 13, 10, 0, 0, 1, 0, 0x2b000c02, 0x200, 16},
    kAttackEnd,
};
constexpr uint16_t kLife = 120;
constexpr float kLead = 10.0f, kSpeed = 8.0f, kGravity = -0.3f;
constexpr uint32_t kWallMask = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint32_t kThrowSound = 0x2a000c02, kSplatSound = 0x2b000c02;

constexpr uint32_t kFxCategory = 0x40200;
constexpr uint32_t kGlowId = 0x00ff0013, kDropId = 0x01ff0013, kSplatId = 0x02ff0013,
                   kSplashId = 0x03ff0013, kDropletId = 0x04ff0013;
// These values must match the top byte of the ids above: kSplatId 0x02ff0013 shifted right by 24
// gives 2, kSplat. Droplets, id byte 4, run the kFade routine.
enum FxKind : uint8_t { kGlow = 0, kDrop = 1, kSplat = 2, kSplash = 3, kFade = 4 };
constexpr uint16_t kShown = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
constexpr uint16_t kSplatFlags = 71;
constexpr uint32_t kColour = 0x30607f8b, kSplatColour = 0x30617f8e;
constexpr uint32_t kGlowLists = 3, kFrameLists = 4;
constexpr uint8_t kSplatGrowFrames = 4;
// The end is tested before the step is taken, so alpha cannot wrap below zero: at 4 it drops to 1,
// and anything under 4 ends the effect. From 0x30 (48) that makes 15 steps down to 3.
constexpr uint8_t kFadeStep = 3, kFadeEnd = 4;
// Parameter bytes of the set's instances.
enum : uint32_t {
  kParameterByte = 0,  // a splat's splash: 1
  kStartedByte = 1,
  kPhaseByte = 2,
  kCounterByte = 3,
  // The typed views below must not overlap: the size takes bytes 4 and 5, the alpha step byte 6,
  // the size step bytes 8 and 9, and the direction 16 to 31.
  kSizeWord = 4,       // two bytes
  kAlphaStepByte = 6,  // signed
  kSizeStepWord = 8,   // two bytes, signed
  kDirectionVec = 16,
};

float rnd() { return float(rand_real2()); }
Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
uint32_t alpha(uint32_t c) { return c >> 24; }
// The cap comes before the shift; without it an alpha of 256 would lose its only set bit and turn
// fully transparent.
uint32_t with_alpha(uint32_t c, uint32_t a) { return (c & 0x00ffffff) | std::min(a, 255u) << 24; }
void fx_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
uint16_t& fx_size(EffectInstance* e) {
  return *reinterpret_cast<uint16_t*>(&e->parameters[kSizeWord]);
}
int16_t& fx_size_step(EffectInstance* e) {
  return *reinterpret_cast<int16_t*>(&e->parameters[kSizeStepWord]);
}
Vec4& fx_direction(EffectInstance* e) {
  return *reinterpret_cast<Vec4*>(&e->parameters[kDirectionVec]);
}
// The instance's bound object while it is still there.
GameObject* fx_bound(const EffectInstance* e) {
  // Null covers an unset or stale binding as well as an object hidden or taken away. The glow ends
  // on null, while a splash merely stops following.
  GameObject* o = e->owner2.get();
  if (o == nullptr || !obj_is_valid(o) || (o->flags & (kObjTakenAway | kObjHidden))) return nullptr;
  return o;
}

// Returns null when no instance can be made, so a caller that writes to the result must test it
// first.
EffectInstance* fx_new(uint32_t id, const Vec4& at, uint16_t flags = kShown) {
  EffectInstance* e = effect_create(id, kFxCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wpe9fx_update);
  e->flags = flags;
  e->position = xyz1(at);
  return e;
}

// A struck object the splash may stick to: a live actor that is no part, not yet beaten.
GameObject* stuck_to(const PartObject* p) {
  // The class test has to come before the cast, because parts (class 4) are not ActorObjects and
  // have no hp to read there. An hp of 0 still counts as live; -1 does not.
  GameObject* o = p->struck.get();
  if (o == nullptr || !obj_is_valid(o) || o->class_id == 4) return nullptr;
  return static_cast<ActorObject*>(o)->hp >= 0 ? o : nullptr;
}

void ball_init(PartObject* p) {
  ThrownPartWork* w = thrown_part_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjCameraTest;
  w->timer0 = kLife;
  // Both rows are copied because row 3 is overwritten below with the shifted start point.
  const Vec4 y = w->matrix.row[1];
  const Vec4 t = w->matrix.row[3];
  p->position = Vec4{t.x + kLead * y.x, t.y + kLead * y.y, t.z + kLead * y.z, 1};
  w->matrix.row[3] = p->position;
  p->prev_position = p->position;
  // With a unit Y row pointing straight up, the ball climbs 8 on its first move and loses 0.3 a
  // frame, so its 28th move is the first one downwards (8 - 27 * 0.3 = -0.1).
  w->velocity = Vec4{kSpeed * y.x, kSpeed * y.y, kSpeed * y.z, 0};
  w->acceleration = Vec4{0, kGravity, 0, 0};
  // Both volumes are given the address of the work matrix, not a copy, so ball_main moves them by
  // writing row 3.
  part_volume_setup(p, {0, 1, 2, {0, 0, 0, 1}, 20, {0, 0, 0, 1}, 20, 2, 1}, &w->matrix);
  part_volume_setup(p, {1, 1, 2, {0, 0, 0, 1}, 20, {0, 0, 0, 1}, 20, 0, 0}, &w->matrix);
  p->attack_table = part_table_copy(kSlimeTable);
  p->hit_reaction = obj_code_register(wpe9_hit_reaction);
  if (EffectInstance* g = fx_new(kGlowId, p->position)) g->owner2 = p;
  fx_new(kDropId, p->position);
  se_request(kThrowSound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
  part_go_routine(p, kRoutineMain);
}

void ball_main(PartObject* p) {
  ThrownPartWork* w = thrown_part_work(p);
  if (w == nullptr) return;
  // Contacts are handled before the timer and the move, so the splash appears where the ball stood
  // when they were recorded. If it both dealt and took a hit, the dealt one wins and the splash
  // may bind to the struck actor.
  if (p->hits_dealt != 0 || p->hits_taken != 0) {
    if (EffectInstance* s = fx_new(kSplashId, p->position)) {
      s->owner2 = p->hits_dealt != 0 ? stuck_to(p) : nullptr;
      // The splash sprays back along the flight path. Its length does not matter, as splash_update
      // normalises it.
      fx_direction(s) = Vec4{-w->velocity.x, -w->velocity.y, -w->velocity.z, 0};
    }
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The zero test comes first because the timer is unsigned and would wrap. Starting at 120, the
  // ball makes at most 119 moves and then ends without a splash or splat.
  if (w->timer0 == 0 || --w->timer0 == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  Vec4& v = w->velocity;
  p->prev_position = p->position;
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  v = Vec4{v.x + w->acceleration.x, v.y + w->acceleration.y, v.z + w->acceleration.z, 0};
  Vec4 hit{}, normal{};
  // Testing the whole segment of this frame's move catches a surface lying between the two
  // positions, which a test of the end point alone could miss.
  if (part_segment_hit(p->prev_position, p->position, kWallMask, &hit, &normal)) {
    p->position = xyz1(hit);
    if (EffectInstance* s = fx_new(kSplatId, p->position)) fx_direction(s) = normal;
    se_request(kSplatSound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // Written only once the path is known to be clear, and before hit_volume_update, so the volumes
  // are brought up to date from the new place.
  w->matrix.row[3] = p->position;
  part_hit_window(p, 1, 1, p->attack_table.get(), 0);
  hit_volume_update(p);
  fx_new(kDropId, p->position);
}

// ---- The effects

bool first_frame(EffectInstance* e) {
  if (e->parameters[kStartedByte] != 0) return false;
  e->parameters[kStartedByte] = 1;
  return true;
}

void glow_update(EffectInstance* e) {
  const GameObject* ball = fx_bound(e);
  if (ball == nullptr) {
    fx_end(e);
    return;
  }
  if (first_frame(e)) {
    e->colour = kColour;
    e->scale = uint16_t(160 + (rand_int32() & 15));
    e->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(e, rand_int32() % kGlowLists);
  }
  e->position = ball->position;
}

void drop_update(EffectInstance* e) {
  if (first_frame(e)) {
    e->colour = kColour;
    e->scale = uint16_t(96 + (rand_int32() & 31));
    e->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(e, rand_int32() % kFrameLists);
    e->position = Vec4{e->position.x + (rnd() - 0.5f) * 10, e->position.y + (rnd() - 0.5f) * 10,
                       e->position.z + (rnd() - 0.5f) * 10, 1};
    return;
  }
  // Size runs out before alpha here: a scale of 96 reaches 0 in six steps and 127 reaches 15 in
  // seven, when alpha has only gone from 48 to 27.
  if (alpha(e->colour) < kFadeStep || e->scale < 16) {
    fx_end(e);
    return;
  }
  e->colour = with_alpha(e->colour, alpha(e->colour) - kFadeStep);
  e->scale = uint16_t(e->scale - 16);
}

void splat_update(EffectInstance* e) {
  uint8_t& phase = e->parameters[kPhaseByte];
  uint8_t& counter = e->parameters[kCounterByte];
  if (first_frame(e)) {
    // Without a corner buffer there is nothing to lay the square out in, so the splat ends before
    // it spawns its splash.
    if (!fx2::corner_buffer(e)) {
      fx_end(e);
      return;
    }
    e->flags = kSplatFlags;
    e->colour = kSplatColour;
    fx_size(e) = uint16_t(320 + (rand_int32() & 31));
    if (EffectInstance* s = fx_new(kSplashId, e->position)) s->parameters[kParameterByte] = 1;
  }
  switch (phase) {
    case 0: {
      // The four corners close in on the splat's size, one step a frame.
      const uint32_t n = kSplatGrowFrames - counter;
      // The last term keeps the square above its nominal size: for a size of 320 the four extents
      // are 584, 520, 456 and 392.
      const float extent = float(fx_size(e) + 64 * n + 8);
      fx2::corner_square(e, extent, 0.0f, fx_direction(e));
      if (++counter >= kSplatGrowFrames) {
        phase = 1;
        // The same byte now counts the hold at full alpha, 24 to 27 frames, before the fade.
        counter = uint8_t(24 + (rand_int32() & 3));
      }
      return;
    }
    case 1:
      if (counter == 0 || --counter == 0) phase = 2;
      return;
    default:
      if (alpha(e->colour) < kFadeEnd) {
        fx_end(e);
        return;
      }
      e->colour = with_alpha(e->colour, alpha(e->colour) - kFadeStep);
      return;
  }
}

void splash_update(EffectInstance* e) {
  uint8_t& counter = e->parameters[kCounterByte];
  if (first_frame(e)) {
    e->colour = kColour;
    counter = uint8_t(20 + (rand_int32() & 7));
    const uint32_t droplets = 8 + (rand_int32() & 3);
    const Vec4 d = fx_direction(e);
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction would divide by zero; it gives no push instead, and the droplets scatter on
    // their random part alone.
    const Vec4 away = n > 0 ? Vec4{d.x / n, d.y / n, d.z / n, 0} : Vec4{0, 0, 0, 0};
    for (uint32_t i = 0; i < droplets; ++i) {
      EffectInstance* s = fx_new(kDropletId, e->position, kShown | kEffectMove | kEffectFirstMove);
      if (s == nullptr) break;
      s->colour = kColour;
      s->scale = uint16_t(96 + (rand_int32() & 31));
      s->rotation = uint16_t(rand_int32() & 0xfff);
      effect_frame_list(s, rand_int32() % kFrameLists);
      // For a ball that fell straight down, away is (0, 1, 0) and a droplet leaves with an upward
      // speed between 4 and 7.
      s->velocity = Vec4{(rnd() - 0.5f) * 4 + away.x * 2, 2 + 3 * rnd() + away.y * 2,
                         (rnd() - 0.5f) * 4 + away.z * 2, 0};
      s->acceleration = Vec4{0, kGravity, 0, 0};
      // Droplets are set up completely here, since fade_update has no first-frame step. The random
      // delay of 0 to 7 frames keeps them from fading in unison.
      s->parameters[kCounterByte] = uint8_t(rand_int32() & 7);
      s->parameters[kAlphaStepByte] = uint8_t(int8_t(-4));
      fx_size_step(s) = -4;
    }
  }
  // Stuck to what it struck, it rides along until its frames run out, then fades.
  if (const GameObject* on = fx_bound(e)) e->position = on->position;
  if (counter != 0) {
    --counter;
    return;
  }
  if (alpha(e->colour) < kFadeEnd) {
    fx_end(e);
    return;
  }
  e->colour = with_alpha(e->colour, alpha(e->colour) - kFadeStep);
}

void fade_update(EffectInstance* e) {
  uint8_t& delay = e->parameters[kCounterByte];
  if (delay != 0) {
    --delay;
    return;
  }
  // Signed arithmetic lets the negative steps pass zero without wrapping. At -4 a frame an alpha
  // of 48 hits 0 on the twelfth step, before a scale of 96 or more can run out.
  const int32_t a = int32_t(alpha(e->colour)) + int8_t(e->parameters[kAlphaStepByte]);
  const int32_t size = int32_t(e->scale) + fx_size_step(e);
  if (a <= 0 || size <= 0) {
    fx_end(e);
    return;
  }
  e->colour = with_alpha(e->colour, uint32_t(a));
  e->scale = uint16_t(size);
}

}  // namespace

void wpe9_run(GameObject* part) { part_kind_step(part, ball_init, ball_main); }

void wpe9_hit_reaction(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (part_hit_first(p) == nullptr) obj_hit_receive(p);
}

void wpe9fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  switch (uint8_t(e->id >> 24)) {
    case kGlow:
      return glow_update(e);
    case kDrop:
      return drop_update(e);
    case kSplat:
      return splat_update(e);
    case kSplash:
      return splash_update(e);
    case kFade:
      return fade_update(e);
    default:
      return fx_end(e);
  }
}
