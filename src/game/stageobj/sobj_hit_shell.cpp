// The hit shell: class-5 kind 0 (and every stage-object kind without routines of its own), a
// shell that sits on a struck object's joint, grows and fades out.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/fx05_world.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"
#include "sdk/vu0_math.h"

namespace {

// Shows a shell on the joint of a struck object, growing as it fades, until it ends itself.
// sobj_hit_shell_follow creates it and fills its work from a hit record; the run function then
// calls init once and main on later frames. Before either, it checks that the owner is still the
// same kind of object, not hidden or taken away, and that no event is running, and otherwise ends
// the shell. Init builds the pose and main follows the joint.
constexpr uint16_t kShellFlags = 0x6;
constexpr uint16_t kOwnerGone = kObjTakenAway | kObjHidden;
constexpr uint32_t kShellModelFlags = 0x3c;
// In this one area a running event does not end the shell.
constexpr uint16_t kStreamArea = 0x201;
constexpr float kBaseScale = 0.4f;
// Main holds full strength for 9 frames, then drops the fade by 16 a frame: 95, 79, 63, 47, 31,
// 15. From there it goes down by 1, and the shell ends on the 30th call. kFastFade is both step
// and threshold, so the unsigned fade cannot wrap below zero.
constexpr uint8_t kHoldFrames = 9, kFadeStart = 95, kFastFade = 16, kAlphaRef = 64;
constexpr uint32_t kBlendLow = 0x64;
// The growth factor shrinks by 0.01 a frame, and once it falls below 1.0 it goes back to 1.01, so
// the shell keeps creeping outwards instead of shrinking.
constexpr float kGrowthStep = 0.01f, kGrowthFloor = 1.0f, kGrowthReset = 1.01f;
constexpr uint32_t kElements = 10;

constexpr int16_t kRoll[kElements] = {1024, 2816, 2048, 1280, 3072, 1024, 1024, 3328, 0, 768};
constexpr float kElementScale[3] = {1.15f, 1.065f, 1.14f};
constexpr float kStyleScale[2] = {1.15f, 1.18f};

HitShellWork* work_of(GameObject* o) {
  return reinterpret_cast<HitShellWork*>(o->extra_work.get());
}

// The owner while it is the object the shell was made for; a freed owner whose slot now holds
// another object reads as none.
GameObject* owner_of(const HitShellWork* w) {
  GameObject* owner = w->owner.get();
  if (owner == nullptr || !obj_is_valid(owner)) return nullptr;
  if (owner->class_id != w->owner_class || owner->kind != w->owner_kind) return nullptr;
  return owner;
}

const Mat4* joint_of(GameObject* owner, uint8_t joint) {
  return model_world_matrix(static_cast<const Model*>(owner->model.get()), joint);
}

void follow(GameObject* o, GameObject* owner, uint8_t joint) {
  // When the joint has no matrix the shell stays at its last position.
  if (const Mat4* j = joint_of(owner, joint)) o->position = j->row[3];
}

// Scales the three axis rows, each by its own factor, and leaves row 3, the translation, as it
// was.
void scale_rows(Mat4& m, const float* f) {
  for (int r = 0; r < 3; ++r) {
    Vec4& row = m.row[r];
    row.x *= f[r];
    row.y *= f[r];
    row.z *= f[r];
    row.w *= f[r];
  }
}

void part_hide(Model* m, uint32_t i) {
  if (i < m->part_count) model_part(m, i)->flags |= kPartHidden;
}

}  // namespace

void sobj_hit_shell_run(GameObject* o) {
  if (o->model.get() == nullptr) return;
  HitShellWork* w = work_of(o);
  GameObject* owner = w ? owner_of(w) : nullptr;
  const bool stream = (state_word_a() & kSAEventRuns) != 0 && g_AreaState.area != kStreamArea;
  if (owner == nullptr || (owner->flags & kOwnerGone) || owner->model.get() == nullptr || stream) {
    sobj_end(o);
    return;
  }
  // Init and main are alternatives within one call, so the first growth and fade come on the next
  // run after init has set the routine.
  if (o->routine == kRoutineInit)
    sobj_hit_shell_init(o);
  else if (o->routine == kRoutineMain)
    sobj_hit_shell_main(o);
}

