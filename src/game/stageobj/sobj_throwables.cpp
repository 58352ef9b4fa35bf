// The objects the player grabs, lifts and throws: the pot and the boulder (class-5 kinds 0x80,
// 0x9a) shatter into flying pieces where they strike, the two crates (0xe1, 0xe2) break into
// rigid bodies. All four share the grip, the hit reaction, the arc and the impact tests.
#include <cmath>

#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/effect2/fx28.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/pl01_state.h"
#include "game/player/player_object.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/throwables.h"
#include "sdk/vu0_math.h"

namespace {

// An object goes through these in order. The shattering kinds stay in kBroken and step through the
// sub-states below until they end; the crates go on to kFading.
constexpr uint8_t kResting = 0, kThrow = 1, kRising = 2, kFalling = 3, kImpact = 4, kBroken = 5,
                  kFading = 6;
enum : uint8_t { kLaunch = 0, kPiecesFly = 1, kPiecesFade = 2 };

constexpr uint8_t kGrabResting = 0x1, kGrabFalling = 0x2, kGrabStopped = 0x4;
constexpr uint32_t kPlayerGrabbedThrowable = 0x400;
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2, kSphereInFlight = 0x1;
constexpr uint32_t kGrabVolumeFlags = 0xa0000000;
constexpr uint32_t kMaskRising = 0x10000, kMaskFalling = 0x10001;
// The test from above the object down to it looks for floors and walls.
constexpr uint32_t kMaskFromAbove = 0x101;
// The gravity constants belong together: kArcFactor is 2 x 1.2, for speed = sqrt(2 x gravity x
// height), and kFiveSixths is 1 / 1.2, which turns a speed into frames. A change to kGravity needs
// the others changed with it.
constexpr float kGravity = 1.2f, kHalfGravity = 0.6f, kLeastMove = 0.1f;
constexpr float kApexRise = 250.0f, kAimRaise = 60.0f, kArcFactor = 2.4f, kFiveSixths = 0.8333f;
constexpr float kAheadOfPlayer = 500.0f, kStopCentre = 65.0f, kStopSpeed = 5.0f;
constexpr int16_t kPieceTime = 180, kFadeStart = 128;
constexpr uint8_t kPieceBounces = 2;
constexpr float kPieceDamping = 0.25f;
constexpr uint16_t kSmallPotArea = 0x304;

// Six points with w 1 for each of the two grab motions; grip_setup() hands a to grab_motions[0]
// and b to grab_motions[1].
struct GripTables {
  Vec4 a[6];
  Vec4 b[6];
};

SobjConsoleCopy<GripTables> grips_80({{{29, 140, 50, 1},
                                       {44, 140, 0, 1},
                                       {29, 140, -54, 1},
                                       {-23, 140, -46, 1},
                                       {-39, 140, 0, 1},
                                       {-27, 140, 46, 1}},
                                      {{0, 140, 51, 1},
                                       {0, 140, -54, 1},
                                       {0, 140, 51, 1},
                                       {44, 140, 0, 1},
                                       {-40, 140, 0, 1},
                                       {44, 140, 0, 1}}});
SobjConsoleCopy<GripTables> grips_9a({{{0, 36, 30, 1},
                                       {29, 36, 7, 1},
                                       {24, 36, -21, 1},
                                       {27, 36, -16, 1},
                                       {0, 36, -31, 1},
                                       {-31, 36, -3, 1}},
                                      {{0, 15, 36, 1},
                                       {0, 15, -36, 1},
                                       {0, 15, 36, 1},
                                       {36, 15, 0, 1},
                                       {-36, 15, 0, 1},
                                       {36, 15, 0, 1}}});
SobjConsoleCopy<GripTables> grips_e1({{{0, 120, 30, 1},
                                       {29, 120, 7, 1},
                                       {24, 120, -21, 1},
                                       {27, 120, -16, 1},
                                       {0, 120, -31, 1},
                                       {-31, 120, -3, 1}},
                                      {{0, 80, 36, 1},
                                       {0, 80, -36, 1},
                                       {0, 80, 36, 1},
                                       {36, 80, 0, 1},
                                       {-36, 80, 0, 1},
                                       {36, 80, 0, 1}}});
SobjConsoleCopy<GripTables> grips_e2({{{-25, 100, 25, 1},
                                       {25, 100, 25, 1},
                                       {25, 100, -25, 1},
                                       {-25, 100, -25, 1},
                                       {-25, 100, 25, 1},
                                       {25, 100, 25, 1}},
                                      {{0, 110, 36, 1},
                                       {0, 110, -36, 1},
                                       {0, 110, 36, 1},
                                       {36, 110, 0, 1},
                                       {-36, 110, 0, 1},
                                       {36, 110, 0, 1}}});

// What the kinds differ in. The shattering kinds (0x80, 0x9a) keep their pieces in the
// breakables' records; the others release rigid bodies.
struct ThrowRow {
  uint8_t kind;
  // Also decides whether the object stays gone: a kind with bodies sets its game flag at the
  // throw, and init ends it when that flag is already set.
  bool bodies;
  SobjConsoleCopy<GripTables>* grips;
  Vec4 sphere, sphere_offset;
  // The clearing comes before sphere_sets is added, so a bit named in both would end up set. 0xe2
  // clears nothing and has kSphereNoPush (0x2) within its 0x46.
  bool sphere_clears_push;
  uint32_t sphere_sets;
  float grab_radius;
  Vec4 grab_point;
  bool grab_two_ends;  // the second end has the same radius and point (else none)
  uint8_t part_kind;
  bool part_linked;  // made linked to the object, else made free and put in child slot 0
  bool raise_aim;    // the aim point counts 60 higher in the whole arc
  uint32_t throw_sound;
  // This delay and the two limits below run in the same shatter.timer0, so a row may use just one
  // of them: 0x80 has the delay of 4, 0x9a the init limit of 600, the crates the throw limit of
  // 300.
  int16_t test_delay;   // flight frames before the impact tests
  int16_t init_limit;   // flight frames before it ends in the air, set at init (0: none)
  int16_t throw_limit;  // the same, set at the throw
  bool path_from_new;   // the path test runs from the new position back
  bool above_any_hit;   // the test from above stops it on any hit, not only one above its start
  float above;          // the test from above starts this high in the root frame
  uint32_t hit_sound, stop_sound;
  uint8_t effect_row;
  int16_t effect_joint;
  Vec4 effect_offset;
  bool effect_at_launch;  // the effect comes with the pieces, not with the impact
  uint32_t launch_sound;
  bool hide_part20;
  uint32_t spin_base;
  bool scatter;           // pieces fly in random directions, else away from the goal
  uint32_t settle_spare;  // the flight ends once all pieces but this many have settled
  uint8_t released_last;  // joints 1 to this one become bodies
  uint32_t body_mask;     // their background collision mask (0: as set up)
  // Both ends are included; bodies_fade() adds 1 to the last, because the part calls take an end
  // that is not included.
  uint8_t faded_first, faded_last;
  bool hides_parts;  // mesh parts 1-4 hidden until the break (0xe1)
};

// The values are matched to the fields by position, so a field added or moved in ThrowRow needs
// the same change in each row.
const ThrowRow kRows[] = {
    {0x80,
     false,
     &grips_80,
     {140, 134, 140, 0},
     {},
     true,
     0x44,
     45,
     {1, 63, 4, 1},
     true,
     0x74,
     true,
     false,
     0x1200050f,
     4,
     0,
     0,
     false,
     false,
     130,
     0,
     0,
     10,
     0,
     {},
     true,
     0x8005,
     true,
     32,
     false,
     0,
     0,
     0,
     1,
     0,
     false},
    {0x9a,
     false,
     &grips_9a,
     {40, 40, 150, 0},
     {0, -30, 0, 0},
     false,
     0x44,
     45,
     {0, 0, 0, 1},
     true,
     0x7b,
     true,
     false,
     0,
     0,
     600,
     0,
     false,
     false,
     130,
     0x9a05,
     0x1009a05,
     20,
     0,
     {},
     false,
     0,
     false,
     64,
     true,
     1,
     0,
     0,
     1,
     0,
     false},
    {0xe1,
     true,
     &grips_e1,
     {40, 160, 40, 0},
     {},
     true,
     0x44,
     60,
     {0, 80, 0, 1},
     false,
     0x7d,
     false,
     true,
     0,
     0,
     0,
     300,
     true,
     true,
     200,
     0xe105,
     0x100e105,
     19,
     3,
     {0, 17, 0, 0},
     false,
     0,
     false,
     0,
     false,
     0,
     4,
     0,
     1,
     4,
     true},
    {0xe2,
     true,
     &grips_e2,
     {50, 160, 0, 0},
     {},
     false,
     0x46,
     60,
     {0, 80, 0, 1},
     false,
     0x7d,
     false,
     true,
     0,
     0,
     0,
     300,
     true,
     true,
     200,
     0xe205,
     0x100e205,
     20,
     7,
     {0, 60, 0, 0},
     false,
     0,
     false,
     0,
     false,
     0,
     9,
     0x101,
     0,
     8,
     false},
};

// Null for a kind without a row: init then ends the object and main does nothing.
const ThrowRow* row_of(uint8_t kind) {
  for (const ThrowRow& r : kRows)
    if (r.kind == kind) return &r;
  return nullptr;
}

// The same extra_work memory that shatter_work() vouches for, seen as the larger record with
// velocity and goal; null when there is none.
ThrowWork* work(GameObject* o) {
  return shatter_work(o) != nullptr ? reinterpret_cast<ThrowWork*>(o->extra_work.get()) : nullptr;
}
// An unchecked cast: the objects run through here must be ActorObjects.
ActorObject* actor(GameObject* o) { return static_cast<ActorObject*>(o); }
uint16_t flag_index(GameObject* o) { return actor(o)->trigger_keys[0]; }
bool stream_scene() { return (state_word_a() & kSAEventRuns) != 0; }

Vec4 in_root(GameObject* o, const Vec4& local) {
  const Model* m = o->model.get();
  // Without a model there is no rotation to apply, so the offset is added along the world axes.
  if (m == nullptr)
    return Vec4{o->position.x + local.x, o->position.y + local.y, o->position.z + local.z, 1.0f};
  Vec4 out;
  Vu0ApplyMatrix(out, m->root, Vec4{local.x, local.y, local.z, 1.0f});
  out.w = 1.0f;
  return out;
}

Vec4 unit_of(const Vec4& v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back as zero rather than dividing by zero; face_travel() relies on this to
  // notice a degenerate axis.
  if (n <= 0.0f) return Vec4{0, 0, 0, 0};
  return Vec4{v.x / n, v.y / n, v.z / n, 0.0f};
}
Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The first background hit on the segment a to b with the mask's polygon classes.
bool segment_hit(const Vec4& a, const Vec4& b, uint32_t mask, Vec4* hit) {
  CollisionWorld* world = collision_world();
  // Without a collision world nothing is hit, and *hit is left as it was.
  if (world == nullptr) return false;
  // The world's one probe body is reused for each test, so both its ends must be set before the
  // call.
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, a);
  collision_probe_set_end(body, b);
  Vec4 plane;
  return collision_segment_test(body, world, hit, &plane, &mask) != 0;
}

