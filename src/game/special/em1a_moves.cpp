// em1a's moves: idle (state 0), the moves of state 1 and the form changes of state 5, with the
// arena points they steer by.
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/wp_enemy_util.h"
#include "game/special/em1a.h"
#include "game/special/em1a_internal.h"
#include "game/special/em1a_moves.h"

// Runs an enemy's idle, its plain moves and its form changes as small step machines, with tables
// of fixed points that give the places and headings to steer by. Apart from idle, a move begins at
// step 0 by starting a motion and raising busy, and later calls watch the motion's frame, keys and
// end until busy drops. Form changes store next_form early and call em1a_form_update at a chosen
// moment later on. Stages and countdowns live on the enemy itself, in step, parameter, kind_word,
// kind_timer and kind_timer2, so a move must write them before a later call reads them.
const Em1aPoint Em1aEdgeAnchors[4] = {
    {1714, 2000, 0x400}, {2280, 2000, 0xc00}, {2000, 1707, 0}, {2000, 2293, 0x800}};
const Em1aPoint Em1aCornerAnchors[4] = {
    {1720, 2280, 0x600}, {2280, 2280, 0xa00}, {2280, 1710, 0xe00}, {1710, 1710, 0x200}};
const Em1aPoint Em1aForm1Entry = {1621, 2386, 0x600};
// The order matters: em1a_pick_hover_point names entries by index. Entries 8 to 14 lie farther
// out, and each has a fixed inner entry to go to next.
const Em1aPoint Em1aHoverPoints[kEm1aHoverPoints] = {
    {1805, 2000, 0x400}, {2200, 2000, 0xc00}, {2000, 1805, 0},     {2000, 2200, 0x800},
    {1805, 2200, 0x600}, {2187, 2200, 0xa00}, {2187, 1800, 0xe00}, {1805, 1800, 0x200},
    {1633, 2408, 0x600}, {2380, 2408, 0xa00}, {2380, 1602, 0xe00}, {1633, 1591, 0x200},
    {2000, 2600, 0x400}, {2000, 1400, 0xc00}, {2600, 2000, 0x800},
};

