// The claws, body volumes, spit and tongue of em25, em26, em27, em28 and em33.
#include "game/part/wpd8_wpe1.h"

#include "class/c_model.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wp_owner_keys.h"
#include "game/part/wpde_spawn.h"
#include "game/sound/sound_services.h"

namespace {

constexpr const char* kModule = "game\\part\\wpd8_wpe1";
constexpr uint8_t kHit = 2;
constexpr uint32_t kNoSound = 0xffffffff;
constexpr uint32_t kWindowA = 0x80000000, kWindowB = 0x8000000;
constexpr uint32_t kSegmentMask = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint32_t kOwnerSpitting = 0x4;  // the owner's actor flag while its spit may fly
constexpr int32_t kSpitLastFrame = 144;

// Rows by the owner's attack; rows 6-11 repeat rows 0-5.
constexpr AttackRecord kEm28Table[] = {
    {0, 8, 110, 8, 10, 3, 4, 2, 0, 0x14002802, 0, 0},
    {1, 4, 120, 10, 10, 2, 3, 1, 0, 0x15002802, 0, 0},
    {2, 8, 100, 6, 10, 2, 3, 1, 0, 0x14002802, 0, 0},
    {3, 3, 130, 9, 10, 2, 3, 1, 1, 0x14002802, 0, 0},
    {4, 5, 150, 12, 10, 3, 4, 2, 1, 0x1c002802, 0, 16},
    {5, 5, 60, 4, 10, 0, 1, 2, 0, 0x1b002802, 0, 16},
    {6, 8, 110, 8, 10, 3, 4, 2, 0, 0x14002802, 0, 0},
    {7, 4, 120, 10, 10, 2, 3, 1, 0, 0x15002802, 0, 0},
    {8, 8, 100, 6, 10, 2, 3, 1, 0, 0x14002802, 0, 0},
    {9, 3, 130, 9, 10, 2, 3, 1, 1, 0x14002802, 0, 0},
    {10, 5, 150, 12, 10, 3, 4, 2, 1, 0x1c002802, 0, 16},
    {11, 5, 60, 4, 10, 0, 1, 2, 0, 0x1b002802, 0, 16},
    {12, 5, 60, 4, 4, 0, 1, 2, 0, kNoSound, 0, 16},
    kAttackEnd,
};
constexpr AttackRecord kEm25Body[] = {{0, 5, 100, 0, 30, 0, 0, 1, 0, kNoSound, 0x1004, 16},
                                      kAttackEnd};
constexpr AttackRecord kEm26Joint[] = {{0, 8, 50, 0, 8, 4, 4, 1, 0, 0xb002602, 0xc, 16},
                                       kAttackEnd};
constexpr AttackRecord kEm27Tongue[] = {{0, 8, 70, 0, 10, 4, 4, 1, 0, kNoSound, 0x8, 16},
                                        kAttackEnd};

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
// The sum keeps a's w, so adding a velocity leaves the point's own w as it was.
Vec4 add(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

// Set as the frame hook of the claw, em28's body volume and the tongue, whose own steps do not
// call hit_volume_update; the spit, 0xdc and 0xe1 set no hook and call it themselves.
void volumes_follow(GameObject* o) { part_hit_volumes_update(static_cast<PartObject*>(o)); }

const Mat4* owner_joint(const PartObject* p, uint32_t j) {
  return part_joint_frame(p->owner.get(), j);
}

// ---- 0xd8 / 0xdb: the held claw

constexpr uint8_t kClawBone = 18;
constexpr Vec4 kClawTip{0, 0, -31, 1};

void wpd8_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // Only the last offset differs between the two kinds: 14 for 0xdb, 45 for the other.
  wpkeys::hang_on_bone(p, kClawBone, -13, 0, p->kind == 0xdb ? 14.0f : 45.0f);
  part_volume_setup(p, {0, 3, 3, {0, 0, -29, 1}, 18, {0, 0, 36, 1}, 18, kHit, 1},
                    part_joint_frame(p, 0));
  wpkeys::standing_trail(p, kClawTip, kClawTip, 0, 0);
  p->attack_table = part_table_copy(kEm28Table);
  p->frame_hook = obj_code_register(volumes_follow);
  p->routine = kRoutineMain;
}

// ---- 0xd9: em28's body volume of one attack

constexpr uint32_t kBiteKey = 1;

void wpd9_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // Key 1 gets the 50 unit volume on the owner's joint 12; any other key gets the 70 unit one on
  // joint 0.
  if (p->part_key == kBiteKey)
    part_volume_setup(p, {0, 1, 2, {0, 0, 0, 1}, 50, {0, 0, 0, 1}, 50, kHit, 1},
                      owner_joint(p, 12));
  else
    part_volume_setup(p, {0, 1, 3, {0, 0, 0, 1}, 70, {0, 0, 0, 1}, 70, kHit, 1}, owner_joint(p, 0));
  p->attack_table = part_table_copy(kEm28Table);
  p->frame_hook = obj_code_register(volumes_follow);
  p->routine = kRoutineMain;
}

