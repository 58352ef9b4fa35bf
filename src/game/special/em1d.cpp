// em1d's frame: its init, main, body step, the step before each think and its kind program.
#include "game/special/em1d.h"

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_trail.h"
#include "game/camera/camera_hooks.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_object.h"
#include "game/loader/loader.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/pl00_boost.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/em1d_act_internal.h"
#include "game/special/em1d_internal.h"
#include "game/special/kind_program.h"
#include "game/special/special_link.h"

namespace {

// Sets up em1d and ties its behaviour to the shared kind program. em1d_init() prepares the body,
// hit volumes, kind work, strands and loop sound, and does nothing without extra work. After that
// em1d_main() hands the enemy to the program runner with kProgram, whose tables and hooks lead to
// the think phases, the actions and the per-frame upkeep here. The loop sound and the last hit
// result are file globals, so they belong to the file and not to one enemy.
constexpr uint16_t kObjStepsAlways = 0x6;
constexpr uint16_t kObjShown = 0x42;
constexpr uint8_t kLockStanding = 3;
constexpr uint32_t kSceneNoPreset = 0x40000000;
constexpr uint8_t kMinionKind = 0x30;
constexpr uint32_t kLoopSound = 0x1306080f, kLoopSecond = 0x1406080f;
constexpr Vec4 kSphere{110, 290, 0, 1}, kSphereOffset{0, 0, 0, 1};
constexpr int32_t kSphereFrames = 16;
constexpr float kReleaseDistance = 300.0f;

struct VolumeRow {
  uint8_t joint;
  float radius;
  Vec4 point;
  uint32_t flags;
};
// The row number is the hit volume's index. Each row's single point and radius serve as both ends
// of the volume, which makes it a sphere.
constexpr VolumeRow kVolumes[kEm1dVolumes] = {
    {10, 40.0f, {0, -10, 0, 1}, 0x80000000},
    {12, 38.0f, {0, 10, -8, 1}, 0},
    {1, 25.0f, {0, -50, 0, 1}, 0},
    {5, 25.0f, {0, -50, 0, 1}, 0},
};
constexpr int32_t kPrefetch[] = {88, 89, -1};

// The previous frame's event word sounds these, at joint 0.
constexpr struct {
  uint32_t bit, sound;
} kCueSounds[4] = {{0x80, 0x1b001d02}, {0x40, 0x1c001d02}, {0x20, 0x1d001d02}, {0x10, 0x1e001d02}};
constexpr uint32_t kEventLanding = 0x800000, kEventKnockdownsAgain = 0x2;

uint32_t g_loop_sound = 0;

// Returns a pointer into the live root matrix, or to the object's position without a model, not a
// copy of the point.
const Vec4* model_origin(EnemyObject* e) {
  Model* m = e->model.get();
  return m != nullptr ? &m->root.row[3] : &e->position;
}

void loop_request(EnemyObject* e, uint32_t flags) {
  se_request(g_loop_sound, 1, model_origin(e), flags, 0, 0, 0);
}

// Steps 2 and 3 of the main: the camera preset once, the minions' recount and command timer.
int32_t counters(EnemyObject* e) {
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return 1;
  if (!(state_word_a() & kSceneNoPreset) && !(w->em1d_flags & kEm1dPreset)) {
    // The flag is set before the camera is looked up, so the preset is tried once even if there is
    // no camera.
    w->em1d_flags |= kEm1dPreset;
    if (Camera* c = cam_game_camera()) cam_preset_view(c);
  }
  w->minion_count = uint8_t(obj_count(2, kMinionKind, 0));
  w->minion_running = 0;
  if (w->command_timer != 0) --w->command_timer;
  return 0;
}

// busy 2 is released only in a frame whose hit handler started nothing.
bool g_reacted = false;
int32_t hit_handler(EnemyObject* e) {
  const int32_t reacted = em1d_hit_handler(e);
  g_reacted = reacted != 0;
  return reacted;
}
// Reads what the latest hit_handler() call left in g_reacted. The distance must be below 300;
// exactly 300 does not release.
int32_t release(EnemyObject* e) {
  return !g_reacted && e->target_distance < kReleaseDistance ? 1 : 0;
}

void post(EnemyObject* e) {
  Em1dWork* w = em1d_work(e);
  const uint32_t prev = em1d::prev_event(e);
  const Vec4 at = joint_world_point(e, 0);
  for (const auto& c : kCueSounds)
    if (prev & c.bit) se_request(c.sound, int32_t(emu::to_addr(e)), &at, 0, 0, 0, 0);
  if (prev & kEventLanding) em1d::landing_impact(e);
  if (prev & kEventKnockdownsAgain) w->em1d_flags &= ~kEm1dNoKnockdown;
  // Requested again with the update flag on each call, so the loop's position keeps up with the
  // moving model.
  if (g_loop_sound != 0) loop_request(e, kSeUpdate);
}

// States 2 and 3 stand still while the hit stop runs.
void state_frozen_in_hitstop(EnemyObject* e);

// The four think entries are the same function. em1d_think() then chooses among kPhases through
// kind_think_sub_run().
constexpr KindStep kThink[4] = {em1d_think, em1d_think, em1d_think, em1d_think};
constexpr KindStep kPhases[3] = {em1d_think_phase0, em1d_think_phase1, em1d_think_phase2};
constexpr KindStep kIdle[1] = {em1d::act_idle};
constexpr KindStep kWalk[1] = {em1d::act_walk};
// Sub-state 0 selects by parameter and sub-state 1 runs a chain. attack_select() moves to the
// second by setting state 2, sub-state 1, so this order matters.
constexpr KindStep kAttack[2] = {em1d::attack_select, em1d::act_chain};

const KindProgram kProgram = [] {
  KindProgram p;
  p.kind = kEm1dKind;
  p.think = KindTable(kThink);
  p.think_sub = KindTable(kPhases);
  for (uint32_t s : {0u, 4u, 6u, 7u, 8u}) p.sub_states[s] = KindTable(kIdle);
  p.sub_states[1] = KindTable(kWalk);
  p.sub_states[2] = KindTable(kAttack);
  p.sub_states[3] = KindTable(em1d::kReactions);
  p.sub_states[5] = KindTable(em1d::kSpecials);
  p.states[2] = p.states[3] = state_frozen_in_hitstop;
  p.counters = counters;
  p.hit_handler = hit_handler;
  p.release = release;
  p.before_think = em1d_think_prepare;
  p.post = post;
  return p;
}();

// Defined after kProgram because each needs the other: the program stores this function's address,
// and the function passes the program on.
void state_frozen_in_hitstop(EnemyObject* e) {
  if (e->hit_stop == 0) kind_sub_state_run(e, kProgram);
}

int32_t damage_cb(GameObject* o, int32_t damage) { return em1d_damage_callback(o, damage); }

}  // namespace