// ---- Set-up.

void grip_setup(GameObject* o, const ThrowRow& r) {
  ActorObject* a = actor(o);
  GripTables* t = r.grips->get();
  a->grab_motions[0].addr = t != nullptr ? emu::to_addr(t->a) : 0;
  a->grab_motions[1].addr = t != nullptr ? emu::to_addr(t->b) : 0;
  a->grab_joint = 0;
  // Assigned, not added, so a falling or stopped bit cannot be left over from before.
  a->grab_flags = kGrabResting;
}

void volumes_setup(GameObject* o, const ThrowRow& r) {
  Model* m = o->model.get();
  Vec4 size = r.sphere, offset = r.sphere_offset;
  // In this one area the pot's sphere is 90 wide in x and z instead of the row's 140; the height
  // stays 134.
  if (o->kind == 0x80 && g_AreaState.area == kSmallPotArea) size = Vec4{90, 134, 90, 0};
  collision_sphere_add(o, &size, nullptr, &offset);
  if (r.sphere_clears_push) o->sphere_flags &= ~kSphereNoPush;
  o->sphere_flags |= r.sphere_sets;
  const Vec4 point = r.grab_point;
  hit_volume_setup(o, 0, 1, 1, m != nullptr ? &m->root : nullptr, r.grab_radius, &point,
                   r.grab_two_ends ? r.grab_radius : 0.0f, r.grab_two_ends ? &point : nullptr, 0,
                   kGrabVolumeFlags);
  if (m == nullptr) return;
  // Joints from 1 up take the model's root matrix as parent instead of joint 0, so the turn that
  // face_travel() gives joint 0 is not passed on to them.
  for (uint32_t j = 1; j < m->joint_count; ++j)
    model_joint(m, j)->parent_matrix = emu::to_addr(&m->root);
}

