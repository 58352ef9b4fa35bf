// Kind 0xb2: the glowing shot em04 spits. It flies at its step for up to 180 frames, strikes with
// the row of the action that fired it (a key with no row never strikes), vanishes at its first
// strike and fades at a wall or floor.
#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_descriptor.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpb_parts.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

static_assert(sizeof(Em04ShotWork) == kEm04ShotPartWork);

constexpr uint16_t kLife = 180;
constexpr uint32_t kSegmentMask = 0x10001;
constexpr uint32_t kSoundWall = 0x2e000402;
constexpr uint16_t kGlowScale = 0x400;
constexpr uint32_t kGlowColour = 0x70303030;

constexpr AttackRecord kShotRows[] = {
    {10, 5, 70, 4, 10, 0, 3, 2, 0, 0x2c000402, 0, 0x10},
    {138, 5, 110, 4, 10, 0, 3, 4, 1, 0x2c000402, 0, 0x10},
    kAttackEnd,
};
// A sphere at the shot: its frame is the shot's own, which carries only its place.
constexpr PartVolume kBall{0, 1, 2, {0, 0, 0, 1}, 40, {0, 0, 0, 1}, 40, 3, 1};

Em04ShotWork* work(PartObject* p) { return wpen::work_of<Em04ShotWork>(p, "game\\part\\wpb2"); }

const Vec4& step_of(const PartObject* p) { return p->second_vector; }

void place_frame(PartObject* p) {
  Em04ShotWork* w = work(p);
  Vu0IdentityMatrix(w->frame);
  w->frame.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
}

void init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  if (Model* m = p->model.get()) {
    if (const Mat4* j0 = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j0->row[3]);
    m->bound_radius = 30.0f;
  }
  const uint32_t angles = calc_vec_to_angles(step_of(p));
  p->angles = AngleVec{int16_t(angles & 0xffff), int16_t(angles >> 16), 0};
  place_frame(p);
  part_volume_setup(p, kBall, &work(p)->frame);
  fx07_spawn_by_flags(p, 0, 0, kGlowScale, kGlowColour, nullptr);
  work(p)->timer0 = kLife;
  p->routine = kRoutineMain;
}

void main_step(PartObject* p) {
  Em04ShotWork* w = work(p);
  --w->timer0;
  if (w->timer0 == 0 || p->hits_dealt != 0) {
    p->player_side = 1;  // no fade: it vanishes at once
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const Vec4& v = step_of(p);
  p->position.x += v.x;
  p->position.y += v.y;
  p->position.z += v.z;
  Vec4 hit{}, normal{};
  if (wpen::segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal)) {
    fx00_spawn_sparks_dir(hit, normal);
    se_request(kSoundWall, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  place_frame(p);
  // Always open: the row is the one of the action that fired it, and a key without one leaves
  // the volume off.
  part_hit_window(p, 1, 1, part_table_copy(kShotRows), p->part_key);
  hit_volume_update(p);
}

}  // namespace

void wpb2_run(GameObject* part) { part_kind_step(part, init, main_step); }