uint32_t em1d_loop_sound() { return g_loop_sound; }

// 1 starts the first loop, 2 stops the current one and starts the second, -1 stops it and clears
// the id. Other values only refresh a loop that is already set.
void em1d_loop_sound_set(EnemyObject* e, int32_t n) {
  if (n == 1) {
    g_loop_sound = kLoopSound;
    loop_request(e, 0);
  } else if (n == 2) {
    se_stop(g_loop_sound, 1);
    g_loop_sound = kLoopSecond;
    loop_request(e, 0);
  } else if (n == -1) {
    se_stop(g_loop_sound, 1);
    g_loop_sound = 0;
    return;
  }
  if (g_loop_sound != 0) loop_request(e, kSeUpdate);
}

void em1d_think(EnemyObject* e) { kind_think_sub_run(e, kProgram); }

void em1d_think_prepare(EnemyObject* e) {
  Em1dWork* w = em1d_work(e);
  if (w == nullptr) return;
  // Puts the standing sphere back over 16 frames when a leap ended before it could do so itself;
  // the leap leaves this flag set while its smaller sphere is in use.
  if (w->em1d_flags & kEm1dSphereMoved) {
    w->em1d_flags &= ~kEm1dSphereMoved;
    collision_sphere_set(e, 0, kSphere, kSphereFrames);
    collision_sphere_set_aux(e, 0, kSphereOffset, kSphereFrames);
  }
  // Drops the upper 16 flag bits before each think. A flag that has to last longer must lie in the
  // lower half.
  w->em1d_flags &= 0xffff;
  e->trail_flags = 0;
}