// The strike volume that rides on the object in flight: child slot 0, key 0.
bool strike_part(GameObject* o, const ThrowRow& r) {
  GameObject* p = nullptr;
  // The two ways differ in who sets the owner: a free part has to be given it by hand. Either way
  // a failure returns false, and init then ends the whole object.
  if (r.part_linked) {
    p = part_create_linked(o, r.part_kind, 0, 0, 0, 0);
  } else {
    p = obj_create(ObjectCreateParams{4, r.part_kind, 0, 1, 0, 0, 0});
    if (p != nullptr) p->owner = o;
  }
  if (p == nullptr) return false;
  static_cast<PartObject*>(p)->part_key = 0;
  o->children[0] = p;
  return true;
}

void throwable_hit(GameObject* o);

void throwable_init(GameObject* o) {
  const ThrowRow* r = row_of(o->kind);
  ThrowWork* w = work(o);
  // A crate whose flag is set has been thrown before and does not come back. kNoFlag is ruled out
  // first, so it is never used as a flag number.
  if (r == nullptr || w == nullptr ||
      (r->bodies && flag_index(o) != kNoFlag && game_flag_test(flag_index(o)))) {
    sobj_end(o);
    return;
  }
  *w = ThrowWork{};
  sobj_standard_init(o);
  if (Model* m = o->model.get(); m != nullptr && o->kind != 0x80) {
    model_reset_light_colours(m);
    sobj_model_flag(o, kModelUnlit, false);
  }
  o->frame_hook = obj_code_register(sobj_volume_frame);
  o->hit_reaction = obj_code_register(throwable_hit);
  if (r->bodies) o->target_class = 2;
  volumes_setup(o, *r);
  // Holds until the first throwable_main(), which switches the volumes off at each run and leaves
  // it to resting() to switch them on again.
  if (r->bodies) hit_volume_activate_all(o);
  // Part 0 is the whole object; the parts from 1 on are the broken pieces and stay hidden until
  // the break. The end is not included, so 5 hides parts 1 to 4.
  if (!r->bodies || r->hides_parts)
    shatter_parts_hide(o, 1, r->hides_parts ? 5 : shatter_part_count(o));
  grip_setup(o, *r);
  // Nothing counts this down at rest. For 0x9a the 600 waits here untouched until the flight,
  // since its row has no other time to write over it at the throw.
  w->shatter.timer0 = r->init_limit;
  if (!strike_part(o, *r)) {
    sobj_end(o);
    return;
  }
  o->state = o->sub_state = o->parameter = o->step = 0;
}

