// Class-5 scenery and scene props: they move by themselves, fly apart, ride the player's bones
// or play their motion or sequence; none of them has game logic of its own.
#include <cmath>

#include "base/calc.h"
#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_sequence.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/scene_props.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4, kModelOwnJoints = 0x40;
// Turns radians into units of 4096 to the turn, so a quarter turn is 1024.
constexpr float kAngleUnits = 2048.0f / 3.14159265358979f;

void common_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}
void unlit_init(GameObject* o) {
  common_init(o);
  sobj_model_flag(o, kModelUnlit, true);
}

// An angle in 4096ths of a turn, truncated toward zero, of 12 bits.
int16_t angle_of(float y, float x) {
  // The mask brings negative angles into 0 to 4095: -100.7 units truncates to -100 and becomes
  // 3996.
  return int16_t(int32_t(std::atan2(y, x) * kAngleUnits) & 0xfff);
}

// Leaper spawner (variant 0) and leapers (other variants) 0x1c.
constexpr float kSpawnPoints[16][3] = {
    {3445, 605, 2350}, {3598, 605, 1792}, {3637, 605, 1214},  {3801, 652, 1760},
    {3795, 652, 2238}, {3624, 642, 3149}, {3704, 646, 2534},  {3728, 646, 1821},
    {4191, 650, -221}, {4170, 525, -640}, {4282, 560, -1250}, {4060, 606, -850},
    {2802, 677, 4916}, {2501, 677, 4970}, {2527, 377, 4942},  {2922, 377, 1862}};
constexpr float kLeapTargets[16][3] = {
    {2112, 2253, 670}, {1819, 2262, 831}, {1857, 2249, 535},  {1607, 2266, 911},
    {2112, 2253, 670}, {1819, 2262, 831}, {1857, 2249, 535},  {1607, 2266, 911},
    {1815, 1501, 598}, {2635, 921, 386},  {2452, 1500, 1950}, {2462, 1432, 1897},
    {1815, 1501, 598}, {2635, 921, 386},  {2064, 1571, 619},  {1859, 1400, 1997}};
constexpr uint32_t kSpawnWait = 150, kLeapFrames = 120;
constexpr float kLeapSpeed = 50.0f, kLeapGravityShare = 0.0125f;

LeaperWork* leaper_of(GameObject* o) { return reinterpret_cast<LeaperWork*>(o->extra_work.get()); }

// One call sets the timer, 150 count it down and the next creates a leaper, so leapers come 152
// calls apart.
void spawner_main(GameObject* o) {
  LeaperWork* w = leaper_of(o);
  if (w == nullptr) return;
  if (o->state == 0) {
    o->state = 1;
    w->timer0 = kSpawnWait;
  } else if (w->timer0 != 0) {
    --w->timer0;
  } else {
    // Reset before the creation is tried, so a failed creation simply starts another full wait.
    o->state = 0;
    GameObject* leaper = obj_create({o->class_id, o->kind, 1, 1, 0, 0, kCreateBuildModel});
    if (leaper == nullptr) return;
    // The mask keeps the draw within the table's 16 rows; a table of another size needs another
    // way to limit it.
    const float* at = kSpawnPoints[shatter_draw(1) & 15];
    leaper->position = Vec4{at[0], at[1], at[2], 1.0f};
  }
}

// The target decides only the heading. Forward speed is a fixed 25 a frame, so 120 frames cover
// 3000 units along the ground however near or far the target is.
void leaper_launch(GameObject* o, LeaperWork* w) {
  const float* t = kLeapTargets[shatter_draw(1) & 15];
  for (int i = 0; i < 3; ++i) w->target[i] = t[i];
  w->timer0 = kLeapFrames;
  o->angles.y = angle_of(t[0] - o->position.x, t[2] - o->position.z);
  Mat4 turn;
  calc_rot_matrix_y(turn, o->angles.y);
  Vec4 v;
  // Launched at 60 degrees: half the speed goes forward.
  Vu0ApplyMatrix(v, turn, Vec4{0.0f, 0.0f, kLeapSpeed * 0.5f, 0.0f});
  w->velocity[0] = v.x;
  // This is 50 times the sine of 60 degrees, written out as a number; it has to be changed
  // together with kLeapSpeed.
  w->velocity[1] = 43.30127f;
  w->velocity[2] = v.z;
  w->accel[0] = w->accel[2] = 0.0f;
  // Taking an eightieth of the launch speed each frame brings the climb to zero after 80 frames.
  // The remaining 40 are downward, and the leap ends about 1330 units above its start.
  w->accel[1] = -(w->velocity[1] * kLeapGravityShare);
}
void leaper_main(GameObject* o) {
  LeaperWork* w = leaper_of(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0:
      o->state = 1;
      leaper_launch(o, w);
      break;
    case 1: {
      // The launch call does not move the leaper. It then makes 120 moves, spends one call
      // changing to state 2 and leaves this routine on the call after that.
      if (w->timer0 == 0) {
        o->state = 2;
        break;
      }
      o->position.x += w->velocity[0];
      o->position.y += w->velocity[1];
      o->position.z += w->velocity[2];
      --w->timer0;
      const float h = std::sqrt(w->velocity[0] * w->velocity[0] + w->velocity[2] * w->velocity[2]);
      // Pitches the model along its path, with climbing as a negative angle. At launch the 60
      // degree climb is 682 units, stored as 3414.
      o->angles.x = int16_t(-int32_t(std::atan2(w->velocity[1], h) * kAngleUnits) & 0xfff);
      // Changed last, so the move and the pitch of a frame come from the same velocity.
      for (int i = 0; i < 3; ++i) w->velocity[i] += w->accel[i];
      break;
    }
    default:
      ++o->routine;
      break;
  }
}

