// The barricades that come apart hit by hit (class-5 kinds 0xda and 0xf2). Each damage state
// takes a few hits; the one that empties it picks, by the blow's swing and side, the piece
// actions to run, the next state, the next volume shape and the next hits. Pieces drop, show,
// swing down on a hinge or fall loose, bounce and fade.
#include <cstdlib>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect2/fx28.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/stage/area_state.h"
#include "game/stageobj/damage_props.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

// Runs a barricade as a small damage graph that starts piece animations. A hit lowers hp, and once
// none is left the current state and the hit index pick an edge, which hands an action list to the
// pieces, reshapes the hit volume and loads the next state's hits. After that, each frame steps
// the pieces and lets the whole body drop. All of this lives in the object's extra work, where the
// slot after the last piece holds the body's own fall. State 255 means destroyed; the object then
// waits for its running pieces, advances its state and ends on the following frame.
constexpr uint8_t kDestroyed = 255;
constexpr uint8_t kListEnd = 0x80;
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kHeavyAttack = 0x1000;
constexpr uint16_t kViewTestArea = 0xc0d;
constexpr uint16_t kFadeFrames = 128;
enum : uint8_t { kDrop = 0, kShow = 1, kHinge = 2, kLoose = 3 };

// What row means depends on the action: it indexes kShowAngles for a show, kHingeRows for a hinge
// and kLooseRows for a loose fall. Sound is read by drop and show only. For example {5, 3, 1, 0}
// sends piece 5 loose with row 1.
struct PieceAction {
  uint8_t piece, action, row, sound;
};
// Unfilled entries are zero, which would read as "drop piece 0", so a list shorter than four needs
// kEnd. A full list of four has no end mark and stops at the array's size.
struct ActionList {
  PieceAction entries[4];
};
constexpr PieceAction kEnd{kListEnd, 0, 0, 0};

// clang-format off
constexpr ActionList kListsDa[15] = {
    {{{0, 1, 0, 0}, kEnd}},
    {{{1, 1, 0, 0}, kEnd}},
    {{{3, 1, 0, 0}, kEnd}},
    {{{2, 1, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 1}, kEnd}},
    {{{4, 1, 1, 0}, {3, 1, 0, 0}, {0, 0, 0, 1}, kEnd}},
    {{{2, 3, 1, 0}, {1, 1, 0, 2}, kEnd}},
    {{{2, 3, 0, 0}, {1, 1, 0, 2}, kEnd}},
    {{{4, 3, 1, 0}, {3, 1, 0, 2}, kEnd}},
    {{{4, 3, 0, 0}, {3, 1, 0, 2}, kEnd}},
    {{{5, 3, 1, 0}, {7, 2, 1, 0}, {1, 0, 0, 3}, kEnd}},
    {{{5, 3, 0, 0}, {7, 2, 0, 0}, {1, 0, 0, 3}, kEnd}},
    {{{6, 3, 1, 0}, {7, 2, 1, 0}, {3, 0, 0, 3}, kEnd}},
    {{{6, 3, 0, 0}, {7, 2, 0, 0}, {3, 0, 0, 3}, kEnd}},
    {{{2, 1, 2, 0}, {1, 1, 0, 0}, {0, 0, 0, 1}, kEnd}},
    {{{4, 1, 2, 0}, {3, 1, 0, 0}, {0, 0, 0, 1}, kEnd}},
};
constexpr ActionList kListsF2[10] = {
    {{{0, 1, 0, 0}, kEnd}},
    {{{5, 1, 0, 0}, {3, 1, 0, 0}, kEnd}},
    {{{7, 1, 0, 0}, {3, 1, 0, 0}, kEnd}},
    {{{1, 1, 0, 0}, {3, 1, 0, 0}, kEnd}},
    {{{4, 3, 2, 0}, {5, 2, 2, 0}, {3, 2, 3, 0}, {0, 0, 0, 2}}},
    {{{4, 3, 0, 0}, {5, 2, 0, 0}, {3, 2, 4, 0}, {0, 0, 0, 2}}},
    {{{6, 3, 2, 0}, {7, 2, 2, 0}, {3, 2, 3, 0}, {0, 0, 0, 2}}},
    {{{6, 3, 0, 0}, {7, 2, 0, 0}, {3, 2, 4, 0}, {0, 0, 0, 2}}},
    {{{1, 3, 2, 0}, {2, 2, 2, 0}, {3, 2, 3, 0}, {0, 0, 0, 2}}},
    {{{1, 3, 0, 0}, {2, 2, 0, 0}, {3, 2, 4, 0}, {0, 0, 0, 2}}},
};

