// The stick summary of the free states: digital directions, the left stick in camera space with
// the camera hold after a cut, the quick-turn request and the right stick.
#include "game/player/player_stick.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/calc.h"
#include "class/c_motion_services.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "game/object/obj_angle.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kSysCameraCut = 0x10000000;
constexpr uint32_t kPlNewArea = 0x200000;  // set by the form release when an area is left
constexpr uint32_t kFreezeSticks = 0x20000000;
// The union of the pad bits in kDigital; a direction added there must be added here too, or it
// would not select the digital path.
constexpr uint32_t kPadDigital = 0x78000;
constexpr uint32_t kPadQuickTurn = 0x80000;
struct DigitalBit {
  uint32_t pad;
  uint32_t stick;
};
constexpr DigitalBit kDigital[] = {{0x8000, 0x2}, {0x10000, 0x4}, {0x20000, 0x8}, {0x40000, 0x10}};
constexpr uint32_t kStickGiven = 0x1;
constexpr uint32_t kStickAlong = 0x2 | 0x4;
constexpr uint32_t kStickLeft = 0x8;
constexpr uint32_t kStickRight = 0x10;
constexpr uint32_t kStickQuickTurn = 0x20;
constexpr uint32_t kStickDeflected = 0x40;
constexpr int32_t kExitWindow = 140;
constexpr int32_t kHoldLetGo = 512;
constexpr int32_t kHoldStraight = 1920;
constexpr uint8_t kHoldTurning = 2;
constexpr uint32_t kHoldTurnStarted = 0x1;
constexpr float kStickGrowth = 3.0f;
// 4096 / (2 * pi): turns radians into 12-bit angle units, 4096 to the full circle.
constexpr float kRadiansToUnits = 651.8986f;

int32_t camera_yaw() {
  const Camera* c = cam_game_camera();
  return c ? c->yaw & kAngleMask : 0;
}

// The signed difference b - a of two 12-bit angles, -2048..2047.
int32_t angle_delta(int32_t a, int32_t b) {
  // Adding the half turn before masking brings the wrap to the far side: from 4000 to 100 gives
  // 2244 after the mask, hence 196, not -3900.
  return ((b - a + kAngleHalf) & kAngleMask) - kAngleHalf;
}

PadInput* view_of(const CharacterBlock* b) {
  return b->pad_port < kPadViewCount ? &g_Pad.views[b->pad_port] : nullptr;
}

void read_left(GameObject* player, CharacterBlock* b) {
  // Each call moves the current angles into the previous ones, so a second read in the same frame
  // makes the raw angle's change zero.
  pl_stick_goal_update(&b->stick_goal, view_of(b), b->analog[2], b->analog[3], kStickRange,
                       player->position, b->cam_yaw_used);
}

// After a cut: hold the old camera yaw while the stick stays where it was when the area was left.
void hold_after_cut(GameObject* player, CharacterBlock* b) {
  if (!(state_word_a() & kSysCameraCut) && !(b->player_flags & kPlNewArea)) return;
  // A plain cut starts the hold at once. After an area change it starts only for the same
  // character type with the stick within 140 units (about 12 degrees) of the saved angle, and the
  // stick is read first because the goal still holds an older reading.
  bool start = !(b->player_flags & kPlNewArea);
  if (!start && player->kind == b->cam_exit_type) {
    read_left(player, b);
    start = angle_abs_diff(b->stick_goal.raw_angle, b->cam_exit_angle) <= kExitWindow;
  }
  if (start) {
    b->cam_hold_flags &= ~kHoldTurnStarted;
    b->cam_hold_mode = uint8_t(pl_cam_hold_start(player, 0));
  } else {
    b->cam_hold_mode = 0;
  }
  // Cleared last, since pl_cam_hold_start tests this flag too.
  b->player_flags &= ~kPlNewArea;
}

void digital(GameObject* player, CharacterBlock* b, uint32_t held) {
  for (const DigitalBit& d : kDigital)
    if (held & d.pad) b->stick_flags |= d.stick;
  b->stick_flags |= kStickGiven;
  pl_stick_goal_digital(player, &b->stick_goal, b->stick_flags);
}

// Turns the held yaw by the regular step each frame, and by the stick's own change on top, so
// moving the stick ends the hold sooner. The first such change may also set the direction, if the
// start left it open.
void hold_step(GameObject* player, CharacterBlock* b) {
  if (b->cam_hold_mode != kHoldTurning) return;
  if (b->cam_hold_wait != 0) --b->cam_hold_wait;
  if (!pl_cam_hold_step(player, b->cam_hold_step)) {
    b->cam_hold_mode = 0;
    return;
  }
  const int32_t c = angle_delta(b->stick_goal.raw_angle_prev, b->stick_goal.raw_angle);
  if (c == 0) return;
  if (!(b->cam_hold_flags & kHoldTurnStarted)) {
    b->cam_hold_flags |= kHoldTurnStarted;
    pl_cam_hold_start(player, c < 0 ? 1 : -1);
  }
  if (!pl_cam_hold_step(player, std::abs(c))) b->cam_hold_mode = 0;
}

