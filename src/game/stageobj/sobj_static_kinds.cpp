// Class-5 props that only set themselves up (lit, variant and angled props), invisible blockers
// and sphere props, the morph props that play one sequence for ever, and the two-leaf gate.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// Places simple props whose work is done almost wholly at init: lights, the unlit bit, hidden
// parts, angles and collision spheres. Kinds that pass a null main to sobj_kind_run get no
// per-frame code from here. The morph props advance a sequence each frame, and the two gate leaves
// swing while event flags tell them to. The helpers build on one another, from sobj_standard_init
// through prop_base to prop_init, and standard init comes first in each setup.
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44, kSphereBlocker = 0x6;

void reset_lights(GameObject* o) {
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}
void set_unlit(GameObject* o, bool on) { sobj_model_flag(o, kModelUnlit, on); }
// The event props' view test follows joint 0; their lights are reset.
void prop_base(GameObject* o) {
  sobj_standard_init(o);
  // The bound centre receives the address of the matrix's translation row, not a copy of the
  // position, so it follows the joint as the matrix changes.
  if (Model* m = o->model.get())
    if (const Mat4* j = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j->row[3]);
  reset_lights(o);
}
void prop_init(GameObject* o) {
  prop_base(o);
  set_unlit(o, false);
}

void solid_sphere(GameObject* o, Vec4 size, const Vec4& offset) {
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}

void init_27(GameObject* o) {
  sobj_standard_init(o);
  reset_lights(o);
  set_unlit(o, true);
}

// Parts hidden by number; another number shows every part.
void init_3a(GameObject* o) {
  sobj_standard_init(o);
  // Each row names the two parts to hide: number 1 hides 0 and 2 and leaves part 1. The test below
  // keeps larger numbers from reading past the table.
  constexpr uint8_t kHidden[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  if (o->number >= 3) return;
  for (uint8_t p : kHidden[o->number]) npc_part_show(o->model.get(), p, false);
}

void init_62(GameObject* o) {
  sobj_standard_init(o);
  reset_lights(o);
  constexpr Vec4 kSizes[2] = {{80, 180, 0, 0}, {10, 30, 0, 0}};
  if (o->number < 2) {
    Vec4 size = kSizes[o->number];
    Model* m = o->model.get();
    // The sphere hangs on the model's root matrix, or on no matrix when there is no model.
    collision_sphere_add(o, &size, m ? &m->root : nullptr, nullptr);
    o->sphere_flags |= kSphereBlocker;
  } else {
    DbgReportOnce("stageobj", __LINE__);  // only numbers 0 and 1 have a blocker size
  }
  // Part 0 is hidden whatever the number, so the blocker is felt but that part is not drawn.
  npc_part_show(o->model.get(), 0, false);
}

void init_71(GameObject* o) {
  sobj_standard_init(o);
  reset_lights(o);
  set_unlit(o, false);
  solid_sphere(o, {700, 80, 200, 0}, {1120, 300, 1350, 0});
}

void init_morph(GameObject* o) {
  sobj_standard_init(o);
  reset_lights(o);
  const auto* a = static_cast<const ActorObject*>(o);
  // The keys are unsigned 16-bit values read back as signed angles, so 65535 means -1.
  o->angles.x = int16_t(a->trigger_keys[0]);
  o->angles.z = int16_t(a->trigger_keys[1]);
  Model* m = o->model.get();
  if (m != nullptr && m->joint_count > 0) {
    // The third key is a percentage: 150 gives a scale of 1.5, and 0 would shrink the joint to
    // nothing.
    const float s = float(a->trigger_keys[2]) * 0.01f;
    Mat4& j = model_joint(m, 0)->local;
    for (int r = 0; r < 3; ++r) {
      j.row[r].x *= s;
      j.row[r].y *= s;
      j.row[r].z *= s;
      j.row[r].w *= s;
    }
    // Of the translation only the height is scaled, so a joint 40 up goes to 60 at 150 percent
    // while its x and z stay put.
    j.row[3].y *= s;
  }
  SequencePlayer* seq = o->sequence.get();
  const uint32_t data = seqreg_find_ssq(o->class_id, o->kind, o->sub);
  // A zero from the lookup means no sequence data; the player is then left unbound. Binding comes
  // before choosing sequence 0.
  if (seq != nullptr && data != 0) {
    seq_bind(seq, data, m);
    seq_set(seq, 0);
  }
}
void main_morph(GameObject* o) {
  if (SequencePlayer* seq = o->sequence.get()) {
    seq_advance(seq, 1);
    seq_apply(seq);
  }
}

void init_c3(GameObject* o) {
  prop_base(o);  // the unlit flag stays as the model has it
  o->angles = AngleVec{886, 2956, 3095};
}

constexpr uint32_t kFlagGateOpen = 520, kFlagSwing = 3072, kFlagSnap = 3073;
// The final yaw per leaf. Swinging adds steps of 2, downward for leaf 0 and upward for leaf 1, and
// need not land on these values; the snap does.
constexpr int16_t kOpenYaw[2] = {331, 284};
constexpr int16_t kSwingStep = 2;

void init_cc(GameObject* o) {
  prop_init(o);
  const uint32_t leaf = o->number != 0 ? 1 : 0;
  // A gate opened earlier takes its final yaw at once and returns before leaf 0 gets its sphere,
  // so the way is free.
  if (game_flag_test(kFlagGateOpen)) {
    o->angles.y = kOpenYaw[leaf];
    return;
  }
  if (leaf == 0) solid_sphere(o, {200, 250, 60, 0}, {-40, 0, -100, 0});
}
void main_cc(GameObject* o) {
  if (o->state != 0 || !game_flag_test(kFlagSwing)) return;
  const uint32_t leaf = o->number != 0 ? 1 : 0;
  o->angles.y = int16_t(o->angles.y + (leaf == 0 ? -kSwingStep : kSwingStep));
  // Tested only while the swing flag is set too. The snap overwrites the step just made, and state
  // 1 then stops further movement.
  if (!game_flag_test(kFlagSnap)) return;
  o->angles.y = kOpenYaw[leaf];
  if (leaf == 0) collision_spheres_clear(o);
  o->state = 1;
}

}  // namespace

void sobj5_27_run(GameObject* o) { sobj_kind_run(o, init_27, nullptr); }
void sobj5_35_run(GameObject* o) { sobj_kind_run(o, sobj_standard_init, nullptr); }
void sobj5_3a_run(GameObject* o) { sobj_kind_run(o, init_3a, nullptr); }
void sobj5_62_run(GameObject* o) { sobj_kind_run(o, init_62, nullptr); }
void sobj5_71_run(GameObject* o) { sobj_kind_run(o, init_71, nullptr); }
void sobj5_59_run(GameObject* o) { sobj_kind_run(o, init_morph, main_morph); }
void sobj5_5a_run(GameObject* o) { sobj_kind_run(o, init_morph, main_morph); }
void sobj5_ba_run(GameObject* o) { sobj_kind_run(o, prop_init, nullptr); }
void sobj5_c3_run(GameObject* o) { sobj_kind_run(o, init_c3, nullptr); }
void sobj5_cc_run(GameObject* o) { sobj_kind_run(o, init_cc, main_cc); }