// ---- The grab and the throw.

void throwable_hit(GameObject* o) {
  // The old grab is let go before the new hit is read, and this happens even when no hit is
  // received.
  obj_grab_release(o);
  if (obj_hit_receive(o) == 0) return;
  // 1 is noted in the player's interaction flags. 2 only changes the state; the velocity is worked
  // out when throwable_main() next runs, from where the player and the object are then.
  const int32_t grab = obj_grab_by_player(o);
  GameObject* player = obj_player();
  if (grab == 1 && player != nullptr)
    pl_block_of(player)->interaction_flags |= kPlayerGrabbedThrowable;
  else if (grab == 2)
    o->state = kThrow;
}

void resting(GameObject* o) {
  if (o->countdown != 0) --o->countdown;
  GameObject* player = obj_player();
  // Needed at each run, because throwable_main() has just switched the volumes off: once the
  // object leaves this state it can no longer be grabbed through them.
  if (o->countdown == 0 && pl_action_allows(player)) hit_volume_activate_all(o);
}

// Where the throw goes: the enemy point the player's chain holds, else 500 ahead of the player.
Vec4 aim_point(GameObject* player) {
  Vec4 t{};
  if (pl01_special_point(player, &t) != 0) return t;
  const Vec4 ahead{0.0f, 0.0f, -kAheadOfPlayer, 1.0f};
  if (const Model* m = player->model.get()) {
    Vu0ApplyMatrix(t, m->root, ahead);
    t.w = 1.0f;
    return t;
  }
  // The same point without a model: ahead is the player's -z, so at angle 0 the sine drops out and
  // the aim is z - 500.
  return Vec4{player->position.x - kAheadOfPlayer * calc_sin(player->angles.y), player->position.y,
              player->position.z - kAheadOfPlayer * calc_cos(player->angles.y), 1.0f};
}

