// The raft of the river stage (class-5 kind 0x99): it floats with a slow bob and carries what
// stands on it by moving collision group 0 with itself. Its route segment, chosen by area, entry
// and number, moves it; the chain's pull moves it in the river stretch 0xa02, where a scripted
// ride stops it at the markers and breaks it up at the third; in 0xa00 a pull starts a drift.
#include <cmath>
#include <iterator>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_group.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_flow.h"
#include "game/player/player_states.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_area_link.h"
#include "game/stageobj/stageobj_enemy_link.h"
#include "game/stageobj/stageobj_services.h"

namespace {

// A marker is recognised by class 5 together with this kind and variant. Its number then says
// which stop it stands for.
constexpr uint8_t kRaftKind = 0x99, kMarkerKind = 0xe5, kMarkerVariant = 1;
constexpr uint16_t kDriftArea = 0xa00, kRideArea = 0xa02;
// kNone serves as an empty group number, an empty route row and an absent next segment. In each
// case it fails the test made before a table is read.
constexpr uint8_t kNone = 255;

constexpr uint32_t kLoopSound = 0x2009905, kPullSound = 0x7009905, kSinkSound = 0x9905,
                   kStopSound = 0x3009905, kBreakSound = 0x5009905;
constexpr uint32_t kSinkFlag = 3073, kArrivedFlag = 3072, kSunkFlag = 3082, kBrokenFlag = 3083;
constexpr uint32_t kStopFlags = 3077;        // + the stop
constexpr uint32_t kEventRuns = 0x40000000;  // state word A
constexpr uint32_t kBreakFreeze = 0x20000000;
constexpr uint32_t kEventEffects = 0x4000;
constexpr uint32_t kRaftModelFlag = 0x4;
// The drift moves slot 1, while the ride's movement and the bob both write to slot 0.
constexpr uint32_t kCarrySlot = 0, kDriftSlot = 1;

constexpr float kBob = 0.2f;
// A full bob takes 4096 / 16 = 256 calls. Starting at half a turn makes the sine negative first,
// so the raft dips by about 16 units over 128 calls and then comes back.
constexpr uint32_t kBobStep = 16, kPhaseTurn = 4096, kBobStart = 2048;
constexpr float kDriftSpeed = 1.5111111f;
constexpr uint32_t kDriftFrames = 240;
constexpr float kMarkerReach = 530.0f;
constexpr float kSinkStart = 3088.0f, kSinkEntry0 = 2088.0f, kSinkOther = 2032.0f;
constexpr uint16_t kShakeY = 0x400;
constexpr int16_t kShakeShort = 32, kShakeLong = 120;
constexpr uint32_t kStopFrames = 300, kStopWait = 60, kDriftBack = 180, kBreakFrames = 120;
constexpr uint32_t kBreakStops = 2;
constexpr float kPieceSink = 1.6666666f;
constexpr uint32_t kRollFrames = 80, kBreakGroupFrame = 70, kBreakSetFrame = 74;
constexpr int16_t kRoll[3] = {-5, -2, 5};
constexpr uint8_t kPlayerFallen = 10, kFallTimer = 40;
constexpr uint32_t kPlayerFall = 0x70a, kCompanionFall = 0x10a;
constexpr uint8_t kGrabbing = 0x1;  // the character block's grab flags

// ---- Tables.

struct RaftSegment {
  // The length of the crossing, used as the divisor for the speed. segment_start ignores a segment
  // with 0 here.
  uint32_t frames;
  uint32_t type;  // 1-6
  // The meaning depends on the state. State 5 takes wait_a as the boarding quadrilateral and
  // wait_b as the flag to set once both riders are aboard, while state 4 waits for wait_a as a
  // flag.
  uint32_t wait_a, wait_b;
  Vec4 from;
  uint32_t start_groups[4];
  Vec4 to;
  uint32_t end_groups[3];
  // When this is not 0, setting the flag ends a timed move early.
  uint32_t end_flag;
};
// These are indices into kSegments, so the two must stay in the same order.
enum : uint8_t { kA01Ferry, kA01Boarding, kA02Leg0, kA02Leg1, kA02Leg2, kA02Leg3, kA02Leg4, kA03 };
// The legs share one line and differ only in time: 3000 frames give a z speed of (2009 - 8435) /
// 3000, about -2.14, and 3600 give about -1.79.
constexpr Vec4 kA02From{5047, 280, 8435, 1}, kA02To{5047, 280, 2009, 1};
constexpr RaftSegment kSegments[] = {
    {1,
     6,
     0,
     0,
     {5240, 280, 8020, 1},
     {0, 1, kNone, kNone},
     {5240, 280, 8020, 1},
     {kNone, kNone, kNone},
     0},
    {1300,
     4,
     1,
     525,
     {3810, 280, 3404, 1},
     {2, 3, 6, kNone},
     {3816, 280, 2500, 1},
     {kNone, kNone, kNone},
     0},
    {3000, 2, 0, 0, kA02From, {0, 2, kNone, kNone}, kA02To, {1, 3, kNone}, 0},
    {3400, 2, 0, 0, kA02From, {0, 2, kNone, kNone}, kA02To, {1, 3, kNone}, 0},
    {3400, 2, 0, 0, kA02From, {0, 2, kNone, kNone}, kA02To, {1, 3, kNone}, 0},
    {3600, 2, 0, 0, kA02From, {0, 2, kNone, kNone}, kA02To, {1, 3, kNone}, 0},
    {3600, 2, 0, 0, kA02From, {0, 2, kNone, kNone}, kA02To, {1, 3, kNone}, 0},
    {1,
     6,
     0,
     0,
     {2289.6f, 1943.6f, 4138.5f, 1},
     {2, 3, kNone, kNone},
     {2289.6f, 1943.6f, 4138.5f, 1},
     {kNone, kNone, kNone},
     531},
};

// A route row; the areas' group-move request tables are area data the scripts have not given,
// so every row's table is empty and a group start asks for nothing.
struct RaftRouteRow {
  uint8_t segment;
  uint16_t area;
  uint8_t entry, number;
  const CollisionGroupRequest* groups;
  // With kNone the raft has no following segment, because segment_start refuses an index beyond
  // its table.
  uint8_t next_segment;
};
// route_lookup takes the first row whose area, entry and number all match. The last two rows send
// entries 0 and 15 of area 0xa03 to the same segment.
constexpr RaftRouteRow kRoutes[] = {
    {kA01Ferry, 0xa01, 0, 0, nullptr, kNone}, {kA01Boarding, 0xa01, 0, 1, nullptr, kNone},
    {kA02Leg0, 0xa02, 0, 0, nullptr, kNone},  {kA02Leg1, 0xa02, 1, 0, nullptr, kNone},
    {kA02Leg2, 0xa02, 2, 0, nullptr, kNone},  {kA02Leg3, 0xa02, 3, 0, nullptr, kNone},
    {kA02Leg4, 0xa02, 4, 0, nullptr, kNone},  {kA03, 0xa03, 0, 0, nullptr, kNone},
    {kA03, 0xa03, 15, 0, nullptr, kNone},
};

// Boarding quadrilaterals 1-4 (index 0 takes the corners of 1).
constexpr Vec4 kBoarding[4][4] = {
    {{4198, 0, 3018, 1}, {4239, 0, 3689, 1}, {3418, 0, 3541, 1}, {3371, 0, 3070, 1}},
    {{5805, 0, 3083, 1}, {5752, 0, 3719, 1}, {5054, 0, 3609, 1}, {5022, 0, 3174, 1}},
    {{6436, 0, 5340, 1}, {6326, 0, 5855, 1}, {5627, 0, 5683, 1}, {5654, 0, 5209, 1}},
    {{5639, 0, 5242, 1}, {6439, 0, 5211, 1}, {6369, 0, 5751, 1}, {5579, 0, 5591, 1}},
};

// The pulls each area entry allows; a 0 ends a list.
struct PullList {
  uint16_t frames[8];
  uint32_t count;
};
// There is one list for each entry 0 to 4. Entry 0 has no end mark, so its count alone ends the
// list after four pulls.
constexpr PullList kPulls[5] = {{{120, 120, 120, 120}, 4},
                                {{120, 120, 120, 120, 120, 120, 120, 0}, 8},
                                {{120, 120, 120, 0}, 4},
                                {{120, 120, 120, 120, 120, 0}, 6},
                                {{120, 120, 120, 0}, 4}};

struct StopList {
  // x and z are parallel, so the same index must be used in both.
  float x[5], z[5];
  uint32_t count;
};
constexpr float kStopY = 631.0f;
constexpr StopList kStops[5] = {
    {{4558, 5005, 5685, 5010}, {6576, 5620, 4689, 2730}, 4},
    {{5570, 6190, 5545, 5010}, {6690, 5543, 4147, 2710}, 4},
    {{4413.3f, 5390, 5010}, {6484.2f, 4902.3f, 3498.2f}, 3},
    {{4464, 5121, 6010.1f, 5680, 5010}, {7241, 6190, 5145, 3694.4f, 2700}, 5},
    {{5954, 5346, 6118.1f, 5680, 5010}, {7085, 5883, 5007, 3694.4f, 2700}, 5},
};

// An entry above 4 counts as 0, which keeps each lookup in the five-row tables in range.
// route_lookup compares the door itself, because its table also has an entry 15.
uint8_t entry_index() { return g_AreaState.door <= 4 ? g_AreaState.door : 0; }

RaftWork* work_of(GameObject* o) {
  return o->extra_work ? emu::to_ptr<RaftWork>(o->extra_work.addr) : nullptr;
}

// The raft's own address is the sound key, and se_stop must be given the same key to stop the
// loop.
void sound(GameObject* o, uint32_t id) {
  se_request(id, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
}

// Gives null when there is no collision world, so callers have to test the result.
CollisionGroupMove* slot(uint32_t n) {
  CollisionWorld* w = collision_world_get();
  return w != nullptr ? &w->groups[n] : nullptr;
}
// The slot moves its group by the delta on the next group update (one frame), so the raft's
// polygons and what stands on them go with it.
void carry(uint32_t n, float dx, float dz) {
  if (CollisionGroupMove* s = slot(n)) {
    // The y part is left alone because bob fills it in. A carry of 0, 0 still has an effect, since
    // it arms the slot for a frame and lets the bob's height through while the raft stands still.
    s->delta.x = dx;
    s->delta.z = dz;
    s->frames_left = 1;
  }
}

void bob(GameObject* o, RaftWork* w) {
  if (w->no_bob) return;
  const float dy = kBob * calc_sin(int32_t(w->bob_phase));
  o->position.y += dy;
  // The collision group gets the same height change as the raft. This does not arm the slot, which
  // is carry's work.
  if (CollisionGroupMove* s = slot(kCarrySlot)) s->delta.y = dy;
  w->bob_phase += kBobStep;
  if (w->bob_phase >= kPhaseTurn) w->bob_phase = 0;
}

// Asks for the n-th group move of the current route row. It does nothing before a row is found or
// for an empty number, but n is not compared with the table's length, so a table must cover all
// the numbers its segment uses.
void group_start(const RaftWork* w, uint32_t n) {
  if (w->route_row >= std::size(kRoutes)) return;
  const CollisionGroupRequest* table = kRoutes[w->route_row].groups;
  if (table == nullptr || (n & 0xff) == kNone) return;
  collision_group_move(&table[n & 0xff]);
}

// Parts 0 and 4 or 5 for the whole raft and its damaged looks, 1-3 for its pieces.
void set_look(GameObject* o, RaftWork* w, uint8_t look) {
  w->look = look;
  Model* m = o->model.get();
  if (m == nullptr) return;
  // Look 0 shows part 0 alone, 1 adds part 4, 2 adds part 5, and 3 shows parts 1 to 3 in place of
  // part 0. Parts from 6 upward keep their flags.
  for (uint32_t i = 0; i < m->part_count && i < 6; ++i) {
    bool shown =
        look == 3 ? (i >= 1 && i <= 3) : (i == 0 || (look == 1 && i == 4) || (look == 2 && i == 5));
    ModelPart* p = model_part(m, i);
    p->flags = shown ? (p->flags & ~kPartHidden) : (p->flags | kPartHidden);
  }
}

// Copies the segment into the work block, puts the raft at its start and turns the segment's type
// into a state of route_machine. The height is not changed.
void segment_start(GameObject* o, RaftWork* w, uint8_t index) {
  if (index >= std::size(kSegments)) return;
  const RaftSegment& s = kSegments[index];
  if (s.frames == 0) return;
  w->timer0 = 0;
  w->wait_a = s.wait_a;
  w->wait_b = s.wait_b;
  for (int i = 0; i < 4; ++i) w->start_groups[i] = s.start_groups[i];
  for (int i = 0; i < 3; ++i) w->end_groups[i] = s.end_groups[i];
  w->end_flag = s.end_flag;
  w->end_x = s.to.x;
  w->end_z = s.to.z;
  const float f = float(s.frames);
  w->vel = Vec4{(s.to.x - s.from.x) / f, 0.0f, (s.to.z - s.from.z) / f, 0.0f};
  o->position.x = s.from.x;
  o->position.z = s.from.z;
  switch (s.type) {
    case 1:
      o->state = 2;
      break;
    case 2:
      o->state = 3;
      w->timer1 = s.frames;
      break;
    case 3:
      o->state = 4;
      w->timer1 = s.frames;
      break;
    case 4:
      o->state = 5;
      w->timer1 = s.frames;
      // A boarding segment leaves before the group starts below. States 5 and 6 make those
      // requests once both riders are aboard.
      return;
    case 5:
      o->state = 8;
      w->timer1 = s.frames;
      break;
    case 6:
      o->state = 10;
      break;
    default:
      break;
  }
  for (uint32_t g : w->start_groups) group_start(w, g);
}

void route_lookup(GameObject* o, RaftWork* w) {
  const uint16_t area = g_AreaState.area;
  for (uint8_t i = 0; i < std::size(kRoutes); ++i) {
    const RaftRouteRow& r = kRoutes[i];
    // The entry is compared with the raw door number. When no row matches, the raft keeps state 1
    // and zero speed from begin.
    if (r.area != area || r.number != o->number || r.entry != g_AreaState.door) continue;
    w->route_row = i;
    w->next_segment = r.next_segment;
    segment_start(o, w, r.segment);
    return;
  }
}

void begin(GameObject* o, RaftWork* w) {
  // The state is set before the lookup because segment_start overwrites it when a segment is
  // found.
  o->state = 1;
  w->vel = Vec4{};
  w->timer0 = w->timer1 = 0;
  route_lookup(o, w);
  sound(o, kLoopSound);
}

void move(GameObject* o, RaftWork* w) {
  o->position.x += w->vel.x;
  o->position.z += w->vel.z;
  bob(o, w);
}

// One frame of a timed move; true on arrival.
bool timed_move(GameObject* o, RaftWork* w) {
  // The counter is compared before its increment, so a time of 3000 gives 3001 moves, and the call
  // after them places the raft exactly on its end. An end flag leads to the same placing from
  // wherever the raft is.
  const uint32_t old = w->timer0++;
  if (old <= w->timer1 && (w->end_flag == 0 || !game_flag_test(w->end_flag))) {
    move(o, w);
    return false;
  }
  o->position.x = w->end_x;
  o->position.z = w->end_z;
  return true;
}

// The companion: the class-1 object numbered 0, whatever its kind.
GameObject* companion() {
  for (GameObject* c = obj_first(1); c != nullptr; c = obj_next())
    if (c->number == 0) return c;
  return nullptr;
}

bool on_board(const Vec4 (&quad)[4], GameObject* rider) {
  return rider != nullptr && point_in_quad_xz(quad, rider->position);
}

// Used outside the drift and ride areas. Boarding runs 5, 6, 2, a timed leg 3 to 15, a flag wait
// 4, 7, 2, and a chained leg stays in 8 until its time is up and then loads the next segment.
// States without a case, such as 11 and 15, are resting states.
void route_machine(GameObject* o, RaftWork* w) {
  switch (o->state) {
    case 0:
      begin(o, w);
      break;
    case 2:
      move(o, w);
      break;
    case 3:
      if (timed_move(o, w)) {
        o->state = 15;
        group_start(w, w->end_groups[0]);
        group_start(w, w->end_groups[1]);
      }
      break;
    case 4:
      if (game_flag_test(w->wait_a)) {
        o->state = 7;
        group_start(w, w->end_groups[0]);
        group_start(w, w->end_groups[1]);
      }
      break;
    case 5: {
      // wait_a counts from 1, and a value outside 1 to 4 falls back to the first quadrilateral.
      const auto& quad = kBoarding[w->wait_a >= 1 && w->wait_a <= 4 ? w->wait_a - 1 : 0];
      // Both riders have to be inside in the same frame. An absent companion counts as not aboard,
      // so the raft keeps waiting.
      if (on_board(quad, obj_player()) && on_board(quad, companion())) {
        if (w->wait_b != 0) game_flag_set(w->wait_b);
        o->state = 6;
        group_start(w, w->start_groups[0]);
        group_start(w, w->start_groups[1]);
      }
      break;
    }
    // This state lasts one frame, so the third group request goes out a frame after the first two.
    case 6:
      o->state = 2;
      group_start(w, w->start_groups[2]);
      break;
    case 7:
      o->state = 2;
      group_start(w, w->end_groups[2]);
      break;
    case 8:
      if (timed_move(o, w)) {
        group_start(w, w->end_groups[0]);
        group_start(w, w->end_groups[1]);
        game_flag_set(kArrivedFlag);
        segment_start(o, w, w->next_segment);
      }
      break;
    case 9:
      if (!(state_word_a() & kEventRuns)) {
        o->state = 6;
        group_start(w, w->start_groups[0]);
        group_start(w, w->start_groups[1]);
      }
      break;
    case 10:
      o->state = 11;
      group_start(w, w->start_groups[0]);
      group_start(w, w->start_groups[1]);
      break;
    default:
      break;
  }
}

// The drift of area 0xa00 uses requests 0-3 of the area's group table: its first route row's.
void drift(GameObject* o, RaftWork* w) {
  // The row is searched for again on each frame. Until one is found, kNone makes group_start
  // return at its range check.
  w->route_row = kNone;
  for (uint8_t i = 0; i < std::size(kRoutes); ++i)
    if (kRoutes[i].area == kDriftArea) w->route_row = i;
  // Sub-state 0 waits. sobj5_99_move_to sets it to 1, and from there the drift runs by itself
  // without using the pull's step or length.
  switch (o->sub_state) {
    case 0:
      group_start(w, 3);
      break;
    case 1:
      o->sub_state = 2;
      group_start(w, 0);
      group_start(w, 1);
      break;
    case 2:
      o->sub_state = 3;
      group_start(w, 2);
      break;
    case 3:
      o->position.z -= kDriftSpeed;
      carry(kDriftSlot, 0.0f, -kDriftSpeed);
      // The counter is tested before its increment, so the raft moves on 242 frames, about 366
      // units, before the arrival flag is set.
      if (w->timer0++ > kDriftFrames) {
        o->sub_state = 4;
        game_flag_set(kArrivedFlag);
      }
      break;
    default:
      break;
  }
}

// The index must be below the entry's count. stop_found limits it, and ride works back from the
// stops already made.
Vec4 stop_point(const RaftWork* w, uint32_t i) {
  const StopList& s = kStops[w->entry];
  return Vec4{s.x[i], kStopY, s.z[i], 1.0f};
}

GameObject* marker_near(const GameObject* o, uint16_t number) {
  for (GameObject* m = obj_first(5); m != nullptr; m = obj_next()) {
    // The ride passes its number of stops so far, so markers are met in order and one that belongs
    // to a later stop is ignored even when it is close.
    if (m->kind != kMarkerKind || m->sub != kMarkerVariant || m->number != number) continue;
    const float dx = m->position.x - o->position.x, dz = m->position.z - o->position.z;
    if (std::sqrt(dx * dx + dz * dz) < kMarkerReach) return m;
  }
  return nullptr;
}

// The third stop: the raft comes apart with its riders.
void break_up(GameObject* o, RaftWork* w) {
  // timer0 becomes the clock of the break-up, which state 6 of ride reads. stop_found sets state 3
  // before calling this, so the 6 written here is the state that remains.
  w->timer0 = 0;
  o->state = 6;
  pause_source_set(kPauseM, kBreakFreeze);
  sound(o, kBreakSound);
  GameObject* player = obj_player();
  // A player with no hit points left, or one already in the fallen state, is not thrown into the
  // fall again.
  if (player != nullptr && static_cast<ActorObject*>(player)->hp > 0 &&
      player->state != kPlayerFallen) {
    pl_state_word_set(player, kPlayerFall);
    pl_block_of(player)->countdown = kFallTimer;
  }
  if (GameObject* c = companion(); c != nullptr && c->state != kPlayerFallen) {
    pl_state_word_set(c, kCompanionFall);
    pl_block_of(c)->countdown = kFallTimer;
  }
  stageobj_area_a02_set_shift(&o->position);
  game_flag_set(kBrokenFlag);
  effect_end_category(kEventEffects);
}

// Handles the frame after a marker is found: shake, sound, the next look, and a course to the
// stop's point.
void stop_found(GameObject* o, RaftWork* w) {
  GameObject* player = obj_player();
  if (player != nullptr && (pl_block_of(player)->grab_flags & kGrabbing)) {
    // While the player still holds the chain the stop is put off. State 1 moves the raft on and
    // finds the same marker again, so the test repeats until the chain is let go.
    o->state = 1;
    return;
  }
  // stops has not been increased yet, so the value 2 here means the third stop, which gets the
  // long shake.
  screfc_shake_request(0, 0, kShakeY, w->stops == kBreakStops ? kShakeLong : kShakeShort);
  sound(o, kStopSound);
  o->state = 3;
  // The ride counts its own stops: the pulls have their own count.
  const uint32_t i = w->stops < kStops[w->entry].count ? w->stops : kStops[w->entry].count - 1;
  const Vec4 target = stop_point(w, i);
  ++w->stops;
  set_look(o, w, uint8_t(w->stops < 3 ? w->stops : 3));
  // The speed would cover the whole way in 300 frames. State 4 uses only its x part, and state 5
  // works x out again for the distance left.
  w->vel = Vec4{(target.x - o->position.x) / float(kStopFrames), 0.0f,
                (target.z - o->position.z) / float(kStopFrames), 0.0f};
  w->timer1 = kStopFrames;
  w->wait_frames = 0;
  carry(kCarrySlot, 0.0f, 0.0f);
  // This has to come last, because break_up replaces the state and the timer set above.
  if (w->stops > kBreakStops) break_up(o, w);
}

void piece_step(GameObject* o, uint32_t t) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (uint32_t p = 1; p <= 3 && p < m->joint_count; ++p) {
    ModelJoint* j = model_joint(m, p);
    // The translation is saved and written back so that rebuilding the rotation cannot disturb the
    // piece's place.
    const Vec4 at = j->local.row[3];
    if (t < kRollFrames) {
      // The angle is worked out from t, not added up, so it does not build on the previous frame.
      // Piece 1 reaches -5 * 80 = -400 units at t 79 and then keeps that roll.
      const AngleVec roll{0, 0, int16_t(kRoll[p - 1] * int32_t(t + 1))};
      calc_rot_matrix3_xyz(j->local, roll);
    }
    j->local.row[3] = at;
    j->local.row[3].y += p == 1 ? -kPieceSink : kPieceSink;
  }
}

// The checks run in order: the two z limits near the end of the stretch, then a running pull, and
// only then the ride's states.
void ride(GameObject* o, RaftWork* w) {
  if (o->position.z < kSinkStart) {
    // step makes each limit act once. The first raises kSinkFlag, and the second, whose place
    // depends on the entry, stops the loop sound and starts the sinking.
    if (o->step == 0) {
      o->step = 1;
      game_flag_set(kSinkFlag);
    } else if (o->step == 1 && o->position.z < (g_AreaState.door == 0 ? kSinkEntry0 : kSinkOther)) {
      o->step = 2;
      screfc_shake_request(0, 0, kShakeY, kShakeShort);
      se_stop(kLoopSound, int32_t(emu::to_addr(o)));
      sound(o, kSinkSound);
      group_start(w, w->end_groups[0]);
      group_start(w, w->end_groups[1]);
      game_flag_set(kSunkFlag);
      return;
    }
  }
  // A pull takes the whole frame, so the waits and timers of the states below stand still until it
  // is over.
  if (o->sub_state == 1) {
    o->position.x += w->pull_step.x;
    o->position.z += w->pull_step.z;
    if (w->pull_frames != 0) --w->pull_frames;
    // The test follows the decrement, so a pull of 120 frames makes exactly 120 steps and lands on
    // its target.
    if (w->pull_frames == 0) o->sub_state = 0;
    carry(kCarrySlot, w->pull_step.x, w->pull_step.z);
    bob(o, w);
    return;
  }
  switch (o->state) {
    case 0:
      begin(o, w);
      // begin may have left a state meant for route_machine. Here 3 is the wait at a stop, so the
      // state must be set back to cruising.
      o->state = 1;
      // The cruising speed is kept because each stop overwrites vel, and state 5 needs it to
      // resume the ride.
      w->cruise_vx = w->vel.x;
      w->cruise_vz = w->vel.z;
      [[fallthrough]];
    case 1:
      o->position.x += w->vel.x;
      o->position.z += w->vel.z;
      carry(kCarrySlot, w->vel.x, w->vel.z);
      bob(o, w);
      if (marker_near(o, w->stops) != nullptr) {
        o->state = 2;
        w->wait_enemies = 0;
        // Raises 3077 plus the number of the stop. State 3 can raise the same flag again once the
        // enemies are beaten, and by then stops is one higher, hence its - 1.
        game_flag_set(kStopFlags + w->stops);
      }
      break;
    case 2:
      stop_found(o, w);
      break;
    case 3:
      carry(kCarrySlot, 0.0f, 0.0f);
      bob(o, w);
      // With wait_enemies set, the raft holds here until the enemy set is beaten, and only then
      // does the stop's own wait begin to count.
      if (w->wait_enemies) {
        if (!stageobj_enemy_set_defeated(w->enemy_set)) break;
        w->wait_enemies = 0;
        game_flag_set(kStopFlags + w->stops - 1u);
      }
      if (w->wait_frames++ > kStopWait) {
        o->state = 4;
        w->wait_frames = 0;
      }
      break;
    case 4:
      if (w->wait_frames++ > kDriftBack) {
        o->state = 5;
        const uint32_t i = w->stops != 0 ? w->stops - 1u : 0u;
        // Part of the x distance is already covered, so the rest is spread afresh over the 300
        // frames still in timer1. vel.z is left as it is, since states 3 and 4 do not move the
        // raft in z.
        w->vel.x = (stop_point(w, i).x - o->position.x) / float(w->timer1);
      } else {
        o->position.x += w->vel.x;
        carry(kCarrySlot, w->vel.x, 0.0f);
        bob(o, w);
      }
      break;
    case 5:
      if (w->timer1 != 0) {
        o->position.x += w->vel.x;
        o->position.z += w->vel.z;
        --w->timer1;
      } else {
        o->state = 1;
        // Once the time is used up the raft takes its cruising speed again and looks for the next
        // marker.
        w->vel = Vec4{w->cruise_vx, 0.0f, w->cruise_vz, 0.0f};
      }
      carry(kCarrySlot, w->vel.x, w->vel.z);
      bob(o, w);
      break;
    case 6: {
      // t runs from 0 to 120 while the pieces move. On the next frame the player is killed and
      // state 7, which has no case, ends the sequence.
      const uint32_t t = w->timer0++;
      if (t > kBreakFrames) {
        o->state = 7;
        if (GameObject* player = obj_player()) pl_kill(player);
        break;
      }
      piece_step(o, t);
      if (t == kBreakGroupFrame) group_start(w, 0);
      if (t == kBreakSetFrame) {
        if (GameObject* player = obj_player()) stageobj_area_a02_set_at(&player->position);
        if (GameObject* c = companion()) stageobj_area_a02_set_at(&c->position);
      }
      break;
    }
    default:
      break;
  }
}

void raft_init(GameObject* o) {
  sobj_standard_init(o);
  o->state = 0;
  RaftWork* w = work_of(o);
  if (Model* m = o->model.get()) {
    model_reset_light_colours(m);
    m->flags |= kRaftModelFlag;
  }
  if (w == nullptr) return;
  *w = RaftWork{};
  w->bob_phase = kBobStart;
  // No route is known yet, and kNone keeps group_start from using row 0 before the lookup.
  w->route_row = w->next_segment = kNone;
  w->entry = entry_index();
  // Clearing the flag lets ride raise it afresh when the raft crosses the first limit.
  game_flag_clear(kSinkFlag);
  set_look(o, w, 0);
}

// The area picks one of three machines, which give state and sub_state different meanings. In the
// ride area sub-state 1 is a running pull, and in the drift area it is the first step of the
// drift.
void raft_main(GameObject* o) {
  RaftWork* w = work_of(o);
  if (w == nullptr) return;
  if (g_AreaState.area == kDriftArea)
    drift(o, w);
  else if (g_AreaState.area == kRideArea)
    ride(o, w);
  else
    route_machine(o, w);
}

}  // namespace

void sobj5_99_run(GameObject* o) { sobj_kind_run(o, raft_init, raft_main); }

// The raft's own pull list sets the pull's length (the hold record's frames are the chain's
// timing). A pull past the list or on its end mark moves nothing.
void sobj5_99_move_to(const Vec4* point, uint32_t) {
  GameObject* o = obj_find_numbered(5, kRaftKind, 0, 0);
  RaftWork* w = o != nullptr ? work_of(o) : nullptr;
  if (w == nullptr || point == nullptr) return;
  const PullList& list = kPulls[w->entry];
  const uint32_t i = w->counter;
  // The count goes up even for a pull that moves nothing, and it stops at its maximum so that it
  // cannot wrap round and start the list again.
  if (w->counter < UINT16_MAX) ++w->counter;
  const uint16_t n = i < list.count ? list.frames[i] : 0;
  if (n == 0) return;
  o->sub_state = 1;
  // The step is measured from where the raft is now. A point 240 units away with 120 frames gives
  // 2 a frame, and a pull that comes during another one replaces it.
  w->pull_step = Vec4{(point->x - o->position.x) / float(n), 0.0f,
                      (point->z - o->position.z) / float(n), 0.0f};
  w->pull_frames = n;
  sound(o, kPullSound);
}
