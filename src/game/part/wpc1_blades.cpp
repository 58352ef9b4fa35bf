// The swordsman's held blade and its three thrown forms.
#include "game/part/wpc1_blades.h"

#include <algorithm>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wpd1_bolts.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// One kind covers a blade held in the hand and three forms that fly, told apart by the part's key.
// The held blade follows its owner's bone and leaves its main step to the shared routine. A thrown
// form reads its constants from a table by key, flies by a velocity stored in the part, and on
// each step handles a strike against it, its life, its move and the background before it turns its
// model and updates its volumes.
constexpr uint8_t kBurstKind = 0x19;
constexpr uint8_t kHitStrike = 2, kHitHeavy = 3, kHitBody = 0;
constexpr uint32_t kBackgroundMask = kCollisionMaskFloors | kCollisionMaskWalls;
constexpr uint32_t kBlockable = 0x1;
constexpr uint32_t kDeflectSound = 0x1902, kDeflectVoice = 0x37000004;

// Rows are known by their first number and not by position: key 5 stands fourth and key 10 fifth.
constexpr AttackRecord kEm19Table[] = {
    {0, 5, 280, 8, 10, 0, 0, 3, 1, 0x26001902, 0x8, 16},
    {1, 5, 340, 12, 10, 0, 0, 4, 16, 0x27001902, 0x10, 16},
    {2, 5, 400, 16, 10, 0, 0, 5, 15, 0x26001902, 0x400, 16},
    {5, 2, 0, 8, 10, 0, 0, 3, 1, 0x26001902, 0x400, 16},
    {10, 4, 400, 16, 10, 3, 5, 5, 15, 0x26001902, 0x10, 16},
    kAttackEnd,
};

struct Form {
  uint16_t life;
  uint8_t row;
  uint32_t wall_sound;
  float deflect;  // the velocity's factor when sent back; 0: never sent back
  int16_t spin;   // yaw a frame (the wheel turns its own axis instead)
  PartVolume volumes[2];
  int16_t roll;  // the root's last turn about Z
};
// In the order of the keys from kWpc1Disc on: disc, wheel, blade. Angles run to 4096 a turn, so a
// spin of 500 is a full turn in a little over 8 frames.
constexpr Form kForms[3] = {
    {180,
     0,
     0x3a001902,
     -1.5f,
     500,
     {{0, 1, 1, {0, 0, 0, 1}, 35, {0, 0, 0, 1}, 35, kHitStrike},
      {1, 1, 1, {0, 0, 0, 1}, 55, {0, 0, 0, 1}, 55, kHitBody, 0}},
     1060},
    {120,
     1,
     0x3e001902,
     -1.2f,
     0,
     {{0, 3, 1, {0, -30, 0, 1}, 30, {0, -100, 0, 1}, 30, kHitStrike},
      {1, 3, 1, {0, -30, 0, 1}, 50, {0, -100, 0, 1}, 50, kHitBody, 0}},
     0},
    {180,
     2,
     0x36001902,
     0.0f,
     250,
     {{0, 3, 1, {20, 60, -30, 1}, 30, {20, 60, 30, 1}, 30, kHitHeavy},
      {1, 3, 1, {20, -40, 0, 1}, 30, {20, 90, 0, 1}, 35, kHitStrike}},
     1100},
};
constexpr int16_t kWheelTurn = 300;
constexpr float kCull = 100.0f;

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
// The thrown forms keep their state in general part fields through these accessors. The init step
// reads the velocity but does not set it, so whoever throws the part must have written it before
// the first step.
Vec4& velocity(PartObject* p) { return p->destination; }
// Valid for the three thrown keys only; wpc1_run keeps others away, as a smaller key would index
// before the table.
const Form& form_of(const PartObject* p) { return kForms[p->part_key - kWpc1Disc]; }
uint16_t& life(PartObject* p) { return p->fade; }
// The wheel's running turn; for the blade the same word holds the yaw that is put back when it
// meets a wall.
uint16_t& wheel_angle(PartObject* p) { return p->kind_word; }