// One damage state: by hit index 0-9 the list to run and the next state; then the next own-fall
// row and hits.
struct BarricadeEdge {
  // Indices 0 to 4 are blows from the front and 5 to 9 the same swings from behind, as hit_index
  // returns them.
  uint8_t list[10];
  uint8_t next[10];
  // Step and hp belong to the edge as a whole and do not vary with the hit index.
  uint8_t step;
  uint8_t hp;
};
// Traced from state 0 with 3 hits and swing 1 from the front: list 3 leads to state 1 with 2 hits,
// list 5 to state 2 with 1 hit, and list 9 to destroyed, six hits in all. Swing 2 takes the other
// branch, through states 3 and 4.
constexpr BarricadeEdge kGraphDa[5] = {
    {{0, 3, 4, 4, 3, 0, 14, 13, 13, 14}, {255, 1, 3, 3, 1, 255, 3, 1, 1, 3}, 2, 2},
    {{0, 5, 5, 5, 5, 0, 6, 6, 6, 6}, {255, 2, 2, 2, 2, 255, 2, 2, 2, 2}, 1, 1},
    {{0, 9, 9, 9, 9, 0, 10, 10, 10, 10}, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 1, 0},
    {{0, 7, 7, 7, 7, 0, 8, 8, 8, 8}, {255, 4, 4, 4, 4, 255, 4, 4, 4, 4}, 1, 1},
    {{0, 11, 11, 11, 11, 0, 12, 12, 12, 12}, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 1, 0},
};
// There is a single state and its edges all lead to destroyed. As this kind starts with hp 0, the
// first blow that is not immune brings it down.
constexpr BarricadeEdge kGraphF2[1] = {
    {{0, 4, 6, 8, 4, 0, 5, 7, 9, 5}, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 1, 0},
};
// clang-format on

struct HingeRow {
  // The starting pitch speed, the base yaw speed, the change in pitch speed per frame and the
  // pitch at which the piece comes to rest. Spin and step share a sign, so the fall speeds up
  // towards the rest angle.
  int16_t spin, second, step, rest;
  uint8_t bounces;
};
constexpr HingeRow kHingeRows[5] = {{10, 0, 2, 1024, 4},
                                    {-10, 0, -2, 3072, 4},
                                    {-10, 0, -2, 3200, 4},
                                    {-20, 20, -3, 2900, 4},
                                    {10, -20, 2, 800, 4}};
struct LooseRow {
  // A negative speed throws the piece opposite to the direction loose_step picks.
  float speed, vy, accel;
  int16_t spin;
  uint8_t bounces;
};
constexpr LooseRow kLooseRows[3] = {
    {3, 6.5f, -0.66f, 10, 3}, {-3, 6.5f, -0.66f, -10, 3}, {-4, 6.5f, -0.66f, -10, 3}};
struct OwnFallRow {
  // Row 0 has no bounces, which makes own_fall do nothing.
  float vy, accel;
  int16_t turn;
  uint8_t bounces;
};
constexpr OwnFallRow kOwnFall[3] = {{0, 0, 0, 0}, {1.2f, -0.5f, 8, 2}, {1.0f, -0.35f, 15, 2}};

struct Shape {
  uint8_t rows, columns;
  float radius;
  Vec4 start, end;
};
constexpr Shape kShapes[3] = {{1, 1, 70, {0, 100, 0, 1}, {0, 0, 0, 1}},
                              {1, 2, 30, {0, 40, -5, 1}, {0, 110, -14, 1}},
                              {1, 1, 70, {0, 70, 0, 1}, {0, 0, 0, 1}}};
constexpr uint32_t kPieceSounds[4] = {0, 0xda05, 0x100da05, 0x200da05};
// Small tilts for a shown piece: 40 of 4096 units is about 3.5 degrees.
constexpr int16_t kShowAngles[4] = {0, 40, -40, 0};
// Part kinds whose blows never damage it (arrows among them).
constexpr uint8_t kImmuneParts[] = {6, 126, 129, 165, 171, 209};

