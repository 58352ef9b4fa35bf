// Making enemies: one from a placement record or from a set entry at a point, with the parts of
// its kind; copies for the split death; the challenge's placements.
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_task.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_set_internal.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/loader/loader.h"
#include "game/menu/challenge.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"
#include "game/stage/area_state.h"

// Each row adds one part to a kind: the kind, the part kind, the part's key and whether its model
// is built. Several rows give several parts, so kind 0x1d gets five, with keys 0 to 4. A kind with
// no row has no parts. equip() walks until kEquipEnd, so that row must stay last.
const EnemyEquipRow EnemyEquipList[kEnemyEquipRows] = {
    {0x00, 0xa0, 0, 1},   {0x01, 0xa4, 0, 0}, {0x03, 0xac, 0, 1}, {0x04, 0xb0, 0, 0},
    {0x04, 0xb0, 1, 0},   {0x1f, 0xb0, 0, 0}, {0x1f, 0xb0, 1, 0}, {0x05, 0xb4, 0, 1},
    {0x06, 0xb8, 0, 1},   {0x06, 0xb9, 1, 0}, {0x08, 0xec, 0, 0}, {0x08, 0xec, 1, 0},
    {0x08, 0xed, 2, 0},   {0x09, 0xca, 0, 0}, {0x0a, 0xc4, 0, 1}, {0x0a, 0xc5, 0, 1},
    {0x0b, 0xb6, 0, 0},   {0x0b, 0xb6, 1, 0}, {0x0b, 0xb7, 2, 0}, {0x10, 0xb6, 0, 0},
    {0x10, 0xb6, 1, 0},   {0x10, 0xb7, 2, 0}, {0x0c, 0xe8, 0, 0}, {0x0d, 0xce, 0, 0},
    {0x0d, 0xce, 1, 0},   {0x0f, 0xe2, 0, 0}, {0x11, 0xf0, 0, 0}, {0x13, 0xe0, 0, 1},
    {0x14, 0xd0, 0, 1},   {0x15, 0xd4, 0, 1}, {0x16, 0xd6, 0, 0}, {0x17, 0xf4, 0, 0},
    {0x18, 0xf4, 0, 0},   {0x19, 0xc0, 0, 1}, {0x19, 0xc1, 1, 1}, {0x1a, 0xe4, 0, 1},
    {0x1a, 0xe6, 0, 0},   {0x1b, 0xc8, 0, 0}, {0x1b, 0xc8, 1, 0}, {0x1c, 0x90, 0, 1},
    {0x1d, 0x98, 0, 1},   {0x1d, 0x99, 1, 0}, {0x1d, 0x99, 2, 0}, {0x1d, 0x99, 3, 0},
    {0x1d, 0x99, 4, 0},   {0x20, 0xb4, 0, 1}, {0x20, 0xb5, 1, 0}, {0x25, 0xe1, 0, 0},
    {0x28, 0xd8, 0, 1},   {0x29, 0xaa, 0, 1}, {0x29, 0xaa, 1, 1}, {0x29, 0xaa, 2, 1},
    {0x2b, 0xbc, 0, 1},   {0x2d, 0xba, 0, 1}, {0x2d, 0xb9, 1, 0}, {0x2e, 0xdd, 0, 1},
    {0x31, 0xad, 0, 1},   {0x32, 0xa4, 0, 0}, {0x32, 0xa4, 1, 0}, {0x33, 0xdb, 0, 1},
    {kEquipEnd, 0, 0, 0},
};

