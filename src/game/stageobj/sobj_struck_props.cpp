// The second set of props that break into their joints: each has its own trigger (whose blows,
// which event flag, how many points), volumes, timers and launch of its pieces. The board
// barricade and the crystal pillar keep remains: boards that never fall, the pillar's stump.
#include <cstdlib>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx28.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/damage_props.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

// Drives seven kinds of breakable prop through one shared init and main; a row in kRows and
// switches on the kind hold the differences. Init sets up volumes, spheres and hidden pieces, or
// the remains if the prop's event flag says it is already broken. Main waits in state 0 for a
// trigger, and prop_break then records the flag, swaps the whole parts for the pieces and launches
// them. State 1 is the flight and state 2 the fade, after which the object ends or its remains
// stay. The boards keep their pieces in BoardWork, the others use ShatterWork, and the object's
// trigger keys carry settings and counters.
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kHeavyAttack = 0x1000;
constexpr uint32_t kVolumeFlags = 0x80000000;
constexpr uint8_t kInert = 255;

// Returns a reference, so callers write through it. Key 0 is the event flag of the break; key 1
// selects the rubble's flags or counts the statue's stand frames; key 2 counts settled pieces in
// pieces_fly.
uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }
int32_t& hp(GameObject* o) { return static_cast<ActorObject*>(o)->hp; }

struct SetRow {
  uint8_t kind;
  uint8_t hidden_from;  // parts hidden at init: this one and up (0: none)
  int16_t timer0, timer1;
  // Zero means that prop_break plays no sound; the boards ask for their own in board_launch.
  uint32_t sound;
  float damping;
  uint8_t first_joint;    // the first joint that flies
  uint8_t settle_margin;  // the flight ends once the settled reach the joints less this
  uint8_t fade_from;      // the first part that fades
  uint8_t fade_step;
  uint8_t bounces;
};
// Rows are found by kind, so their order is free, but a kind without a row is ended at init.
constexpr SetRow kRows[] = {
    {0x9d, 2, 180, 32, 0x9d05, 0.5f, 3, 3, 2, 1, 3},
    {0x9e, 1, 192, 128, 0x3205, 0.25f, 1, 1, 1, 2, 2},
    {0xa4, 1, 180, 128, 0xa405, 0.5f, 1, 1, 2, 1, 3},
    {0xa8, 1, 192, 64, 0xa805, 0.5f, 1, 1, 1, 1, 4},
    {0xb7, 0, 132, 64, 0, 0.25f, 1, 0, 1, 1, 2},
    {0xb8, 1, 132, 200, 0xb805, 0.25f, 1, 0, 2, 1, 2},
    {0xbc, 0, 180, 128, 0xbc05, 0.5f, 1, 0, 1, 2, 0},
};
const SetRow* row_of(uint8_t kind) {
  for (const SetRow& r : kRows)
    if (r.kind == kind) return &r;
  return nullptr;
}

// The flag of the first frame of the break, the rubble's event flags by key 1.
constexpr uint32_t kRubbleEndFlag = 3073, kRubbleSkipFlag = 306, kRubbleDropFlag = 534;
constexpr uint32_t kRubbleFloor = 150;
constexpr uint32_t kStatueWakeFlag = 468, kStatueItem = 375;
constexpr uint32_t kStandFrames = 900;
constexpr uint8_t kCrystalPart = 0xd9, kCrystalKey = 3;

// Turns a direction, not a point: w of 0 and a plain last row keep any translation out of the
// result.
Vec4 turned_by(const AngleVec& a, const Vec4& v, bool yaw_only) {
  Mat4 r;
  if (yaw_only)
    calc_rot_matrix_y(r, a.y);
  else
    calc_rot_matrix_xyz(r, a);
  r.row[3] = Vec4{0, 0, 0, 1};
  Vec4 u;
  Vu0ApplyMatrix(u, r, Vec4{v.x, v.y, v.z, 0});
  return u;
}

// The joint at its rest offset turned by the object's angles (or yaw) plus its position, with
// the object's angles; the turned offset.
Vec4 joint_to_world(GameObject* o, uint32_t j, bool yaw_only) {
  Model* m = o->model.get();
  const Vec4 u = turned_by(o->angles, shatter_rest(m, j), yaw_only);
  // From here the joint's position is in world space and no longer relative to the object, which
  // is why the flight code can compare it with floor heights.
  shatter_joint_free(m, j, Vec4{u.x + o->position.x, u.y + o->position.y, u.z + o->position.z});
  ModelJoint* joint = model_joint(m, j);
  // The full angles are copied even when the offset was turned by yaw alone, so the piece starts
  // with the object's own orientation.
  joint->angles[0] = o->angles.x;
  joint->angles[1] = o->angles.y;
  joint->angles[2] = o->angles.z;
  return u;
}

