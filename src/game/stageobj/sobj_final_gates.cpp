// The final stage's passages: two-leaf gates that slide or swing open under the area's puzzle
// flags, a wall that collapses into falling pieces and a bridge whose sections lower.
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/flow/progress.h"
#include "game/object/collision_group.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/final_stage_common.h"
#include "game/stageobj/final_stage_kinds.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

using namespace final_stage;

// Moves the stage's gates, wall and bridge through numbered states that wait for puzzle flags or
// count frames. The four gate kinds share one set-up: it records the leaf joints' rest positions,
// builds a matrix for each leaf and hangs a collision sphere on it. Each gate main refreshes those
// matrices through leaves_update, and so does every slide or turn, so collision follows the
// joints. Wall and bridge move model joints directly and use stored progress flags to start in
// their finished look. Timers and rest positions live in the object's work block, so the init
// routine must come first.
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44, kLeavesOpen = 0x1;
constexpr uint8_t kScriptSkipping = 3, kScriptEnded = 4;

bool flag(uint32_t n) { return game_flag_test(n); }

void sound_at_object(GameObject* o, uint32_t id) {
  se_request(id, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
}

// ---- The gates.

struct GateShape {
  // The sphere and its offset are given once and used for both leaves; leaf_offset places each
  // leaf's matrix relative to the gate.
  Vec4 sphere;
  Vec4 sphere_offset;
  Vec4 leaf_offset[2];
  float joint1_shift;  // joint 1's translation z is moved by this at set-up
};
constexpr GateShape kSlidingShape{
    {100, 300, 20, 1}, {0, 0, 0, 1}, {{-50, 0, 0, 1}, {50, 0, 0, 1}}, 0.0f};
constexpr GateShape kSwingingShape{
    {100, 300, 20, 1}, {0, 0, 0, 1}, {{-60, 0, 0, 1}, {60, 0, 0, 1}}, 0.0f};
constexpr GateShape kLiftShape{
    {20, 250, 100, 1}, {0, -100, 0, 1}, {{0, 0, 0, 1}, {0, 0, 97, 1}}, 97.0f};

const GateShape& shape_of(uint8_t kind) {
  switch (kind) {
    case 0x98:
      return kSlidingShape;
    case 0x99:
      return kSwingingShape;
    // Kinds 0xa5 and 0xae both arrive here and share the lift shape.
    default:
      return kLiftShape;
  }
}

// Each leaf's matrix: the gate's yaw (and the leaf's own for the swinging gate), placed at the
// gate's offset plus how far the leaf joint has moved from its rest, so the spheres go with it.
// Rebuilt every frame too: an area's lift may carry the whole gate.
void leaves_update(GameObject* o) {
  auto* w = work_of<FinalGateWork>(o);
  if (w == nullptr) return;
  const GateShape& s = shape_of(o->kind);
  Mat4 turn;
  calc_rot_matrix_y(turn, o->angles.y);
  for (uint32_t i = 0; i < 2; ++i) {
    const ModelJoint* j = joint(o, i);
    // A sliding gate's leaf 0 starts at x -50; after its joint has moved -107.8 from rest, its
    // matrix sits at x -157.8 before the gate's yaw is applied.
    Vec4 local = s.leaf_offset[i];
    int32_t yaw = o->angles.y;
    if (j != nullptr) {
      local.x += j->local.row[3].x - w->rest[i].x;
      local.y += j->local.row[3].y - w->rest[i].y;
      local.z += j->local.row[3].z - w->rest[i].z;
      if (o->kind == 0x99) yaw += j->angles[1];
    }
    local.w = 0.0f;
    Vec4 d;
    Vu0ApplyMatrix(d, turn, local);
    calc_rot_matrix_y(w->leaf[i], yaw & 0xfff);
    w->leaf[i].row[3] = Vec4{o->position.x + d.x, o->position.y + d.y, o->position.z + d.z, 1.0f};
  }
}

void gate_init(GameObject* o) {
  init(o);
  auto* w = work_of<FinalGateWork>(o);
  const GateShape& s = shape_of(o->kind);
  // The shift must come before the rest positions are recorded. The lift shape's second leaf
  // offset already holds the same 97, so recording rest first would count it twice in
  // leaves_update.
  if (ModelJoint* j1 = joint(o, 1)) j1->local.row[3].z += s.joint1_shift;
  for (uint32_t i = 0; w != nullptr && i < 2; ++i)
    if (const ModelJoint* j = joint(o, i)) w->rest[i] = j->local.row[3];
  // The leaf matrices need the rest positions from the loop above and are filled before the
  // spheres below are tied to them.
  leaves_update(o);
  for (uint32_t i = 0; w != nullptr && i < 2; ++i) {
    Vec4 size = s.sphere, offset = s.sphere_offset;
    collision_sphere_add(o, &size, &w->leaf[i], &offset);
  }
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}

// Moves leaf 0 by d and leaf 1 by -d along the axis (0 x, 2 z) of their translation.
void slide(GameObject* o, int axis, float d) {
  ModelJoint* j0 = joint(o, 0);
  ModelJoint* j1 = joint(o, 1);
  // The axis indexes the floats from x onward, so 0 and 2 are the values used here and a value
  // past 3 would leave the row.
  if (j0 != nullptr) (&j0->local.row[3].x)[axis] += d;
  if (j1 != nullptr) (&j1->local.row[3].x)[axis] -= d;
  leaves_update(o);
}
// The leaves turn in opposite directions and wrap at 4096. Their joint translations are not
// changed here; for kind 0x99 leaves_update adds the joint's yaw so that the collision turns too.
void turn_leaves(GameObject* o, int16_t d) {
  if (ModelJoint* j0 = joint(o, 0)) {
    j0->angles[1] = int16_t((j0->angles[1] + d) & 0xfff);
    rebuild(j0);
  }
  if (ModelJoint* j1 = joint(o, 1)) {
    j1->angles[1] = int16_t((j1->angles[1] - d) & 0xfff);
    rebuild(j1);
  }
  leaves_update(o);
}
// The leaves at their rest z - 100 and + 100: fully open.
void snap_open(GameObject* o) {
  auto* w = work_of<FinalGateWork>(o);
  if (w == nullptr) return;
  if (ModelJoint* j0 = joint(o, 0)) j0->local.row[3].z = w->rest[0].z - 100.0f;
  if (ModelJoint* j1 = joint(o, 1)) j1->local.row[3].z = w->rest[1].z + 100.0f;
  leaves_update(o);
}
// One frame of a timed stage: true on its last frame.
bool frame_of(FinalGateWork* w, uint32_t frames) { return ++w->timer0 >= frames; }
void next(GameObject* o, FinalGateWork* w) {
  ++o->state;
  w->timer0 = 0;
}

// Sliding gate 0x98.
constexpr float kSlideStep = 1.7666667f;
constexpr uint32_t kSlideFrames = 61;
constexpr uint32_t kSoundSlide = 0x9806;

void sliding_main(GameObject* o) {
  auto* w = work_of<FinalGateWork>(o);
  if (w == nullptr) return;
  // Called in every state, also while waiting, because the gate itself may be moving.
  leaves_update(o);
  switch (o->state) {
    case 0:
      if (!flag(3073)) break;
      next(o, w);
      sound_at_object(o, kSoundSlide);
      break;
    case 1:
      slide(o, 0, -kSlideStep);
      if (frame_of(w, kSlideFrames)) next(o, w);
      break;
    case 2:
      if (flag(3076)) next(o, w);
      break;
    case 3:
      // A pause as long as the slide itself passes between the closing flag and the first closing
      // step.
      if (frame_of(w, kSlideFrames)) next(o, w);
      break;
    case 4:
      slide(o, 0, kSlideStep);
      if (frame_of(w, kSlideFrames)) next(o, w);
      break;
    default:
      break;
  }
}

// Swinging gate 0x99.
constexpr uint32_t kSwingWait = 61, kSwingFrames = 129;
constexpr int16_t kSwingStep = 8;

void swinging_main(GameObject* o) {
  auto* w = work_of<FinalGateWork>(o);
  if (w == nullptr) return;
  leaves_update(o);
  switch (o->state) {
    case 0:
      if (flag(3073)) next(o, w);
      break;
    case 1:
      if (frame_of(w, kSwingWait)) next(o, w);
      break;
    case 2:
      turn_leaves(o, kSwingStep);
      if (!frame_of(w, kSwingFrames)) break;
      // Set on the last opening frame, not at its start, so the sphere flags stay unchanged while
      // the leaves swing.
      o->sphere_flags |= kLeavesOpen;
      next(o, w);
      break;
    case 3:
      if (flag(3076)) next(o, w);
      break;
    case 4:
      turn_leaves(o, -kSwingStep);
      if (frame_of(w, kSwingFrames)) next(o, w);
      break;
    default:
      break;
  }
}

// Gate with the lift 0xa5: its leaves and the lift platform's collision groups.
constexpr Vec4 kOrigin{0, 0, 0, 1};
constexpr CollisionGroupRequest kMoveA0{0, 1, {}, 2, {}, kOrigin, kOrigin};
constexpr CollisionGroupRequest kMoveA1{1, 1, {}, 1, {}, kOrigin, kOrigin};
constexpr CollisionGroupRequest kMoveB0{0, 1, {}, 1, {}, kOrigin, kOrigin};
constexpr CollisionGroupRequest kMoveB1{1, 1, {}, 2, {}, kOrigin, kOrigin};
constexpr CollisionGroupRequest kMoveUp{
    1, 1, {}, 4, {}, {1775.82f, 971.07f, 3149.97f, 1}, {1775.82f, 2225.12f, 3149.97f, 1}};
constexpr CollisionGroupRequest kMoveDown{
    1, 180, {}, 4, {}, {1775.82f, 2225.07f, 3149.97f, 1}, {1775.82f, 971.12f, 3149.97f, 1}};
constexpr uint32_t kFlagLiftGateDone = 551, kFlagLiftGateEnd = 3078;
constexpr uint32_t kSoundGate = 0x1406080f;
constexpr float kLiftOpenStep = 0.5555556f, kLiftLateStep = 0.8333333f, kPairStep = 1.1111112f;
constexpr uint32_t kLiftOpenFrames = 181, kLiftLateFrames = 121, kPairFrames = 91;

void moves_b() {
  collision_group_move(&kMoveB0);
  collision_group_move(&kMoveB1);
}
// A gate already done starts at state 7, which skips the first-time sequence and uses the faster
// opening of state 10. Otherwise it starts from state 0 with the other pair of collision moves.
void lift_init(GameObject* o) {
  gate_init(o);
  if (flag(kFlagLiftGateDone)) {
    o->state = 7;
    moves_b();
    game_flag_set(kFlagLiftGateEnd);
  } else {
    collision_group_move(&kMoveA0);
    collision_group_move(&kMoveA1);
  }
}
// The opening slide of states 3 and 10: ends early once flag 3074 is set, then snaps open.
void lift_open(GameObject* o, FinalGateWork* w, float step, uint32_t frames) {
  const bool early = flag(3074);
  if (!early) slide(o, 2, -step);
  // With flag 3074 set neither the slide nor the frame count runs, and the leaves jump straight to
  // open.
  if (!early && !frame_of(w, frames)) return;
  // 181 steps of 0.5555556 reach 100.6 and 121 steps of 0.8333333 reach 100.8; snapping brings
  // both to exactly 100.
  snap_open(o);
  if (!flag(kFlagLiftGateDone)) moves_b();
  // Set directly, since next() would give 4 from state 3 but 11 from state 10. Both sequences join
  // again here.
  o->state = 4;
  w->timer0 = 0;
}
void lift_main(GameObject* o) {
  auto* w = work_of<FinalGateWork>(o);
  if (w == nullptr) return;
  leaves_update(o);
  if (flag(3074)) {
    o->sphere_flags |= kLeavesOpen;
    // opened_seen limits this call to one frame, although the flag may stay set for many.
    if (!w->opened_seen) moves_b();
    w->opened_seen = 1;
  }
  // The first-time sequence is 0 to 6, the later one 7 to 10 and then 4 to 6. Cases sharing a body
  // rely on next() adding one, so 0 leads to 1 and 7 to 8.
  switch (o->state) {
    case 0:
    case 7:
      collision_group_move(&kMoveUp);
      next(o, w);
      break;
    case 1:
    case 8:
      if (!flag(3072)) break;
      next(o, w);
      if (!flag(kFlagLiftGateDone)) collision_group_move(&kMoveDown);
      break;
    case 2:
      if (flag(3073) || flag(3074)) next(o, w);
      break;
    case 3:
      lift_open(o, w, kLiftOpenStep, kLiftOpenFrames);
      break;
    case 4:
      if (flag(3076)) next(o, w);
      break;
    case 5:
      if (flag(3077)) next(o, w);
      break;
    case 6:
      slide(o, 2, kPairStep);
      if (frame_of(w, kPairFrames)) {
        // State 15 is idle. Using next() here would lead to 7 and start the later sequence over
        // again.
        o->state = 15;
        w->timer0 = 0;
      }
      break;
    case 9:
      if (!flag(3073) && !flag(3074)) break;
      // Opening through flag 3074 alone stays silent; the sound belongs to flag 3073.
      if (flag(3073)) sound_at_object(o, kSoundGate);
      next(o, w);
      break;
    case 10:
      lift_open(o, w, kLiftLateStep, kLiftLateFrames);
      break;
    default:
      break;
  }
}

// Paired sliding gates 0xae: gate 1 opens first and opens gate 0 through flag 3074 on frame 30
// of its slide; gate 0 closes first and closes gate 1 through flag 3077.
constexpr uint32_t kRelayFrame = 30;
constexpr float kPairCloseStep = 1.0777777f;

void pair_main(GameObject* o) {
  auto* w = work_of<FinalGateWork>(o);
  if (w == nullptr) return;
  leaves_update(o);
  // The two gates run the same states, and this choice decides which waits for a puzzle flag and
  // which for its partner's relay.
  const bool first = o->number == 1;
  switch (o->state) {
    case 0:
      if (first) {
        if (!flag(3072)) break;
        game_flag_set(3073);
        sound_at_object(o, kSoundGate);
      } else if (!flag(3074)) {
        break;
      }
      next(o, w);
      break;
    case 1: {
      slide(o, 2, -kPairStep);
      // The result is kept because the relay test needs the timer already counted but not yet
      // cleared by next(). On the 30th step leaf travel is 33.3 units, and gate 0 is then
      // released.
      const bool last = frame_of(w, kPairFrames);
      if (first && w->timer0 == kRelayFrame) game_flag_set(3074);
      if (!last) break;
      // 91 steps of 1.1111112 give 101.1, so this pulls the leaves back to 100.
      snap_open(o);
      next(o, w);
      break;
    }
    case 2:
      if (flag(first ? 3077 : 3076)) next(o, w);
      break;
    case 3: {
      slide(o, 2, kPairCloseStep);
      const bool last = frame_of(w, kPairFrames);
      if (!first && w->timer0 == kRelayFrame) game_flag_set(3077);
      if (last) next(o, w);
      break;
    }
    default:
      break;
  }
}

// ---- Collapsing wall 0x9a: parts 0 intact, 1 rubble, 2 and up the pieces on joints 2-16.

constexpr uint32_t kFlagWallDown = 788, kFlagWallFalls = 3076;
constexpr uint32_t kFirstPiece = 2, kFallFrames = 29, kFadeWait = 24, kFadeFrom = 64;
constexpr float kPieceFloor = -360.0f, kPieceHidden = -370.0f, kSpread = 0.8f, kFall = -0.8f;
constexpr uint32_t kFadeBlend = 0x64;

void wall_init(GameObject* o) {
  init(o);
  // A wall that fell before starts in the last state as rubble, with no pieces moving.
  if (flag(kFlagWallDown)) {
    o->state = 4;
    show_only(o, {1});
  } else {
    show_only(o, {0});
  }
}
void pieces_start(GameObject* o, FinalWallWork* w) {
  Model* m = o->model.get();
  // Hides the intact wall and the rubble and shows the pieces; the rubble returns in state 4.
  for (uint32_t p = 0; m != nullptr && p < m->part_count; ++p) npc_part_show(m, p, p >= 2);
  for (uint32_t i = 0; i < kFinalWallPieces; ++i) {
    w->velocity[i][0] = w->velocity[i][1] = w->velocity[i][2] = 0.0f;
    // Centres the draw on zero so pieces drift either way: a draw of 0.75 gives 0.2 per frame,
    // 0.25 gives -0.2.
    w->accel[i][0] = (table_draw() - 0.5f) * kSpread;
    w->accel[i][1] = kFall;
    w->accel[i][2] = (table_draw() - 0.5f) * kSpread;
  }
  w->timer0 = 0;
}
void pieces_fall(GameObject* o, FinalWallWork* w) {
  for (uint32_t i = 0; i < kFinalWallPieces; ++i) {
    ModelJoint* j = joint(o, kFirstPiece + i);
    // A piece stops for good once at or below the floor height, since nothing here lifts it again.
    // Each piece is tested by itself, so they come to rest at different times.
    if (j == nullptr || j->local.row[3].y <= kPieceFloor) continue;
    for (int a = 0; a < 3; ++a) {
      // Velocity is updated before position, so 29 frames at -0.8 drop a piece 348 units unless
      // the floor stops it sooner.
      w->velocity[i][a] += w->accel[i][a];
      (&j->local.row[3].x)[a] += w->velocity[i][a];
    }
    // Each frame adds 31 to 46 units of spin, wrapped at 4096.
    j->angles[2] = int16_t((j->angles[2] + 31 + int32_t(rand_int32() & 15)) & 0xfff);
    rebuild(j);
  }
}
void pieces_away(GameObject* o) {
  for (uint32_t i = 0; i < kFinalWallPieces; ++i) {
    ModelJoint* j = joint(o, kFirstPiece + i);
    if (j == nullptr) continue;
    j->angles[0] = j->angles[1] = j->angles[2] = 0;
    rebuild(j);
    // Ten units below kPieceFloor, so pieces_fall would treat the piece as landed. x and z stay
    // where the fall left them.
    j->local.row[3].y = kPieceHidden;
  }
}
void wall_main(GameObject* o) {
  auto* w = work_of<FinalWallWork>(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0:
      // The stored flag is tested first, so a wall already down never replays its fall.
      if (flag(kFlagWallDown))
        o->state = 4;
      else if (flag(kFlagWallFalls))
        o->state = 1;
      break;
    case 1:
      pieces_start(o, w);
      o->state = 2;
      break;
    case 2:
      pieces_fall(o, w);
      if (++w->timer0 < kFallFrames) break;
      o->state = 3;
      // timer0 changes its role here: it counted falling frames and now holds the alpha, while
      // timer1 holds the wait before the fade.
      w->timer0 = kFadeFrom;
      w->timer1 = kFadeWait;
      game_flag_set(kFlagWallDown);
      pieces_away(o);
      break;
    case 3:
      if (w->timer1 != 0) {
        --w->timer1;
        break;
      }
      if (Model* m = o->model.get()) model_set_alpha_blend_all(m, kFadeBlend, w->timer0);
      // Alpha 0 is applied before the state changes, so the fade takes 65 frames, from 64 to 0,
      // after the 24 waiting ones.
      if (w->timer0 == 0)
        o->state = 4;
      else
        --w->timer0;
      break;
    case 4:
      show_only(o, {1});
      break;
    default:
      break;
  }
}

// ---- Lowering bridge 0x9b: sections on joints 1 and 2, moving only in area 0xd03.

constexpr uint16_t kBridgeArea = 0xd03;
constexpr uint32_t kFlagBridgeDown = 544, kFlagBridgeGo = 3077;
constexpr uint32_t kBridgeFrames = 30;
constexpr float kSectionOneStep = 2.9166667f, kSectionTwoDrop = 2.95f, kSectionTwoSlide = 0.05f;
constexpr float kSectionOneLow = -99.0f, kSectionTwoLow = -88.5f;

void bridge_lowered(GameObject* o) {
  npc_part_show(o->model.get(), 1, true);
  npc_part_show(o->model.get(), 2, true);
  // State 3 writes the final heights on each frame, so the bridge ends up lowered from whatever
  // point it had reached.
  o->state = 3;
}
void bridge_init(GameObject* o) {
  init(o);
  // The area decides the fixed pose; elsewhere the bridge gets its other angles and bridge_main
  // returns at once.
  if (g_AreaState.area == kBridgeArea)
    o->angles.z = 0x11c;
  else
    o->angles = AngleVec{0xefb, 0x638, 0xe89};
  if (flag(kFlagBridgeDown)) bridge_lowered(o);
}
void bridge_main(GameObject* o) {
  if (g_AreaState.area != kBridgeArea) return;
  auto* w = work_of<FinalTimerWork>(o);
  if (w == nullptr) return;
  const uint8_t run = progress().script_status;
  // Runs before the switch, so a skipped or ended script puts the sections in place in the same
  // frame, cutting short states 1 and 2.
  if (flag(kFlagBridgeGo) && (run == kScriptSkipping || run == kScriptEnded)) bridge_lowered(o);
  ModelJoint* one = joint(o, 1);
  ModelJoint* two = joint(o, 2);
  switch (o->state) {
    case 0:
      if (!flag(kFlagBridgeGo)) break;
      o->state = 1;
      w->timer0 = 0;
      break;
    case 1:
      if (one != nullptr) {
        // Thirty steps lower section one by 87.5 units; section two starts when this is done.
        one->local.row[3].y -= kSectionOneStep;
        one->local.row[3].z = 0.0f;
      }
      if (++w->timer0 < kBridgeFrames) break;
      o->state = 2;
      w->timer0 = 0;
      break;
    case 2:
      if (two != nullptr) {
        two->local.row[3].x += kSectionTwoSlide;
        // Thirty steps give -88.5, which matches kSectionTwoLow for a section starting at 0, and
        // the slide adds 1.5 along x.
        two->local.row[3].y -= kSectionTwoDrop;
      }
      // State 4 writes nothing, so the sections stay where the movement left them.
      if (++w->timer0 >= kBridgeFrames) o->state = 4;
      break;
    case 3:
      if (one != nullptr) {
        one->local.row[3].y = kSectionOneLow;
        one->local.row[3].z = 0.0f;
      }
      if (two != nullptr) {
        two->local.row[3].y = kSectionTwoLow;
        two->local.row[3].z = 0.0f;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void sobj6_98_run(GameObject* o) { sobj_kind_run(o, gate_init, sliding_main); }
void sobj6_99_run(GameObject* o) { sobj_kind_run(o, gate_init, swinging_main); }
void sobj6_9a_run(GameObject* o) { sobj_kind_run(o, wall_init, wall_main); }
void sobj6_9b_run(GameObject* o) { sobj_kind_run(o, bridge_init, bridge_main); }
void sobj6_a5_run(GameObject* o) { sobj_kind_run(o, lift_init, lift_main); }
void sobj6_ae_run(GameObject* o) { sobj_kind_run(o, gate_init, pair_main); }