void throw_start(GameObject* o, const ThrowRow& r, ThrowWork* w) {
  GameObject* player = obj_player();
  // With no player the state stays kThrow, so the throw is tried again at the next run.
  if (player == nullptr) return;
  w->velocity = throw_velocity(o->position, aim_point(player), player->position.y, r.raise_aim);
  if (r.throw_sound != 0) shatter_sound(o, r.throw_sound);
  if (r.bodies) {
    // Set at the throw and not at the break, so a crate that runs out its flight time without
    // striking stays gone as well.
    sobj_flag_bit_set(progress().game_flags, flag_index(o));
    collision_spheres_clear(o);
    hit_volume_deactivate_all(o);
  } else {
    o->sphere_flags |= kSphereInFlight;
  }
  // Written over whatever init left in timer0. The delay comes second and would win over the
  // limit, which is why no row sets both.
  if (r.throw_limit != 0) w->shatter.timer0 = r.throw_limit;
  if (r.test_delay != 0) w->shatter.timer0 = r.test_delay;
  o->state = kRising;
}

// ---- The flight.

void struck(GameObject* o, const ThrowRow& r, ThrowWork* w, const Vec4& hit) {
  // The goal is kept for piece_velocity(), which sends the pieces of a kind without scatter away
  // from this point.
  w->goal = Vec4{hit.x, hit.y, hit.z, 1.0f};
  o->state = kImpact;
  if (r.hit_sound != 0) shatter_sound(o, r.hit_sound);
}

void impact_tests(GameObject* o, const ThrowRow& r, ThrowWork* w, uint8_t flying) {
  // Chosen by the state at the start of the frame, so the frame in which the object turns to
  // falling is still tested with the rising mask.
  const uint32_t mask = flying == kRising ? kMaskRising : kMaskFalling;
  const Vec4 from = r.path_from_new ? o->position : o->prev_position;
  const Vec4 to = r.path_from_new ? o->prev_position : o->position;
  Vec4 hit{};
  // A hit here does not end the tests: the one from above still runs, now down to the corrected
  // position, and a hit there replaces the goal.
  if (segment_hit(from, to, mask, &hit)) {
    o->position = Vec4{hit.x, hit.y, hit.z, 1.0f};
    struck(o, r, w, hit);
  }
  const Vec4 top = in_root(o, Vec4{0.0f, r.above, 0.0f, 1.0f});
  if (!segment_hit(top, o->position, kMaskFromAbove, &hit)) return;
  // The hit lies between top and the object, so it can be higher than top only when the object is
  // tilted far enough for top to be the lower end. The object is then lowered by the excess: top
  // at 130 and a hit at 150 take 20 off its height.
  const bool above = hit.y > top.y;
  if (!above && !r.above_any_hit) return;
  if (above) o->position.y -= hit.y - top.y;
  struck(o, r, w, hit);
}

// The root joint turns one axis along the way it flies: y along the travel, z square to it and
// the old x axis.
void face_travel(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr || m->joint_count == 0) return;
  const Vec4 move{o->position.x - o->prev_position.x, o->position.y - o->prev_position.y,
                  o->position.z - o->prev_position.z, 0.0f};
  // So short a step gives no reliable direction; the joint keeps the turn it had.
  if (std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z) <= kLeastMove) return;
  ModelJoint* root = model_joint(m, 0);
  const Mat4* world = model_world_matrix(m, 0);
  const Vec4 old_x = world != nullptr ? world->row[0] : root->local.row[0];
  const Vec4 y = unit_of(move);
  const Vec4 z = unit_of(cross(old_x, y));
  if (z.x == 0.0f && z.y == 0.0f && z.z == 0.0f) return;  // the old x axis lies along the travel
  // The old x axis only picks the roll; x is rebuilt so that the three axes are square. With old x
  // (1,0,0) and travel (0,1,0), z is (0,0,1) and x comes out as (1,0,0) again, so nothing rolls.
  const Vec4 x = unit_of(cross(y, z));
  Mat4 basis;
  Vu0SetMatrixRows(basis, x, y, z, Vec4{o->position.x, o->position.y, o->position.z, 1.0f});
  // The basis is in world space, but the joint's local matrix is applied on top of the object's
  // own rotation and place. Multiplying by the inverse of those takes them out again. The rigid
  // inverse is enough, since own holds just a rotation and a translation.
  Mat4 own;
  calc_rot_matrix_xyz(own, o->angles);
  own.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  Mat4 inverse;
  Vu0InvertRigidMatrix(inverse, own);
  Vu0MultiplyMatrix(root->local, inverse, basis);  // the basis, then the inverse
}