// The spawner returns before the standard and model setup, so it sets its routine here itself.
void leaper_init(GameObject* o) {
  if (o->sub == 0) {
    // The spawner is never drawn.
    o->routine = kRoutineMain;
    o->flags |= kObjCameraTest;
    return;
  }
  unlit_init(o);
}
void leaper_step(GameObject* o) {
  if (o->sub == 0)
    spawner_main(o);
  else
    leaper_main(o);
}

// Turning prop 0x1d: it builds its joint matrices itself.
constexpr int16_t kTurnTilt = -256;

void turning_init(GameObject* o) {
  unlit_init(o);
  // Marks the joint matrices as the prop's own work; turning_main fills them in each frame.
  sobj_model_flag(o, kModelOwnJoints, true);
  // Props other than number 0 lean by 256 units, which is 22.5 degrees.
  if (o->number != 0) o->angles.x = kTurnTilt;
}
void turning_main(GameObject* o) {
  // One unit a frame makes a full turn in 4096 frames, and the mask wraps 4095 back to 0.
  o->angles.y = int16_t((o->angles.y + 1) & 0xfff);
  Model* m = o->model.get();
  if (m == nullptr) return;
  // The translation is kept aside and put back, so rebuilding the rotation cannot move the prop.
  const Vec4 at = m->root.row[3];
  calc_rot_matrix3_xzy_inv(m->root, o->angles);
  m->root.row[3] = at;
  Mat4* world = emu::to_ptr<Mat4>(m->world);
  Mat4* skin = m->skinning != 0 ? emu::to_ptr<Mat4>(m->skinning) : nullptr;
  if (world == nullptr) return;
  Mat4 identity;
  Vu0IdentityMatrix(identity);
  // Joints are worked out in index order. A joint whose parent matrix lies in this same array gets
  // this frame's value only if the parent has the lower index.
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    ModelJoint* joint = model_joint(m, j);
    // A joint with no parent matrix uses the identity, so its world matrix equals its local one.
    const Mat4* parent = emu::to_ptr<Mat4>(joint->parent_matrix);
    Vu0MultiplyMatrix(world[j], parent ? *parent : identity, joint->local);
    // Skinning matrices are optional; each is built from the world matrix just computed, so it
    // must follow that step.
    if (skin != nullptr) Vu0MultiplyMatrix(skin[j], world[j], joint->inverse_bind);
  }
}

// em0d pieces 0x25: a broken-off piece ends with em0d; held by an event, six pieces burst.
constexpr uint8_t kEnemyClass = 2, kEm0d = 0x0d;
constexpr uint32_t kStreamScene = kSAEventRuns;
constexpr uint32_t kBurstFrame = 440, kBurstFreeFrame = 555;
constexpr uint32_t kBurstFirstJoint = 2, kBurstPieces = 6;
// One launch velocity for each piece, in x, y, z order. Row k drives joint 2 + k, so the six rows
// cover joints 2 to 7.
constexpr float kBurstLaunch[kBurstPieces][3] = {{-2.5f, 20, 7}, {-16, 23, -3.8f}, {-5, 15, -8},
                                                 {-18, 15, 4},   {7, 14, -6.5f},   {8, 14, 7.5f}};
constexpr uint32_t kBurstParts[5] = {7, 9, 11, 13, 15};
constexpr float kBurstGravity = -0.5f;
constexpr int16_t kBurstYaw = 1024;

BurstPiece* pieces_of(GameObject* o) { return reinterpret_cast<BurstPiece*>(o->extra_work.get()); }

