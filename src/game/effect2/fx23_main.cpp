// Family 23's main, its spawners, the launcher and the struck burst.
#include "game/effect2/fx23.h"

#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx23_internal.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

using namespace fx23;

// Routes each instance to the routine for its kind and starts the family's two effects. The
// launcher walks up the weapon's chain on a timer, laying trails, glows and sparks per step, then
// triggers the weapon action. The struck burst releases its pieces over four calls. Pieces are
// made through child(), and their makers add the owners and joint numbers that the drawing
// routines read. The table is indexed by kind, so its order must match the kind numbers.
constexpr EffectRoutine kSteps[kKinds] = {launcher,     trail,        glow,   struck,
                                          puff,         ground_bolt,  puff,   flash_ring,
                                          ground_flash, ground_flash, sparks, joint_bolt};

constexpr uint8_t kBank = 7, kSparkBank = 5, kRingBank = 2;
constexpr uint32_t kCategory = 0x210400;
constexpr uint32_t kLaunchSounds[2] = {0x23001504, 0x1504};
constexpr uint32_t kStruckSound = 0x24001504;
constexpr uint8_t kStruckPart = 0x15;
constexpr uint8_t kSteps5 = 5, kTrails = 3, kGlows = 8, kSparkSets = 5;

GameObject* player_of(const EffectInstance* e) { return fx2::owner_of(e); }

// One step of the launcher: the trails, glows and sparks between chain joints n + 1 and n.
void lay_step(EffectInstance* e, uint8_t n) {
  // child() does not copy owners, and the chain pieces check both of them and read the weapon's
  // joints through the second.
  auto make = [&](uint8_t bank, uint8_t kind) {
    EffectInstance* c = child(e, bank, kind);
    if (c == nullptr) return c;
    c->owner = e->owner;
    c->owner2 = e->owner2;
    return c;
  };
  for (uint32_t i = 0; i < kTrails; ++i)
    if (EffectInstance* c = make(kBank, kTrail)) {
      c->parameters[kFrom] = uint8_t(n + 1);
      c->parameters[kTo] = n;
    }
  for (uint32_t i = 0; i < kGlows; ++i)
    if (EffectInstance* c = make(kBank, kGlow)) {
      c->parameters[kFrom] = uint8_t(n + 1);
      c->parameters[kTo] = n;
      // glow divides this index plus one by 8, so kGlows and that divisor must change together.
      fx2::set_param_u32(c, kWord, i);
    }
  // Sparks sit on the single joint n rather than on the segment. A full step makes 3 + 8 + 5 = 16
  // pieces.
  for (uint32_t i = 0; i < kSparkSets; ++i)
    if (EffectInstance* c = make(kSparkBank, kSparks)) c->parameters[kStep] = n;
}

}  // namespace

namespace fx23 {

// Copies category and position but no owner; a caller whose piece checks an owner must set it.
// Null means nothing was made.
EffectInstance* child(EffectInstance* creator, uint8_t bank, uint8_t kind) {
  EffectInstance* c = effect_create(fx2::effect_id(bank, kFamily, kind), creator->category);
  if (c == nullptr) return nullptr;
  c->flags = kEffectVisible;
  c->position = creator->position;
  return c;
}

void launcher(EffectInstance* e) {
  GameObject* player = player_of(e);
  if (e->state[fx2::kState] == 0) {
    e->parameters[kCountdown] = 2;
    e->parameters[kStep] = 0;
    e->parameters[kChain] = uint8_t(fx2::chain_state(player));
    e->state[fx2::kState] = 1;
    return;
  }
  // Losing the bit ends the launcher before weapon_action, so an interrupted move does not trigger
  // it.
  if ((fx2::hit_state(player) & kHeld) == 0) return fx2::kill(e);
  if (e->parameters[kCountdown] > 0) {
    --e->parameters[kCountdown];
    return;
  }
  // Two waiting calls separate the steps: after the set-up call, steps run in calls 4, 7, 10, 13
  // and 16.
  e->parameters[kCountdown] = 2;
  const uint8_t n = e->parameters[kStep];
  if (n < kSteps5) {
    lay_step(e, n);
    e->parameters[kStep] = uint8_t(n + 1);
  }
  // Tested after the increment, so the fifth step and the weapon action fall in the same call.
  if (e->parameters[kStep] >= kSteps5) {
    fx2::weapon_action(player);
    fx2::kill(e);
  }
}

void struck(EffectInstance* e) {
  GameObject* target = fx2::owner_of(e);
  if (fx2::leaving(target)) return fx2::kill(e);
  auto make = [&](uint8_t bank, uint8_t kind, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
      if (EffectInstance* c = child(e, bank, kind)) c->owner = target;
  };
  // Outside the first-call branch: three dark puffs come in each of the four calls, 12 in all,
  // while the 17 other pieces come once.
  make(kBank, kDarkPuff, 3);
  if (e->state[fx2::kState] == 0) {
    make(kBank, kBrightPuff, 3);
    make(kBank, kGroundBolt, 4);
    make(kBank, kJointBolt, 8);
    make(kRingBank, kFlashRing, 2);
  }
  if (++e->state[fx2::kState] >= 4) fx2::kill(e);
}

}  // namespace fx23

void fx23_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  // A kind past the table is ignored, and its instance is left as it is.
  if (kind < kKinds) kSteps[kind](e);
}

int32_t fx23_spawn_player(GameObject* weapon) {
  GameObject* player = obj_player();
  if (EffectInstance* e = effect_create(fx2::effect_id(kBank, kFamily, kLauncher), kCategory)) {
    // The weapon supplies the joints and the player the hit state. No position is set, since the
    // chain pieces take theirs from the joints.
    e->owner2 = weapon;
    e->owner = player;
  }
  if (player)
    for (uint32_t id : kLaunchSounds) fx2::sound_at(id, player->position, player);
  return 0;
}

int32_t fx23_spawn_struck(GameObject* target) {
  GameObject* player = obj_player();
  // Looked up first, so that a missing part returns 1 before any effect or sound starts.
  GameObject* part = fx2::part_find(player, kStruckPart, 0);
  if (part == nullptr) return 1;
  if (EffectInstance* e = effect_create(fx2::effect_id(kBank, kFamily, kStruck), kCategory)) {
    e->owner = target;
    // The burst starts at the tip of the player's chain, while the sound plays at the target's
    // joint 0.
    e->position = fx2::joint_position(part, fx2::chain_tip(player, part));
  }
  if (target) fx2::sound_at(kStruckSound, fx2::joint_position(target, 0), target);
  return 0;
}