void flight(GameObject* o, const ThrowRow& r, ThrowWork* w) {
  int16_t& timer = w->shatter.timer0;
  // For the crates the limit is tested before the move and lowered after it: 300 allows 300 moves,
  // and the next run ends the object.
  if (r.throw_limit != 0 && timer <= 0) {
    sobj_end(o);
    return;
  }
  Vec4& v = w->velocity;
  // The speed drops first and the move uses the new value less half a step: a launch at 24 leaves
  // 22.8 and lifts the object by 22.2 in its first frame.
  v.y -= kGravity;
  o->position.x += v.x;
  o->position.y += v.y - kHalfGravity;
  o->position.z += v.z;
  if (r.throw_limit != 0) --timer;
  // Kept before the change to kFalling below, because impact_tests() needs the state the frame
  // began with.
  const uint8_t flying = o->state;
  ActorObject* a = actor(o);
  // The first frame with a downward speed turns the state and swaps the grab flag from resting to
  // falling; x and z go on unchanged.
  if (o->state == kRising && v.y < 0.0f) {
    a->grab_flags = uint8_t((a->grab_flags & ~kGrabResting) | kGrabFalling);
    o->state = kFalling;
  }
  bool tests = true;
  // With the pot's 4 the first four frames skip the tests and the fifth is the first to run them,
  // which lets it get clear of where it was thrown.
  if (r.test_delay != 0 && timer != 0) {
    --timer;
    tests = false;
  }
  if (tests) impact_tests(o, r, w, flying);
  // Checked after the tests, so a stop wins in the same frame. No goal is set on this path, so
  // piece_velocity() looks at the same flag and bursts the pieces from the object itself.
  if (a->grab_flags & kGrabStopped) {
    if (r.stop_sound != 0) shatter_sound(o, r.stop_sound);
    o->state = kImpact;
  }
  const bool in_air = o->state == kRising || o->state == kFalling;
  // in_air comes before the countdown, so an object that struck in this frame goes on to its
  // impact even when its time is up. With 600 the 600th frame in the air ends it.
  if (r.init_limit != 0 && in_air && --timer <= 0) {
    sobj_end(o);
    return;
  }
  if (in_air) face_travel(o);
}

// ---- The shattering kinds' pieces.

Vec4 piece_velocity(GameObject* o, const ThrowRow& r, ThrowWork* w, const Vec4& at) {
  // An object that was stopped has no point of impact, so its pieces leave from a centre 65 up in
  // the root frame, at 5 a frame.
  if (actor(o)->grab_flags & kGrabStopped) {
    const Vec4 c = in_root(o, Vec4{0.0f, kStopCentre, 0.0f, 1.0f});
    const Vec4 u = unit_of(Vec4{at.x - c.x, at.y - c.y, at.z - c.z, 0.0f});
    return Vec4{u.x * kStopSpeed, u.y * kStopSpeed, u.z * kStopSpeed, 0.0f};
  }
  Vec4 u;
  if (r.scatter) {
    float c[3];
    for (float& e : c) {
      const uint32_t d = shatter_draw(2);
      // One bit gives the size and one the sign: 3 gives +8, 0 gives -4. No component can be zero,
      // so the direction always has a length.
      e = ((d & 2) ? 8.0f : 4.0f) * ((d & 1) ? 1.0f : -1.0f);
    }
    u = unit_of(Vec4{c[0], c[1], c[2], 0.0f});
  } else {
    // A piece lying exactly on the goal gets a zero direction and simply drops under its
    // acceleration.
    u = unit_of(Vec4{at.x - w->goal.x, at.y - w->goal.y, at.z - w->goal.z, 0.0f});
  }
  return Vec4{u.x * 5.0f, u.y * 6.0f, u.z * 5.0f, 0.0f};
}

