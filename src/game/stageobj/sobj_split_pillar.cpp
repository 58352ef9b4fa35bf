// The stone pillar that splits (class-5 kind 0x1f): an ordinary blow breaks it into one of its
// three pairs of halves, chosen by the swing and the side the attacker stands on; a heavy blow
// knocks it over whole. The pieces lie, flicker darker and vanish.
#include <cstdlib>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/damage_props.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// One blow drives a pillar through three states: it stands until hits_taken is set, its pieces
// fall, then they darken and are hidden. pillar_hit picks the pieces and gives them spin and
// speed, fall and land move them each frame, and flicker finally moves the object's routine on.
// Key 0 names the flag that remembers a broken pillar, and key 1 records whether it fell whole or
// split. The two pieces and both timers live in SplitPillarWork, which pillar_init clears.
constexpr uint32_t kHeavyAttack = 0x1000;
constexpr uint8_t kWhole = 1, kSplit = 2;  // key 1 once struck
constexpr int16_t kForward = 1024, kBackward = 3072;
constexpr uint16_t kFlickerFrames = 180;

uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }

SplitPillarWork* work_of(GameObject* o) {
  const ObjectDescriptor* d = obj_descriptor_find(o->class_id, o->kind);
  if (d == nullptr || d->extra_size < sizeof(SplitPillarWork)) return nullptr;
  return reinterpret_cast<SplitPillarWork*>(o->extra_work.get());
}

struct FlickerRow {
  uint16_t frames;
  uint8_t period, level;
};
// Read from the last full row to the first as timer1 runs down. The row with 0 frames marks the
// end, and row 2 then takes 100 as its neighbour's level.
constexpr FlickerRow kFlicker[] = {{60, 2, 25}, {60, 4, 50}, {60, 6, 80}, {0, 0, 0}};

