// A received hit applied: challenge hooks, damage, armour, the reaction the kind will show, the
// pins, stun, the player's cost of a finishing strike, the struck effects and the hit effect.
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/effect2/fx16.h"
#include "game/effect2/fx18.h"
#include "game/effect2/fx19.h"
#include "game/effect2/fx21.h"
#include "game/effect2/fx23.h"
#include "game/effect2/fx24.h"
#include "game/effect2/fx25.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_damage_tables.h"
#include "game/enemy/core/enemy_hit_internal.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/hit_volume.h"

namespace {

constexpr uint32_t kFlagSpecial = 0x1, kFlagFinish = 0x2, kFlagKeepVolumes = 0x80,
                   kFlagStandUp = 0x100, kFlagNoEffect = 0x200, kFlagGuard = 0x1000,
                   kFlagHeavy = 0x4000, kFlagMarkVolumes = 0x10000, kFlagEffect6 = 0x100000,
                   kFlagKeepGuardReaction = 0x400000, kFlagEffect5 = 0x2000000,
                   kFlagDownToKnock = 0x8000000, kFlagKindPct = 0x10000000, kFlagMarkA = 0x20000000,
                   kFlagMarkB = 0x40000000, kFlagMarkC = 0x80000000;
constexpr uint32_t kAttrTimerA = 0x1, kAttrHook22 = 0x8, kAttrNeverArmoured = 0x80,
                   kAttrHookOther = 0x100, kAttrClassFirst = 0x80000;
constexpr uint32_t kMotionArmour = 0x2000000;
constexpr uint32_t kKindGuardReset = 0x8 | 0x40, kKindNotHeld = 0x10;
constexpr uint32_t kSignalTakesOver = 0x20000000;
constexpr uint8_t kReactNone = 0, kReactLight = 1, kReactHeavy = 2, kReactKnockDown = 3,
                  kReactRecover = 5, kReactCaught = 6, kReactSpecial9 = 9, kReactFinish = 12,
                  kReactSplit = 13;
constexpr uint8_t kPinnedClass = 9;
// The 0x200 bit is the one hit_effect tests as kFlagNoEffect, so a hit marked with these flags
// shows no ordinary hit effect.
constexpr uint32_t kPinFlags = 0x220;
constexpr int16_t kCaughtFrames = 300;
constexpr uint16_t kVolumeMarkFrames = 60;
constexpr int32_t kStandFrames = 30;
constexpr uint8_t kPlayerTypeNoWindow = 3, kPlayerTypeLast = 4;
constexpr uint8_t kAttackerKindsDirect[] = {0x22, 0x27};
constexpr uint32_t kImpactCategory = 0x400, kImpactStyle = 11;
constexpr uint8_t kStruck16Levels[8] = {0x40, 0, 1, 2, 3, 4, 5, 0x80};

// These reactions go through armour even when the hit carries none of the special, finish or guard
// flags.
bool breaks_armour(uint8_t r) { return r == 3 || r == 6 || r == 7 || r == 8 || r == 10 || r == 13; }

// The player's own hit: trigger 0 first, then the trigger of the player's current action.
void challenge_hooks(EnemyObject* e) {
  const uint8_t source = hit_source(e);
  if (source == kHitFromCompanion || source == kHitFromOther) {
    if (hit_attr(e) & kAttrHookOther) enemy_challenge_trigger(e, 13);
    return;
  }
  // Trigger 0 is fired inside this test, and a nonzero result ends the matter: the trigger of the
  // action is tried only after a 0.
  if (source != kHitFromPlayer || enemy_challenge_trigger(e, 0) != 0) return;
  GameObject* player = obj_player();
  int32_t n = -1;
  switch (player_action(player)) {
    case 5:
      n = 11;
      break;
    case 6:
      n = 15;
      break;
    case 9:
      n = 4;
      break;
    case 10:
      n = player_charge(player) == 3 ? 10 : 5;
      break;
    case 16:
      n = 9;
      break;
    case 18:
      n = 6;
      break;
    case 22:
      n = (hit_attr(e) & kAttrHook22) ? 8 : -1;
      break;
    case 25:
      n = 12;
      break;
    default:
      break;
  }
  if (n >= 0) enemy_challenge_trigger(e, uint8_t(n));
}

bool any_volume_flag(const GameObject* o, uint32_t bit) {
  for (uint32_t i = 0; i < o->hit_volume_count; ++i)
    if (const HitVolume* v = o->hit_volumes[i].get(); v && (v->flags & bit)) return true;
  return false;
}

// The reaction rules of a hit that is not swallowed by armour.
void settle_reaction(EnemyObject* e, bool dead) {
  // This is a reference into the hit record, so each rewrite below is what the next test sees and
  // what enemy_hit_step finally passes on. The order of the tests is therefore part of the rules.
  uint8_t& r = hit_reaction(e);
  const uint32_t flags = hit_flags(e);
  e->target_level = dead ? 0 : 3;
  e->hit_state &= ~kHsAttack;
  enemy_shape_standing(e, kStandFrames);
  // Only an enemy that is down and not pinned is turned to the knock-down, and a killing hit with
  // mark B is left out.
  if ((r == kReactSpecial9 || (flags & kFlagDownToKnock)) && (e->hit_state & kHsDown) &&
      !(e->hit_state & kHsPinned) && !(dead && (flags & kFlagMarkB)))
    r = kReactKnockDown;
  if (r == kReactHeavy && e->class_row2 < ReactionRemap.size()) r = ReactionRemap[e->class_row2];
  // Being off the ground overrides the remap and even a knock-down set above, unless the reaction
  // is 9 or 13 or the hit marks volumes.
  if (r != kReactSpecial9 && r != kReactSplit && (e->hit_state & kHsOffGround) &&
      !(flags & kFlagMarkVolumes))
    r = kReactHeavy;
  // The down bit may be cleared only here, after the knock-down rule has read it. The target level
  // also returns to 3, even for a killing hit that set it to 0 above.
  if (flags & kFlagStandUp) {
    enemy_shape_standing(e, kStandFrames);
    e->hit_state &= ~kHsDown;
    e->target_level = 3;
    enemy_volumes_state(e, 0);
    enemy_dust_sparks(e);
  }
  if (r == kReactRecover)
    e->countdown = uint8_t(pl_weapon_recovery_frames(obj_player(), hit_attack_id(e)));
  if (r == kReactCaught && !(e->kind_flags & kKindNotHeld)) {
    hit_volume_set_flags(e, kVolGrabbed);
    e->timer_react6 = kCaughtFrames;
  }
}

// Gives the number of the lowest set bit among the top thirteen, counted from 1 at 0x80000:
// 0x200000 gives 3, and 0x80000000 gives 13. Lower bits are ignored, and 0 means none was set.
uint8_t attr_class(uint32_t attr) {
  for (uint8_t n = 0; n < 13; ++n)
    if (attr & (kAttrClassFirst << n)) return uint8_t(n + 1);
  return 0;
}

bool window_strike_situation(EnemyObject* e, GameObject* player) {
  if (player == nullptr || challenge_running() || (e->kind_flags & kKindStrong)) return false;
  const uint8_t type = player->kind;
  return type != kPlayerTypeNoWindow && type <= kPlayerTypeLast && enemy_player_window_flag(player);
}

// A finishing strike in the window situation costs the player half of the current HP. The division
// rounds down, so 101 HP costs 50 and 1 HP costs nothing.
void finishing_cost(EnemyObject* e) {
  GameObject* player = obj_player();
  if (hit_source(e) != kHitFromPlayer || !(hit_flags(e) & kFlagFinish) ||
      !window_strike_situation(e, player))
    return;
  const GameObject* attacker = hit_attacker(e);
  bool direct = false;
  for (uint8_t k : kAttackerKindsDirect) direct |= attacker && attacker->kind == k;
  // An attacker of another kind still counts when the player owns it; a hit without an attacker
  // costs nothing.
  if (!direct && !(attacker && attacker->owner.get() == player)) return;
  pl_add_hp(player, -(pl_actor(player)->hp / 2), false);
}

void impact_group(EnemyObject* e, GameObject* source) {
  Vec4 at{};
  joint_world_position(e, 0x8000, &at);
  // The side goes in the upper half and the style in the lower, so side 2 gives 0x2000b.
  fx08_spawn_impact_group(&at, source, kImpactCategory, uint32_t(hit_side(e)) << 16 | kImpactStyle);
}

// The caller passes ids 11-31 only. The fixed cases must come before the remainder at the end,
// which would otherwise swallow them: 28-30 give 6-8, while 17 falls through to 5 % 4 = 1.
uint8_t struck19_level(uint8_t id) {
  if (id == 11) return 0x40;
  if (id == 20 || id == 26) return 4;
  if (id == 21 || id == 27) return 5;
  if (id >= 28 && id <= 30) return uint8_t(id - 22);
  if (id == 31) return 0x80;
  return uint8_t((id - 12) % 4);  // 12-15, 16-19, 22-25
}

// Ids 0-10, which companions share with the player.
bool struck_common(EnemyObject* e, uint8_t id, uint8_t variant16) {
  if (id <= 7) {
    fx16_spawn_struck(e, variant16, kStruck16Levels[id]);
  } else if (id == 8) {
    fx09_spawn_joint_b(e, 1, 0);
  } else if (id == 9) {
    fx09_spawn_joint_a(e, 0, 0);
  } else if (id == 10) {
    fx18_spawn_on_enemy(e);
  } else {
    return false;
  }
  return true;
}

void struck_special(EnemyObject* e, bool dead) {
  const uint8_t id = hit_attack_id(e);
  if (struck_common(e, id, 0)) return;
  if (id >= 11 && id <= 31) {
    fx19_spawn_struck(e, struck19_level(id));
  } else if (id >= 34 && id <= 42) {
    fx21_spawn_on_enemy(e);
  } else if ((id >= 43 && id <= 45) || id == 56) {
    fx25_spawn_struck(e, 0, 0);
  } else if (id == 46) {
    fx25_spawn_struck(e, 1, 0);
    enemy_shake_request(0, 0x300, 0x300, 8);
  } else if (id >= 47 && id <= 49) {
    fx25_spawn_struck(e, 0, 1);
  } else if (id == 50) {
    fx25_spawn_struck(e, 1, 1);
    enemy_shake_request(0, 0x480, 0x480, 8);
  } else if (id >= 51 && id <= 54) {
    fx25_spawn_struck(e, 0, 2);
  } else if (id == 55) {
    fx25_spawn_struck(e, 1, 2);
    enemy_shake_request(2, 0x600, 0x600, 8);
  } else if (id == 57 || id == 58) {
    fx09_spawn_joint_b(e, 2, 0);
  } else if (id == 59 || id == 60) {
    // The pin calls depend on whether this hit killed, and each may refuse the enemy. The timer
    // and the volume flag are set either way.
    if (dead) {
      enemy_pin_dead(e);
    } else {
      enemy_pin_down(e);
    }
    e->timer_vol4 = 60;
    hit_volume_set_flags(e, kVolSideA);
  } else if (id == 63) {
    fx09_spawn_joint_a(e, 6, 0);
  } else if (id == 107) {
    fx23_spawn_struck(e);
    fx09_spawn_joint_b(e, 2, 0);
  } else if (id == 109) {
    fx24_spawn_on_enemy(e);
    enemy_pin_dead(e);
  }
}

// The player's own hit without the special flag: true when it rumbles.
bool struck_plain(EnemyObject* e) {
  const uint32_t flags = hit_flags(e);
  if (flags & kFlagMarkA) {
    fx09_spawn_joint_a(e, 5, 0);
  } else if (flags & kFlagMarkB) {
    enemy_pin_dead(e);
  } else if (flags & kFlagMarkC) {
    e->timer_b = EnemyTimers.b[difficulty_now()];
    fx09_spawn_joint_b(e, 5, e->timer_b);
  } else if (hit_attr(e) & kAttrTimerA) {
    e->timer_a = EnemyTimers.a[difficulty_now()];
  } else if (flags & kFlagFinish) {
    impact_group(e, obj_player());
    return true;
  } else {
    return false;
  }
  enemy_ground_effect_three(e);
  return true;
}

// Only the player's hits can rumble: special ones do whatever their id, plain ones when
// struck_plain found an effect to show.
void struck_effects(EnemyObject* e, bool dead) {
  const uint32_t flags = hit_flags(e);
  bool rumble = false;
  switch (hit_source(e)) {
    case kHitFromPlayer:
      if (flags & kFlagSpecial) {
        struck_special(e, dead);
        rumble = true;
      } else {
        rumble = struck_plain(e);
      }
      break;
    case kHitFromCompanion:
      if (flags & kFlagSpecial) {
        struck_common(e, hit_attack_id(e), 1);
      } else if (flags & kFlagFinish) {
        const GameObject* a = hit_attacker(e);
        impact_group(e, a ? a->owner.get() : nullptr);
      }
      break;
    case kHitFromOther:
      if ((flags & kFlagFinish) && !(flags & kFlagSpecial)) impact_group(e, obj_player());
      break;
    default:
      break;
  }
  if (rumble) enemy_rumble(dead ? 4 : 0, hit_weight(e));
}

// Reads the flags afresh, because the pins may have added the no-effect bit since enemy_take_hit
// copied them.
void hit_effect(EnemyObject* e, bool dead) {
  const uint32_t flags = hit_flags(e);
  if (flags & kFlagNoEffect) return;
  if ((flags & kFlagFinish) && !enemy_option_finish_effect()) return;
  GameObject* attacker = hit_attacker(e);
  if (flags & kFlagGuard) {
    fx05_spawn_on_hit(e, attacker, (e->effect_params[2] & 63u) | 0xc0080u);
    return;
  }
  uint32_t variant = 0;
  // The flags outrank death: a killing hit gets variant 2 only when none of these flags chose
  // another.
  if (flags & kFlagEffect5) {
    variant = 5;
  } else if (flags & kFlagKeepVolumes) {
    variant = 7;
  } else if (flags & kFlagEffect6) {
    variant = 6;
  } else if (flags & kFlagHeavy) {
    variant = 1;
  } else if (dead) {
    variant = 2;
  }
  // The variant lands from bit 16, the swing in bits 8-11 and the parameter in the low six bits.
  // Variant 2, swing 5 and parameter 7 give 0x20507, and the fixed bits make it 0xa8587.
  const uint32_t word =
      ((hit_swing(e) & 15u) | variant << 8) << 8 | (e->effect_params[3] & 63u) | 0x88080u;
  fx05_spawn_on_hit(e, attacker, word);
}

}  // namespace