namespace {

constexpr uint8_t kSpawnModeGroup = 2;
constexpr uint32_t kGroupMatchesMax = 16;
constexpr uint32_t kStaticKindsMax = 10;
constexpr uint32_t kCloneKindFlag = 0x2;

// The variant is stored in sub after creation. Returns null when no object can be made.
EnemyObject* make_enemy(uint8_t kind, uint8_t variant) {
  GameObject* o = obj_create(ObjectCreateParams{2, kind, 0, 1, 0, 0, kCreateBuildModel});
  if (o == nullptr) return nullptr;
  EnemyObject* e = enemy_of(o);
  e->sub = variant;
  return e;
}

// The kind's parts, each in a child slot with its key; false (and every part made undone) when
// one cannot be made.
bool equip(EnemyObject* e) {
  // The whole table is walked, so the rows of one kind need not stand together.
  for (const EnemyEquipRow* row = EnemyEquipList; row->kind != kEquipEnd; ++row) {
    if (row->kind != e->kind) continue;
    // The row's parameter says whether the part comes with its model.
    const uint32_t flags = row->param != 0 ? kCreateBuildModel : 0;
    PartObject* p = part_create(e, row->part_kind, 0, 1, 0, 0, flags);
    if (p == nullptr) return false;
    p->part_key = row->key;
  }
  return true;
}

// Parts go before their owner, and each object's hit volumes are detached before it is destroyed.
void undo(EnemyObject* e) {
  for (auto& child : e->children) {
    if (GameObject* c = child.get()) {
      hit_volume_detach_all(c);
      obj_destroy(c);
    }
    child = nullptr;
  }
  hit_volume_detach_all(e);
  obj_destroy(e);
}

void bind_routines(EnemyObject* e) {
  EnemyKindCodes codes{};
  if (!enemy_kind_routine(e->kind, &codes)) return;  // the set-up reports and frees it
  e->first_call = codes.init;
  e->per_frame = codes.main;
  e->post_hook = codes.extra;
}

// Gives back a complete enemy or null: when a part fails, undo() destroys the enemy with the parts
// already made, so callers have nothing to clean up.
EnemyObject* create_equipped(uint8_t kind, uint8_t variant) {
  EnemyObject* e = make_enemy(kind, variant);
  if (e == nullptr) return nullptr;
  if (!equip(e)) {
    undo(e);
    return nullptr;
  }
  bind_routines(e);
  return e;
}

void place_at(EnemyObject* e, float x, float y, float z, int16_t yaw) {
  e->position = Vec4{x, y, z, 1.0f};
  // Both positions start equal, so the jump to the starting place does not count as movement.
  e->prev_position = e->position;
  e->angles.y = yaw;
}

// Null when no lists are loaded or the challenge number is past their count; the two callers
// answer this differently.
const EnemyPlacement* challenge_list() {
  const EnemySetData& d = enemy_set_data();
  const uint32_t n = g_Challenge.challenge_number;
  if (d.challenge_lists == nullptr || n >= d.challenge_list_count) return nullptr;
  return d.challenge_lists[n];
}

}  // namespace

EnemyObject* enemy_set_place_one(const EnemyPlacement& p) {
  EnemyObject* e = create_equipped(p.kind, p.variant);
  if (e == nullptr) return nullptr;
  e->spawn_mode = p.spawn_mode;
  e->drop_index = 0;
  place_at(e, p.x, p.y, p.z, p.yaw);
  e->placed_flags = 1;
  e->defeat_id = 255;
  return e;
}

EnemyObject* enemy_set_create_entry(const EnemySetEntry& entry, const EnemySetPoint& point) {
  // Only the low four bits of the entry's variant reach the enemy: 0x23 gives variant 3.
  EnemyObject* e = create_equipped(entry.kind, entry.variant & 0xf);
  if (e == nullptr) return nullptr;
  e->defeat_id = entry.defeat_id;
  e->spawn_mode = entry.spawn_mode;
  e->place_param = entry.set_param;
  e->drop_index = entry.drop_index;
  place_at(e, float(point.x), float(point.y), float(point.z), point.yaw);
  e->placed_flags = 0;
  return e;
}