void pillar_init(GameObject* o) {
  Model* m = o->model.get();
  // Tested before any setup, so a pillar whose flag is already set ends without a sphere or a hit
  // volume.
  if (m == nullptr || work_of(o) == nullptr || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  *work_of(o) = SplitPillarWork{};
  o->frame_hook = obj_code_register(sobj_volume_frame);
  Vec4 size{160, 250, 40, 0}, offset{};
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags = (o->sphere_flags & ~0x2u) | 0x44u;
  const Vec4 start{0, 100, 0, 1}, end{0, 200, 0, 1};
  hit_volume_setup(o, 0, 2, 1, &m->root, 50.0f, &start, 50.0f, &end, 7, 0);
  hit_volume_activate_all(o);
  // Part 0 is the whole pillar; the halves stay hidden until pillar_hit shows a pair.
  shatter_parts_hide(o, 1, shatter_part_count(o));
}

// The pair's first part by the swing code and the attacker's side; a code outside 1-9 takes the
// middle pair, so no part outside 1-6 is ever picked.
uint8_t pair_of(uint8_t swing, bool behind) {
  switch (swing) {
    case 1:
    case 9:
      return behind ? 3 : 5;
    case 3:
    case 7:
      return behind ? 5 : 3;
    case 2:
    case 8:
      return (shatter_draw(1) & 0x1) != 0 ? 3 : 5;  // bit 8 of the generator's new value
    default:
      return 1;
  }
}

void free_piece(GameObject* o, PillarPiece& p, uint8_t index) {
  Model* m = o->model.get();
  // Clears the piece, so callers must set spin, velocity and accel after this call.
  p = PillarPiece{};
  p.index = index;
  shatter_joint_free(m, index, o->position);
  ModelJoint* joint = model_joint(m, index);
  joint->angles[0] = o->angles.x;
  joint->angles[1] = o->angles.y;
  joint->angles[2] = o->angles.z;
}

void pillar_hit(GameObject* o, SplitPillarWork* w) {
  o->state = 1;
  shatter_flag_set(key(o, 0));
  hit_volume_deactivate_all(o);
  collision_spheres_clear(o);
  const Vec4& from = o->last_hit.attacker_position;
  const int32_t d = angle_diff_to_point(o->angles.y, o->position.x, o->position.z, from.x, from.z);
  // A quarter turn is 1024 of 4096, so an attacker at 1000 is in front and one at 1100 is behind.
  const bool behind = d > 1024;
  if ((o->last_hit.attack_flags & kHeavyAttack) != 0) {
    shatter_sound(o, 0x1f05);
    key(o, 1) = kWhole;
    // The whole pillar gets no downward accel and land is never called for it; it slides 4 a frame
    // along x while it tips.
    free_piece(o, w->pieces[0], 0);
    w->pieces[0].spin = int16_t(behind ? 48 : -48);
    w->pieces[0].velocity[0] = behind ? 4.0f : -4.0f;
    return;
  }
  shatter_sound(o, 0x1001f05);
  key(o, 1) = kSplit;
  shatter_parts_hide(o, 0, 1);
  const uint8_t first = pair_of(o->last_hit.direction, behind);
  const uint32_t parts = shatter_part_count(o);
  const uint32_t joints = o->model.get()->joint_count;
  // Both halves must exist as part and as joint: first 5 needs at least 7 of each. Otherwise the
  // indices of 0 make flicker skip both pieces, and the object still moves on after its 180
  // frames.
  if (first + 1u >= parts || first + 1u >= joints) {
    DbgReportOnce("split pillar", __LINE__);  // a model without that pair of halves
    o->state = 2;
    w->pieces[0].index = w->pieces[1].index = 0;
    w->timer1 = kFlickerFrames;
    return;
  }
  shatter_parts_show(o, first, first + 2u);
  for (int i = 0; i < 2; ++i) {
    PillarPiece& p = w->pieces[i];
    free_piece(o, p, uint8_t(first + i));
    p.accel[1] = -0.5f;
  }
  // The halves tip in opposite directions, and only the first drifts along x.
  w->pieces[0].spin = int16_t(behind ? -48 : 48);
  w->pieces[0].velocity[0] = behind ? -2.0f : 2.0f;
  w->pieces[1].spin = int16_t(behind ? 48 : -48);
}

// One frame of a piece's fall; true the first time it reaches its lying angle.
bool fall(GameObject* o, PillarPiece& p) {
  Model* m = o->model.get();
  ModelJoint* joint = model_joint(m, p.index);
  // Taken before this frame's move, so land tests the floor under the place the piece has just
  // left.
  if (const Mat4* world = model_world_matrix(m, p.index)) p.probe = world->row[3];
  Vec4& t = joint->local.row[3];
  t.x += p.velocity[0];
  t.y += p.velocity[1];
  t.z += p.velocity[2];
  for (int a = 0; a < 3; ++a) p.velocity[a] += p.accel[a];
  bool reached = false;
  if (p.tipped == 0) {
    const int16_t target = p.spin > 0 ? kForward : kBackward;
    int16_t& ax = joint->angles[0];
    ax = int16_t((ax + p.spin) & 0xfff);
    // Snaps once the target is within one step, because 48 does not divide 1024. From 0 the values
    // run 48 to 960, then 1008 is only 16 short and becomes 1024 on frame 21.
    if (std::abs(ax - target) <= std::abs(p.spin)) {
      ax = target;
      p.tipped = 1;
      reached = true;
    }
  }
  const Vec4 keep = t;
  calc_rot_matrix3_xyz(joint->local,
                       AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
  joint->local.row[3] = keep;
  return reached;
}

void joint_sound(GameObject* o, uint8_t joint, uint32_t id) {
  const Mat4* world = model_world_matrix(o->model.get(), joint);
  const Vec4* at = world != nullptr ? &world->row[3] : &o->position;
  se_request(id, int32_t(emu::to_addr(o)), at, 0, 0, 0, 0);
}

void start_flicker(GameObject* o, SplitPillarWork* w) {
  o->state = 2;
  w->timer0 = 0;
  w->timer1 = kFlickerFrames;
}

// A piece lifted onto the floor under its probe counts as landed on that frame.
bool land(GameObject* o, PillarPiece& p, float lift) {
  ModelJoint* joint = model_joint(o->model.get(), p.index);
  bool landed = false;
  float floor = 0.0f;
  const Vec4 at{p.probe.x, p.probe.y, p.probe.z, 1.0f};
  if (collision_ground_height(collision_world(), at, &floor, nullptr) == 0 &&
      floor > joint->local.row[3].y) {
    // velocity[1] is kept, so the fall goes on gaining speed. Once it passes the lift, 6 or 3, the
    // piece drops below a level floor and lands anew each frame, which lets both halves land on
    // the same frame.
    joint->local.row[3].y = floor + lift;
    p.velocity[0] = p.velocity[2] = 0.0f;
    landed = true;
  }
  if (shatter_group_under(at)) p.velocity[0] = p.velocity[2] = 0.0f;
  return landed;
}

void flicker(GameObject* o, SplitPillarWork* w) {
  if (w->timer0 != 0) {
    --w->timer0;
    return;
  }
  if (w->timer1 == 0) return;
  const uint16_t r = w->timer1;
  // timer1 from 180 to 121 gives row 2, 120 to 61 row 1 and 60 to 1 row 0, so a piece is hidden
  // every 6th frame, then every 4th, then every 2nd.
  uint32_t row = (r - 1u) / 60u;
  if (row > 2) row = 2;
  const FlickerRow& f = kFlicker[row];
  const int32_t next = kFlicker[row + 1].frames == 0 ? 100 : kFlicker[row + 1].level;
  uint32_t upto = 0;
  for (uint32_t i = 0; i <= row; ++i) upto += kFlicker[i].frames;
  // At r 180 c is 80, and at 121 it is 80 - 20 * 59 / 60 = 61. Row 1 goes from 50 to 21 and row 0
  // from 25 to 1.
  const int32_t c = f.level + (int32_t(f.level) - next) * (int32_t(upto) - r) / int32_t(f.frames);
  const int count = key(o, 1) == kWhole ? 1 : 2;
  Model* m = o->model.get();
  for (int i = 0; i < count; ++i) {
    const uint8_t part = w->pieces[i].index;
    if (part == 0 && key(o, 1) == kSplit) continue;  // no halves to show
    ModelPart* mp = model_part(m, part);
    if (r % f.period == 0)
      mp->flags |= kPartHidden;
    else
      mp->flags &= ~kPartHidden;
    model_part_set_colour(m, part, uint32_t(c), uint32_t(c), uint32_t(c));
  }
  if (--w->timer1 == 0) {
    shatter_parts_hide(o, 0, shatter_part_count(o));
    ++o->routine;
  }
}

void pillar_main(GameObject* o) {
  SplitPillarWork* w = work_of(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0:
      if (o->hits_taken == 0) break;
      o->hits_taken = 0;
      pillar_hit(o, w);
      break;
    case 1:
      if (key(o, 1) == kWhole) {
        if (fall(o, w->pieces[0])) {
          joint_sound(o, 0, 0x2001f05);
          start_flicker(o, w);
        }
        break;
      }
      fall(o, w->pieces[0]);
      if (fall(o, w->pieces[1])) joint_sound(o, w->pieces[1].index, 0x2001f05);
      {
        // Both calls are made before the test, since a direct && would skip the second half
        // whenever the first has not landed. They need the probes that fall has just stored.
        const bool first = land(o, w->pieces[0], 6.0f);
        const bool second = land(o, w->pieces[1], 3.0f);
        if (first && second) start_flicker(o, w);
      }
      break;
    case 2:
      flicker(o, w);
      break;
    default:
      break;
  }
}

}  // namespace

void sobj5_1f_run(GameObject* o) { sobj_kind_run(o, pillar_init, pillar_main); }