void pieces_launch(GameObject* o, const ThrowRow& r, ThrowWork* w) {
  // Moves the sub-state on at once, so the launch runs a single time; step is reset because
  // pieces_fly() counts settled pieces in it.
  o->sub_state = kPiecesFly;
  o->step = 0;
  w->shatter.timer0 = kPieceTime;
  w->shatter.timer1 = kFadeStart;
  o->target_class = 0;
  if (r.effect_at_launch) effect_spawn_joint_descs(o, r.effect_row, r.effect_joint, nullptr);
  if (r.launch_sound != 0) shatter_sound(o, r.launch_sound);
  shatter_parts_show(o, 1, shatter_part_count(o));
  shatter_parts_hide(o, 0, 1);
  // Must follow the showing of the parts above, which would bring part 20 back.
  if (r.hide_part20) shatter_parts_hide(o, 20, 21);
  Model* m = o->model.get();
  const uint32_t n = shatter_piece_count(o);
  for (uint32_t j = 1; j <= n; ++j) {
    // Joint 0 is the whole object and has no piece, so joint j uses record j - 1.
    ShatterPiece& p = w->shatter.pieces[j - 1];
    p = ShatterPiece{};
    p.bounces = kPieceBounces;
    p.accel[1] = -kGravity;
    shatter_spins(p, r.spin_base, 31, 2);
    const Mat4* world = model_world_matrix(m, j);
    // Where the joint is now, or its rest place when there is no world matrix. The same point
    // frees the joint, starts the piece's path and gives its direction.
    const Vec4 at = world != nullptr ? world->row[3] : shatter_rest(m, j);
    shatter_joint_free(m, j, at);
    p.sample = Vec4{at.x, at.y, at.z, 1.0f};
    const Vec4 v = piece_velocity(o, r, w, at);
    p.velocity[0] = v.x;
    p.velocity[1] = v.y;
    p.velocity[2] = v.z;
  }
}

void pieces_fly(GameObject* o, const ThrowRow& r, ThrowWork* w) {
  const uint32_t n = shatter_piece_count(o);
  // Ends by time or once enough pieces lie still: with a spare of 1 and 10 pieces, 9 settled are
  // enough. The spare is added to step rather than taken from n, which is unsigned and could wrap.
  if (--w->shatter.timer0 <= 0 || o->step + r.settle_spare >= n) {
    o->sub_state = kPiecesFade;
    return;
  }
  for (uint32_t j = 1; j <= n; ++j) {
    ShatterPiece& p = w->shatter.pieces[j - 1];
    if (p.bounces == 0) continue;  // it lies where it settled
    shatter_fly(o, j, p);
    float floor = 0.0f;
    if (shatter_floor_above(o, j, p, &floor)) {
      shatter_land(o, j, p, floor, kPieceDamping);
      // With two bounces the second landing settles a piece; it is then counted once and skipped
      // from the next run on.
      if (--p.bounces == 0) ++o->step;
    }
    shatter_wall(p);
  }
}

void pieces_fade(GameObject* o, ThrowWork* w) {
  shatter_parts_alpha(o, 1, shatter_part_count(o), w->shatter.timer1);
  // The alpha goes 128, 126 and so on to 0, so the fade takes 65 runs; the object ends in the run
  // that drew 0.
  w->shatter.timer1 = int16_t(w->shatter.timer1 - 2);
  if (w->shatter.timer1 < 0) sobj_end(o);
}

// ---- The bodies of the breaking crates.

void bodies_release(GameObject* o, const ThrowRow& r, ThrowWork* w) {
  const Vec4 offset = r.effect_offset;
  effect_spawn_joint_descs(o, r.effect_row, r.effect_joint, &offset);
  actor(o)->grab_flags &= uint8_t(~(kGrabResting | kGrabFalling));
  w->shatter.timer0 = kPieceTime;
  w->shatter.timer1 = kFadeStart;
  // Swaps the whole mesh for the parts hidden at init; 0xe2 has no such parts and breaks up the
  // mesh it shows.
  if (r.hides_parts) {
    shatter_parts_hide(o, 0, 1);
    shatter_parts_show(o, 1, r.released_last + 1u);
  }
  // Without a body set nothing is kicked, but the state still moves on, so the crate fades and
  // ends on time. Joint 0 is left out of the kicks.
  if (JointBodySet* set = obj_joint_bodies(o)) {
    for (uint32_t j = 1; j <= r.released_last; ++j) jbody_kick_random(set, j);
    if (r.body_mask != 0) jbody_set_collision_mask(set, r.body_mask);
  }
  o->state = kBroken;
}

void bodies_fade(GameObject* o, const ThrowRow& r, ThrowWork* w) {
  int16_t& alpha = w->shatter.timer1;
  // Tested before drawing, unlike in pieces_fade(): alpha 0 is drawn in one run and the object
  // ends in the next.
  if (alpha < 0) {
    sobj_end(o);
    return;
  }
  shatter_parts_alpha(o, r.faded_first, r.faded_last + 1u, alpha);
  alpha = int16_t(alpha - 2);
}