void sound_at(PartObject* p, uint32_t id) {
  se_request(id, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
}

// ---- The held blade

void held_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  GameObject* owner = p->owner.get();
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  Model* pm = p->model.get();
  MotionController* c = owner == nullptr ? nullptr
                        : (owner->flags & kObjEventHeld)
                            ? owner->motion_links.motion_secondary.get()
                            : owner->motion_links.motion.get();
  if (om != nullptr && pm != nullptr && c != nullptr)
    motion_attach_to_bone(c, pm, om->joint_count, 0, om, 16, -10, -3, 3, 0x400, 0, 0);
  const Mat4* frame = part_joint_frame(p, 0);
  // The two volumes have the shape of the thrown blade's in kForms, but slot 0 is of the strike
  // kind here and of the heavy kind there.
  part_volume_setup(p, {0, 3, 1, {20, 60, -30, 1}, 30, {20, 60, 30, 1}, 30, kHitStrike}, frame);
  part_volume_setup(p, {1, 3, 1, {20, -40, 0, 1}, 30, {20, 90, 0, 1}, 35, kHitStrike}, frame);
  p->attack_table = part_table_copy(kEm19Table);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

// ---- The thrown forms

// The root turned to the velocity's angles, then by the form's last turn.
void orient(PartObject* p) {
  Model* m = p->model.get();
  if (m == nullptr) return;
  // Both angles come packed in one word, pitch in the low half and yaw in the high half. The
  // wheel's pitch is taken back by 1024, a quarter turn, before it is turned about its own axis.
  const uint32_t angles = calc_vec_to_angles(velocity(p));
  const int32_t pitch = int32_t(angles & 0xffff), yaw = int32_t(angles >> 16);
  Mat4 r;
  if (p->part_key == kWpc1Wheel) {
    calc_rot_matrix_xy(r, pitch - 1024, yaw);
    calc_rotate_matrix_y(m->root, r, wheel_angle(p));
  } else {
    calc_rot_matrix_xy(r, pitch, yaw);
    calc_rotate_matrix_z(m->root, r, form_of(p).roll);
  }
  // Written after the rotation, which has the root as its target.
  m->root.row[3] = p->position;
}

void thrown_hit_reaction(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (part_hit_first(p) == nullptr) obj_hit_receive(p);
}

void thrown_init(PartObject* p) {
  const Form& f = form_of(p);
  p->number = 0;
  p->flags |= kObjVisible | kObjCameraTest;
  if (Model* m = p->model.get()) {
    m->bound_radius = kCull;
    // The centre is the address of the root's position row, so the bound follows the flight
    // without being updated.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
    for (uint32_t i = 0; i < 4 && i < m->part_count; ++i) model_part(m, i)->flags |= kPartHidden;
  }
  if (p->part_key != kWpc1Blade) p->hit_reaction = obj_code_register(thrown_hit_reaction);
  // Sets the root before the volumes are given it as their frame.
  orient(p);
  const Mat4* frame = p->model.get() != nullptr ? &p->model->root : nullptr;
  for (const PartVolume& v : f.volumes) part_volume_setup(p, v, frame);
  p->attack_table = part_table_copy(kEm19Table);
  life(p) = f.life;
  p->routine = kRoutineMain;
}

void thrown_main(PartObject* p) {
  const Form& f = form_of(p);
  Vec4& v = velocity(p);
  p->prev_position = p->position;
  if (p->part_key != kWpc1Blade) {
    // A hit dealt in the same frame wins: it clears the hit taken as well, so the form is not sent
    // back after it has struck.
    if (p->hits_dealt != 0) p->hits_dealt = p->hits_taken = 0;
    if (p->hits_taken != 0) {
      p->hits_taken = 0;
      if (p->last_hit.attack_flags & kBlockable) {
        p->number = 1;
        life(p) = f.life;
        if (p->hit_volume_count != 0) p->hit_volumes[0]->kind = kHitHeavy;
        // The factor is negative: a disc flying at 20 turns back at 30. It moves here and again in
        // the common move below, 60 in this frame, and the background test covers the whole way
        // because prev_position was saved before.
        v = Vec4{v.x * f.deflect, v.y * f.deflect, v.z * f.deflect, 0};
        p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
        const GameObject* player = obj_player();
        // The player's kind goes into the second byte of the sound number: kind 2 gives
        // 0x37000204, and no player counts as kind 0.
        sound_at(p, uint32_t(player != nullptr ? player->kind : 0) << 8 | kDeflectVoice);
        sound_at(p, kDeflectSound);
      }
    }
  }
  // The test keeps an unsigned life of 0 from wrapping. A life of 180 gives 179 moves, since the
  // step that reaches 0 ends the part before it moves.
  if (life(p) > 0) --life(p);
  if (life(p) == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (p->part_key == kWpc1Wheel)
    wheel_angle(p) = uint16_t((wheel_angle(p) + kWheelTurn) & 0xfff);
  else
    p->angles.y = int16_t((p->angles.y + f.spin) & 0xfff);
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->prev_position, p->position, kBackgroundMask, &hit, &normal)) {
    // The first test takes floors and walls together and does not say which was met, so walls are
    // tested again alone. The wheel turns back from both, the blade from walls only.
    Vec4 wall_hit{}, wall_normal{};
    const bool wall = part_segment_hit(p->prev_position, p->position, kCollisionMaskWalls,
                                       &wall_hit, &wall_normal);
    const bool back = p->part_key == kWpc1Wheel || (p->part_key == kWpc1Blade && wall);
    if (back) {
      // The step was already made, so twice the velocity backwards ends one step behind the start:
      // 30 forward and 60 back leaves it 30 behind.
      v = Vec4{-2 * v.x, -2 * v.y, -2 * v.z, 0};
      p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
      if (p->part_key == kWpc1Blade) p->angles.y = int16_t(wheel_angle(p));
    } else if (p->part_key == kWpc1Blade) {
      p->position = xyz1(hit);  // a floor stops it where it met it
    }
    part_volume_set(p, 0, false);
    fx00_spawn_sparks_dir(hit, normal);
    wpd1_effect_spawn_typed(hit, &normal, kBurstKind);
    sound_at(p, f.wall_sound);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  orient(p);
  // Flags and window are both 1, so the window is open in every frame of the flight.
  part_hit_window(p, 1, 1, p->attack_table.get(), f.row);
  // Follows the window call, which would otherwise open slot 1 again. A form that was sent back
  // goes on with slot 0 alone.
  if (p->number != 0 && p->part_key != kWpc1Blade) part_volume_set(p, 1, false);
  hit_volume_update(p);
}

}  // namespace

void wpc1_run(GameObject* part) {
  auto* p = static_cast<PartObject*>(part);
  if (p->part_key < kWpc1Disc) {
    part_kind_step(p, held_init, part_routine_main);
    // The held blade is moved through its model, so its position is read back from the root after
    // the step, with w set to 1.
    if (const Model* m = p->model.get()) p->position = xyz1(m->root.row[3]);
    return;
  }
  if (p->part_key <= kWpc1Blade) part_kind_step(p, thrown_init, thrown_main);
}
