// The retarget after the item throw: a new lock on the best-placed enemy, else stage object,
// scored by facing, nearness and lock priority, and seen from the player.
#include "base/calc.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/pl00_boost.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace {

constexpr uint32_t kRetargetRequest = 0x1000;
constexpr uint32_t kPreferUnmarked = 0x80000;
constexpr uint32_t kVolumeLockable = 0x80000000, kVolumeStageOrAround = 0x60000000;
constexpr uint16_t kObjCollidable = 0x4;
constexpr uint8_t kClassEnemy = 2, kClassStage = 5;
constexpr uint8_t kKeptKind = 238;
constexpr uint32_t kEnemyMarked = 0x20;
// Indexed by target_class. The scan rejects class 0 before scoring, and classes of 5 and up get no
// adjustment.
constexpr int32_t kPriorityScore[5] = {-10000, -2000, -1000, 0, 2000};
constexpr float kNear = 2000.0f;

// Sums facing, nearness, class and mark. An enemy of class 3 within 512 of the facing and 800 away
// scores 1200 + 1200 + 0 = 2400, or 5400 when the mark bonus applies.
int32_t score_of(GameObject* player, const GameObject* o, const Vec4& p) {
  const int32_t off = obj_angle_off_point(player, p.x, p.z);
  int32_t s = off <= 512 ? 1200 : off <= 1024 ? 400 : 0;
  const float d = calc_vec_distance(player->position, p);
  if (d < kNear) s += int32_t(kNear - d);
  if (o->target_class < 5) s += kPriorityScore[o->target_class];
  if (o->class_id == kClassEnemy) {
    const bool marked = (pl_enemy_flag_word(o) & kEnemyMarked) != 0;
    const bool prefer_unmarked = (pl_block_of(player)->lockon_flags & kPreferUnmarked) != 0;
    // The bonus goes to marked enemies normally and to unmarked ones when the lock-on flag asks
    // for them.
    if (marked != prefer_unmarked) s += 3000;
  }
  return s;
}

int32_t scan(GameObject* player, uint8_t cls) {
  // Starting at 0 means a candidate needs a positive score to be taken at all; on equal scores the
  // earlier volume wins.
  int32_t best = 0;
  GameObject* candidate = nullptr;
  HitVolumePool* pool = hit_volume_pool();
  for (uint32_t i = 0; i < pool->active_count; ++i) {
    HitVolume* v = pool->active[i].get();
    if (v == nullptr || !(v->flags & kVolumeLockable) || (v->flags & kVolumeStageOrAround))
      continue;
    GameObject* o = v->owner.get();
    if (o == nullptr || o->class_id != cls || o->target_class == 0 || !(o->flags & kObjCollidable))
      continue;
    const int32_t s = score_of(player, o, v->world_start);
    // The sight line is tested only for a volume that would win, and a blocked one leaves the best
    // score untouched, so it can't shut out a lower one in view.
    if (s <= best || !pl_lock_line_clear(player, v->world_start)) continue;
    best = s;
    candidate = o;
  }
  if (candidate == nullptr) return 0;
  // A new lock counts only if it was both set and held.
  return pl_lockon_set(player, candidate, -1) && pl_lockon_hold(player) ? 1 : 0;
}

}  // namespace

int32_t pl00_retarget(GameObject* player) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  if (!(b->lockon_flags & kRetargetRequest)) return 0;
  // The request is used up before anything can fail, so each one gets a single attempt.
  b->lockon_flags &= ~kRetargetRequest;
  const GameObject* t = b->lockon_target.get();
  // A valid lock on a stage object of kind 238 is kept if it still holds; the answer is 0 because
  // no new lock was taken.
  if (pl_lockon_target_valid(player) && t && t->class_id == kClassStage && t->kind == kKeptKind &&
      pl_lockon_hold(player))
    return 0;
  // Stage objects are tried only when no enemy could be locked.
  if (scan(player, kClassEnemy)) return 1;
  return scan(player, kClassStage);
}
