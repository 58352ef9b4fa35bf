// The chain-weapon character's own target searches, each armed by one request bit that it
// clears when it runs: the landing point beside an enemy near a grapple point, the nearest
// visible grapple point, the special move's lock and the enemy point for stage objects.
#include <cmath>

#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl01_search.h"
#include "game/player/pl01_state.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "class/c_motion_services.h"

namespace {

constexpr uint32_t kVolumeEnemy = 0x80000000;
constexpr uint32_t kVolumeThird = 0x40000000;
constexpr uint32_t kVolumeGrapple = 0x20000000;
constexpr uint16_t kObjCollidable = 0x4;
constexpr uint32_t kLineMask = 0x101;
constexpr uint32_t kWallMask = 0x10001300;
constexpr uint8_t kClassEnemy = 2;
constexpr uint8_t kClassStage = 5;
constexpr uint8_t kGrappleKind = 0x1e;
constexpr uint8_t kNoHookWeapon = 23;

// Player flag bits.
constexpr uint32_t kFlagGrappleSearch = 0x20;
constexpr uint32_t kFlagGrappleFound = 0x40;
// Lock flag bits.
constexpr uint32_t kLockGrappleAim = 0x80;
constexpr uint32_t kLockJumpAttack = 0x100;
constexpr uint32_t kLockEnemyPointSearch = 0x400;
constexpr uint32_t kLockEnemyPointFound = 0x800;
constexpr uint32_t kLockSpecial = 0x4000;
// The enemy's lock-bonus bit.
constexpr uint32_t kEnemyLockBonus = 0x20;

constexpr float kGrappleRange = 600.0f;
constexpr float kSpecialRange = 800.0f;
constexpr float kSpecialNear = 700.0f;
constexpr float kEnemyPointRange = 600.0f;
constexpr int32_t kFrontStep = 1536;
constexpr int32_t kAimSide = 1024;
constexpr float kOffLineRange = 300.0f;
constexpr float kOffLineAdded = 400.0f;
constexpr float kPullBack = 150.0f;
constexpr float kWallKeep = 0.9f;

// Added to a distance by the owner's lock priority 0-4; lower wins.
constexpr float kPriorityBonus[5] = {10000.0f, 500.0f, 200.0f, 0.0f, -200.0f};
// The result is added to a distance, so at 300 away priority 1 counts as 800 and priority 4 as
// 100. Values of 5 and up add nothing and stay inside the table.
float priority_bonus(uint8_t p) { return p < 5 ? kPriorityBonus[p] : 0.0f; }

float distance3(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// True when the background does not cut the segment; the hit point is given back otherwise.
bool segment_clear(const Vec4& from, const Vec4& to, uint32_t mask, Vec4* hit = nullptr) {
  CollisionWorld* world = collision_world();
  // Without a collision world nothing can block the line, so it counts as clear.
  if (world == nullptr) return true;
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, from);
  collision_probe_set_end(body, to);
  Vec4 at, plane;
  uint32_t m = mask;
  if (collision_segment_test(body, world, &at, &plane, &m) == 0) return true;
  // Written just when something is hit; after a true result the caller's hit point is unchanged.
  if (hit) *hit = at;
  return false;
}

// Sight is measured from the player's lock reference point, while the searches measure distance
// from the player's position.
bool visible(GameObject* player, const Vec4& centre) {
  return segment_clear(pl_lock_ref_point(player), centre, kLineMask);
}

// Each volume of the frame's active list that passes the filter, with its owner.
template <class F>
void each_volume(uint32_t required, uint32_t excluded, uint8_t cls, F f) {
  HitVolumePool* pool = hit_volume_pool();
  if (pool == nullptr) return;
  for (uint32_t i = 0; i < pool->active_count; ++i) {
    HitVolume* v = pool->active[i].get();
    // One matching bit of required is enough to pass, and one bit of excluded is enough to reject.
    if (v == nullptr || !(v->flags & required) || (v->flags & excluded)) continue;
    GameObject* o = v->owner.get();
    // Owners with target class 0 are skipped along with those of another object class.
    if (o == nullptr || o->class_id != cls || o->target_class == 0) continue;
    if (!(o->flags & kObjCollidable)) continue;
    f(v, o);
  }
}
template <class F>
void each_enemy_volume(F f) {
  each_volume(kVolumeEnemy, kVolumeThird | kVolumeGrapple, kClassEnemy, f);
}

Vec4 unit_or_zero(const Vec4& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back as zero instead of being divided by its length, so a pull-back along
  // it moves nothing.
  if (len <= 0.0f) return Vec4{};
  return Vec4{v.x / len, v.y / len, v.z / len, 0.0f};
}

// Higher is better. The angle off the facing matters least, then nearness inside 700, then the
// owner's class and bonus bit. An owner of class 2 straight ahead at 650 gets 2048 + 50000 -
// 100000 = -47952, which pl01_special_lock rejects; at 550 it gets 52048 and can win.
int32_t special_score(GameObject* player, GameObject* owner, const Vec4& centre, float d) {
  int32_t score = 2048 - obj_angle_off_point(player, centre.x, centre.z);
  // The distance is cut to whole units first, so each full unit inside 700 is worth 1000 points.
  if (d < kSpecialNear) score += int32_t(d - kSpecialNear) * -1000;
  switch (owner->target_class) {
    case 0:
    case 1:
      score -= 1000000;
      break;
    case 2:
      score -= 100000;
      break;
    case 4:
      score += 100000;
      break;
    default:
      break;
  }
  if (pl_enemy_flag_word(owner) & kEnemyLockBonus) score += 500000;
  return score;
}

}  // namespace