struct KindSet {
  const ActionList* lists;
  uint32_t list_count;
  const BarricadeEdge* graph;
  uint32_t states;
};
KindSet set_of(uint8_t kind) {
  if (kind == 0xf2) return {kListsF2, 10, kGraphF2, 1};
  return {kListsDa, 15, kGraphDa, 5};
}
// Takes the list just applied and returns an index into kShapes. For 0xda, lists 3, 4, 13 and 14,
// which lead out of state 0, give shape 0, while 5 to 12 from the later states give the lower
// shape 2.
uint8_t shape_of(uint8_t kind, uint8_t list) {
  if (kind == 0xf2) return list <= 9 ? 1 : 0;
  return (list == 1 || list == 2 || (list >= 5 && list <= 12)) ? 2 : 0;
}

uint16_t& key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }
int32_t& hp(GameObject* o) { return static_cast<ActorObject*>(o)->hp; }

// Gives null when the descriptor reserves less extra memory than the work needs, so callers must
// test the result before using it.
BarricadeWork* work_of(GameObject* o) {
  const ObjectDescriptor* d = obj_descriptor_find(o->class_id, o->kind);
  if (d == nullptr || d->extra_size < sizeof(BarricadeWork)) return nullptr;
  return reinterpret_cast<BarricadeWork*>(o->extra_work.get());
}

// The hook keeps the volumes enabled only while the guard countdown is at zero and the barricade
// counts as on screen. barricade_main lowers the guard and view_test sets the screen mark.
void barricade_frame(GameObject* o) {
  const BarricadeWork* w = work_of(o);
  if (w == nullptr || w->guard != 0 || w->on_screen != 1)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}

void shape_volume(GameObject* o, uint8_t shape, uint32_t flags) {
  const Shape& s = kShapes[shape];
  hit_volume_setup(o, 0, s.rows, s.columns, &o->model.get()->root, s.radius, &s.start, s.radius,
                   &s.end, 7, flags);
}

// Clearing done and started lets a piece that has already finished act again. Pieces the list does
// not name keep whatever they were doing.
void apply_list(GameObject* o, BarricadeWork* w, const ActionList& list, bool with_sound) {
  for (const PieceAction& e : list.entries) {
    if ((e.piece & kListEnd) != 0) break;
    if (e.piece >= kBarricadePieces) continue;
    BarricadePiece& p = w->pieces[e.piece];
    p.action = e.action;
    p.row = e.row;
    p.sound = with_sound ? e.sound : 0;
    p.done = 0;
    p.started = 0;
  }
  (void)o;
}

bool floor_under(const Vec4& at, float* height) {
  return collision_ground_height(collision_world(), Vec4{at.x, at.y, at.z, 1.0f}, height,
                                 nullptr) == 0;
}

void barricade_init(GameObject* o) {
  Model* m = o->model.get();
  BarricadeWork* w = work_of(o);
  const bool placed = o->kind == 0xf2 || (o->kind == 0xda && o->number <= 2);
  // These tests come before the work is cleared or the model touched, because the later steps use
  // both without checking. A set flag for the first trigger key also ends the object here.
  if (m == nullptr || w == nullptr || !placed || shatter_flag_test(key(o, 0))) {
    o->routine = kRoutineEnd;
    return;
  }
  *w = BarricadeWork{};
  uint8_t shape = 1;
  o->sub_state = 0;
  o->step = 1;
  hp(o) = 0;
  if (o->kind == 0xda) {
    // Placed part-way down its graph it takes the hits that state is entered with.
    static constexpr uint8_t kStart[3] = {0, 2, 4};
    // Number 0 starts in state 0 with 3 hits; numbers 1 and 2 start in states 2 and 4, each one
    // hit from destruction.
    o->sub_state = kStart[o->number];
    o->step = o->number == 0 ? 2 : 1;
    hp(o) = o->number == 0 ? 3 : 1;
    shape = o->number == 0 ? 0 : 2;
  }
  sobj_standard_init(o);
  model_reset_light_colours(m);
  m->flags |= kModelUnlit;
  o->frame_hook = obj_code_register(barricade_frame);
  Vec4 size = o->kind == 0xda ? Vec4{80, 250, 80, 0} : Vec4{40, 250, 40, 0}, offset{};
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags |= 0x2 | 0x444;
  shape_volume(o, shape, 0);
  hit_volume_activate_all(o);
  o->target_class = 2;
  shatter_parts_hide(o, 0, shatter_part_count(o));
  // Piece i draws part 2 * i, so piece 7 is part 14. The cleared work leaves unnamed pieces with
  // action 0, a drop, so their first step hides them and marks them done.
  for (uint32_t i = 0; i < kBarricadePieces; ++i) w->pieces[i].part = uint8_t(2 * i);
  // Kind 0xf2 uses kListsDa[0] too; it holds the same entries as kListsF2[0] and shows piece 0.
  apply_list(o, w, kListsDa[o->kind == 0xda ? o->number : 0], false);
  float floor = 0.0f;
  if (floor_under(o->position, &floor)) o->position.y = floor;
  w->on_screen = 1;
}