// The attack it was made for still runs: the owner acts (state 2 or 4 with its busy byte) and
// is not ending.
bool attack_runs(const GameObject* o) {
  // The null and class 4 tests come first because the busy byte below is read through an
  // ActorObject cast.
  if (o == nullptr || o->class_id == 4 || wpen::ending(o)) return false;
  return (o->state == 2 || o->state == 4) && static_cast<const ActorObject*>(o)->busy != 0;
}

// State 0 waits for window B to appear in the owner's keys; state 1 ends the part in the first
// frame part_hit_window returns false. With the key absent for five frames, present for three and
// then gone, the part waits through the five, passes to state 1 on the sixth and ends on the
// ninth.
void wpd9_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  if (o != nullptr && o->class_id != 4) {
    const uint32_t keys = wpkeys::keys(o);
    const bool open =
        part_hit_window(p, keys, kWindowB, p->attack_table.get(), part_owner_attack_row(o));
    if (p->state == 0) {
      if (keys & kWindowB) p->state = 1;
    } else if (!open) {
      part_go_routine(p, kRoutineEnd);
      return;
    }
  }
  // Also the way out when the window never opens, and for a null or class 4 owner, which skips the
  // block above.
  if (!attack_runs(o)) part_go_routine(p, kRoutineEnd);
}

// ---- 0xda: em28's spit

constexpr uint16_t kSpitLife = 15;
constexpr PartVolume kSpitVolume{0, 1, 1, {0, 0, 0, 1}, 25, {0, 0, 0, 1}, 25, kHit, 2};

ThrownPartWork* thrown(PartObject* p) { return wpen::work_of<ThrownPartWork>(p, kModule); }

void wpda_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  // The volume lies in the work's matrix, of which wp_spit_step moves only row 3; the other rows
  // stay as they were handed over.
  part_volume_setup(p, kSpitVolume, &thrown(p)->matrix);
  // Here fade is a frame counter. It is lowered before it is tested, so 15 gives at most 14 moves
  // and the fifteenth step ends the spit.
  p->fade = kSpitLife;
  p->routine = kRoutineMain;
}

void wpda_main(PartObject* p) { wp_spit_step(p, thrown(p), 1.0f, part_table_copy(kEm28Table)); }

// ---- 0xdc: em26's joint volume

constexpr uint16_t kJointLife = 60;

void wpdc_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  part_volume_setup(p, {0, 1, 1, {0, 0, 0, 1}, 20, {0, 0, 0, 1}, 20, kHit, 2}, owner_joint(p, 5));
  p->fade = kJointLife;
  p->routine = kRoutineMain;
}

void wpdc_main(PartObject* p) {
  if (p->fade > 0) --p->fade;
  GameObject* o = wpkeys::owner(p);
  if (p->fade == 0 || o == nullptr || wpen::ending(o)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The result is dropped, unlike in wpd9_main: a closed window leaves the part alive until its
  // counter runs out or its owner goes.
  part_hit_window(p, wpkeys::keys(o), kWindowA, part_table_copy(kEm26Joint),
                  part_owner_attack_row(o));
  hit_volume_update(p);
}

// ---- 0xde: em27's tongue

constexpr uint32_t kTongueSteps = 110, kTongueHold = 19;
constexpr float kTongueReach = -300.0f;
constexpr uint32_t kTongueStrikeSound = 0x12002702;

TongueWork* tongue(PartObject* p) { return wpen::work_of<TongueWork>(p, kModule); }

// Sets the volume up from the present ends. wpde_main repeats this after each step that keeps the
// tongue, because the lower end moves while it grows.
void tongue_volume(PartObject* p, TongueWork* w) {
  part_volume_setup(p, {0, 8, 1, w->start, 35, w->end, 35, kHit, 1}, &w->matrix);
}

void wpde_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  TongueWork* w = tongue(p);
  // Only the heights are reset, so the tongue starts with no length along y; x and z stay what the
  // work holds.
  w->start = Vec4{w->start.x, 0, w->start.z, 1};
  w->end = Vec4{w->end.x, 0, w->end.z, 1};
  tongue_volume(p, w);
  // The tongue has no hit window: its volumes are switched on here and row 0 is loaded once, so it
  // can strike from the start until it is freed.
  hit_volume_activate_all(p);
  AttackRecord* table = part_table_copy(kEm27Tongue);
  p->attack_table = table;
  p->attack_found = part_attack_load(p, &p->attack, table, 0) ? 1 : 0;
  p->frame_hook = obj_code_register(volumes_follow);
  p->sub_state = 0;
  p->step = 0;
  p->routine = kRoutineMain;
}

// Freed at once: the unlink's second step, with no slot to leave.
void tongue_free(PartObject* p) {
  p->routine = kRoutineFree;
  p->state = 1;
  p->sub_state = 0;
  p->step = 0;
}

