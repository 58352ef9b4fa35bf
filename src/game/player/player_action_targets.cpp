// The targets the actions pick: the close action's candidate, the enemy open to a window strike
// and the strike's variant, the action's own lock request and the lunges toward a target above.
#include "base/rand.h"
#include "class/c_system.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"

using namespace pl_action;

namespace {

// Chooses whom an action is aimed at and leaves the result in the lock-on and in req_action. The
// close test and the window strike look for the nearest enemy that qualifies, then pass it through
// pl_lockon_set and pl_lockon_hold. The lunges search for nothing: they take the target already
// locked, check its height and rewrite req_action, leaving the start to the caller. What only
// enemy code can tell comes through the hooks in g_link, and a hook that is not installed answers
// as no flags or no strike.
constexpr int32_t kCloseCone = 768;
constexpr float kCloseReach = 120.0f;
constexpr float kCloseHeldBonus = 30.0f;
constexpr float kCloseCrowd = 300.0f;
constexpr float kCloseBestStart = 1000.0f;
constexpr float kCloseOthersStart = 1100.0f;
constexpr float kStrikeSearchStart = 10000.0f;
constexpr uint16_t kObjCollidable = 0x4;
constexpr uint32_t kPl2AnyStrike = 0x40000;
constexpr uint32_t kWeaponNoStrike = 0x40000;
constexpr uint8_t kEnemyClass = 2;
constexpr int32_t kFullCharge = 3;

constexpr uint32_t kFrameLockSteer = 0x8000000;
constexpr uint32_t kLockActionOwn = 0x40000;
constexpr uint32_t kActLockBits = 0x3;
constexpr uint32_t kActLockOwnHit = 0x200;

constexpr uint8_t kShootingWeapon = 23;
constexpr uint8_t kHookWeapon = 18;
constexpr uint8_t kStageClass = 5, kPostKind = 30;
constexpr float kUpHigh = 210.0f, kUpLow = 20.0f;
constexpr float kUpBandBelow = -20.0f, kUpBandAbove = 50.0f;
constexpr float kFarAbove = 80.0f;

PlActionLink g_link;

bool in_front(GameObject* player, const GameObject* o) {
  return obj_angle_off_point(player, o->position.x, o->position.z) < kCloseCone;
}

GameObject* locked_target(GameObject* player) {
  return pl_lockon_target_valid(player) ? pl_block_of(player)->lockon_target.get() : nullptr;
}

}  // namespace

void pl_action_link_install(const PlActionLink& link) { g_link = link; }
const PlActionLink& pl_action_link() { return g_link; }

uint32_t pl_enemy_flag_word(const GameObject* enemy) {
  if (enemy == nullptr || enemy->class_id != kEnemyClass || !g_link.kind_flags) return 0;
  return g_link.kind_flags(const_cast<GameObject*>(enemy));
}

uint8_t pl_enemy_strike_window(GameObject* enemy) {
  return g_link.strike_window ? g_link.strike_window(enemy) : kStrikeNone;
}

int32_t pl_close_action_test(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const bool held = lock_button(b);
  GameObject* candidate = nullptr;
  // Both start values are also search limits: candidates at 1000 or more are ignored, and 1100
  // lies beyond the crowd distance, so finding no other enemy passes that test.
  float d = kCloseBestStart, others = kCloseOthersStart;
  bool from_table = false;
  GameObject* t = locked_target(player);
  // With the lock held on a fitting target the table is not searched, the distance runs to the
  // lock point instead of the target's position, and the crowd test is skipped.
  if (held && t && b->lock_point && t->target_class == 1 && in_front(player, t)) {
    candidate = t;
    d = horizontal_distance(player->position, *b->lock_point.get());
  } else {
    from_table = true;
    const TargetTable* table = target_table();
    for (uint32_t i = 0; i < table->engaged_enemy_count && i < kTargetEngagedEnemies; ++i) {
      GameObject* e = table->engaged_enemies[i].get();
      if (e == nullptr || !obj_is_valid(e)) continue;
      const float h = horizontal_distance(player->position, e->position);
      if (e->target_class == 1 && in_front(player, e)) {
        if (h < d) {
          d = h;
          candidate = e;
        }
      } else if (e->target_class > 1 && h < others) {
        others = h;
      }
    }
  }
  if (candidate == nullptr) return 0;
  // The held button stretches the reach from 120 to 150: at 140 the test sees 110 and passes,
  // while without the button it fails.
  if (d - (held ? kCloseHeldBonus : 0.0f) >= kCloseReach) return 0;
  if (from_table && others < kCloseCrowd) return 0;
  b->req_action = kActClose;
  pl_lockon_set(player, candidate, -1);
  return pl_lockon_hold(player);
}