void analog(GameObject* player, CharacterBlock* b) {
  // Saved before read_left overwrites it; the growth test below needs both values. A rise from 2
  // to 6 is more than 3 and restarts flick_frames.
  const float before = b->stick_goal.deflection;
  read_left(player, b);
  hold_step(player, b);
  const float d = b->stick_goal.deflection;
  if (d <= kStickFlick) b->run_frames = 0;
  if (d != 0.0f) {
    b->stick_flags |= kStickGiven | kStickDeflected;
    if (d - before > kStickGrowth) b->flick_frames = 0;
  } else {
    b->cam_hold_mode = 0;
    b->run_turn_latch = 0;
  }
}

}  // namespace

void pl_stick_goal_update(StickGoal* goal, const PadInput* view, uint8_t x, uint8_t y, float range,
                          const Vec4& position, int32_t cam_yaw) {
  goal->goal_angle_prev = goal->goal_angle;
  goal->raw_angle_prev = goal->raw_angle;
  const float before = goal->deflection;
  float angle = 0.0f, deflection = 0.0f;
  // With no view or with the sticks frozen both values stay 0: the goal point falls on the
  // position and the goal angle becomes 0, which is not a direction to follow.
  if (view && !(state_word_b() & kFreezeSticks))
    pad_analog_polar(view, x, y, &angle, &deflection, range);
  goal->angle = angle;
  goal->deflection = deflection;
  // A quarter turn of pi/2 becomes 1024; -pi/2 becomes -1024, which the mask turns into 3072.
  goal->raw_angle = uint16_t(int32_t(angle * kAngleHalf / float(M_PI)) & kAngleMask);

  // Rotates the stick vector by turn, so the point lies at deflection distance in the direction
  // turn + angle. With cam_yaw 2048 and angle 0 that is straight along +z.
  const float sx = std::sin(angle) * deflection, sz = std::cos(angle) * deflection;
  const int32_t turn = cam_yaw - kAngleHalf;
  const float s = calc_sin(turn), c = calc_cos(turn);
  goal->point[0] = position.x + sz * s + sx * c;
  goal->point[1] = position.y;
  goal->point[2] = position.z + sz * c - sx * s;
  goal->point[3] = 1.0f;
  goal->goal_angle =
      uint16_t(int32_t(std::atan2(goal->point[0] - position.x, goal->point[2] - position.z) *
                       kRadiansToUnits) &
               kAngleMask);

  // flick lasts one update, while deflected blocks another until the stick has rested. The test
  // uses the previous deflection, so for 7, 7, 0, 0 flick is 1 only at the first, and deflected
  // clears at the second 0.
  if (goal->deflected) {
    goal->flick = 0;
    if (before == 0.0f) goal->deflected = 0;
  } else if (deflection > kStickFlick) {
    goal->flick = goal->deflected = 1;
  } else {
    goal->flick = 0;
  }
}

void pl_stick_goal_digital(GameObject* player, StickGoal* goal, uint32_t stick_flags) {
  const bool along = (stick_flags & kStickAlong) != 0;
  // Both along bits are treated alike: they narrow the distance and widen the side angle. Facing
  // 1000 with left alone aims at 1032, ten units away; with an along bit as well, at 1045 and 6.5
  // units. Left wins if both sides are set.
  const int32_t side = along ? 45 : 32;
  const float distance = along ? kStickFlick : kStickRange;
  const int32_t signed_side = (stick_flags & kStickLeft)    ? side
                              : (stick_flags & kStickRight) ? -side
                                                            : 0;
  const int32_t a = player->angles.y + signed_side;
  goal->point[0] = player->position.x + distance * calc_sin(a);
  goal->point[1] = player->position.y;
  goal->point[2] = player->position.z + distance * calc_cos(a);
  goal->point[3] = 1.0f;
  goal->goal_angle =
      uint16_t(signed_side == 0 ? player->angles.y & kAngleMask
                                : angle_of_points(player->position.x, player->position.z,
                                                  goal->point[0], goal->point[2]));
}