// Runs once per request and reports through kFlagGrappleFound as well as the return value. A
// failed search clears that bit but leaves the old candidate in the state.
int32_t pl01_grapple_search(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (!(b->player_flags & kFlagGrappleSearch)) return 0;
  b->player_flags &= ~kFlagGrappleSearch;
  Pl01State* s = pl01_state();
  float best = kGrappleRange;
  bool found = false;
  each_volume(kVolumeGrapple, 0, kClassStage, [&](HitVolume* v, GameObject* o) {
    const float d = distance3(player->position, v->world_start);
    // The distance is compared first, which spares a collision test for points that could not win.
    // As best shrinks with each accepted point, the last one stored is the nearest visible.
    if (d < best && visible(player, v->world_start)) {
      if (s) s->grapple_candidate = o;
      best = d;
      found = true;
    }
  });
  if (found) {
    b->player_flags |= kFlagGrappleFound;
    return 1;
  }
  b->player_flags &= ~kFlagGrappleFound;
  return 0;
}

int32_t pl01_special_lock(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (!(b->lockon_flags & kLockSpecial)) return 0;
  b->lockon_flags &= ~kLockSpecial;
  // Starting at -1 makes zero the lowest score that can win, so owners whose penalties outweigh
  // their bonuses are not locked.
  int32_t best = -1;
  GameObject* chosen = nullptr;
  each_enemy_volume([&](HitVolume* v, GameObject* o) {
    const float d = distance3(player->position, v->world_start);
    if (d > kSpecialRange) return;
    const int32_t score = special_score(player, o, v->world_start, d);
    if (score > best && visible(player, v->world_start)) {
      best = score;
      chosen = o;
    }
  });
  if (chosen == nullptr) return 0;
  // Success needs both the lock to be set and the hold to be accepted; the second call is skipped
  // if the first fails.
  return pl_lockon_set(player, chosen, -1) && pl_lockon_hold(player) ? 1 : 0;
}

int32_t pl01_enemy_point_search(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (!(b->lockon_flags & kLockEnemyPointSearch)) return 0;
  b->lockon_flags &= ~kLockEnemyPointSearch;
  Pl01State* s = pl01_state();
  float best = kEnemyPointRange;
  bool found = false;
  each_enemy_volume([&](HitVolume* v, GameObject* o) {
    const Vec4& c = v->world_start;
    if (obj_turn_step_to_point(player, c.x, c.z, kFrontStep) == 0) return;
    // The bonus also shifts the reach: against the limit of 600, priority 4 is accepted up to
    // nearly 800 away, but priority 1 must be nearer than 100.
    const float d = distance3(player->position, c) + priority_bonus(o->target_class);
    if (d < best && visible(player, c)) {
      if (s) s->enemy_point = c;
      best = d;
      found = true;
    }
  });
  if (!found) return 0;
  // Set on success; a failed search leaves this bit as it was.
  b->lockon_flags |= kLockEnemyPointFound;
  return 1;
}