// Two separate reasons: a class-4 attacker of a listed kind, or a heavy attack that has no
// attacker or one without flag 0x100. An immune blow costs no hit and makes no sound.
bool immune(const GameObject* o) {
  const GameObject* a = o->last_hit.attacker.get();
  if (a != nullptr && a->class_id == 4)
    for (uint8_t k : kImmuneParts)
      if (a->kind == k) return true;
  return (o->last_hit.attack_flags & kHeavyAttack) != 0 &&
         (a == nullptr || (a->flags & 0x100) == 0);
}

// Mirrored directions share a swing, and a blow from more than 1024 units, a quarter turn, off the
// barricade's facing adds 5. Direction 7 from behind gives 2 + 5 = 7; an unlisted direction gives
// 0 or 5.
uint32_t hit_index(const GameObject* o) {
  uint32_t swing = 0;
  switch (o->last_hit.direction) {
    case 1:
    case 9:
      swing = 1;
      break;
    case 2:
    case 8:
      swing = 4;
      break;
    case 3:
    case 7:
      swing = 2;
      break;
    case 4:
    case 5:
    case 6:
      swing = 3;
      break;
    default:
      break;
  }
  const Vec4& from = o->last_hit.attacker_position;
  const bool behind =
      angle_diff_to_point(o->angles.y, o->position.x, o->position.z, from.x, from.z) > 1024;
  return swing + (behind ? 5 : 0);
}

void barricade_hit(GameObject* o, BarricadeWork* w) {
  if (immune(o)) return;
  // Hp stops at zero, and a barricade already at zero goes straight on to the edge lookup.
  if (hp(o) > 0) --hp(o);
  if (hp(o) > 0) {
    shatter_sound(o, 0xda05);
    return;
  }
  const KindSet set = set_of(o->kind);
  // This also catches 255, so a destroyed barricade has no edge left to follow.
  if (o->sub_state >= set.states) return;
  const BarricadeEdge& edge = set.graph[o->sub_state];
  // The index depends on the present yaw, so it is taken before the turn at the end of this
  // method.
  const uint32_t i = hit_index(o);
  const uint8_t list = edge.list[i];
  if (list < set.list_count) apply_list(o, w, set.lists[list], true);
  shape_volume(o, shape_of(o->kind, list), 0x80000000);
  o->step = edge.step;
  hp(o) = edge.hp;
  o->sub_state = edge.next[i];
  // This follows shape_volume so that the volume just set up is the one switched off; the
  // collision spheres go as well, while the pieces play on.
  if (o->sub_state == kDestroyed) {
    hit_volume_deactivate_all(o);
    o->target_class = 0;
    collision_spheres_clear(o);
  }
  // The pieces array must have one slot beyond kBarricadePieces. This slot is never given an
  // action; own_fall uses its velocity and bounces.
  BarricadePiece& own = w->pieces[kBarricadePieces];
  const OwnFallRow& r = kOwnFall[o->step < 3 ? o->step : 0];
  own.velocity[1] = r.vy;
  own.accel_y = r.accel;
  own.bounces = r.bounces;
  // The body twists by 8 or 15 units with rows 1 and 2, wrapped to one turn. This happens before
  // the pieces are stepped, so those freed this frame take the new yaw.
  o->angles.y = int16_t((o->angles.y + r.turn) & 0xfff);
}

// The piece's joint, taken into world space: its rest offset turned by the barricade's yaw,
// moved to its position, with the barricade's angles.
void piece_to_world(GameObject* o, uint32_t joint) {
  // The rest offset is turned with w = 0, so the matrix adds no translation, and the position is
  // added by hand afterwards. The joint's angles become the starting point for hinge_step and
  // loose_step.
  Model* m = o->model.get();
  Mat4 r;
  calc_rot_matrix_y(r, o->angles.y);
  r.row[3] = Vec4{0, 0, 0, 1};
  const Vec4 t = shatter_rest(m, joint);
  Vec4 u;
  Vu0ApplyMatrix(u, r, Vec4{t.x, t.y, t.z, 0});
  shatter_joint_free(m, joint, Vec4{u.x + o->position.x, u.y + o->position.y, u.z + o->position.z});
  ModelJoint* j = model_joint(m, joint);
  j->angles[0] = o->angles.x;
  j->angles[1] = o->angles.y;
  j->angles[2] = o->angles.z;
}