void broken(GameObject* o, const ThrowRow& r, ThrowWork* w) {
  // The pieces have their own sequence in sub_state, which init left at kLaunch, and pieces_fade()
  // ends the object. The crates just wait out the 180 frames while their bodies move.
  if (!r.bodies) {
    if (o->sub_state == kLaunch)
      pieces_launch(o, r, w);
    else if (o->sub_state == kPiecesFly)
      pieces_fly(o, r, w);
    else
      pieces_fade(o, w);
    return;
  }
  if (w->shatter.timer0 > 0) --w->shatter.timer0;
  if (w->shatter.timer0 == 0) o->state = kFading;
}

void throwable_main(GameObject* o) {
  const ThrowRow* r = row_of(o->kind);
  ThrowWork* w = work(o);
  if (r == nullptr || w == nullptr) return;
  // Off at each run whatever the state; resting() is the one state that switches them on again.
  hit_volume_deactivate_all(o);
  // Must come before the state's work: flight() moves the object, and both the path test and
  // face_travel() need the place it left.
  o->prev_position = o->position;
  // While an event runs, an object already thrown or broken is hidden and ended; one at rest stays
  // for afterwards.
  if (o->state != kResting && stream_scene()) {
    o->flags = uint16_t(o->flags & ~kObjVisible);
    sobj_end(o);
    return;
  }
  switch (o->state) {
    case kResting:
      resting(o);
      break;
    case kThrow:
      throw_start(o, *r, w);
      break;
    case kRising:
    case kFalling:
      flight(o, *r, w);
      break;
    case kImpact:
      // bodies_release() does the effect, the flags and the state change itself, so the steps
      // below are for the shattering kinds.
      if (r->bodies) {
        bodies_release(o, *r, w);
        break;
      }
      // The pot has its effect in pieces_launch(), one run later, so it is left out here.
      if (!r->effect_at_launch)
        effect_spawn_joint_descs(o, r->effect_row, r->effect_joint, nullptr);
      actor(o)->grab_flags &= uint8_t(~(kGrabResting | kGrabFalling));
      o->state = kBroken;
      break;
    case kBroken:
      broken(o, *r, w);
      break;
    case kFading:
      bodies_fade(o, *r, w);
      break;
    default:
      break;
  }
}

}  // namespace

// The y speed is what reaches the apex under gravity, and the flight time is the rise plus the
// fall to the aim point; x and z are then spread evenly over that time. The speed does not depend
// on the object's weight or kind beyond raise.
Vec4 throw_velocity(const Vec4& from, const Vec4& aim, float player_y, bool raise) {
  Vec4 t = aim;
  if (raise) t.y += kAimRaise;
  const float lifted = raise ? t.y : t.y + kAimRaise;
  // The apex is at least 250 above the player and always over the aim point: with the player at 0,
  // an aim at 10 gives 250, while one at 300 counts as 360 and gives 361.
  const float apex = lifted > player_y + kApexRise ? lifted + 1.0f : player_y + kApexRise;
  // Taken as a distance: an object thrown from above its apex still rises and flies.
  const float rise = std::sqrt(std::fabs(apex - from.y) * kArcFactor);
  // Already in frames, while rise is still a speed, since launch needs it as such. From 10 up to
  // 250 the rise is sqrt(240 x 2.4) = 24, or 20 frames; falling back to 10 takes 20 more.
  const float fall = std::sqrt(std::fabs(apex - t.y) * kArcFactor) * kFiveSixths;
  float frames = rise * kFiveSixths + fall;
  // Written as a negated test so that a NaN also becomes 1; speed is divided by this value below.
  if (!(frames >= 1.0f)) frames = 1.0f;
  const Vec4 to{t.x - from.x, t.y - from.y, t.z - from.z, 0.0f};
  const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  const Vec4 d = unit_of(to);
  const float speed = length / frames;
  // The length includes the height difference, but it cancels against the unit vector: x is the x
  // distance over the frames, so 500 in 40 frames gives 12.5. The y share is dropped for the rise
  // speed.
  return Vec4{d.x * speed, rise, d.z * speed, 0.0f};
}

// One entry serves the four kinds; row_of() picks the differences by the object's kind at each
// init and main.
void sobj5_throwable_run(GameObject* o) { sobj_kind_run(o, throwable_init, throwable_main); }