void volume(GameObject* o, uint32_t slot, uint32_t rows, const Mat4* frame, float r0, Vec4 a,
            float r1, Vec4 b, uint32_t kind, uint32_t flags) {
  hit_volume_setup(o, slot, rows, 1, frame, r0, &a, r1, &b, kind, flags);
}

// Where the statues' keepers stand: a square 200 across, 150 ahead of the statue.
void statue_quad(const GameObject* o, Vec4 (&quad)[4]) {
  // The corners run in order round the square: x from -100 to 100 and z from 50 to 250, which puts
  // the middle at 150. Only the yaw turns them, so the square stays level.
  static constexpr float kCorners[4][2] = {{-100, 50}, {100, 50}, {100, 250}, {-100, 250}};
  for (int i = 0; i < 4; ++i) {
    const Vec4 u = turned_by(o->angles, Vec4{kCorners[i][0], 0, kCorners[i][1], 0}, true);
    quad[i] = Vec4{o->position.x + u.x, o->position.y, o->position.z + u.z, 1};
  }
}

// Board lists by number: the boards that never fall, those that fall late (0 names none).
constexpr uint8_t kFixedBoards[4][15] = {{1, 2, 3, 4, 41, 42, 47, 36, 35, 30, 20, 19, 8},
                                         {7, 19, 27, 29, 30, 40, 8, 9},
                                         {4, 5, 8, 36, 19, 20, 29, 30, 2, 7, 40, 41},
                                         {1, 2, 3, 4, 5, 8, 9, 27, 28, 39, 40, 41, 42, 47, 10}};
constexpr uint8_t kLateBoards[4][10] = {
    {9, 40, 44, 37, 29}, {20, 31, 35}, {11, 37, 44, 43}, {43, 44}};
bool listed(const uint8_t* list, uint32_t n, uint32_t board) {
  for (uint32_t i = 0; i < n; ++i)
    if (list[i] != 0 && list[i] == board) return true;
  return false;
}
bool fixed_board(const GameObject* o, uint32_t j) {
  // Numbers of 4 and up have no row, so none of their boards is fixed or late.
  return o->number < 4 && listed(kFixedBoards[o->number], 15, j);
}
bool late_board(const GameObject* o, uint32_t j) {
  return o->number < 4 && listed(kLateBoards[o->number], 10, j);
}

BoardWork* boards_of(GameObject* o) {
  const ObjectDescriptor* d = obj_descriptor_find(o->class_id, o->kind);
  // The extra work is raw storage, so the descriptor's size decides whether it can hold a
  // BoardWork. Kinds with less get null here and depend on shatter_work instead.
  if (d == nullptr || d->extra_size < sizeof(BoardWork)) return nullptr;
  return reinterpret_cast<BoardWork*>(o->extra_work.get());
}
uint32_t board_count(GameObject* o) {
  const Model* m = o->model.get();
  if (m == nullptr || m->joint_count < 2) return 0;
  const uint32_t n = m->joint_count - 1u;
  // Joint 0 is not a board. The cap keeps boards[j - 1] inside its array when a model has more
  // joints than kBoardPieces.
  return n < kBoardPieces ? n : kBoardPieces;
}

// ---- Init.

// Broken on an earlier visit: gone, or its remains stand inert.
void init_broken(GameObject* o) {
  const uint32_t parts = shatter_part_count(o);
  switch (o->kind) {
    case 0x9d:
      // The end of a part range is exclusive, so only part 0 stays visible.
      shatter_parts_hide(o, 1, parts);
      o->state = kInert;
      o->target_class = 0;
      break;
    case 0xa4:
      shatter_parts_hide(o, 2, parts);
      o->state = kInert;
      break;
    case 0xb7:
      // The test on parts keeps 0 - 1 from wrapping to a huge count. The loop after it brings the
      // fixed boards back.
      shatter_parts_hide(o, 0, parts > 0 ? parts - 1 : 0);
      for (uint32_t j = 1; j < parts; ++j)
        if (fixed_board(o, j)) shatter_parts_show(o, j, j + 1);
      // In state 2 prop_main does nothing for this kind, so the remaining boards simply stand.
      o->state = 2;
      break;
    case 0xb8:
      shatter_parts_hide(o, 0, 1);
      // Part 1, the stump, is the only part left showing. State 3 has no case in prop_main, and
      // the hit hook is taken away as well.
      shatter_parts_hide(o, 2, parts);
      o->state = 3;
      o->frame_hook = ObjCode{};
      break;
    default:
      break;
  }
}