namespace {

using namespace em1a_step;

constexpr float kCentre = 2000.0f;
constexpr uint32_t kKeySteer = act::kKeySteer;
constexpr uint32_t kKeyWindow = 0x20;
constexpr uint32_t kKeyNoLock = 0x800000;
constexpr uint32_t kKeepEnd = 0x4;
constexpr uint8_t kLockStanding = 3;
constexpr uint32_t kPushHeld = 0x40;

// The kind test is what makes the cast valid. Any other controller, or none, is left as it is.
void speed(EnemyObject* e, uint16_t s) {
  MotionController* c = act::controller(e);
  if (c != nullptr && c->kind == 1) motion_set_speed(static_cast<MotionControllerLayers*>(c), s, 0);
}
float flat_distance(const EnemyObject* e, float x, float z) {
  const float dx = x - e->position.x, dz = z - e->position.z;
  return std::sqrt(dx * dx + dz * dz);
}
Em1aWords* words(EnemyObject* e) { return em1a_words(e); }

// Idle.
constexpr ActMotionMove kIdle[3] = {{0x18, 0, 0x100, 1}, {0xdf, 0, 0x100, 1}, {0xd8, 0, 0x100, 1}};

// The remainder keeps the index inside the three rows, so parameter 4 plays the second one.
void act_idle(EnemyObject* e) { enemy_act_motion_move(e, &kIdle[e->parameter % 3], 0); }

// The plain moves of state 1: a motion, and while it asks for steering a turn toward the target
// and a step along the yaw.
struct MoveRow {
  uint8_t motion, blend;
  uint8_t start_frame;
  uint32_t mode;
  uint16_t speed;  // 0: left as it is
  uint16_t turn;
  // Added to the yaw for the step, in units of 0x1000 to the full turn: 0x400 and 0xc00 are
  // quarter turns to opposite sides.
  uint16_t move_offset;
  // Signed; at 0.0 the row turns but act_move skips the step along the yaw.
  float move;
  uint8_t lock;  // 0: none
};
// The row number is the sub-state. Row 6 is blank because Em1aMoveSteps sends sub-state 6 to
// act_wall_run, and sub-states 8 and 9 have steps of their own.
constexpr MoveRow kMoves[8] = {
    {0x20, 12, 0, act::kModeRootKeep, 0x140, 34, 0, 0.0f, 0},
    {0x21, 3, 35, act::kModeRoot, 0x120, 34, 0, -5.0f, 0},
    {0x22, 12, 0, act::kModeRoot, 0x140, 0x60, 0xc00, -2.5f, 0},
    {0x23, 12, 0, act::kModeRoot, 0x140, 0x60, 0x400, -2.5f, 0},
    {0x22, 12, 9, act::kModeRoot, 0x140, 0x60, 0xc00, -4.5f, 0},
    {0x23, 12, 9, act::kModeRoot, 0x140, 0x60, 0x400, -4.5f, 0},
    {},
    {0x21, 3, 0, act::kModeRoot, 0, 34, 0, 0.0f, kLockStanding},
};

void act_move(EnemyObject* e) {
  const MoveRow& r = kMoves[e->sub_state & 7];
  if (e->step == 0) {
    start(e, r.motion, r.blend, r.start_frame, r.mode);
    if (r.speed) speed(e, r.speed);
    if (r.lock) e->target_level = r.lock;
    e->busy = 1;
    e->step = 1;
    return;
  }
  // Tested before the steering key, so the end is noticed in frames that carry no key. There is no
  // return here, so the last frame can still turn and step.
  if (ended(e)) e->busy = 0;
  if (!(keys(e) & kKeySteer)) return;
  obj_turn_toward(e, e->target_angle, r.turn);
  if (r.move != 0.0f) obj_move_along_yaw(e, r.move_offset, r.move);
}

// The wall run. Its run direction is kept in kind_timer2: a frame whose side probe meets no wall
// keeps the last one found (the yaw at its start when none was).
void side_probe(EnemyObject* e) {
  const Model* m = e->model.get();
  if (m == nullptr) return;
  // The probe runs from 20 above the enemy's position to a point 150 to one side in the space of
  // the model's root: +x for parameter 0, -x otherwise.
  const Vec4 from{e->position.x, e->position.y + 20.0f, e->position.z, 1.0f};
  const Vec4 to =
      wpen::through(m->root, Vec4{e->parameter == 0 ? 150.0f : -150.0f, 20.0f, 0.0f, 1.0f});
  Vec4 hit{}, normal{};
  if (!wpen::segment_hit(from, to, 0x100, &hit, &normal)) return;
  const int32_t along = angle_of_points(0.0f, 0.0f, normal.x, normal.z);
  // A quarter turn from the wall's normal gives a direction along the wall, with the sign set by
  // the side. The mask brings it back into one turn: a normal at 0xe00 with parameter 0 gives
  // 0x1200, stored as 0x200.
  words(e)->kind_timer2 = uint16_t((along + (e->parameter == 0 ? 0x400 : -0x400)) & 0xfff);
}

void act_wall_run(EnemyObject* e) {
  Em1aWords* k = words(e);
  if (e->step == 0) {
    // The side and the fallback yaw must be set before side_probe runs, since it reads parameter
    // and may replace kind_timer2.
    e->parameter = (em1a_work(e)->sense_flags & 0x2) ? 0 : 1;
    k->kind_timer2 = uint16_t(e->angles.y & 0xfff);
  }
  // Probing on every call, the first included, lets the opening act::face already use the wall's
  // direction and lets later turns follow a wall that bends.
  side_probe(e);
  const bool left = e->parameter == 0;
  const uint32_t run = left ? 0xdd : 0xdb;
  switch (e->step) {
    case 0:
      act::face(e, k->kind_timer2);
      // The small radius and the no-push bit last for the whole run. The radius goes back to 50
      // when the closing motion starts, the bit when that motion ends.
      em1a_wall_radius(e, 1.0f);
      start(e, run, 5);
      e->body_flags |= act::kBodyNoPush;
      e->busy = 1;
      e->step = 1;
      return;
    case 1:
      // The result is not used: reaching frame 31, not the end of the motion, starts the loop.
      ended(e);
      obj_turn_toward(e, k->kind_timer2, 0x40);
      if (frame(e) >= 31) {
        start(e, left ? 0xde : 0xdc, 5);
        // Counts restarts, not plays: the loop started here plus three restarts makes four plays
        // before the closing motion.
        k->kind_timer = 3;
        e->step = 2;
      }
      return;
    case 2:
      obj_turn_toward(e, k->kind_timer2, 0x40);
      if (!ended(e)) return;
      if (k->kind_timer != 0) {
        --k->kind_timer;
        start(e, left ? 0xde : 0xdc, 5);
        return;
      }
      // The closing part is the opening motion again, entered at frame 50 with a blend of 10.
      start(e, run, 10, 50);
      em1a_wall_radius(e, 50.0f, 15);
      e->step = 3;
      return;
    default:
      obj_turn_toward(e, k->kind_timer2, 0x40);
      if (!ended(e)) return;
      e->body_flags &= ~act::kBodyNoPush;
      e->hit_state = 0;
      e->busy = 0;
      return;
  }
}

void act_reposition(EnemyObject* e) {
  if (!(keys(e) & kKeyNoLock)) e->target_level = kLockStanding;
  if (e->step == 0) {
    start(e, 0xe6, 3, 0, act::kModeNoRoot);
    // This first pick is not travelled to. It is kept as the previous point for the second pick,
    // which leaves it out of its scan.
    e->parameter = uint8_t(em1a_pick_hover_point(e, -1));
    e->busy = 1;
    e->step = 1;
    return;
  }
  const int32_t f = frame(e);
  if (e->step == 1 && f > 3) {
    e->parameter = uint8_t(em1a_pick_hover_point(e, e->parameter));
    const Em1aPoint& p = Em1aHoverPoints[e->parameter];
    // One 45th of the way per frame, so a point 450 away gives 10 per frame. It is set in the same
    // call as the first step below, which would otherwise use an old velocity.
    e->move_vel.x = (p.x - e->position.x) * (1.0f / 45.0f);
    e->move_vel.z = (p.z - e->position.z) * (1.0f / 45.0f);
    e->step = 2;
  }
  if (f >= 4 && f <= 47) {
    e->position.x += e->move_vel.x;
    e->position.z += e->move_vel.z;
  }
  // Taking half a turn off the angle to the centre makes the enemy end with its back to it.
  if (f >= 38 && f <= 51)
    obj_turn_toward(e, obj_angle_to_point(e, kCentre, kCentre) - 0x800, 0x100);
  if (ended(e)) {
    // The yaw is read from the model before the next motion replaces the pose it is taken from.
    obj_yaw_from_model(e);
    start(e, 0xd8, 8);
    e->busy = 0;
  }
}

void act_burrow_turn(EnemyObject* e) {
  if (e->step == 0) {
    start(e, 0xda, 5);
    // The 'B' sphere, the no-push bit and the zero target level belong to the first motion. They
    // are put back together when the key window opens.
    em1a_sphere(e, 'B', 6);
    e->body_flags |= act::kBodyNoPush;
    e->hit_param = 6;
    e->busy = 1;
    e->hit_state = 0;
    e->target_level = 0;
    e->step = 1;
    return;
  }
  if (e->step == 1 && (keys(e) & kKeyWindow)) {
    obj_yaw_from_model(e);
    start(e, 0x18, 8, 465);
    em1a_sphere(e, 'A', 15);
    e->body_flags &= ~act::kBodyNoPush;
    e->target_level = kLockStanding;
    e->hit_state = 0;
    e->step = 2;
  }
  if (ended(e)) e->busy = 0;
  // Read after the possible switch to 0x18, which enters at frame 465, so the turn window of 26 to
  // 50 belongs to the first motion.
  const int32_t f = frame(e);
  if (f >= 26 && f <= 50) obj_turn_toward(e, e->target_angle + 0x800, 0x40);
}

// Form changes: the hit volumes stay off for as long as they run.
void enter_form1(EnemyObject* e) {
  // Written on every call because it is a frame count: a single write at step 0 would run out
  // while the motion still plays.
  e->no_hit_frames = 2;
  const Em1aPoint& p = Em1aForm1Entry;
  if (e->step == 0) {
    start(e, 0xe4, 3);
    // Seventeen steps cover the offset, so 170 units give 10 per step. A step is made only in
    // frames with the steering key, so the motion's keys decide when the travel happens.
    e->move_vel.x = (p.x - e->position.x) * (1.0f / 17.0f);
    e->move_vel.z = (p.z - e->position.z) * (1.0f / 17.0f);
    em1a_wall_radius(e, 1.0f);
    e->body_flags |= act::kBodyNoPush;
    em1a_work(e)->next_form = 1;
    e->busy = 1;
    e->hit_state = 0;
    e->step = 1;
    return;
  }
  if (keys(e) & kKeySteer) {
    e->position.x += e->move_vel.x;
    e->position.z += e->move_vel.z;
    obj_turn_toward(e, p.heading, 0x78);
  }
  if (ended(e)) {
    start(e, 0xdf, 8);
    em1a_form_update(e);
    e->busy = 0;
  }
}

void enter_form2(EnemyObject* e) {
  e->no_hit_frames = 2;
  switch (e->step) {
    case 0:
      // Falling through starts the glide in this same call. busy is not raised here because the
      // glide's first stage does it.
      em1a_work(e)->next_form = 2;
      e->kind_word = 0;
      e->step = 1;
      [[fallthrough]];
    case 1:
      // The glide returns 1 only from its last stage; until then this step is repeated.
      if (em1a_glide_to_anchor(e) == 1) {
        start(e, 0xd1, 0, 0, 0x2040);
        em1a_form_update(e);
        e->step = 2;
      }
      return;
    case 2:
      ended(e);
      if (frame(e) > 20) {
        start(e, 0xd7, 3);
        e->step = 3;
      }
      return;
    default:
      if (ended(e)) {
        start(e, 0xd8, 8);
        e->busy = 0;
      }
      return;
  }
}

// The closing of both ways back to form 0.
void back_to_form0(EnemyObject* e) {
  // Repeats resets the callers may already have made at their own frames, so form 0 is complete
  // even if the motion ends before those frames are reached.
  start(e, 0x18, 8);
  em1a_sphere(e, 'A', 10);
  em1a_wall_radius(e, 50.0f);
  e->body_flags &= ~act::kBodyNoPush;
  em1a_form_update(e);
  e->busy = 0;
}

void leave_form1(EnemyObject* e) {
  e->no_hit_frames = 2;
  if (e->step == 0) {
    start(e, 0xe2, 3);
    em1a_sphere(e, 'B', 1);
    em1a_work(e)->next_form = 0;
    e->busy = 1;
    e->hit_state = 0;
    e->step = 1;
    return;
  }
  // The step test makes this happen once. The new form and the body's size are restored at frame
  // 45, while the motion still has to play out.
  if (e->step == 1 && frame(e) >= 45) {
    em1a_sphere(e, 'A', 10);
    em1a_wall_radius(e, 50.0f);
    e->body_flags &= ~(act::kBodyNoPush | kPushHeld);
    em1a_form_update(e);
    e->step = 2;
  }
  if (ended(e)) back_to_form0(e);
}

void corner_form2(EnemyObject* e) {
  e->no_hit_frames = 2;
  if (e->step == 0) {
    // Chosen once and kept in parameter, so the goal cannot change while the enemy moves toward
    // it.
    e->parameter = uint8_t(em1a_nearest_anchor(e, 1));
    start(e, 0x59, 3);
    em1a_work(e)->next_form = 2;
    e->busy = 1;
    e->hit_state = 0;
    e->step = 1;
    return;
  }
  ended(e);
  const Em1aPoint& c = Em1aCornerAnchors[e->parameter & 3];
  if (keys(e) & kKeySteer) {
    // Takes a 15th of what is left, not of the whole way, so the approach slows down: from 150
    // away the steps are 10, then about 9.3.
    e->position.x += (c.x - e->position.x) * (1.0f / 15.0f);
    e->position.z += (c.z - e->position.z) * (1.0f / 15.0f);
    obj_turn_toward_point(e, kCentre, kCentre, 0x10);
  }
  if (frame(e) > 47) {
    start(e, 0xd0, 10, 56);
    // On into the last step of the form-2 glide, which turns by the step kind_timer2 still holds.
    enemy_state_word_set(e, 0x105 | 1u << 24);
    // The word just set names state 5, sub-state 1 and step 1, which is the glide call of
    // enter_form2. Its step 0 would clear kind_word and begin the glide again, while 2 here takes
    // the glide to its last stage.
    e->kind_word = 2;
  }
}

void leave_form2(EnemyObject* e) {
  e->no_hit_frames = 2;
  if (e->step == 0) {
    start(e, 0xd9, 3);
    em1a_sphere(e, 'B', 1);
    e->frame_flags |= kEm1aArmour;
    em1a_work(e)->next_form = 0;
    e->busy = 1;
    e->hit_state = 0;
    e->step = 1;
    return;
  }
  const int32_t f = frame(e);
  // The two stages are tied by else, so at most one runs per call: size and pushing come back
  // after frame 30, the form itself after frame 49.
  if (e->step == 1 && f > 30) {
    em1a_wall_radius(e, 50.0f, 15);
    em1a_sphere(e, 'A', 15);
    e->body_flags &= ~act::kBodyNoPush;
    e->step = 2;
  } else if (e->step == 2 && f > 49) {
    em1a_form_update(e);
    e->step = 3;
  }
  if (ended(e)) back_to_form0(e);
}

// The point of the table nearest to the enemy on the ground plane; the first one on ties.
int32_t nearest_of(EnemyObject* e, const Em1aPoint* table, int32_t n) {
  // Entry 0 is read before the loop, so the table must hold at least one point.
  int32_t best = 0;
  float best_d = flat_distance(e, table[0].x, table[0].z);
  for (int32_t i = 1; i < n; ++i) {
    const float d = flat_distance(e, table[i].x, table[i].z);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// An eighth of the signed difference, cut to nine bits, so the result lies in 0 to 0x1ff. Heading
// 0xc00 from yaw 0x400 differs by 0x800 and gives 0x100.
int16_t turn_step_to(uint16_t heading, int32_t yaw) {
  return int16_t(((int32_t(int16_t(heading)) - int32_t(int16_t(yaw))) >> 3) & 0x1ff);
}

}  // namespace

const KindStep Em1aIdleSteps[3] = {act_idle, act_idle, act_idle};
// Indexed by sub-state, so the order has to agree with the rows of kMoves.
const KindStep Em1aMoveSteps[10] = {act_move,       act_move,       act_move,     act_move,
                                    act_move,       act_move,       act_wall_run, act_move,
                                    act_reposition, act_burrow_turn};
// Indexed by sub-state. corner_form2 writes index 1 into its state word to continue in
// enter_form2, so that entry cannot move alone.
const KindStep Em1aFormSteps[5] = {enter_form1, enter_form2, leave_form1, corner_form2,
                                   leave_form2};

int32_t em1a_nearest_anchor(EnemyObject* e, int32_t corners) {
  return nearest_of(e, corners ? Em1aCornerAnchors : Em1aEdgeAnchors, 4);
}

// Keeps its stage in the low byte of kind_word and leaves the high byte alone. It returns 0 while
// under way and 1 once the last stage sees the end bit, so the caller repeats the call until then.
int32_t em1a_glide_to_anchor(EnemyObject* e) {
  Em1aWords* k = words(e);
  const Em1aPoint& a = Em1aEdgeAnchors[e->parameter & 3];
  switch (e->kind_word & 0xff) {
    case 0: {
      e->parameter = uint8_t(em1a_nearest_anchor(e, 0));
      start(e, 0xd0, 3);
      k->kind_timer = 8;
      // The reference a was bound with the old parameter, so the heading is looked up again for
      // the anchor just chosen.
      k->kind_timer2 = uint16_t(turn_step_to(Em1aEdgeAnchors[e->parameter].heading, e->angles.y));
      e->busy = 1;
      e->hit_state = 0;
      e->kind_word = uint16_t((e->kind_word & 0xff00) | 1);
      return 0;
    }
    case 1: {
      ended(e);
      const int32_t f = frame(e);
      if (f <= 12) obj_turn_toward_point(e, a.x, a.z, 0xaa);
      if (f > 22) {
        if (k->kind_timer != 0) {
          // Dividing what is left by the steps left gives equal steps and lands exactly: 80 units
          // over 8 steps is 10, then 70 over 7 is 10, and the last step takes all the rest.
          e->position.x += (a.x - e->position.x) / float(k->kind_timer);
          e->position.z += (a.z - e->position.z) / float(k->kind_timer);
          --k->kind_timer;
          em1a_wall_radius(e, 1.0f);
          e->body_flags |= act::kBodyNoPush;
        }
        // Tested after the countdown, so the last slide step and the change of stage fall in one
        // call, and the turn below already uses the new step.
        if (k->kind_timer == 0) {
          k->kind_timer2 = uint16_t(turn_step_to(a.heading, e->angles.y));
          e->kind_word = uint16_t((e->kind_word & 0xff00) | 2);
        }
      }
      if (keys(e) & kKeySteer) obj_turn_toward(e, a.heading, k->kind_timer2);
      return 0;
    }
    default:
      if (keep_result(e) & kKeepEnd) return 1;
      if (keys(e) & kKeySteer) obj_turn_toward(e, a.heading, k->kind_timer2);
      return 0;
  }
}

// Removes from the offset its part along the line and measures the remainder, height included.
float em1a_line_distance(const Vec4& point, const Vec4& start, const Vec4& through) {
  const float ux = through.x - start.x, uy = through.y - start.y, uz = through.z - start.z;
  const float dx = point.x - start.x, dy = point.y - start.y, dz = point.z - start.z;
  const float len = std::sqrt(ux * ux + uy * uy + uz * uz);
  // With both line points equal there is no direction to divide by, so the plain distance to the
  // start is returned.
  if (len == 0.0f) return std::sqrt(dx * dx + dy * dy + dz * dz);
  // Not clamped, so the line runs on both ways. For a line along z from the origin, the point (60,
  // 0, -200) gives t = -200 and a distance of 60.
  const float t = (dx * ux + dy * uy + dz * uz) / len;
  const float rx = dx - t * ux / len, ry = dy - t * uy / len, rz = dz - t * uz / len;
  return std::sqrt(rx * rx + ry * ry + rz * rz);
}

// Scans for the nearest table point close to the line of the yaw. Some previous points then
// override the scan with a fixed successor, and a fallback covers an empty scan, so the result is
// a valid index.
int32_t em1a_pick_hover_point(EnemyObject* e, int32_t previous) {
  Vec4 ahead = e->position;
  obj_offset_rotated(ahead, Vec4{0.0f, 0.0f, 800.0f, 1.0f}, e->angles.y);
  int32_t found = -1;
  float best = 100000.0f;
  for (int32_t i = 0; i < kEm1aHoverPoints; ++i) {
    if (i == previous) continue;
    const Em1aPoint& p = Em1aHoverPoints[i];
    // Placed at the enemy's own height, so that height adds nothing to the distance from the line.
    const Vec4 at{p.x, e->position.y, p.z, 1.0f};
    if (em1a_line_distance(at, e->position, ahead) >= 100.0f) continue;
    // The line test also passes points behind the enemy. This turn test drops those, but it is
    // skipped on the first pick, where previous is -1.
    if (previous != -1 && obj_turn_step_to_point(e, p.x, p.z, 0x400) != 0) continue;
    const float d = flat_distance(e, p.x, p.z);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  // These answers ignore what the scan found. The outer points lead inward, such as 12 at z 2600
  // to 3 at z 2200. Points 1 to 7 and -1 fall through to the scan's result.
  switch (previous) {
    case 0:
      return (rand_int32() & 1) ? 4 : 7;
    case 8:
      return 4;
    case 9:
      return 5;
    case 10:
      return 6;
    case 11:
      return 7;
    case 12:
      return 3;
    case 13:
      return 2;
    case 14:
      return 1;
    default:
      break;
  }
  if (found >= 0) return found;
  // Nothing on the ray: stay with the previous point, or take the nearest of all.
  if (previous >= 0 && previous < kEm1aHoverPoints) return previous;
  return nearest_of(e, Em1aHoverPoints, kEm1aHoverPoints);
}
