// What a death counts. Apart from the death's start, so that a test can record that in its place.
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_set.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"

namespace {
constexpr uint32_t kKindNotCounted = 0x400;
constexpr uint32_t kFlagFinish = 0x2;
}  // namespace

void enemy_death_record(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  enemy_set_death_delay();
  enemy_mark_defeated(e);
  if (!(e->kind_flags & kKindNotCounted))
    if (GameObject* player = obj_player()) pl_count_kill(player, (hit_flags(e) & kFlagFinish) != 0);
}