void prop_init(GameObject* o) {
  const SetRow* r = row_of(o->kind);
  Model* m = o->model.get();
  ShatterWork* w = shatter_work(o);
  BoardWork* b = boards_of(o);
  // The later code reads the row, the model and the work without testing all of them again, so a
  // prop lacking them ends here.
  if (r == nullptr || m == nullptr || (w == nullptr && b == nullptr)) {
    o->routine = kRoutineEnd;
    return;
  }
  const bool broken = shatter_flag_test(key(o, 0));
  // These kinds leave nothing behind, so once broken they are ended instead of being set up as
  // remains.
  const bool ends = o->kind == 0x9e || o->kind == 0xa8 || (o->kind == 0xbc && o->number == 1);
  if ((broken && ends) || (o->kind == 0x9e && o->number == 1 && game_flag_test(kRubbleSkipFlag))) {
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  if (w != nullptr) *w = ShatterWork{};
  if (b != nullptr) *b = BoardWork{};
  // Returns before volumes, spheres and the hit hook are made, so remains get none of them from
  // this function.
  if (broken) {
    init_broken(o);
    return;
  }
  model_reset_light_colours(m);
  m->flags = o->kind == 0x9d ? (m->flags | kModelUnlit) : (m->flags & ~kModelUnlit);
  // The pieces stay hidden behind the whole prop until prop_break shows them.
  if (r->hidden_from != 0) shatter_parts_hide(o, r->hidden_from, shatter_part_count(o));
  o->target_class = 2;
  const Mat4* root = &m->root;
  switch (o->kind) {
    case 0x9d: {
      volume(o, 0, 1, root, 50, {}, 0, {}, 7, kVolumeFlags);
      const uint32_t n = shatter_piece_count(o);
      // The lid's joints are freed and given their velocities already here; launch_pieces later
      // adds only the bounces and the pause.
      for (uint32_t j = r->first_joint; j <= n; ++j) {
        const Vec4 rest = shatter_rest(m, j);
        const Vec4 u = joint_to_world(o, j, false);
        ShatterPiece& p = w->pieces[j - 1];
        p.velocity[0] = u.x * 0.05f;
        p.velocity[2] = u.z * 0.05f;
        // The height is the unturned rest offset. A piece resting at y -20 gets (-20 + 70) x 0.1 =
        // 5.0 upward and, from the next line, -0.5 per frame, so it peaks after about ten frames.
        p.velocity[1] = (rest.y + 70.0f) * 0.1f;
        p.accel[1] = -p.velocity[1] * 0.1f;
        shatter_spins(p, 32, 31, 2);
      }
      break;
    }
    case 0x9e: {
      Vec4 size{120, 60, 80, 0}, offset{};
      collision_sphere_add(o, &size, nullptr, &offset);
      o->sphere_flags = (o->sphere_flags & ~0x2u) | 0x444u;
      // The rubble breaks by event flags and not by blows, so it gives up the target class set
      // above and also gets no hit hook below.
      o->target_class = 0;
      break;
    }
    case 0xa4: {
      // The two bands of the screen, low and high.
      volume(o, 0, 3, root, 65, {-100, 100, 0, 1}, 65, {100, 100, 0, 1}, 4, 0);
      volume(o, 1, 3, root, 65, {-100, 250, 0, 1}, 65, {100, 250, 0, 1}, 4, 0);
      Vec4 size{300, 350, 50, 0};
      // The sphere's offset is turned by the yaw beforehand, so the 20 units lie behind the screen
      // whichever way it faces.
      Vec4 offset = turned_by(o->angles, Vec4{0, 0, -20, 0}, true);
      collision_sphere_add(o, &size, nullptr, &offset);
      o->sphere_flags = (o->sphere_flags & ~0x2u) | 0x44u;
      break;
    }
    case 0xa8:
      volume(o, 0, 1, root, 15, {}, 0, {}, 0, kVolumeFlags);
      hp(o) = 16;
      o->step = 0;
      break;
    case 0xb7: {
      const Mat4* j0 = model_world_matrix(m, 0);
      volume(o, 0, 4, j0, 50, {-80, -70, 0, 1}, 50, {80, -70, 0, 1}, 7, 0);
      volume(o, 1, 1, j0, 60, {}, 10, {}, 7, kVolumeFlags);
      // The break needs hit points below zero, so with 1 point a single damage of 1 is not enough;
      // a total of 2 is.
      hp(o) = 1;
      break;
    }
    case 0xb8:
      volume(o, 0, 3, root, 65, {0, 90, 0, 1}, 65, {0, -90, 0, 1}, 4, kVolumeFlags);
      sobj5_b8_sparkles(o);
      hp(o) = 1;
      break;
    case 0xbc:
      if (o->number == 1)
        volume(o, 0, 1, root, 60, {}, 0, {}, 4, 0);
      else
        o->target_class = 0;  // a plain wall
      break;
    default:
      break;
  }
  hit_volume_activate_all(o);
  if (o->kind != 0x9e) o->frame_hook = obj_code_register(sobj_hit_guard_frame);
}

// ---- Triggers.

const GameObject* attacker(const GameObject* o) { return o->last_hit.attacker.get(); }

// The wall section breaks only to the blow of a part whose owner (kind 16) is in its state 4,
// sub-state 4.
bool wall_blow(const GameObject* o) {
  const GameObject* a = attacker(o);
  const GameObject* owner = a != nullptr ? a->owner.get() : nullptr;
  return owner != nullptr && owner->kind == 16 && owner->state == 4 && owner->sub_state == 4;
}

bool crystal_blow(const GameObject* o) {
  const GameObject* a = attacker(o);
  // The class is tested before the cast, since only an object of class 4 is read as a PartObject
  // here.
  return a != nullptr && a->class_id == 4 && a->kind == kCrystalPart &&
         static_cast<const PartObject*>(a)->part_key == kCrystalKey;
}

bool rubble_event(const GameObject* o) {
  // Each later key value waits for a later flag: key 0 goes at 3074, key 1 at 3075, key 2 at 3076.
  // Later flags count as well, so a piece still falls if its own flag was passed over. Other key
  // values never fall.
  switch (key(const_cast<GameObject*>(o), 1)) {
    case 0:
      return game_flag_test(3074) || game_flag_test(3075) || game_flag_test(3076);
    case 1:
      return game_flag_test(3075) || game_flag_test(3076);
    case 2:
      return game_flag_test(3076);
    default:
      return false;
  }
}

// This frame's trigger in state 0; the hit is used up.
bool triggered(GameObject* o) {
  const bool hit = o->hits_taken != 0;
  // Cleared before the kind is looked at, so a blow that the kind refuses is dropped too and
  // cannot count again next frame.
  o->hits_taken = 0;
  switch (o->kind) {
    case 0x9d:
      return hit && o->last_hit.owner_class == 0;
    case 0x9e:
      return rubble_event(o);
    case 0xa4:
      return hit && (o->last_hit.attack_flags & kHeavyAttack) == 0;
    case 0xa8:
      if (!hit) return false;
      hp(o) -= o->last_hit.damage;
      shatter_sound(o, 0xa805);
      // Zero still holds: from 16 points, blows of 8 leave 8, then 0, then -8, so the third one
      // breaks the statue. The sound above plays for each of them.
      if (hp(o) >= 0) return false;
      fx06_spawn(shatter_model_position(o), 0, 300);
      return true;
    case 0xb7:
      if (!hit) return false;
      hp(o) -= o->last_hit.damage;
      return hp(o) < 0;
    case 0xb8:
      // A blow from anything but the right crystal part takes no points away.
      if (!hit || !crystal_blow(o)) return false;
      hp(o) -= o->last_hit.damage;
      return hp(o) < 0;
    case 0xbc:
      return hit && o->number == 1 && wall_blow(o);
    default:
      return false;
  }
}

// ---- The guardian statue's stand test.

bool keeper_stands(GameObject* o) {
  GameObject* player = obj_player();
  if (player == nullptr) return false;
  // Holding the item in either of the two places is enough; only when both counts are zero or less
  // does the test fail.
  if (item_count(2, kStatueItem) <= 0 && item_count(0, kStatueItem) <= 0) return false;
  Vec4 quad[4];
  statue_quad(o, quad);
  return point_in_quad_xz(quad, player->position) && pl_state_query(player, 0) == 2;
}

// Runs while the statue is whole: it waits for the wake flag, spawns an effect unless the task is
// already done, then counts how long the player stands in the square. Statue 0 reports through
// flag 562, other numbers through 563.
void statue_watch(GameObject* o) {
  const uint32_t done_flag = o->number == 0 ? 562 : 563;
  uint16_t& frames = key(o, 1);
  switch (o->step) {
    case 0:
      if (game_flag_test(kStatueWakeFlag)) o->step = 1;
      break;
    case 1:
      if (!game_flag_test(done_flag)) fx28_spawn_set_b(o);
      o->step = 2;
      frames = 0;
      break;
    case 2:
      if (game_flag_test(done_flag)) break;
      if (!keeper_stands(o)) {
        // The frames must follow one another: one frame outside the square, without the item or in
        // another player state starts the count at zero again.
        frames = 0;
        break;
      }
      // Counts first and compares after, so the 900th frame in a row sets the flag. Once it is
      // set, the test at the top of this step stops the counting.
      if (++frames < kStandFrames) break;
      shatter_flag_set(done_flag);
      for (int i = 0; i < 2; ++i) fx06_spawn(shatter_model_position(o), 128, 300);
      break;
    default:
      break;
  }
}

// ---- The break.

void launch_pieces(GameObject* o, const SetRow& r, ShatterWork* w) {
  Model* m = o->model.get();
  const uint32_t n = shatter_piece_count(o);
  static constexpr Vec4 kStatueKicks[3] = {{2, 3, 2, 0}, {-1, 5, 1, 0}, {1, 2, 2, 0}};
  for (uint32_t j = r.first_joint; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    p.bounces = r.bounces;
    p.pause = 0;
    switch (o->kind) {
      case 0x9e: {
        const Vec4 u = joint_to_world(o, j, false);
        p.velocity[0] = u.x * 0.1f;
        p.velocity[1] = u.y * 0.25f;
        p.velocity[2] = u.z * 0.1f;
        // The pull is an eighth of the upward speed, so pieces starting above the origin all peak
        // after about eight frames: an offset of 40 gives 10.0 up and -1.25 per frame.
        p.accel[1] = -(u.y * 0.25f) * 0.125f;
        shatter_spins(p, 16, 3, 2);
        break;
      }
      case 0xa4: {
        // The screen's pieces use the rest offset unturned and add only the object's position. An
        // offset of y 90 gives 3.0 upward and -0.3 per frame.
        const Vec4 t = shatter_rest(m, j);
        p.velocity[0] = t.x / 70.0f;
        p.velocity[1] = t.y / 30.0f;
        p.velocity[2] = 3.0f;
        p.accel[1] = -p.velocity[1] * 0.1f;
        shatter_spins(p, 8, 31, 2);
        shatter_joint_free(m, j,
                           Vec4{t.x + o->position.x, t.y + o->position.y, t.z + o->position.z});
        break;
      }
      case 0xa8: {
        joint_to_world(o, j, false);
        // Only the first three pieces have a kick; the test keeps a higher joint from reading past
        // the table and gives it zero speed instead.
        const Vec4 v = turned_by(o->angles, j <= 3 ? kStatueKicks[j - 1] : Vec4{}, true);
        p.velocity[0] = v.x;
        p.velocity[1] = v.y;
        p.velocity[2] = v.z;
        // The fixed 0.1 makes a piece without a kick fall too. The kicks of 3, 5 and 2 give pulls
        // of -0.4, -0.6 and -0.3.
        p.accel[1] = -(v.y * 0.1f + 0.1f);
        shatter_spins(p, 48, 31, 2);
        break;
      }
      default:
        break;  // the lid's pieces were made ready at init
    }
  }
  if (o->kind == 0xa8) effect_spawn_joint_descs(o, 12, 0, nullptr);
}

void kick_bodies(GameObject* o) {
  JointBodySet* set = o->joint_bodies.get();
  const Model* m = o->model.get();
  if (set == nullptr || m == nullptr) return;
  const Vec4 push = turned_by(o->angles, Vec4{0, 0, 7, 0}, true);
  // This kind moves by its joint bodies rather than by ShatterPiece velocities, so the push goes
  // to each joint, joint 0 included.
  for (uint32_t j = 0; j < m->joint_count; ++j) jbody_kick_random_spin(set, j, push, 0.1f);
}

void board_launch(GameObject* o, BoardWork* b) {
  const GameObject* a = attacker(o);
  const bool arrow = a != nullptr && a->class_id == 4 && (a->kind == 6 || a->kind == 34);
  const uint8_t q = o->last_hit.direction_class;
  // The struck side decides which way the boards fly: direction classes 1 and 3 send them along
  // the object's forward z, the others backward.
  const float side = (q == 1 || q == 3) ? 1.0f : -1.0f;
  static constexpr uint8_t kSmall[4] = {0, 1, 8, 9}, kLarge[4] = {0, 8, 32, 40};
  const uint32_t n = board_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    BoardPiece& p = b->boards[j - 1];
    p = BoardPiece{};
    // Fixed boards are left out before joint_to_world, so their joints are never freed and stay
    // where the model has them.
    if (fixed_board(o, j)) {
      p.role = 1;
      continue;
    }
    joint_to_world(o, j, true);
    p.fade = 64;
    // Masking with 16 gives either 0 or 16, nothing between, so the pull is -0.20 or -0.36.
    p.gravity = -(0.2f + 0.01f * float(rand_int32() & 16));
    if (late_board(o, j)) {
      p.role = 2;
      // Late boards get their bounces and spins only when board_step lets them go. A remainder of
      // 5 makes the first wait 128 + 80 = 208 frames.
      p.wait_base = p.wait = int16_t(128 + 16 * (rand_int32() % 8));
      continue;
    }
    p.bounces = 2;
    Vec4 v;
    if (arrow) {
      v = Vec4{0, 0, side * (float(kSmall[rand_int32() & 3]) * 0.1f + 2.0f), 0};
      p.spin[0] = shatter_spin(5, 0, 1);
      // Enlarges the spin by up to 5 in the direction it already has, so the sign never flips.
      p.spin[0] = int16_t(p.spin[0] + (p.spin[0] < 0 ? -1 : 1) * int16_t(rand_int32() % 6));
    } else {
      // The sideways speed is one of -2.0, -1.2, 1.2 or 2.0, so no board flies straight; the
      // forward speed is 3.0 or 4.6.
      v = Vec4{float(kLarge[rand_int32() & 3]) * 0.1f - 2.0f,
               float(kSmall[rand_int32() & 3]) * 0.1f + 2.1f,
               side * (float(rand_int32() & 16) * 0.1f + 3.0f), 0};
      p.spin[0] = shatter_spin(48, 31, 2);
      p.spin[1] = shatter_spin(48, 31, 2);
    }
    const Vec4 u = turned_by(o->angles, v, true);
    p.velocity[0] = u.x;
    p.velocity[1] = u.y;
    p.velocity[2] = u.z;
    const Mat4* world = model_world_matrix(o->model.get(), j);
    const Vec4* at = world != nullptr ? &world->row[3] : &o->position;
    se_request(arrow ? 0x100b705 : 0xb705, int32_t(emu::to_addr(o)), at, 0, 0, 0, 0);
  }
}