// Returns 1 when armour swallowed the hit and 0 when the enemy is to react. Damage comes first
// because death cancels armour, then the reaction is settled, then timers and pins may override
// it, and the effects come last. With apply_damage 0 the HP and the hit effect are left out, but
// the rest still runs.
int32_t enemy_take_hit(GameObject* o, int32_t apply_damage) {
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  // This copy keeps the attack's own flags; bits that the pins add later go to the record and do
  // not show here.
  const uint32_t flags = hit_flags(e);
  if (challenge_running()) challenge_hooks(e);
  if (e->timer_a != 0 && (flags & kFlagKindPct)) enemy_ground_effect_random(e);

  MotionController* c = e->motion_links.motion_current.get();
  bool armoured = c != nullptr && (enemy_motion_flags(c) & kMotionArmour);
  // On difficulty 3 an enemy that is not strong also counts as armoured while it attacks.
  if (difficulty_now() == 3 && !(e->kind_flags & kKindStrong) && (e->hit_state & kHsAttack))
    armoured = true;

  // Death is HP below 0, so an enemy at exactly 0 is alive and can still be damaged, while a body
  // loses no more.
  if (apply_damage != 0 && e->hp >= 0) {
    const int32_t d = enemy_damage_amount(e);
    // A hit that did no damage also skips the hit effect at the end.
    if (d == 0) apply_damage = 0;
    e->hp -= d;
    // A player who is already dead cannot kill: the enemy is held at 0 HP, which still counts as
    // alive.
    if (e->hp < 0 && player_dead(player)) e->hp = 0;
    if (e->hp < 0) {
      if (!(flags & kFlagKeepVolumes)) hit_volume_deactivate_all(e);
      armoured = false;
    }
  }
  const bool dead = e->hp < 0;

  // The hit test clears the count at the start of every pass too, so a kind that skips this on
  // some path still reacts once per hit.
  e->hits_taken = 0;
  uint8_t& reaction = hit_reaction(e);
  if ((flags & (kFlagSpecial | kFlagFinish | kFlagGuard)) || (hit_attr(e) & kAttrNeverArmoured)) {
    armoured = false;
    if ((flags & kFlagGuard) && !(flags & kFlagKeepGuardReaction) &&
        (e->kind_flags & kKindGuardReset))
      reaction = kReactNone;
  } else if (breaks_armour(reaction)) {
    armoured = false;
  }
  // A body already pinned dead keeps the reaction it was given, as the finished branch below
  // replaces it.
  if (!armoured && !(e->hit_state & kHsPinnedDead)) settle_reaction(e, dead);

  if (dead && (flags & kFlagSpecial)) reaction = kReactFinish;

  // Any hit ends timer B and breaks armour, and the light reaction fills in when the hit had none.
  // Armour is dropped after the settling step, so a hit armoured until here keeps its reaction
  // without those rules.
  if (e->timer_b != 0 || (e->hit_state & kHsTimerB)) {
    if (reaction == kReactNone && e->timer_b != 0) reaction = kReactLight;
    if (e->hit_state & kHsTimerB) e->hit_state = (e->hit_state & ~kHsTimerB) | kHsTimerBEnded;
    e->timer_b = 0;
    armoured = false;
  }

  // The change of pin comes before both tests, so a blow that kills a pinned enemy goes straight
  // to the finished branch instead of the struck one.
  if ((e->hit_state & kHsPinned) && dead)
    e->hit_state = (e->hit_state & ~kHsPinned) | kHsPinnedDead;
  if (e->hit_state & kHsPinned) {
    hit_flags(e) |= kPinFlags;
    e->hit_state = (e->hit_state & ~kHsPinned) | kHsPinStruck;
    enemy_pin_effect(e, 1);
    armoured = false;
  } else if (e->hit_state & kHsPinnedDead) {
    e->hit_state |= kHsFinished;
    hit_flags(e) |= kPinFlags;
    reaction = kReactFinish;
    hit_attr_class(e) = kPinnedClass;
    armoured = false;
  } else if (flags & kFlagSpecial) {
    hit_attr_class(e) = attr_class(hit_attr(e));
  }

  e->hit_stop = 0;
  const uint8_t row = e->class_row < StunResist.size() ? e->class_row : 0;
  // The subtraction is made in eight bits and the top bit stands for a negative result: stun 10
  // against resistance 12 gives 254 and so 0, while 20 against 5 leaves 15. A difference of 128 or
  // more is also taken as 0.
  const uint8_t stun = uint8_t(hit_stun(e) - StunResist[row]);
  hit_stun(e) = (stun & 0x80) ? 0 : stun;
  if (flags & kFlagMarkVolumes) hit_volume_set_flags(e, kVolGroupA);
  // The timer restarts on every hit while a volume still bears the mark, not just on the hit that
  // set it.
  if (any_volume_flag(e, kVolGroupA)) e->timer_vol1 = kVolumeMarkFrames;

  finishing_cost(e);
  // This must come before the hit effect, since a pin made here sets the bit that suppresses it.
  struck_effects(e, dead);

  // Armour turns the reduced stun into hit stop; without it the hit stop stays 0 and the reaction
  // takes over.
  if (armoured) {
    e->hit_stop = hit_stun(e);
  } else {
    e->signal_flags |= kSignalTakesOver;
  }
  if (apply_damage != 0) hit_effect(e, dead);
  return armoured ? 1 : 0;
}

// Returns true only when the reaction state was entered. An armoured hit gives false, so the enemy
// goes on thinking as if not struck.
bool enemy_hit_step(GameObject* o) {
  if (o->hits_taken == 0) return false;
  if (enemy_take_hit(o, 1) != 0) return false;
  // The reaction is read again here because the pins and timer B may have changed it.
  enemy_state_set(o, kEnemyReactionState, hit_reaction(o));
  return true;
}