void pl_stick_update(GameObject* player, uint32_t held, uint32_t pressed) {
  CharacterBlock* b = pl_block_of(player);
  b->stick_flags = 0;
  hold_after_cut(player, b);
  // Must precede the stick reads, which turn by this yaw. While a hold runs the old value stays,
  // so the same stick angle keeps its world direction across the cut.
  if (b->cam_hold_mode == 0) b->cam_yaw_used = uint16_t(camera_yaw());
  if (held & kPadDigital)
    digital(player, b, held);
  else
    analog(player, b);
  // Tested after the stick is read, because kStickDeflected is set there.
  if ((pressed & kPadQuickTurn) && !(b->player_flags & kPlLockButtonHeld) &&
      !(b->stick_flags & kStickDeflected))
    b->stick_flags |= kStickQuickTurn;
  pl_stick_goal_update(&b->stick_goal_r, view_of(b), b->analog[0], b->analog[1], kStickRange,
                       player->position, b->cam_yaw_used);
}

int32_t pl_cam_hold_start(GameObject* player, int32_t sign) {
  CharacterBlock* b = pl_block_of(player);
  const int32_t cam = camera_yaw();
  const int32_t d = angle_delta(b->cam_yaw_used, cam);
  const int32_t s = d < 0 ? -1 : 1;
  const int32_t size = std::abs(d);
  if (sign == 0) {
    if (b->player_flags & kPlNewArea) {
      read_left(player, b);
      b->cam_yaw_used = uint16_t((player->angles.y + cam - b->stick_goal.goal_angle) & kAngleMask);
    }
    // Larger differences get more frames: 1500 gives 113 frames and a step of 13. The largest,
    // 2048, gives 149, which still fits the byte.
    b->cam_hold_wait = uint8_t(size / 15 + 13);
    b->cam_hold_dir = int16_t(s);
    // Below 1920 units the shorter way is fixed now. Close to a half turn neither way is clearly
    // shorter, so the flag stays clear and the stick's first turn decides in hold_step.
    if (size < kHoldStraight)
      b->cam_hold_flags |= kHoldTurnStarted;
    else
      b->cam_hold_flags &= ~kHoldTurnStarted;
  } else {
    // For a sign of 1 or -1 both arms yield that sign, so the stick's choice holds even when it is
    // the longer way round.
    b->cam_hold_dir = int16_t(sign == s ? s : -s);
  }
  // A restart from hold_step spreads what is left over the frames that remain; once the wait has
  // run out, the old step is kept, which also avoids dividing by zero.
  if (b->cam_hold_wait != 0) b->cam_hold_step = uint16_t(size / b->cam_hold_wait);
  return kHoldTurning;
}

int32_t pl_cam_hold_step(GameObject* player, int32_t step) {
  CharacterBlock* b = pl_block_of(player);
  const int32_t cam = camera_yaw();
  // Less than one step away: snaps to the camera and ends the hold instead of stepping past it.
  if (angle_abs_diff(b->cam_yaw_used, cam) < step) {
    b->cam_yaw_used = uint16_t(cam);
    return 0;
  }
  const bool negative = b->cam_hold_dir < 0;
  b->cam_yaw_used = uint16_t((b->cam_yaw_used + (negative ? -step : step)) & kAngleMask);
  // The mark lies 512 units beyond the camera in the turning direction, so being within 512 of it
  // means the yaw has passed the camera. Turning up with the camera at 1000, a yaw of 1100 is 412
  // from 1512 and snaps back to 1000.
  const int32_t mark = negative ? cam - kHoldLetGo : cam + kHoldLetGo;
  if (angle_abs_diff(b->cam_yaw_used, mark) < kHoldLetGo) {
    b->cam_yaw_used = uint16_t(cam);
    return 0;
  }
  return 1;
}

void pl_cam_hold_reset(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  b->cam_hold_flags = 0;
  b->cam_hold_mode = b->cam_hold_wait = 0;
  b->cam_hold_step = 0;
  b->cam_hold_dir = 0;
  b->cam_yaw_used = b->cam_exit_angle = 0;
  // 255 matches none of the types 0-4, so an area change with nothing saved starts no hold.
  b->cam_exit_type = 255;
}

void pl_cam_hold_save(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // Has to run before pl_target_record_clear, which zeroes the raw angle saved here.
  b->cam_exit_angle = b->stick_goal.raw_angle;
  b->cam_exit_type = player->kind;
}

void pl_target_record_clear(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  for (StickGoal* g : {&b->stick_goal, &b->stick_goal_r}) {
    // This also drops the deflected latch, so a stick still pushed past kStickFlick counts as a
    // new flick at the next read.
    std::memset(static_cast<void*>(g), 0, sizeof(StickGoal));
    g->marker = 255;
  }
}