void crystal_launch(GameObject* o, ShatterWork* w) {
  const uint32_t parts = shatter_part_count(o);
  const uint32_t n = shatter_piece_count(o);
  // Written after prop_break has copied the row's timer1, so this value decides the length of the
  // flight.
  w->timer1 = 200;
  // Parts 0 and 1 are the whole pillar and the stump, so ten parts leave eight pieces, joints 1 to
  // 8. Adding 2 to j instead of subtracting it from parts avoids wrapping when there are fewer
  // than two.
  for (uint32_t j = 1; j + 2 <= parts && j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    p = ShatterPiece{};
    joint_to_world(o, j, true);
    static constexpr uint8_t kSmall[4] = {0, 1, 8, 9}, kLarge[4] = {0, 8, 32, 40};
    const Vec4 v{float(kLarge[rand_int32() & 3]) * 0.1f - 1.0f,
                 float(kSmall[rand_int32() & 3]) * 0.1f + 2.1f, 0, 0};
    const Vec4 u = turned_by(o->angles, v, true);
    p.velocity[0] = u.x;
    p.velocity[1] = u.y;
    p.velocity[2] = u.z;
    p.accel[1] = -(0.3f + 0.01f * float(rand_int32() & 16));
    p.spin[0] = shatter_spin(16, 16, 1);
    p.spin[2] = shatter_spin(16, 16, 1);
    p.bounces = 2;
  }
}

