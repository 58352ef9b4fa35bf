// The falling rocks (class-5 kind 0xe4): an unseen spawner drops a tumbling rock and four stones
// above the player at intervals; and the floating props (0xe5) a spawner lays out once by the
// area's layout, each bobbing on the water.
#include <cmath>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/wp_hazards.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/throwables.h"

namespace {

// Runs two object kinds, each with its spawner. The 0xe4 spawner alternates between dropping a
// rock with four stones and waiting until its timer is out and few enough rocks remain; the rock
// then moves by its joint bodies, while a stone adds up its own fall speed. The 0xe5 spawner
// places one layout and goes idle, and its props bob by themselves. Spawner and children share one
// init and one main per kind, which branch on sub, so spawn sets sub as soon as the object exists.
constexpr uint8_t kSpawner = 0, kRock = 1, kStone = 2, kProp = 1;
constexpr uint8_t kRockKind = 0xe4, kPropKind = 0xe5;
constexpr uint16_t kSpawnFlags = kObjVisible | kObjCameraTest;
constexpr uint32_t kMaxRocks = 2;
constexpr uint32_t kStones = 4;
constexpr float kWorldBottom = -563.0f;
constexpr int16_t kRockOld = 600, kRockFade = 128;
constexpr uint32_t kRockContactSound = 0xe405;
constexpr uint32_t kRockBodyMask = 1;
constexpr float kRockSpin = 0.25f;
constexpr uint32_t kKickCentre = 8172;
constexpr float kKickScale = 0.0005f, kKickLift = 0.00005f;
constexpr float kSpotJitter = 100.0f;
constexpr float kStoneGravity = -0.98f;

// Eight entries to match draw(7), which indexes without a bounds check. Repeats act as weights:
// 240 fills three of the eight slots, 300 only one.
constexpr int16_t kIntervals[8] = {120, 120, 180, 240, 240, 240, 300, 360};
constexpr float kHeights[4] = {600, 700, 800, 900};
struct Spot {
  float x, z;
};
constexpr Spot kRockSpots[8] = {{2362, 1212}, {2575, 506},  {3196, 1079}, {2982, 1770},
                                {2586, 2108}, {2717, 1512}, {3253, 1768}, {2196, 1776}};
constexpr Spot kStoneSpots[8] = {{3355, 647},  {2458, 181},  {2198, 603},  {1964, 1112},
                                 {3662, 1464}, {3474, 2723}, {2131, 2505}, {1675, 1930}};
constexpr float kStoneSpeeds[4] = {-0.8f, -0.4f, -1.2f, -1.5f};

// Null when the object has no extra work block, so callers must test the result.
RockWork* rock_work(GameObject* o) {
  return o->extra_work.addr != 0 ? reinterpret_cast<RockWork*>(o->extra_work.get()) : nullptr;
}

// The mask has to be a power of two less one to reach every value from 0 to mask; 7 and 3 fit the
// tables of eight and four entries.
uint32_t draw(uint32_t mask) { return rand_int32() & mask; }
int16_t random_angle() { return int16_t(draw(0x7ff)); }
// A float of the in-place generator's table, less one half.
float jitter() { return frand_value(frand_step(g_System.fast_random[0])) - 0.5f; }

// A further object of the kind, made by its spawner.
GameObject* spawn(GameObject* spawner, uint8_t kind, uint8_t variant, const Vec4& at,
                  const AngleVec& angles) {
  // Creation can fail, and the null is passed on. Without a spawner the owner field is left alone,
  // which is how the 0xe5 props are made.
  GameObject* o = obj_create(ObjectCreateParams{5, kind, 0, 1, 0, 0, kCreateBuildModel});
  if (o == nullptr) return nullptr;
  o->sub = variant;
  if (spawner != nullptr) o->owner = spawner;
  o->position = Vec4{at.x, at.y, at.z, 1.0f};
  o->angles = angles;
  return o;
}

// ---- Kind 0xe4.

void rock_release(GameObject* rock) {
  // Comes before the checks below, so it happens even for a rock that has no bodies to kick.
  wp7c_create_for(rock);
  JointBodySet* set = obj_joint_bodies(rock);
  const Model* m = rock->model.get();
  if (set == nullptr || set->records.addr == 0 || m == nullptr || m->joint_count == 0) return;
  // The draws are taken in the order x, z, y; swapping them would change which random number feeds
  // which axis.
  const uint32_t r1 = draw(0x3fff), r2 = draw(0x3fff), r3 = draw(0x3fff);
  // Sideways, a draw of 0 to 16383 less 8172 gives about -4.09 to 4.11 after scaling. The y part
  // runs from 0 to about 0.82, so the kick never points down.
  const Vec4 kick{(float(r1) - float(kKickCentre)) * kKickScale, float(r3) * kKickLift,
                  (float(r2) - float(kKickCentre)) * kKickScale, 0.0f};
  jbody_kick_random_spin(set, 0, kick, kRockSpin);
  jbody_set_collision_mask(set, kRockBodyMask);
}

void drop(GameObject* spawner, float player_y) {
  // Only the height follows the player; x and z come from fixed spots. With the player at y 100
  // and a height draw of 2, the rock starts at 100 + 800 = 900.
  const Spot& s = kRockSpots[draw(7)];
  Vec4 at{s.x, player_y + kHeights[draw(3)], s.z, 1.0f};
  at.x += jitter() * kSpotJitter;
  at.z += jitter() * kSpotJitter;
  const AngleVec turned{random_angle(), random_angle(), random_angle()};
  if (GameObject* rock = spawn(spawner, kRockKind, kRock, at, turned)) rock_release(rock);
  // Stones get no jitter, and each draws its spot independently, so two can share one. They are
  // dropped even if the rock could not be created.
  for (uint32_t i = 0; i < kStones; ++i) {
    const Spot& t = kStoneSpots[draw(7)];
    const Vec4 stone{t.x, player_y + kHeights[draw(3)], t.z, 1.0f};
    spawn(spawner, kRockKind, kStone, stone,
          AngleVec{random_angle(), random_angle(), random_angle()});
  }
}

void spawner_main(GameObject* o, RockWork* w) {
  if (o->state == 0) {
    GameObject* player = obj_player();
    // State stays 0, so the drop is tried again on the next call.
    if (player == nullptr) return;  // nobody to drop rocks on
    o->state = 1;
    w->timer0 = kIntervals[draw(7)];
    drop(o, player->position.y);
    return;
  }
  if (w->timer0 > 0) --w->timer0;
  // Both conditions must hold: the timer rests at 0 while two rocks exist. Going back to state 0
  // only arms the drop, which follows on the next call.
  if (w->timer0 == 0 && obj_count(5, kRockKind, kRock) < kMaxRocks) o->state = 0;
}

Vec4 root_of(GameObject* o) {
  const Model* m = o->model.get();
  return m != nullptr ? m->root.row[3] : o->position;
}

void rock_main(GameObject* o, RockWork* w) {
  JointBodySet* set = obj_joint_bodies(o);
  const bool bodies = set != nullptr && set->records.addr != 0;
  if (o->state == 0) {
    // A rock without bodies can only leave by age. The test precedes the increment, so timer1 must
    // reach 601 before it passes.
    if ((bodies && jbody_is_resting(set, 0)) || w->timer1 > kRockOld) {
      o->state = 1;
      w->timer0 = kRockFade;
    }
    if (w->timer1 < INT16_MAX) ++w->timer1;
  }
  Vec4 contact{};
  // sub_state latches the first contact, so the sound is requested once per rock.
  if (o->sub_state == 0 && bodies && jbody_get_contact(set, 0, &contact) != 0) {
    o->sub_state = 1;
    const Vec4 at = root_of(o);
    se_request(kRockContactSound, int32_t(emu::to_addr(o)), &at, 0, 0, 0, 0);
  }
  // Tested in both states, so a rock that falls out of the world ends at once, without a fade.
  if (root_of(o).y < kWorldBottom) {
    sobj_end(o);
    return;
  }
  if (o->state != 1) return;
  if (w->timer0 == 0) {
    sobj_end(o);
    return;
  }
  // The fade starts in the call that set state 1: it passes 128, then 127 and so on down to 1, and
  // the call that finds 0 ends the rock.
  if (Model* m = o->model.get()) model_set_alpha_blend_all(m, 100, uint32_t(w->timer0));
  --w->timer0;
}

void stone_main(GameObject* o, RockWork* w) {
  if (o->state == 0) {
    o->state = 1;
    w->gravity = kStoneGravity;
    w->speed = kStoneSpeeds[draw(3)];
  }
  // Speed changes before the position does: a stone drawn at -0.4 moves -1.38 on its first call
  // and -2.36 on its second.
  w->speed += w->gravity;
  o->position.y += w->speed;
  if (o->position.y < kWorldBottom) sobj_end(o);
}

void e4_init(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kSpawnFlags;
  o->state = o->sub_state = 0;
  // Clears the timers and speeds, since rock_main counts timer1 up from zero.
  if (RockWork* w = rock_work(o)) *w = RockWork{};
  if (Model* m = o->model.get()) {
    // Stores the address of the root's translation, not a copy, so the centre follows the model as
    // it moves.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
    model_reset_light_colours(m);
  }
}

void e4_main(GameObject* o) {
  RockWork* w = rock_work(o);
  if (w == nullptr) return;
  if (o->sub == kSpawner)
    spawner_main(o, w);
  else if (o->sub == kRock)
    rock_main(o, w);
  else if (o->sub == kStone)
    stone_main(o, w);
}

// ---- Kind 0xe5.

constexpr float kPropCulling = 350.0f;
constexpr uint32_t kPropModelFlag = 0x20;
constexpr uint16_t kPhaseStep = 16, kPhaseTurn = 0x1000;
// The sine is added to the height, not set as the height. Over 4096 / 16 = 256 calls the prop
// climbs about 16 units and comes back to its starting level.
constexpr float kBob = 0.2f;
constexpr float kPropY = 164.0f;

struct PropRecord {
  float x, z;
  int16_t yaw;
};
// The pointer loses the array's length, so count has to be kept equal to the number of records by
// hand.
struct Layout {
  const PropRecord* props;
  uint32_t count;
};
constexpr PropRecord kLayout0[] = {
    {5167, 6696, 0}, {4474, 5445, 3640}, {5045, 4534.7f, 790}, {5827.5f, 3000, 790}};
constexpr PropRecord kLayout1[] = {
    {5030, 6658, 1660}, {5615.5f, 5281.6f, 3376}, {6240, 4040, 800}, {5580.8f, 2646.1f, 576}};
constexpr PropRecord kLayout2[] = {{5257, 6140, 0}, {4218.4f, 4832, 2616}, {5668.2f, 3702, 350}};
constexpr PropRecord kLayout3[] = {{5246, 7135, 1480},
                                   {4367, 5979, 0},
                                   {5140, 5110, 3286},
                                   {6286.1f, 3890.5f, 1280},
                                   {5576, 2625, 1350}};
constexpr PropRecord kLayout4[] = {{5186, 7197, 570},
                                   {6150, 6050, 0},
                                   {5370, 4949, 0},
                                   {6375.1f, 3869.5f, 900},
                                   {5662, 2530, 1990}};
constexpr Layout kLayouts[] = {
    {kLayout0, 4}, {kLayout1, 4}, {kLayout2, 3}, {kLayout3, 5}, {kLayout4, 5}};

// While the hit guard runs the prop's volumes are off.
void prop_frame(GameObject* o) {
  // A countdown of 3 keeps the volumes off for three calls, and the fourth turns them on again.
  if (o->countdown != 0) {
    --o->countdown;
    hit_volume_disable_all(o);
  } else {
    hit_volume_enable_all(o);
  }
  hit_volume_update(o);
}

void e5_init(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kSpawnFlags;
  o->state = 0;
  o->fade = 0;
  // The spawner stops here: it needs neither the frame hook nor the model setup.
  if (o->sub != kProp) return;
  o->frame_hook = obj_code_register(prop_frame);
  Model* m = o->model.get();
  if (m == nullptr) return;
  m->bound_centre = emu::to_addr(&m->root.row[3]);
  m->bound_radius = kPropCulling;
  m->flags |= kPropModelFlag;
  model_reset_light_colours(m);
  shatter_parts_show(o, 0, 1);
  shatter_parts_hide(o, 1, 4);
}

void e5_main(GameObject* o) {
  if (o->sub == kProp) {
    // The bob's phase is the object's 12-bit clock.
    o->position.y += calc_sin(o->fade) * kBob;
    o->fade = uint16_t(o->fade + kPhaseStep);
    if (o->fade >= kPhaseTurn) o->fade = 0;
    return;
  }
  if (o->state != 0) return;
  // Set before the range check, so an area value with no layout places nothing and is not tried
  // again.
  o->state = 1;
  const uint8_t layout = g_AreaState.emset;
  if (layout >= std::size(kLayouts)) return;
  const Layout& l = kLayouts[layout];
  for (uint32_t i = 0; i < l.count; ++i) {
    const PropRecord& r = l.props[i];
    GameObject* p =
        spawn(nullptr, kPropKind, kProp, Vec4{r.x, kPropY, r.z, 1.0f}, AngleVec{0, r.yaw, 0});
    // The number is the record's index, so a failed creation leaves a gap and the later props keep
    // their numbers.
    if (p != nullptr) p->number = uint8_t(i);
  }
}

}  // namespace

void sobj5_e4_run(GameObject* o) { sobj_kind_run(o, e4_init, e4_main); }
void sobj5_e5_run(GameObject* o) { sobj_kind_run(o, e5_init, e5_main); }