void sobj_hit_shell_init(GameObject* o) {
  Model* m = o->model.get();
  HitShellWork* w = work_of(o);
  GameObject* owner = w ? owner_of(w) : nullptr;
  if (m == nullptr || owner == nullptr) return;
  o->flags |= kShellFlags;
  m->flags |= kShellModelFlags;
  if (const Mat4* j = joint_of(owner, w->joint)) {
    o->position = j->row[3];
    // This is an address inside the owner's joint matrix, not a copy, so the bounds follow the
    // joint without updates. It holds good only while the owner keeps its model, which the run
    // function checks before init or main.
    m->bound_centre = emu::to_addr(&j->row[3]);
  }
  const float base[3] = {kBaseScale, kBaseScale, kBaseScale};
  scale_rows(m->root, base);
  // An element outside the table falls back to 0, which keeps the kRoll index in range.
  const uint8_t element = w->element < kElements ? w->element : 0;
  const int32_t yaw = owner->angles.y + w->angle_offset;
  Mat4 turn;
  // A nonzero shown part hides part 0 and stands the shell upright, turned by yaw alone. Otherwise
  // part 1 is hidden and the shell is tipped a quarter turn, except for elements 0 and 5, then
  // rolled by element before the yaw.
  if (w->shown_part != 0) {
    part_hide(m, 0);
    const float s = kStyleScale[w->style != 0 ? 1 : 0];
    for (float& f : w->scale) f = s;
    calc_rot_matrix_y(turn, yaw);
  } else {
    part_hide(m, 1);
    for (int i = 0; i < 3; ++i) w->scale[i] = kElementScale[i];
    Mat4 x, xz;
    calc_rot_matrix_x(x, element == 0 || element == 5 ? 0 : 1024);
    calc_rotate_matrix_z(xz, x, kRoll[element]);
    calc_rotate_matrix_y(turn, xz, yaw);
  }
  // The scaled base first, then the turn.
  Mat4 out;
  Vu0MultiplyMatrix(out, turn, m->root);
  m->root = out;
  w->hold = kHoldFrames;
  if (fx05_game_mode_word() & kGameModeRed)
    model_part_set_colour(m, w->shown_part, 48, 8, 8);
  else
    model_part_set_colour(m, w->shown_part, 40, 48, 18);
  w->fade = kFadeStart;
  o->routine = kRoutineMain;
}

void sobj_hit_shell_main(GameObject* o) {
  Model* m = o->model.get();
  HitShellWork* w = work_of(o);
  GameObject* owner = w ? owner_of(w) : nullptr;
  if (m == nullptr || owner == nullptr) return;
  follow(o, owner, w->joint);
  for (uint32_t p = 0; p < m->part_count; ++p) {
    model_part_set_alpha_ref(m, p, kAlphaRef);
    model_part_set_alpha_blend(m, p, kBlendLow, w->fade);
  }
  for (int r = 0; r < 3; ++r) {
    const float f[3] = {r == 0 ? w->scale[0] : 1.0f, r == 1 ? w->scale[1] : 1.0f,
                        r == 2 ? w->scale[2] : 1.0f};
    // The factors multiply the matrix left by the frame before, so growth compounds: an axis
    // starting at 1.15 is scaled by 1.15, then about 1.14, and so on.
    scale_rows(m->root, f);
    w->scale[r] -= kGrowthStep;
    if (w->scale[r] < kGrowthFloor) w->scale[r] = kGrowthReset;
  }
  if (w->hold != 0)
    --w->hold;
  else if (w->fade >= kFastFade)
    w->fade -= kFastFade;
  else if (w->fade != 0)
    --w->fade;
  else
    sobj_end(o);
}

bool sobj_hit_shell_follow(Fx05Follower* record) {
  GameObject* owner = emu::to_ptr<GameObject>(record->struck);
  if (owner == nullptr) return false;
  GameObject* shell = stage_obj_create({5, 0, 0});
  if (shell == nullptr) return false;
  HitShellWork* w = work_of(shell);
  if (w == nullptr) {
    obj_destroy(shell);
    return false;
  }
  w->owner = owner;
  // Class and kind are stored beside the pointer so that owner_of can tell when the slot has gone
  // to another sort of object.
  w->owner_class = owner->class_id;
  w->owner_kind = owner->kind;
  const uint32_t v = record->hit_value;
  // The hit value packs three bytes from the low end: 0x010203 means joint 3, element 2 and shown
  // part 1.
  w->joint = uint8_t(v);
  w->element = uint8_t(v >> 8);
  w->shown_part = uint8_t(v >> 16);
  w->style = record->weapon_flag != 0 ? 1 : 0;
  w->angle_offset = record->angle;
  return true;
}