// Builds the rotation anew from the angles and puts row 3 back, so the piece keeps its position
// whatever the rotation call writes there.
void rebuild(ModelJoint* joint) {
  const Vec4 keep = joint->local.row[3];
  calc_rot_matrix3_xyz(joint->local,
                       AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
  joint->local.row[3] = keep;
}

void bounce_effect(GameObject* o, uint32_t joint) {
  const Vec4 offset{0, 30, 0, 0};
  effect_spawn_joint_descs(o, 0, int16_t(joint), &offset);
}

// A fallen piece fades over 128 frames, then its part is hidden and its action ends.
void fade_out(GameObject* o, BarricadePiece& p) {
  // The alpha is applied from 128 down to 1, and the call that finds 0 hides the part. Setting
  // done is what lets piece_step report the piece as finished.
  if (p.fade == 0) {
    shatter_parts_hide(o, p.part, p.part + 1u);
    p.action = kDrop;
    p.done = 1;
    return;
  }
  shatter_parts_alpha(o, p.part, p.part + 1u, p.fade);
  --p.fade;
}

// A falling piece's first frame: shown, in world space, its bounces given. False on the frames
// after, where the piece moves (bounces left) or fades (none).
bool fall_start(GameObject* o, BarricadePiece& p, uint8_t bounces) {
  if (p.started != 0) {
    if (p.bounces == 0) fade_out(o, p);
    return false;
  }
  // Set on the first call, so the bounces and fade are loaded once per action; apply_list clears
  // it for the next one.
  p.started = 1;
  shatter_parts_show(o, p.part, p.part + 1u);
  piece_to_world(o, p.part);
  p.bounces = bounces;
  p.fade = kFadeFrames;
  return true;
}

void hinge_step(GameObject* o, BarricadePiece& p) {
  const HingeRow& r = kHingeRows[p.row < 5 ? p.row : 0];
  ModelJoint* joint = model_joint(o->model.get(), p.part);
  // Sampled before fall_start, so the frame that sets the piece up does not move it as well.
  const bool moving = p.started != 0 && p.bounces != 0;
  if (fall_start(o, p, r.bounces)) {
    p.spin_x = r.spin;
    p.spin_y = int16_t(r.second + int16_t(rand_int32() % 10));
  }
  if (!moving) return;
  int16_t& ax = joint->angles[0];
  ax = int16_t((ax + p.spin_x) & 0xfff);
  joint->angles[1] = int16_t((joint->angles[1] + p.spin_y) & 0xfff);
  p.spin_x = int16_t(p.spin_x + r.step);
  // The window is the current speed plus 20, so the next move cannot jump past the rest angle.
  // With row 0 from pitch 0, the 27th move reaches 972 with speed 64; the gap of 52 is within 84,
  // so the pitch snaps to 1024 and the speed becomes -32.
  if (std::abs(ax - r.rest) <= std::abs(p.spin_x) + 20) {
    if (p.bounces == r.bounces) bounce_effect(o, p.part);
    ax = r.rest;
    p.spin_x = int16_t(p.spin_x / -2);
    p.spin_y = int16_t(p.spin_y / 5);
    --p.bounces;
  }
  rebuild(joint);
}

void loose_step(GameObject* o, BarricadePiece& p) {
  const LooseRow& r = kLooseRows[p.row < 3 ? p.row : 0];
  ModelJoint* joint = model_joint(o->model.get(), p.part);
  const bool moving = p.started != 0 && p.bounces != 0;
  if (fall_start(o, p, r.bounces)) {
    const int32_t off = int32_t(rand_int32() % 200);
    // The heading is the barricade's yaw, shifted by less than 200 units to either side.
    const int32_t dir = o->angles.y + ((rand_int32() & 1) != 0 ? off : -off);
    p.velocity[0] = calc_sin(dir) * r.speed;
    p.velocity[2] = calc_cos(dir) * r.speed;
    p.velocity[1] = r.vy + 2.0f * float(rand_real2());
    p.accel_y = r.accel;
    p.spin_x = r.spin;
  }
  if (!moving) return;
  Vec4& t = joint->local.row[3];
  t.x += p.velocity[0];
  t.y += p.velocity[1];
  t.z += p.velocity[2];
  p.velocity[1] += p.accel_y;
  joint->angles[0] = int16_t((joint->angles[0] + p.spin_x) & 0xfff);
  rebuild(joint);
  float floor = 0.0f;
  // The ground is tested after the move, and landing puts the piece exactly on it. A fall speed of
  // -8 becomes 4, while the sideways speeds keep 0.3 of their value.
  if (floor_under(t, &floor) && floor > t.y) {
    if (p.bounces == r.bounces) bounce_effect(o, p.part);
    t.y = floor;
    p.velocity[1] = -p.velocity[1] * 0.5f;
    p.velocity[0] *= 0.3f;
    p.velocity[2] *= 0.3f;
    --p.bounces;
  }
}

// The piece's action this frame; true while it is still running.
bool piece_step(GameObject* o, BarricadePiece& p) {
  if (p.done != 0) return false;
  const Model* m = o->model.get();
  // A piece whose part or joint the model lacks is marked done, so it cannot hold up the end of
  // the barricade.
  if (p.part >= m->part_count || p.part >= m->joint_count) {
    p.done = 1;
    return false;
  }
  switch (p.action) {
    case kDrop:
    case kShow:
      // The sound comes with the action itself, so a list can drop piece 0 both to hide it and to
      // play a breaking sound.
      if (kPieceSounds[p.sound & 3] != 0) shatter_sound(o, kPieceSounds[p.sound & 3]);
      if (p.action == kDrop) {
        shatter_parts_hide(o, p.part, p.part + 1u);
      } else {
        shatter_parts_show(o, p.part, p.part + 1u);
        ModelJoint* joint = model_joint(m, p.part);
        joint->angles[0] = kShowAngles[p.row & 3];
        rebuild(joint);
      }
      p.done = 1;
      return false;
    case kHinge:
      hinge_step(o, p);
      break;
    case kLoose:
      loose_step(o, p);
      break;
    default:
      p.done = 1;
      return false;
  }
  return p.done == 0;
}

// Moves the whole object, unlike the piece steps, which move single joints. Row 1 lifts it by 1.2,
// 0.7 and 0.2 before it sinks, and a landing keeps 0.3 of the speed, reversed.
void own_fall(GameObject* o, BarricadePiece& own) {
  if (own.bounces == 0) return;
  o->position.y += own.velocity[1];
  own.velocity[1] += own.accel_y;
  float floor = 0.0f;
  if (floor_under(o->position, &floor) && floor > o->position.y) {
    o->position.y = floor;
    own.velocity[1] *= -0.3f;
    --own.bounces;
  }
}

void view_test(GameObject* o, BarricadeWork* w) {
  // The test sphere is centred 80 above the origin with radius 100 in w. Outside the view, the
  // mark cleared below makes barricade_frame disable the hit volumes.
  const Vec4 centre{o->position.x, o->position.y + 80.0f, o->position.z, 100.0f};
  if (Vu0SphereOutsideClipPlanes(centre) != 0) {
    o->sphere_flags |= 0x1;
    w->on_screen = 0;
  } else {
    o->sphere_flags &= ~0x1u;
    w->on_screen = 1;
  }
}

void barricade_main(GameObject* o) {
  BarricadeWork* w = work_of(o);
  if (w == nullptr) return;
  if (w->guard != 0) --w->guard;
  if (o->kind == 0xda && g_AreaState.area == kViewTestArea) view_test(o, w);
  // Checked before the hits and pieces, so the object ends on the frame after its state was
  // advanced.
  if (o->state == 1) {
    o->routine = kRoutineEnd;
    return;
  }
  // Several hits counted in one frame cost a single hp. Handling them before the pieces lets a new
  // action start in the same frame.
  if (o->hits_taken != 0) {
    o->hits_taken = 0;
    barricade_hit(o, w);
  }
  bool running = false;
  for (uint32_t i = 0; i < kBarricadePieces; ++i)
    if (piece_step(o, w->pieces[i])) running = true;
  own_fall(o, w->pieces[kBarricadePieces]);
  // Only a destroyed barricade ends, once its last piece has settled and faded.
  if (o->sub_state == kDestroyed && !running) ++o->state;
}

}  // namespace

void sobj5_da_run(GameObject* o) { sobj_kind_run(o, barricade_init, barricade_main); }