void prop_break(GameObject* o, const SetRow& r) {
  ShatterWork* w = shatter_work(o);
  // Set at the moment of the break, not at its end, so a visit that starts later finds the prop
  // broken even if the flight was never finished.
  shatter_flag_set(key(o, 0));
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  collision_spheres_clear(o);
  o->state = 1;
  // Kinds that have only a BoardWork skip the shared timers; their boards carry their own.
  if (w != nullptr) {
    w->timer0 = r.timer0;
    w->timer1 = r.timer1;
  }
  if (r.sound != 0) shatter_sound(o, r.sound);
  const uint32_t parts = shatter_part_count(o);
  // The lid's whole form is parts 0 and 1, the other kinds' is part 0 alone; what follows is shown
  // as pieces.
  shatter_parts_hide(o, 0, o->kind == 0x9d ? 2 : 1);
  shatter_parts_show(o, o->kind == 0x9d ? 2 : 1, parts);
  switch (o->kind) {
    case 0xb7:
      board_launch(o, boards_of(o));
      break;
    case 0xb8:
      crystal_launch(o, w);
      break;
    case 0xbc:
      kick_bodies(o);
      break;
    default:
      launch_pieces(o, r, w);
      break;
  }
}

// ---- The flights.

// One flight frame of the lid, rubble, screen and statue; false when the flight ended.
bool pieces_fly(GameObject* o, const SetRow& r, ShatterWork* w) {
  // This timer ends the flight even when pieces are still moving: 180 gives 179 frames of flight
  // and stops at the next run.
  if (--w->timer0 <= 0) return false;
  // Joint bodies move this kind, so only the timer counts; its row has no bounces.
  if (o->kind == 0xbc) return true;
  const uint32_t n = shatter_piece_count(o);
  uint16_t& settled = key(o, 2);
  for (uint32_t j = r.first_joint; j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    if (p.bounces == 0) continue;
    shatter_fly(o, j, p);
    float floor = 0.0f;
    bool over = false;
    // The rubble lands at the fixed height 150 and does not ask the collision world for a floor.
    if (o->kind == 0x9e) {
      over = model_joint(o->model.get(), j)->local.row[3].y < float(kRubbleFloor);
      floor = float(kRubbleFloor);
    } else {
      over = shatter_floor_above(o, j, p, &floor);
    }
    if (over) {
      // 4 is the bounce count that the statue's row starts with, so the sound marks the first
      // landing only. If the row changes, this number must follow.
      if (o->kind == 0xa8 && p.bounces == 4) shatter_sound(o, 0x100a805);
      shatter_land(o, j, p, floor, r.damping);
      if (--p.bounces == 0) ++settled;
    }
    shatter_wall(p);
  }
  // With the margin equal to the first joint, every flying piece must settle: ten pieces and the
  // lid's margin of 3 give 11 - 3 = 8, the joints 3 to 10. The comparison before the subtraction
  // prevents wrapping.
  const uint32_t pieces = n + 1u > r.settle_margin ? n + 1u - r.settle_margin : 0;
  return settled < pieces;
}