void piece_init(GameObject* o) {
  sobj_standard_init(o);
  o->frame_hook = 0;
  o->target_class = 0;
}
// An owner that is gone, or is ending, ends the piece.
bool owner_ending(const GameObject* o) {
  const GameObject* owner = o->owner.get();
  if (!obj_is_valid(owner)) return true;
  return owner->routine == kRoutineEnd || owner->routine == kRoutineFree;
}
// Drives the broken-off piece: it ends with its owner or when the scene bit is set, and otherwise
// sounds its contacts. The object's number picks which joint body it follows.
void piece_main(GameObject* o) {
  if (owner_ending(o) || (state_word_a() & kStreamScene)) {
    sobj_end(o);
    return;
  }
  JointBodySet* set = obj_joint_bodies(o);
  // A piece with no body set, or whose body is not active, makes no sound but stays alive.
  if (set == nullptr || !jbody_is_active(set, o->number)) return;
  Vec4 at{};
  const uint8_t contact = jbody_get_contact(set, o->number, &at);
  // Only the first, third, fifth and seventh contacts sound.
  if ((contact & 1) != 0 && contact <= 7)
    se_request(o->reserved, int32_t(emu::to_addr(o)), &at, 0, 0, 0, 0);
}

void burst_start(GameObject* o, const GameObject* em, BurstPiece* pieces) {
  const Model* em_model = em->model.get();
  // The burst starts from the root translation of the owner's model, and from the object position
  // only when there is no model.
  const Vec4 at = em_model ? em_model->root.row[3] : em->position;
  o->position = Vec4{at.x, at.y, at.z, 1.0f};
  Model* m = o->model.get();
  for (uint32_t p : kBurstParts) npc_part_show(m, p, true);
  for (uint32_t k = 0; k < kBurstPieces; ++k) {
    BurstPiece& p = pieces[k];
    for (int i = 0; i < 3; ++i) {
      p.velocity[i] = kBurstLaunch[k][i];
      p.accel[i] = i == 1 ? kBurstGravity : 0.0f;
    }
    // Each axis of each piece draws its own spin, which burst_fly adds to the joint angles every
    // frame.
    for (int16_t& s : p.spin) s = shatter_spin(16, 15, 2);
    const uint32_t joint = kBurstFirstJoint + k;
    if (m == nullptr || joint >= m->joint_count) continue;
    ModelJoint* j = model_joint(m, joint);
    sobj_joint_mode(m, joint, kJointModePosed);
    // With no parent matrix the joint's local translation stands on its own, so it is started at
    // the burst position and moved directly from there.
    j->parent_matrix = 0;
    j->local.row[3] = o->position;
    j->angles[1] = kBurstYaw;
  }
  // A non-zero step makes sobj5_25_post call burst_fly, beginning in this same frame, which also
  // builds the matrices from the angles set here.
  ++o->step;
}
void burst_fly(GameObject* o, BurstPiece* pieces) {
  Model* m = o->model.get();
  for (uint32_t k = 0; k < kBurstPieces; ++k) {
    BurstPiece& p = pieces[k];
    const uint32_t joint = kBurstFirstJoint + k;
    if (m == nullptr || joint >= m->joint_count) continue;
    ModelJoint* j = model_joint(m, joint);
    // Moved before gravity is added. The first piece climbs at 20, 19.5, 19 and so on, peaking 410
    // units up after 40 moves.
    j->local.row[3].x += p.velocity[0];
    j->local.row[3].y += p.velocity[1];
    j->local.row[3].z += p.velocity[2];
    for (int i = 0; i < 3; ++i) {
      p.velocity[i] += p.accel[i];
      j->angles[i] = int16_t((j->angles[i] + p.spin[i]) & 0xfff);
    }
    // The translation holds the piece's flight position, so it is saved across the rebuilding of
    // the rotation.
    const Vec4 t = j->local.row[3];
    calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
    j->local.row[3] = t;
  }
}

// Held props: joints hung on the player's bones.
struct Attachment {
  uint8_t bone;
  float x, y, z;
  int16_t ax, ay, az;
};
constexpr Attachment kHand2a{12, 0, 3, 10.4f, 0, 0, 0};
constexpr Attachment kRoot2e{0, -23, -12.7f, 0, 23, 3072, 3948};
constexpr Attachment kBone2f{16, -12, -8, 8, 704, 0, 1024};

// Joins the first few joints of the prop to one player bone, all with the same offset and angles.
// It does nothing if either model is missing or the player has no such bone, and callers run it
// once, at setup, with no later retry.
void attach_to_player(GameObject* o, uint32_t joints, const Attachment& a) {
  Model* m = o->model.get();
  const GameObject* player = obj_player();
  const Model* pm = player ? player->model.get() : nullptr;
  if (m == nullptr || pm == nullptr || a.bone >= pm->joint_count) return;
  for (uint32_t j = 0; j < joints && j < m->joint_count; ++j)
    model_joint_attach_rotated(m, j, pm, a.bone, a.x, a.y, a.z, a.ax, a.ay, a.az);
}

