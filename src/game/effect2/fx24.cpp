// Family 24's main, its spawners and its kinds: the segment launcher, the glowing points and the
// dark glows on the segments, the struck burst and its puffs.
#include "game/effect2/fx24.h"

#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"

namespace {

using fx2::Rand;

// Fills the chain weapon's segments with glowing points during the special, and makes the puffs of
// a hit. The launcher adds ten points per segment on a timer and triggers the weapon action after
// the last segment. Each point follows its place between two weapon joints until its life or the
// special ends, then turns into debris. The burst is a one-call emitter whose puffs grow and fade
// by themselves. Joint numbers and the place along a segment travel from creator to piece in the
// parameter slots.
constexpr uint8_t kFamily = 24;
enum Kind : uint8_t { kLauncher, kPoint, kDarkGlow, kBurst, kPuff, kKinds };

constexpr uint32_t kCategory = 0x210400;
constexpr uint32_t kChainPart = 0x12;
constexpr uint32_t kStruckSound = 0x24001204;
constexpr uint32_t kWhite = 0x7f7f7f7f;
constexpr uint32_t kHeld = 0x10;  // the player's hit-state bit while the special runs
constexpr uint8_t kSegments = 11, kPointsPerSegment = 10, kPuffs = 10;
// Two waiting calls, then one that acts, so the launcher lays a segment in every third call.
constexpr uint8_t kStepFrames = 2;
constexpr uint8_t kPointLife = 20;
// The segments' joints: segment n runs from entry n to entry n + 1.
constexpr uint8_t kSegmentJoints[kSegments + 1] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Parameter slots.
constexpr uint32_t kCountdown = 0, kStepNo = 1, kChain = 3;
// Slot 1 is the step number in a launcher and the first joint in a point or glow; these are
// separate instances, so the uses do not clash.
constexpr uint32_t kFrom = 1, kTo = 2, kIndex = 4;

// Asks the current player object, not the instance's owner.
bool held() { return (fx2::hit_state(obj_player()) & kHeld) != 0; }

// A model without world matrices counts as having no joints, so the launcher lays no points on it.
uint32_t joint_count(const GameObject* o) {
  const Model* m = o ? o->model.get() : nullptr;
  return m && m->world ? m->joint_count : 0;
}

// The point i/10 of the way along the segment between the part's two joints, one step on.
Vec4 on_segment(const EffectInstance* e) {
  const GameObject* weapon = fx2::second_owner_of(e);
  const Vec4 a = fx2::joint_position(weapon, e->parameters[kFrom]);
  const Vec4 b = fx2::joint_position(weapon, e->parameters[kTo]);
  // Index 0 lies at 0.1, index 4 halfway and index 9 on the second joint. The 0.1 assumes ten
  // points per segment.
  const float f = 0.1f * float(fx2::param_u32(e, kIndex) + 1);
  return Vec4{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f};
}

// The alpha falls by `step` while above `above`, then by one; the instance ends at 0.
void fade(EffectInstance* e, int32_t above, int32_t step) {
  // For puff, 63 falls by 3 and reaches 0 in exactly 21 calls. The clamp covers an alpha that is
  // already 0 on entry.
  const int32_t a = fx2::alpha(e);
  const int32_t n = a - (a > above ? step : 1);
  fx2::set_alpha(e, n < 0 ? 0 : n);
  if (n <= 0) fx2::kill(e);
}

// Set-up runs on into the countdown, so segment 0 is laid in the third call, segment 10 in the
// 33rd, and the weapon action comes in the 36th.
void launcher(EffectInstance* e) {
  GameObject* weapon = fx2::second_owner_of(e);
  if (fx2::leaving(weapon)) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    e->parameters[kCountdown] = kStepFrames;
    e->parameters[kStepNo] = 0;
    e->parameters[kChain] = uint8_t(fx2::chain_state(obj_player()));
    e->state[fx2::kState] = 1;
  }
  // When the special stops early, the launcher goes without triggering the weapon action.
  if (!held()) return fx2::kill(e);
  if (e->parameters[kCountdown] != 0) {
    --e->parameters[kCountdown];
    return;
  }
  e->parameters[kCountdown] = kStepFrames;
  const uint8_t n = e->parameters[kStepNo];
  // Reached one full wait after the last segment was laid. It also keeps n + 1 inside the joint
  // table below.
  if (n >= kSegments) {
    fx2::weapon_action(obj_player());
    return fx2::kill(e);
  }
  const uint8_t from = kSegmentJoints[n], to = kSegmentJoints[n + 1];
  // A model shorter than the table has no such segment: the step makes nothing.
  if (to < joint_count(weapon)) {
    for (uint32_t i = 0; i < kPointsPerSegment; ++i) {
      EffectInstance* c = effect_create(fx2::effect_id(6, kFamily, kPoint), e->category);
      if (c == nullptr) continue;
      // Provisional: the point works out its real place from the joints in its first call.
      c->position = e->position;
      c->flags = kEffectVisible;
      // point() ends itself when either owner leaves, and on_segment reads the joints through
      // owner2.
      c->owner2 = weapon;
      c->owner = obj_player();
      c->parameters[kFrom] = from;
      c->parameters[kTo] = to;
      fx2::set_param_u32(c, kIndex, i);
    }
  }
  // Advances even when the model was too short for this segment, so the weapon action comes at the
  // same time for any model.
  e->parameters[kStepNo] = uint8_t(n + 1);
}