// Looks for an enemy near the locked grapple point and turns its place into land_override, the
// landing point for a jump attack. It picks the enemy, shifts the landing by 150, stops it short
// of walls, drops it to the floor and then arms the jump.
int32_t pl01_grapple_aim(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (!(b->lockon_flags & kLockGrappleAim) || !pl_lockon_target_valid(player)) return 0;
  GameObject* point = b->lockon_target.get();
  if (point == nullptr || point->class_id != kClassStage || point->kind != kGrappleKind) return 0;
  // Cleared after the lock checks, so the request stays pending until a valid grapple point is
  // locked.
  b->lockon_flags &= ~kLockGrappleAim;
  Pl01State* s = pl01_state();
  const Vec4* lp = b->lock_point.get();
  if (s == nullptr || lp == nullptr) return 0;
  const Vec4 L = *lp;
  // The heading from the player to the lock point is the line that enemies are judged against,
  // both when choosing and when pulling back.
  const int32_t A = obj_angle_to_point(player, L.x, L.z);
  float best = pl01_grapple_hold_start(point);
  bool found = false;
  each_enemy_volume([&](HitVolume* v, GameObject* o) {
    const Vec4& c = v->world_start;
    float d = distance3(L, c);
    // Enemies off that line must be within 300 of the point and count as 400 farther. At equal
    // priority, one on the line at 500 beats one off it at 150, which counts as 550.
    if (angle_turn_step(angle_of_points(L.x, L.z, c.x, c.z), A, kAimSide) != 0) {
      if (d > kOffLineRange) return;
      d += kOffLineAdded;
    }
    d += priority_bonus(o->target_class);
    if (d < best && segment_clear(L, c, kLineMask)) {
      // Holds the enemy's centre for now; the steps after the search move it to the final landing
      // point.
      s->land_override = c;
      best = d;
      found = true;
    }
  });
  if (!found) return 0;

  // Pulled back 150 toward the player (or on past the point), short of any wall.
  Vec4& land = s->land_override;
  const Vec4 u = unit_or_zero(
      Vec4{land.x - player->position.x, land.y - player->position.y, land.z - player->position.z});
  const Vec4 D{u.x * kPullBack, u.y * kPullBack, u.z * kPullBack, 0.0f};
  const bool ahead = angle_turn_step(angle_of_points(L.x, L.z, land.x, land.z), A, kAimSide) == 0;
  // With the player at x 0 and the point at 300, an enemy at 500 lies ahead and gives a landing at
  // 350. An enemy at 200 lies before the point, so the shift is added and the landing is 350 as
  // well.
  const Vec4 E = ahead ? Vec4{land.x - D.x, land.y - D.y, land.z - D.z, land.w}
                       : Vec4{land.x + D.x, land.y + D.y, land.z + D.z, land.w};
  Vec4 hit;
  if (segment_clear(land, E, kWallMask, &hit)) {
    land = E;
  } else {
    const Vec4 to{hit.x - land.x, hit.y - land.y, hit.z - land.z, 0.0f};
    const float len = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    // A wall hit on the landing point itself keeps the point.
    if (len > 0.0f) {
      // The factor comes to 0.9, so a wall 100 along the shift stops the landing at 90.
      const float k = kWallKeep * len / len;
      land = Vec4{land.x + to.x * k, land.y + to.y * k, land.z + to.z * k, land.w};
    }
  }

  // The player's own height serves as the floor when the probe finds none.
  float floor = player->position.y;
  if (CollisionWorld* world = collision_world()) {
    CollisionBody* body = &world->probe;
    // Probed after the shift and the wall test, because the floor is needed under the final x and
    // z.
    collision_probe_set_vertical(body, 200.0f, -600.0f, &land);
    float h = 0.0f;
    Vec4 plane;
    if (collision_probe_floor(body, world, &h, &plane) > 0) floor = h;
  }
  land.y = floor;
  // Set last, when land_override is complete, since pl01_jump_target reads it as soon as this bit
  // is on.
  b->lockon_flags |= kLockJumpAttack;
  return 1;
}

GameObject* pl01_grapple_candidate(GameObject*) {
  const Pl01State* s = pl01_state();
  GameObject* o = s ? s->grapple_candidate.get() : nullptr;
  // The candidate may have gone since the search stored it, so it is checked again on each
  // request.
  return o != nullptr && obj_is_valid(o) ? o : nullptr;
}

// The first search that succeeds ends the call, so requests behind it keep their bits for a later
// call. A search that ran and failed has already used up its own bit.
int32_t pl01_lock_hooks(GameObject* player) {
  if (player == nullptr || player->kind != 1) return 0;
  if (pl_block_of(player)->weapon_kind == kNoHookWeapon) return 0;
  if (pl01_grapple_aim(player)) return 1;
  if (pl01_grapple_search(player)) return 1;
  if (pl01_special_lock(player)) return 1;
  return pl01_enemy_point_search(player);
}