bool fade(GameObject* o, const SetRow& r, ShatterWork* w) {
  if (w->timer1 >= 0) {
    shatter_parts_alpha(o, r.fade_from, shatter_part_count(o), w->timer1);
    if (o->kind == 0xa4)
      for (uint32_t i = 2; i < shatter_part_count(o); ++i)
        model_part_set_alpha_ref(o->model.get(), i, 64);
  }
  // The timer serves as the alpha and drops after use, so 0 is still drawn once. From 32 in steps
  // of 1 the fade takes 33 runs, from 128 in steps of 2 it takes 65.
  w->timer1 = int16_t(w->timer1 - r.fade_step);
  return w->timer1 < 0;
}

// The board's fall: moves and spins; on the floor it bounces and at its last one lies still,
// flat when near; then it fades. True while it has not been hidden.
bool board_step(GameObject* o, uint32_t j, BoardPiece& p) {
  if (p.role == 1 || p.role == 3) return p.role == 1;
  if (p.role == 2 && p.late == 0) {
    // A waiting board reports true, so it counts as not yet finished in boards_fly.
    if (--p.wait > 0) return true;
    // When the wait runs out the board falls on one of two outcomes of a draw; otherwise it waits
    // again for half the last base plus 0 or 32, so 128 becomes 64 or 96. The waits tend to
    // shorten.
    if ((rand_int32() & 1) == 0) {
      p.wait_base = int16_t(p.wait_base / 2 + int16_t(rand_int32() & 32));
      p.wait = p.wait_base;
      return true;
    }
    p.late = 1;
    p.bounces = 2;
    p.spin[0] = shatter_spin((rand_int32() & 1) != 0 ? 4 : 20, 0, 1);
    p.spin[1] = shatter_spin(10, 0, 1);
    p.spin[1] = int16_t(p.spin[1] + (p.spin[1] < 0 ? -1 : 1) * int16_t(rand_int32() % 25));
    shatter_sound(o, 0x300b705);
  }
  Model* m = o->model.get();
  ModelJoint* joint = model_joint(m, j);
  if (p.bounces == 0) {
    // Counts down before drawing: 64 gives alphas 63 to 0, and the 65th run hides the board. Role
    // 3 then makes later calls return false at the top.
    if (--p.fade < 0) {
      shatter_parts_hide(o, j, j + 1);
      p.role = 3;
      return false;
    }
    shatter_parts_alpha(o, j, j + 1, p.fade);
    return true;
  }
  Vec4& t = joint->local.row[3];
  t.x += p.velocity[0];
  t.y += p.velocity[1];
  t.z += p.velocity[2];
  p.velocity[1] += p.gravity;
  // The mask keeps angles in 0 to 4095, and works for negative sums as well: 5 - 10 becomes 4091.
  joint->angles[0] = int16_t((joint->angles[0] + p.spin[0]) & 0xfff);
  joint->angles[1] = int16_t((joint->angles[1] + p.spin[1]) & 0xfff);
  float floor = 0.0f;
  // A result of 0 means that ground was found. The board lands only when that ground is above it,
  // and is then lifted onto it.
  if (collision_ground_height(collision_world(), Vec4{t.x, t.y, t.z, 1}, &floor, nullptr) == 0 &&
      floor > t.y) {
    t.y = floor;
    if (p.late != 0) shatter_sound(o, 0x200b705);
    if (--p.bounces == 0) {
      p.velocity[0] = p.velocity[1] = p.velocity[2] = 0.0f;
      p.spin[0] = p.spin[1] = 0;
    } else {
      p.velocity[0] = p.velocity[2] * 0.5f;
      // Turns the fall into a rise with a quarter of the speed: -8 becomes 2.
      p.velocity[1] = -p.velocity[1] / 4.0f;
    }
    // 1024 and 3072 are the quarter turns at which a board lies flat. At angle 1000 with spin 20
    // the distance 24 is within 30, so it snaps to 1024. After the last bounce the spin is zero
    // and the limit is 10.
    for (int16_t flat : {int16_t(1024), int16_t(3072)})
      if (std::abs(joint->angles[0] - flat) <= std::abs(p.spin[0]) + 10) joint->angles[0] = flat;
  }
  // t refers into the matrix rebuilt next, so the position is copied out first and put back
  // afterwards.
  const Vec4 keep = t;
  calc_rot_matrix3_xyz(joint->local,
                       AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
  joint->local.row[3] = keep;
  return true;
}

void boards_fly(GameObject* o) {
  BoardWork* b = boards_of(o);
  if (b == nullptr) return;
  const uint32_t n = board_count(o);
  uint32_t falling = 0, left = 0;
  for (uint32_t j = 1; j <= n; ++j) {
    BoardPiece& p = b->boards[j - 1];
    if (p.role == 1) continue;
    ++falling;
    if (board_step(o, j, p)) ++left;
  }
  // The boards that stand for good are not waited for.
  if (left <= 1 || falling == 0) o->state = 2;
}

void crystal_fly(GameObject* o, ShatterWork* w) {
  const uint32_t parts = shatter_part_count(o);
  const uint32_t n = shatter_piece_count(o);
  Model* m = o->model.get();
  // Uses the same limits as crystal_launch, so it moves only pieces that were given a velocity
  // there.
  for (uint32_t j = 1; j + 2 <= parts && j <= n; ++j) {
    ShatterPiece& p = w->pieces[j - 1];
    if (p.bounces == 0) continue;  // it lies still
    ModelJoint* joint = model_joint(m, j);
    Vec4& t = joint->local.row[3];
    t.x += p.velocity[0];
    t.y += p.velocity[1];
    t.z += p.velocity[2];
    p.velocity[1] += p.accel[1];
    for (int a = 0; a < 3; ++a) joint->angles[a] = int16_t((joint->angles[a] + p.spin[a]) & 0xfff);
    float floor = 0.0f;
    if (collision_ground_height(collision_world(), Vec4{t.x, t.y, t.z, 1}, &floor, nullptr) == 0 &&
        floor > t.y) {
      t.y = floor;
      if (--p.bounces != 0) {
        p.velocity[0] = p.velocity[2] * 0.5f;
        p.velocity[1] = -p.velocity[1] * 0.25f;
      } else {
        // Clearing the whole piece leaves its bounces at 0, and the test at the top of the loop
        // then passes it over.
        p = ShatterPiece{};
      }
    }
    const Vec4 keep = t;
    calc_rot_matrix3_xyz(joint->local,
                         AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
    joint->local.row[3] = keep;
  }
  // Time alone ends this flight, whether or not the pieces have landed. The timer is then reused
  // as the starting alpha of crystal_fade.
  if (--w->timer1 <= 0) {
    o->state = 2;
    w->timer1 = 64;
  }
}

void crystal_fade(GameObject* o, ShatterWork* w) {
  const uint32_t parts = shatter_part_count(o);
  // The timer runs from 64 down to 0 as alpha, and the run after that hides the pieces. Part 1 is
  // not touched, so the stump remains in state 3.
  if (w->timer1 < 0) {
    shatter_parts_hide(o, 2, parts);
    o->state = 3;
    return;
  }
  shatter_parts_alpha(o, 2, parts, w->timer1);
  --w->timer1;
}

void prop_main(GameObject* o) {
  const SetRow* r = row_of(o->kind);
  ShatterWork* w = shatter_work(o);
  // Inert remains return here, before any timer, watch or trigger.
  if (r == nullptr || o->state == kInert) return;
  if (w != nullptr && w->guard != 0) --w->guard;
  if (o->kind == 0x9e && o->state == 0) {
    // The end flag removes rubble that has not fallen yet. The break flag is set as well, so a
    // later visit ends it at init.
    if (game_flag_test(kRubbleEndFlag)) {
      shatter_flag_set(key(o, 0));
      collision_spheres_clear(o);
      o->routine = kRoutineEnd;
      return;
    }
    // The sub-state remembers that the drop was made; without it the rubble would sink by 100 on
    // each frame.
    if (game_flag_test(kRubbleDropFlag) && o->sub_state == 0) {
      o->position.y -= 100.0f;
      o->sub_state = 1;
    }
  }
  // The stand test runs ahead of the trigger and only in state 0, so breaking the statue ends the
  // watch.
  if (o->kind == 0xa8 && o->state == 0) statue_watch(o);
  switch (o->state) {
    case 0:
      if (triggered(o)) prop_break(o, *r);
      break;
    case 1:
      if (o->kind == 0xb7)
        boards_fly(o);
      else if (o->kind == 0xb8)
        crystal_fly(o, w);
      else if (!pieces_fly(o, *r, w))
        o->state = 2;
      break;
    case 2:
      if (o->kind == 0xb8)
        crystal_fade(o, w);
      else if (o->kind != 0xb7 && fade(o, *r, w))
        o->routine = kRoutineEnd;
      break;
    default:
      break;
  }
}

}  // namespace

// All seven kinds share the same pair of functions, so a change to either one reaches each of them
// unless it is put under a test on the kind.
void sobj5_9d_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
void sobj5_9e_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
void sobj5_a4_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
void sobj5_a8_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
void sobj5_b7_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
void sobj5_b8_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
void sobj5_bc_run(GameObject* o) { sobj_kind_run(o, prop_init, prop_main); }