void point(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e)) || fx2::leaving(fx2::second_owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x487f7f7f, -10);
    uint32_t b = Rand::terms(2);
    // Gives odd sizes from 63 to 317: a masked value of 100 makes 263.
    e->scale = uint16_t(63 + 2 * (b & 127));
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->parameters[kCountdown] = kPointLife;
    b = Rand::terms(4);
    // One draw feeds both choices: low bits 7 pick list 3 and pass 7 + 6 = 13 as the last
    // argument.
    effect_frame_list(e, 2 + (b & 1), (b & 7) + 2 * (b & 3));
    e->state[fx2::kState] = 1;
  }
  // Recomputed in each call, before the end test, so the debris starts where the weapon is now.
  e->position = on_segment(e);
  // The set-up call counts as well, so a point lasts 20 calls at most.
  if (e->parameters[kCountdown] != 0) --e->parameters[kCountdown];
  if (e->parameters[kCountdown] == 0 || !held()) {
    fx08_spawn_debris(&e->position, nullptr, kWhite, 1.0f, 8.0f, 1, e->category, 1, 0, 1, 6);
    fx2::kill(e);
  }
}

void dark_glow(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e)) || fx2::leaving(fx2::second_owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x101f1f1f, -10);
    // A random addition keeps glows made together from fading in step.
    fx2::set_alpha(e, fx2::alpha(e) + Rand::range(0, 7));
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->scale = uint16_t(159 + Rand::range(0, 63));
    effect_frame_list(e, 5 + uint32_t(Rand::range(0, 1)));
    // Placed once, at set-up; unlike a point, the glow does not follow the weapon afterwards.
    e->position = on_segment(e);
    e->acceleration.y = -0.02f - Rand::r() * 0.02f;
    e->state[fx2::kState] = 1;
  }
  e->scale = uint16_t(e->scale + 6);
  // The glow grows during the hold, but its fade waits until the special is over.
  if (held()) return;
  fade(e, 1, 2);
}

// Does all its work in one call, then goes. The puffs get the target as owner, so they end when it
// leaves play.
void burst(EffectInstance* e) {
  GameObject* target = fx2::owner_of(e);
  if (fx2::leaving(target)) return fx2::kill(e);
  for (int i = 0; i < kPuffs; ++i) {
    EffectInstance* c = fx2::child(e, fx2::effect_id(2, kFamily, kPuff));
    if (c == nullptr) continue;
    c->owner = target;
    c->flags = kEffectVisible;
  }
  fx2::kill(e);
}

void puff(EffectInstance* e) {
  if (fx2::leaving(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] == 0) {
    fx2::sprite_setup(e, 1, 0x3f7f7f7f, -40);
    e->rotation = uint16_t(Rand::range(0, 4095));
    e->scale = uint16_t(255 + Rand::range(0, 127));
    effect_frame_list(e, 19);
    e->position.x += Rand::centred() * 30.0f;
    e->position.y += Rand::centred() * 30.0f;
    e->position.z += Rand::centred() * 30.0f;
    e->state[fx2::kState] = 1;
  }
  // Set-up falls through to here, so growth and fade start in the first call; 21 calls add 504 to
  // the size.
  e->scale = uint16_t(e->scale + 24);
  fade(e, 2, 3);
}

}  // namespace

void fx24_main(EffectInstance* e) {
  switch (fx2::kind_of(e)) {
    case kLauncher:
      return launcher(e);
    case kPoint:
      return point(e);
    case kDarkGlow:
      return dark_glow(e);
    case kBurst:
      return burst(e);
    case kPuff:
      return puff(e);
    default:
      // An unknown kind is killed, so it cannot linger without a routine to end it.
      return fx2::kill(e);
  }
}

int32_t fx24_spawn_player(GameObject* weapon) {
  if (EffectInstance* e = effect_create(fx2::effect_id(0, kFamily, kLauncher), kCategory)) {
    e->owner2 = weapon;
    e->owner = obj_player();
  }
  return 0;
}

int32_t fx24_spawn_on_enemy(GameObject* target) {
  GameObject* player = obj_player();
  GameObject* chain = fx2::part_find(player, kChainPart, 0);
  // Returns before anything is made; past this point the sound and debris come even if the burst
  // could not be created.
  if (chain == nullptr) return 1;
  if (EffectInstance* e = effect_create(fx2::effect_id(0, kFamily, kBurst), kCategory)) {
    e->owner = target;
    e->position = fx2::joint_position(chain, fx2::chain_tip(player, chain));
  }
  Vec4 at = fx2::joint_position(target, 0);
  se_request(kStruckSound, int32_t(emu::to_addr(target)), &at, 0, 0, 0, 0);
  fx08_spawn_debris(&at, nullptr, kWhite, 8.0f, 6.0f, 0x5f, kCategory, 50, 0, 1, 6);
  return 0;
}