GameObject* pl_strike_nearest(GameObject* player, uint8_t* answer) {
  CharacterBlock* b = pl_block_of(player);
  // Holding the lock limits the search to the locked enemy, unless the charge is at level 3.
  const bool only_locked = lock_button(b) && pl_charge_level(player) != kFullCharge;
  GameObject* best = nullptr;
  float best_d = kStrikeSearchStart;
  for (GameObject* e = obj_first(kEnemyClass); e; e = obj_next()) {
    if (e->target_class == 0 || !(e->flags & kObjCollidable)) continue;
    // With the flag up the enemy is not asked, and each collidable one with a nonzero target class
    // counts as open.
    const uint8_t a = (b->player_flags2 & kPl2AnyStrike) ? kStrikeOpen : pl_enemy_strike_window(e);
    if (a == kStrikeNone) continue;
    if (only_locked && e != b->lockon_target.get()) continue;
    const float d = calc_vec_distance(e->position, player->position);
    if (d < best_d) {
      best_d = d;
      best = e;
      // Rewritten with each closer enemy, so it ends up belonging to the one returned; it stays
      // untouched when none is found.
      if (answer) *answer = a;
    }
  }
  return best;
}

uint8_t pl_strike_target(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (b->weapon_flags & kWeaponNoStrike) return kStrikeNone;
  uint8_t answer = kStrikeNone;
  GameObject* e = pl_strike_nearest(player, &answer);
  if (e == nullptr) return kStrikeNone;
  if (pl_lockon_set(player, e, -1) && pl_lockon_hold(player)) return answer;
  // Reached only when the lock could not be set or held. After a success the flag stays up.
  b->player_flags2 &= ~kPl2AnyStrike;
  return kStrikeNone;
}

uint8_t pl_strike_variant(GameObject* player) {
  GameObject* t = locked_target(player);
  if (t == nullptr) return 0;
  const float d = calc_vec_distance(t->position, player->position);
  switch (player->kind) {
    case 3:
      return d < 165.0f ? 1 : 0;
    case 0:
    case 1:
    case 4:
      // For these kinds a target at 180 gives 0 or 2 at random. At 150 it gives 1 if it stands
      // more than 100 higher, otherwise 1 or 2 at random.
      if (d > 200.0f) return 0;
      if (d > 170.0f) return (rand_int32() & 1) ? 0 : 2;
      if (t->position.y - player->position.y > 100.0f) return 1;
      return (rand_int32() & 1) ? 1 : 2;
    default:
      return 0;
  }
}

uint8_t pl_strike_variant2(GameObject* player) {
  if (player->kind != 2) return 0;
  return (frand_step(g_System.fast_random[0]) & 0x100) ? 1 : 2;
}

int32_t pl_action_lock_request(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t act = b->action_flags[0];
  if (act & kActNoLockRequest) return 0;
  bool request;
  // When the frame or the lock flags call for steering, the request is made by default. Only
  // kActLockOwnHit without kActLockSteer or either low bit stops it, so 0x200 alone makes none.
  // Otherwise both the lock button and one of the low bits are needed.
  if ((frame_flags(player) & kFrameLockSteer) || (b->lockon_flags & kLockActionOwn))
    request = !((act & kActLockOwnHit) && !(act & kActLockSteer) && !(act & kActLockBits));
  else
    request = lock_button(b) && (act & kActLockBits);
  if (!request) return 0;
  // The search is asked for only without a lock, so an existing target is not looked for again.
  if (!(b->lockon_flags & kLockOn)) b->lockon_flags |= kLockSearch;
  pl_lockon_face(player);
  return 1;
}

// Besides answering, it holds the lock and changes req_action, so call it only when the lunge is
// to follow. A running kActSpecialMove is refused, which keeps the lunge from starting itself
// again.
bool pl_lunge_up(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (player->kind != 1 || b->weapon_kind == kShootingWeapon || b->action == kActSpecialMove)
    return false;
  GameObject* t = locked_target(player);
  if (t == nullptr || t->target_class < 2) return false;
  if (t->class_id == kStageClass && t->kind == kPostKind) return false;
  const float h = pl_lock_point_height(player, 0.0f);
  const bool high = h > kUpHigh;
  // kHookWeapon needs a lock point above 210; the other weapons also accept one below 20.
  if (!(b->weapon_kind == kHookWeapon ? high : (high || h < kUpLow))) return false;
  const float rise = t->position.y - player->position.y;
  // The lock point alone is not enough, as the target's base must also be off the player's level:
  // a point at 230 with a rise of 30 is refused, with a rise of 60 accepted.
  if (rise >= kUpBandBelow && rise <= kUpBandAbove) return false;
  pl_lockon_hold(player);
  b->req_action = kActSpecialMove;
  return true;
}

// The kind is not tested here; begin_steps calls it for kind 3 only. A rise of exactly 80 is still
// refused.
bool pl_lunge_far(GameObject* player) {
  GameObject* t = locked_target(player);
  if (t == nullptr || t->target_class <= 1) return false;
  if (t->position.y - player->position.y <= kFarAbove) return false;
  pl_lockon_hold(player);
  pl_block_of(player)->req_action = kActItemB;
  return true;
}