void em1d_body_step(GameObject* o) {
  strands_update();
  // The volumes are switched on or off anew each time, before their update, so nothing else has to
  // restore them when no_hit_frames runs out.
  if (enemy_of(o)->no_hit_frames != 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}

int32_t em1d_grab_refuse(GameObject*) { return 0; }

void em1d_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em1dLayout* l = em1d_layout(e);
  if (l == nullptr) return;
  Model* model = e->model.get();
  // The mask keeps the index within the four difficulty rows.
  const Em1dDifficulty& d = kEm1dDifficulty[game_record().difficulty & 3];

  // 1.
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = kLockStanding;
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= uint16_t(~kObjShown);

  // 2.
  e->frame_hook = obj_code_register(em1d_body_step);
  e->grab_cb = enemy_grab_cb_register(em1d_grab_refuse);
  e->damage_cb = enemy_damage_cb_register(damage_cb);

  // 3.
  if (MotionController* c = e->motion_links.motion_current.get()) {
    if (model != nullptr) motion_bind_model(c, model, 0x8400f9);
    // The kind is tested before the cast, since only a controller of kind 1 is treated as having
    // layers.
    if (c->kind == 1)
      motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, uint32_t(-1), uint32_t(-1),
                           uint32_t(-1));
    motion_set_joint_masks(c, 0x1ff, 0, 0xfffffe01, 3);
    c->flags |= 0x20;
  }

  // 4.
  CollisionBody* body = &l->body;
  collision_body_init(body, 110.0f, 290.0f, 0.0f, &e->position);
  collision_probe_set_vertical(body, 170.0f, -200.0f, &e->position);
  collision_probe_set_owner(body, emu::to_addr(o));
  collision_set_mask(body, 0x1f001100);
  // The object keeps a pointer into its own extra work, so the layout must stay in place as long
  // as the body is used.
  e->body = body;
  Vec4 size = kSphere;
  collision_sphere_add(e, &size, model != nullptr ? &model->root : nullptr, &kSphereOffset);

  // 5.
  for (uint32_t i = 0; i < kEm1dVolumes && i < e->hit_volume_count; ++i) {
    const VolumeRow& v = kVolumes[i];
    const Mat4* frame = model != nullptr && v.joint < model->joint_count
                            ? model_world_matrix(model, v.joint)
                            : nullptr;
    hit_volume_setup(e, i, 1, 1, frame, v.radius, &v.point, v.radius, &v.point, 0, v.flags);
  }
  hit_volume_activate_all(e);

  // 6, 7.
  em1d_effect_block(e, l);
  effect_overlay_for_character(2, kEm1dKind, 0);

  // 8.
  e->hp = e->hp_max = d.hp;
  e->busy = 0;
  enemy_think_set(e, 1);

  // 9.
  l->work = Em1dWork{};
  // Set after the work is cleared, because 0 is a real command code: the roar's first command row
  // uses it.
  l->work.command_taken = kEm1dNoCommand;
  l->work.minion_reserve = d.minion_reserve;
  l->part_fields = Em1dPartFields{};
  e->kind_work = emu::to_addr(&l->work);

  // 10.
  for (uint8_t slot = 2; slot <= 4; ++slot)
    if (GameObject* part = e->children[slot].get()) part->number = uint8_t(slot - 1);

  // 11.
  strands_init();
  strands_on();
  strands_set_scale(0.25f);
  strands_reinit();

  // 12, 13.
  loader_next_area_read(kPrefetch);
  if (GameObject* pl = obj_player()) pl_clear_flag_40000(pl);
  if (const auto fade = special_link().colour_fade) fade(1, 0);

  // 14.
  em1d_loop_sound_set(e, 1);
}

void em1d_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }
