// Down and up transitions, the finishing-strike pins and the hit sound.
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_damage_tables.h"
#include "game/enemy/core/enemy_hit_internal.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/hit_volume.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kDustSparks = 0x10002;
constexpr uint32_t kDeathEffect = 0x9b80;
constexpr uint32_t kMotionDownKey = 0x80000;
constexpr uint32_t kPinFlags = 0x220;
constexpr uint32_t kFlagPinTimerC = 0x40000000;
constexpr uint32_t kFlagNoSound = 0x20000, kFlagGuard = 0x1000, kFlagHeavy = 0x4000;
constexpr uint32_t kKindNoPin = 0x4000, kKindNoPinDown = 0x8000;
constexpr uint8_t kReactFinish = 12, kReactPinned = 19;
constexpr int32_t kStandFrames = 30, kLieFrames = 6;
constexpr int16_t kPinDeadBase = 180;

}  // namespace

void enemy_dust_sparks(GameObject* o) {
  if (const uint8_t* sparks = o->hit_effect.get()) fx12_spawn_hit_sparks(o, sparks, kDustSparks);
}

// Zero puts the enemy down, any other value stands it up. Both ways end in the dust sparks.
void enemy_hit_state_set(GameObject* o, int32_t up) {
  EnemyObject* e = enemy_of(o);
  if (up == 0) {
    // This assigns the whole word, so going down also drops the attack, grab, pin and timer B
    // bits. Standing up clears the down bit alone.
    e->hit_state = kHsDown;
    if (e->hp >= 0) {
      if (e->kind == 0) e->no_hit_frames = 0;
      e->target_level = 1;
      enemy_volumes_state(e, 1);
      enemy_shape_lying(e, kLieFrames);
    } else {
      e->body_flags |= 1u;
      e->target_level = 0;
      // The finishing reaction gets no death effect here. Otherwise the swing fills the low four
      // bits before the shift, so swing 5 gives 0x9b8500.
      if (hit_reaction(e) != kReactFinish)
        fx05_spawn_on_hit(e, hit_attacker(e), ((hit_swing(e) & 15u) | kDeathEffect) << 8);
    }
  } else {
    enemy_shape_standing(e, kStandFrames);
    e->hit_state &= ~kHsDown;
    e->target_level = 3;
    enemy_volumes_state(e, 0);
  }
  enemy_dust_sparks(e);
}

// Changes the state only when the current motion carries the key, and returns 1 so the caller
// knows it happened.
int32_t enemy_hit_state_by_motion(GameObject* o, int32_t up) {
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr || !(enemy_motion_flags(c) & kMotionDownKey)) return 0;
  enemy_hit_state_set(o, up);
  return 1;
}

void enemy_pin_dead(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The flags go on before the refusals, so the ordinary hit effect is suppressed even when no pin
  // is made.
  hit_flags(e) |= kPinFlags;
  // Only a body with HP below 0 is taken, and one already pinned keeps its timer.
  if (e->hp >= 0 || (e->hit_state & kHsPinnedDead) || (e->kind_flags & (kKindNoPin | kKindStrong)))
    return;
  // The random part is 0-63, which gives a timer of 180-243.
  e->down_timer = int16_t(kPinDeadBase + ((frand_step(g_System.fast_random[0]) >> 8) & 63));
  fx09_spawn_enemy_joint(e);
  e->hit_state |= kHsPinnedDead;
  if (hit_flags(e) & kFlagPinTimerC) e->timer_c = EnemyTimers.c[difficulty_now()];
}

void enemy_pin_down(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  hit_flags(e) |= kPinFlags;
  if ((e->hit_state & kHsPinnedDead) ||
      (e->kind_flags & (kKindNoPin | kKindNoPinDown | kKindStrong)))
    return;
  const uint8_t level = player_weapon_level(obj_player());
  // Levels of 2 and above share the last column, and the random part adds 0-31.
  e->down_timer =
      int16_t((rand_int32() & 31) + DownTimeTable[difficulty_now()][level < 3 ? level : 2]);
  fx09_spawn_enemy_joint(e);
  // When reached from struck_effects, the pinned test of enemy_take_hit is already past, so this
  // hit does not strike its own pin; the next one does. Reaction 19 replaces the one settled
  // earlier.
  e->hit_state |= kHsPinned;
  hit_reaction(e) = kReactPinned;
}

void enemy_pin_release(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->hits_taken = 0;
  e->target_level = 3;
  // The effect call depends on the pinned bit, so it must come before the bit is cleared.
  if (e->hit_state & kHsPinned) enemy_pin_effect(e, 0);
  e->hit_state &= ~(kHsPinned | kHsAttack);
}

void enemy_se_hit(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint32_t flags = hit_flags(e);
  // The kind is checked before it indexes the sound rows, and pinned or finished enemies stay
  // silent.
  if ((flags & kFlagNoSound) || (e->hit_state & kHsPinAny) || e->kind >= kEnemyKinds) return;
  // Guard outranks heavy when a hit carries both flags.
  const uint32_t variant = (flags & kFlagGuard)   ? kSoundGuard
                           : (flags & kFlagHeavy) ? kSoundHeavy
                                                  : kSoundHit;
  const int32_t id = EnemySoundRows[e->kind][variant];
  if (id == -1) return;
  const HitVolume* v = e->last_hit.own_volume.get();
  se_request(uint32_t(id), 0, v ? &v->contact_points[0] : nullptr, 0, 0, 0, 0);
}