void wpde_main(PartObject* p) {
  TongueWork* w = tongue(p);
  // Tested before the tongue moves, so a strike ends it without another step of growth or hold.
  if (p->hits_dealt != 0) {
    const Vec4 at = xyz1(p->contact_point);  // where the hit reaction found the struck volume
    if (const auto fx = part_world().splash_effect) fx(p, at);
    se_request(kTongueStrikeSound, 0, &at, 0, 0, 0, 0);
    tongue_free(p);
    return;
  }
  ++p->step;
  // The end's y falls in proportion to the step: step 55 gives -150 and step 109 about -297.3.
  // Step 110 only switches to the hold and restarts the count, so the end stays there; the
  // twentieth hold step frees the tongue.
  if (p->sub_state == 0) {
    if (p->step < kTongueSteps) {
      w->end.y = float(p->step) * (1.0f / float(kTongueSteps)) * kTongueReach;
    } else {
      p->sub_state = 1;
      p->step = 0;
    }
  } else if (p->step > kTongueHold) {
    tongue_free(p);
    return;
  }
  tongue_volume(p, w);
}

// ---- 0xe1: em25's body volume

void wpe1_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  part_volume_setup(p, {0, 1, 1, {0, 0, 0, 1}, 30, {0, 0, 0, 1}, 30, kHit, 2}, owner_joint(p, 0));
  p->routine = kRoutineMain;
}

void wpe1_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  // An ending owner switches the routine but the window is still tested in this call; only a
  // missing owner stops it, since the keys are read from the owner.
  if (o == nullptr || wpen::ending(o)) part_go_routine(p, kRoutineEnd);
  if (o == nullptr) return;
  // Row 0 is fixed because the table has no other.
  part_hit_window(p, wpkeys::keys(o), kWindowA, part_table_copy(kEm25Body), 0);
  hit_volume_update(p);
}

}  // namespace

// The claw has no main step of its own and uses the shared part_routine_main.
void wpd8_run(GameObject* part) { part_kind_step(part, wpd8_init, part_routine_main); }
void wpd9_run(GameObject* part) { part_kind_step(part, wpd9_init, wpd9_main); }
void wpda_run(GameObject* part) { part_kind_step(part, wpda_init, wpda_main); }
void wpdc_run(GameObject* part) { part_kind_step(part, wpdc_init, wpdc_main); }
void wpde_run(GameObject* part) { part_kind_step(part, wpde_init, wpde_main); }
void wpe1_run(GameObject* part) { part_kind_step(part, wpe1_init, wpe1_main); }

bool wp_spit_step(PartObject* p, ThrownPartWork* w, float grow, const AttackRecord* table) {
  if (p->fade > 0) --p->fade;
  const GameObject* o = part_object_at(w->owner);
  // The null and class tests must stay ahead of the ActorObject cast. Hits are read here at the
  // start, so a strike made by one step ends the spit on the next.
  const bool flies = p->fade != 0 && p->hits_dealt == 0 && o != nullptr && o->class_id != 4 &&
                     !wpen::ending(o) &&
                     (static_cast<const ActorObject*>(o)->actor_flags & kOwnerSpitting) &&
                     wpkeys::motion_frame(o) <= kSpitLastFrame;
  if (!flies) {
    part_go_routine(p, kRoutineEnd);
    return false;
  }
  // The velocity changes before it is applied: from rest with a second vector of -1 in y, the
  // first step moves -1 and the second -2, -3 in all.
  w->velocity = add(w->velocity, p->second_vector);
  p->position = add(p->position, w->velocity);
  // Only the first volume grows. em28's spit passes 1, so its radii go from 25 to at most 39 over
  // 14 moves.
  if (grow != 0.0f && p->hit_volume_count != 0) {
    HitVolume* v = p->hit_volumes[0].get();
    v->start_radius += grow;
    v->end_radius += grow;
  }
  Vec4 hit{}, normal{};
  // The whole stretch from prev_position is tested, not just the new point, so a fast spit cannot
  // skip a thin wall. On a hit the step returns before the window, so it strikes nothing in that
  // frame.
  if (part_segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal)) {
    p->position = xyz1(hit);
    part_go_routine(p, kRoutineEnd);
    return false;
  }
  // Must precede hit_volume_update, or a volume lying in this matrix would trail the spit by a
  // frame.
  w->matrix.row[3] = xyz1(p->position);
  // Keys and mask are both 1, so the window does not depend on the thrower's motion keys.
  part_hit_window(p, 1, 1, table, 0);
  hit_volume_update(p);
  return true;
}

PartObject* wpde_spawn(GameObject* enemy) {
  if (enemy == nullptr) return nullptr;
  PartObject* p = part_spawn(enemy, 0xde, 0, 0, 0, 0);
  if (p == nullptr) return nullptr;
  TongueWork* w = tongue(p);
  // The joint's frame is copied, not pointed to, and no step here refreshes it: the tongue stays
  // where the joint was when it was made, even if the enemy moves on.
  if (const Mat4* j = part_joint_frame(enemy, 2))
    w->matrix = *j;
  else
    w->matrix = wpen::pose(enemy);
  p->position = xyz1(w->matrix.row[3]);
  return p;
}
