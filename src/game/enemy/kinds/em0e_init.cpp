// em0e's set-up, its draw and extra callbacks, its strike window and its block.
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/fx06_world.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/kinds/em0e_internal.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"

namespace {

// Sets up an em0e and holds the callbacks it registers. em0e_init takes the extra work as the
// enemy's block, then prepares body, volumes, hit effects, first think and state, and the body's
// glow. On later frames em0e_extra scales the model's root and keeps the unscaled height in the
// block, from which em0e_main takes it back. The other files reach the block through em0e_work,
// which may return null, or through em0e::work, which does not.
constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint32_t kCollNoFloor = 0x1;
// The block first, then the collision body.
constexpr uint32_t kBodyOffset = 192;
// The block must end before the collision body begins, since both share one piece of extra work.
static_assert(sizeof(Em0eWork) <= kBodyOffset);
static_assert(kBodyOffset + sizeof(CollisionBody) <= 368, "the class-2 extra work holds both");

constexpr KindMotionBinding kBinding{0xffe0f, 0x1ff, 0, uint32_t(-511), 3};
constexpr KindBody kBody{kBodyOffset, 50.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x1f001100,
                         50.0f,       150.0f};
constexpr KindVolume kVolumes[2] = {
    {7, {0.0f, 10.0f, 0.0f, 1.0f}, 23.0f, 0},
    {5, {0.0f, -25.0f, 0.0f, 1.0f}, 30.0f, 0x80000000},
};

// The lists below name these entries by index, so the order matters: entry 17 is the {1, 2, 14}
// one, and kLimb6 runs 1, 17, 2. New entries belong at the end.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 24},  {1, kFxAlone, 16},  {2, kFxAlone, 10},  {3, kFxAlone, 16},
    {4, kFxAlone, 10},  {5, kFxAlone, 0},   {6, kFxAlone, 24},  {7, kFxAlone, 16},
    {8, kFxAlone, 0},   {9, kFxAlone, 16},  {10, kFxAlone, 8},  {11, kFxAlone, 8},
    {12, kFxAlone, 6},  {13, kFxAlone, 16}, {14, kFxAlone, 8},  {15, kFxAlone, 8},
    {16, kFxAlone, 6},  {1, 2, 14},         {3, 4, 14},         {0, 10, 16},
    {10, 11, 8},        {11, 12, 7},        {0, 14, 16},        {14, 15, 8},
    {15, 16, 7},
};
// Marks inside the lists, not point indices: G parts one group from the next and E closes the
// list.
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0,  6,  7,  1,  17, 2,  3,  18, 4,  19, 10,
                            20, 11, 21, 12, 22, 14, 23, 15, 24, 16, E};
constexpr uint8_t kOutward[] = {0, G, 6,  1,  3, 19, 22, G,  7,  17, 18, 10, 14, G, 2, 4,
                                20, 23, G, 11, 15, G,  21, 24, G, 12, 16, E};
constexpr uint8_t kInward[] = {12, 16, G, 21, 24, G, 11, 15, G, 20, 23, 2, 4, G,  10, 14,
                               7,  17, 18, G, 19, 22, 6, 1,  3, G,  0,  E};
constexpr uint8_t kLimb4[] = {10, 20, 11, 21, 12, E};
constexpr uint8_t kLimb5[] = {14, 23, 15, 24, 16, E};
constexpr uint8_t kLimb6[] = {1, 17, 2, E};
constexpr uint8_t kLimb7[] = {3, 18, 4, E};

const KindFxSource kHitFx{
    {21, 7, 7, 6},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {},
    {0, 0, 0, 0},
};
KindFxCache g_fx;

Em0eWork g_spare{};

}  // namespace

namespace em0e {

Em0eWork& work(GameObject* o) {
  if (Em0eWork* w = em0e_work(o)) return *w;
  DbgReportOnce("em0e without its block", o != nullptr ? o->kind : -1);
  g_spare = Em0eWork{};
  return g_spare;
}

uint32_t rnd() { return rand_int32(); }
double rnd_real() { return rand_real2(); }

}  // namespace em0e

// The block is read as an Em0eWork only for class 2 and this kind, because another enemy's
// kind_work may hold something else. Null objects are accepted.
Em0eWork* em0e_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || o->kind != kEm0eKind) return nullptr;
  return emu::cptr<Em0eWork>(enemy_of(o)->kind_work).get();
}

void em0e_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->frame_hook = obj_code_register(em0e_draw_cb);
  e->extra_cb = obj_code_register(em0e_extra);
  e->strike_window_cb = enemy_window_cb_register(em0e_strike_window);
  e->hit_state = 0;
  e->coll_flags = kCollNoFloor;
  e->flags |= kObjStepsAlways;
  kind_bind_motion(e, kBinding);
  if (uint8_t* extra = e->extra_work.get()) {
    // Must come before the clearing below, which finds the block through kind_work.
    e->kind_work = emu::to_addr(extra);
    *em0e_work(e) = Em0eWork{};
  }
  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, 50.0f, 150.0f, 5.0f, 150.0f);
  kind_volumes_setup(e, kVolumes, 2);
  kind_hit_fx_set(e, kHitFx, g_fx);
  e->busy = 0;
  enemy_think_set(e, 0);
  enemy_state_set(e, 0);
  // Without a player the target is left as it is; the think looks for one when it finds none.
  if (GameObject* player = obj_player()) {
    e->target = player;
    e->target_point = &player->position;
  }
  // Comes last, when the enemy is otherwise set up.
  em0e_fx_body(e);
}

void em0e_release(GameObject* o) {
  if (o == nullptr || o->kind != kEm0eKind || o->class_id != 2) return;
  // The accumulator is shared, so it is cleared only when this enemy is the one absorbing.
  if (fx06_absorber() == o) g_EffectManager.work.accumulator = 0;
}

void em0e_draw_cb(GameObject* o) { kind_volumes_refresh(o); }

void em0e_extra(GameObject* o) {
  Model* m = o->model.get();
  Em0eWork* w = em0e_work(o);
  if (m == nullptr || w == nullptr) return;
  // Saved before the scaling. With a scale.y of 0.5 a height of 200 is drawn at 100, and the next
  // em0e_main puts the 200 back; without it the height would shrink again each frame.
  w->saved_root_y = m->root.row[3].y;
  const float s[3] = {o->scale.x, o->scale.y, o->scale.z};
  // Each axis row is stretched by its own factor. Of the position only the height is scaled, so x
  // and z stay put.
  for (int r = 0; r < 3; ++r) {
    m->root.row[r].x *= s[r];
    m->root.row[r].y *= s[r];
    m->root.row[r].z *= s[r];
  }
  m->root.row[3].y *= o->scale.y;
}

uint8_t em0e_strike_window(GameObject* o) {
  constexpr uint32_t kModeChallenge = 0x1000;
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  // Open to a player of kind 4 or below, except 3, outside challenge mode, with the window flag
  // set and an enemy that is not strong.
  if (player != nullptr && !(g_System.state_b & kModeChallenge) && player->kind != 3 &&
      player->kind <= 4 && enemy_player_window_flag(player) && !(e->kind_flags & kKindStrong))
    return kWindowStrike;
  // A caught enemy can be struck whatever the tests above say.
  return (e->signal_flags & kEm0eCaught) ? kWindowStrike : kWindowNone;
}