constexpr uint16_t kHeldPropArea = 0x209;
constexpr uint32_t kFlagHandEmpty = 3073;

void hand_init(GameObject* o) {
  common_init(o);
  if (o->number == 1) attach_to_player(o, 1, kHand2a);
}
void hand_main(GameObject* o) {
  // State 1 means the check is finished. Outside the held-prop area that happens on the first
  // call; inside it the prop waits for its flag, is hidden and is not looked at again.
  if (o->state != 0) return;
  if (g_AreaState.area != kHeldPropArea) {
    o->state = 1;
  } else if (game_flag_test(kFlagHandEmpty)) {
    sobj_model_flag(o, kModelFlagHidden, true);
    o->state = 1;
  }
}

void motion_init(GameObject* o) {
  common_init(o);
  sobj_bind_motion(o);
}
void root_held_init(GameObject* o) {
  common_init(o);
  // Every number but 0 is held here, and two joints take the same attachment.
  if (o->number != 0) attach_to_player(o, 2, kRoot2e);
}
void bone_held_init(GameObject* o) {
  common_init(o);
  // Here number 0 is the held one, the reverse of root_held_init.
  if (o->number == 0) attach_to_player(o, 1, kBone2f);
}

// Sequence props 0x31: four of them face a common centre.
constexpr int16_t kFacing[4][3] = {{1467, 2048, 0}, {1467, 0, 0}, {1467, 3072, 0}, {1467, 1024, 0}};

void sequence_init(GameObject* o) {
  unlit_init(o);
  // The table has four rows, so larger numbers are reported and given zero angles instead of
  // reading past its end.
  if (o->number < 4) {
    o->angles = AngleVec{kFacing[o->number][0], kFacing[o->number][1], kFacing[o->number][2]};
  } else {
    DbgReportOnce("sobj5_31", __LINE__);  // a number past the facing rows
    o->angles = AngleVec{0, 0, 0};
  }
  SequencePlayer* p = o->sequence.get();
  const uint32_t data = seqreg_find_ssq(o->class_id, o->kind, o->sub);
  // Without a player or sequence data the prop keeps its pose and facing, and nothing is bound.
  if (p == nullptr || data == 0) return;
  // Binding joins the sequence data to this model and comes before sequence 0 is selected on the
  // player.
  seq_bind(p, data, o->model.get());
  seq_set(p, 0);
}
void sequence_main(GameObject* o) {
  SequencePlayer* p = o->sequence.get();
  if (p == nullptr) return;
  // Advanced before it is applied, so the model shows the step just reached.
  seq_advance(p, 1);
  seq_apply(p);
}

}  // namespace

void sobj5_1c_run(GameObject* o) { sobj_kind_run(o, leaper_init, leaper_step); }
void sobj5_1d_run(GameObject* o) { sobj_kind_run(o, turning_init, turning_main); }
void sobj5_25_run(GameObject* o) { sobj_kind_run(o, piece_init, piece_main); }

// Runs the event burst apart from piece_main. Nothing happens until the enemy is found; the first
// call after that hides all parts and records the enemy as owner, which owner_ending relies on.
void sobj5_25_post(GameObject* o) {
  GameObject* em = obj_find(kEnemyClass, kEm0d, 0);
  BurstPiece* pieces = pieces_of(o);
  if (em == nullptr || pieces == nullptr) return;
  if (o->state == 0) {
    Model* m = o->model.get();
    for (uint32_t p = 0; m != nullptr && p < m->part_count; ++p) npc_part_show(m, p, false);
    o->state = 1;
    o->owner = em;
  }
  const uint32_t frame = stage_obj_event_clock();
  // Compared for equality, so the event clock must be at exactly 440 during a call for the burst
  // to start.
  if (frame == kBurstFrame) burst_start(o, em, pieces);
  // The object is freed 115 clock frames after the burst begins; the flight step below still runs
  // in that call.
  if (frame == kBurstFreeFrame) o->routine = kRoutineFree;
  if (o->step != 0) burst_fly(o, pieces);
}

void sobj5_2a_run(GameObject* o) { sobj_kind_run(o, hand_init, hand_main); }
void sobj5_2b_run(GameObject* o) { sobj_kind_run(o, motion_init, nullptr); }
void sobj5_2d_run(GameObject* o) { sobj_kind_run(o, motion_init, nullptr); }
void sobj5_2e_run(GameObject* o) { sobj_kind_run(o, root_held_init, nullptr); }
void sobj5_2f_run(GameObject* o) { sobj_kind_run(o, bone_held_init, nullptr); }
void sobj5_30_run(GameObject* o) { sobj_kind_run(o, unlit_init, nullptr); }
void sobj5_31_run(GameObject* o) { sobj_kind_run(o, sequence_init, sequence_main); }
