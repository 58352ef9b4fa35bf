/*
 * Holds the helpers that the kind's other code leans on: masked difficulty and random draws, tests
 * of the gone parts, the half turn, the trails and access to the work block. The kind_bits field
 * records which parts are gone, and apply_part_groups turns it into what the model shows, so it
 * must run after the bits change.
 */
#include "base/rand.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/record/game_record.h"

namespace em00 {

namespace {
// The model's groups of the two breakable parts.
constexpr uint32_t kGroupFirstPart = 4, kGroupSecondPart = 5;
constexpr uint8_t kTrailJoint = 25;
constexpr uint32_t kTrailCategory = 0x40000080;
constexpr uint8_t kTrailFirstKind = 0, kTrailSecondKind = 1;
constexpr uint16_t kTrailFirstWidth = 64, kTrailSecondWidth = 1536;
constexpr int32_t kHalfTurn = 2048;
}  // namespace

// The mask keeps the value in 0-3, fit to index the four guard values.
uint8_t difficulty() { return game_record().difficulty & 3; }
uint32_t r16() { return rand_int32() & 15; }
bool first_gone(const GameObject* o) {
  return static_cast<const EnemyObject*>(o)->kind_bits & kEm00FirstGone;
}
bool second_gone(const GameObject* o) {
  return static_cast<const EnemyObject*>(o)->kind_bits & kEm00SecondGone;
}

// A turn is 4096 units, so yaw 3000 becomes 5048 and wraps to 952.
void turn_round(GameObject* o) { obj_set_yaw_matrix(o, (o->angles.y + kHalfTurn) & 0xfff); }

// Sets both groups from the bits each time, so repeating the call does no harm.
void apply_part_groups(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  const uint8_t bits = enemy_of(o)->kind_bits;
  if (bits & kEm00FirstGone)
    model_hide_group(m, kGroupFirstPart);
  else
    model_show_group(m, kGroupFirstPart);
  if (bits & kEm00SecondGone)
    model_hide_group(m, kGroupSecondPart);
  else
    model_show_group(m, kGroupSecondPart);
}

void start_second_trails(GameObject* o) {
  const Vec4 offset{0.0f, 0.0f, 6.7f, 0.0f};
  fx10_spawn_trail(o, kTrailFirstKind, kTrailJoint, kTrailFirstWidth, kTrailCategory, &offset);
  fx10_spawn_trail(o, kTrailSecondKind, kTrailJoint, kTrailSecondWidth, kTrailCategory, &offset);
}

}  // namespace em00

Em00Work* em00_work(GameObject* o) {
  // The class test must come before the cast, since kind_work is an enemy field.
  if (o == nullptr || o->class_id != 2) return nullptr;
  return emu::cptr<Em00Work>(enemy_of(o)->kind_work).get();
}