// Makes a copy with variant 0 and without the kind's parts, since it goes through make_enemy() and
// not create_equipped(). The routines are copied from the original, so the set-up does not look
// them up again when either of the first two is set.
EnemyObject* enemy_clone(GameObject* o) {
  EnemyObject* from = enemy_of(o);
  EnemyObject* e = make_enemy(from->kind, 0);
  if (e == nullptr) return nullptr;
  e->first_call = from->first_call;
  e->per_frame = from->per_frame;
  e->post_hook = from->post_hook;
  e->position = e->prev_position = from->position;
  e->angles.y = from->angles.y;
  // Has to precede enemy_routine_init(), which tests kind_flags and only adds bits to them.
  e->kind_flags |= kCloneKindFlag;
  e->placed_flags = 0;
  // Run here directly, so the copy is set up before this function goes on; the fields written
  // below would otherwise be overwritten by it.
  enemy_routine_init(e);
  // The set-up resets drop_done to 0, so it is set afterwards; enemy_dying_step() then makes no
  // feet drop for the copy.
  e->drop_done = 1;
  obj_lod_set(e, 0);
  // The copy takes over the blow that hit the original: its flags, attribute, id and the
  // attacker's position.
  e->last_hit.attack_flags = from->last_hit.attack_flags;
  e->hit_attr = from->hit_attr;
  e->last_hit.attack_id = from->last_hit.attack_id;
  e->last_hit.attacker_position = from->last_hit.attacker_position;
  Model* to = e->model.get();
  const Model* src = from->model.get();
  if (to && src) {
    // The smaller joint count bounds the copy, so neither matrix array is overrun: 7 and 5 joints
    // copy 5.
    const uint32_t n = to->joint_count < src->joint_count ? to->joint_count : src->joint_count;
    for (uint32_t j = 0; j < n; ++j) *model_world_matrix(to, j) = *model_world_matrix(src, j);
  }
  if (MotionController* c = e->motion_links.motion_current.get()) motion_ops(c).begin_frame(c);
  return e;
}

// Loads the kinds of the challenge list, then places its group 0. Returns 1 also when there is no
// list, and 0 as soon as an enemy cannot be made. It sleeps while the loader is busy, so it has to
// run inside a task.
int32_t enemy_set_place_static_now() {
  const EnemyPlacement* list = challenge_list();
  if (list == nullptr) return 1;
  uint8_t kinds[kStaticKindsMax];
  uint32_t n = 0;
  for (const EnemyPlacement* p = list; p->area != kPlacementEnd && n < kStaticKindsMax; ++p) {
    // Only the first n bytes are searched, so the unwritten rest of the array is not read and each
    // kind is noted once.
    if (std::memchr(kinds, p->kind, n) != nullptr) continue;
    kinds[n++] = p->kind;
  }
  // Kinds of all groups are requested, not only group 0, up to ten distinct ones.
  for (uint32_t i = 0; i < n; ++i) enemy_set_request_kind(kinds[i]);
  while (loader_busy()) task_sleep(1);
  for (const EnemyPlacement* p = list; p->area != kPlacementEnd; ++p) {
    if (p->sub_group != 0) continue;
    EnemyObject* e = enemy_set_place_one(*p);
    if (e == nullptr) return 0;
    e->place_param = p->event;
  }
  return 1;
}

// Places enemies of the current emset group and returns how many, or 0 when there is no list, no
// match or an enemy cannot be made. At most 16 matching placements are considered.
int32_t enemy_set_spawn_group(int32_t count) {
  const EnemyPlacement* list = challenge_list();
  if (list == nullptr) return 0;
  const EnemyPlacement* matches[kGroupMatchesMax];
  uint32_t m = 0;
  for (const EnemyPlacement* p = list; p->area != kPlacementEnd && m < kGroupMatchesMax; ++p)
    if (p->sub_group == g_AreaState.emset) matches[m++] = p;
  if (m == 0) return 0;
  // With 5 matches, a count of 3 makes three random picks, while -1 or 8 places all five once. A
  // count of 0 is a draw of none.
  const bool draw = count >= 0 && uint32_t(count) < m;
  const uint32_t made_max = draw ? uint32_t(count) : m;
  int32_t made = 0;
  for (uint32_t i = 0; i < made_max; ++i) {
    // Picks are independent, so one placement can come up more than once.
    const EnemyPlacement* p = draw ? matches[rand_int32() % m] : matches[i];
    EnemyObject* e = enemy_set_place_one(*p);
    if (e == nullptr) return 0;
    e->place_param = p->event;
    // Replaces the spawn mode that enemy_set_place_one() took from the placement.
    e->spawn_mode = kSpawnModeGroup;
    ++made;
  }
  return made;
}
