// The player's motion starts and the two locked-on blends, which play two motions on tracks 0
// and 2 weighted by where the stick points against the facing.
#include "game/player/player_motion.h"

#include <algorithm>

#include "class/c_motion.h"
#include "game/player/player_object.h"

namespace {

// Starts out as the direct function, and pl_motion_start_swap stores that in place of null, so
// pl_motion_start can call it without a check.
PlMotionStartFn g_start = pl_motion_start_direct;

constexpr uint32_t kBankShift = 8;
// Kept in the player's parameter byte, where section and sector numbers stay below 8. A byte with
// this bit therefore matches none of them, and the next blend call starts its motions.
constexpr uint8_t kFirstCall = 0x80;
constexpr uint32_t kStickGiven = 0x1;
constexpr uint32_t kStickDeflected = 0x40;
constexpr uint32_t kContinue = 0x1000;
constexpr uint32_t kReversed = 0x80;

// The goal angle against the facing, 0-4095.
int32_t goal_against_yaw(GameObject* player, int32_t goal) {
  // The mask wraps negative differences: goal 100 with yaw 4000 gives -3900, which becomes 196.
  return (goal - player->angles.y) & 0xfff;
}

int32_t track_frame(GameObject* player, uint32_t track) {
  MotionControllerLayers* l = pl_layers(player);
  return l ? std::max(0, motion_get_frame(l, track)) : 0;
}
int32_t track_end(GameObject* player, uint32_t track) {
  MotionControllerLayers* l = pl_layers(player);
  // -1 stands for no layered controller; pl_lock_move_blend then skips its frame wrap.
  return l ? motion_get_end_frame(l, track) : -1;
}

float set_track2_weight(GameObject* player, float w) {
  if (MotionControllerLayers* l = pl_layers(player)) motion_set_blend_weight(l, w, 2);
  return w;
}

// The step blend's quadrants: the two motions (indices into {front, back, left, right}), the
// section stored in the step byte, and whether the weight falls across the quadrant.
struct Quadrant {
  uint8_t track0, track2;
  uint8_t section;
  bool falls;
};
// Track 0 holds front or back and track 2 left or right, so the weight is the sideways share. It
// rises, falls, rises and falls round the circle, which makes adjoining quadrants meet on the same
// motion. The section is its own number, not the row index: row 1 stores 2.
constexpr Quadrant kQuadrants[4] = {
    {0, 2, 0, false}, {1, 2, 2, true}, {1, 3, 3, false}, {0, 3, 1, true}};
constexpr uint32_t kStepTrack0Flags = 0x101040;
constexpr uint32_t kStepTrack2Flags = 0x101402;

// The move blend's sectors: track 0 and track 2 motions (bank 1, 0x80 reversed) and their start
// frames.
struct Sector {
  uint32_t motion0, flags0, start0;
  uint32_t motion2, flags2, start2;
};
constexpr uint32_t kBank1 = 1u << kBankShift;
// Neighbouring sectors must agree at their border. At odd borders the weight is 0.5 and the two
// motions trade tracks; at even ones it is 0 and track 0 keeps the same motion and direction. A
// changed row has to fit both its neighbours.
constexpr Sector kSectors[8] = {
    {kBank1 | 56, 0, 22, kBank1 | 57, kReversed, 5},
    {kBank1 | 57, kReversed, 3, kBank1 | 56, 0, 20},
    {kBank1 | 57, kReversed, 3, kBank1 | 56, kReversed, 3},
    {kBank1 | 56, kReversed, 30, kBank1 | 57, kReversed, 30},
    {kBank1 | 56, kReversed, 30, kBank1 | 57, 0, 13},
    {kBank1 | 57, 0, 3, kBank1 | 56, kReversed, 20},
    {kBank1 | 57, 0, 3, kBank1 | 56, 0, 3},
    {kBank1 | 56, 0, 22, kBank1 | 57, 0, 22},
};
constexpr uint32_t kMoveTrack0Flags = 0x40;
constexpr uint32_t kMoveTrack2Flags = 0x402;
constexpr float kMoveWeightMax = 0.5f;

}  // namespace

MotionControllerLayers* pl_layers(GameObject* player) {
  MotionController* c = player ? player->motion_links.motion.get() : nullptr;
  return c && c->class_index == kMotionClassLayers ? static_cast<MotionControllerLayers*>(c)
                                                   : nullptr;
}

uint32_t pl_motion_start_direct(GameObject* player, uint32_t motion_id, uint32_t blend,
                                uint32_t frame, uint32_t flags) {
  MotionController* c = player->motion_links.motion.get();
  if (c == nullptr) return 0;
  // Bits 8-9 of the id choose the bank, and the mask keeps the index within 0-3: id 0x138 is
  // motion 56 of bank 1.
  const uint32_t bank = c->motion_bank[(motion_id >> kBankShift) & 3];
  return motion_ops(c).start(c, bank, motion_code(motion_id, blend, frame), flags);
}

uint32_t pl_motion_start(GameObject* player, uint32_t motion_id, uint32_t blend, uint32_t frame,
                         uint32_t flags) {
  return player ? g_start(player, motion_id, blend, frame, flags) : 0;
}

// Null brings back the direct start. The returned function can be handed in again later to undo
// the swap.
PlMotionStartFn pl_motion_start_swap(PlMotionStartFn fn) {
  PlMotionStartFn old = g_start;
  g_start = fn ? fn : pl_motion_start_direct;
  return old;
}

float pl_lock_step_blend(GameObject* player, const uint32_t motions[4]) {
  CharacterBlock* b = pl_block_of(player);
  // Without stick input nothing changes, not even the weight already set on track 2.
  if (!(b->stick_flags & kStickGiven)) return 0.0f;
  const int32_t goal =
      (b->stick_flags & kStickDeflected) ? b->stick_goal.goal_angle : b->lock_step_angle;
  const int32_t a = goal_against_yaw(player, goal);
  const Quadrant& q = kQuadrants[a / 1024];
  // Dividing by 1023 lets the weight reach exactly 0 and 1 at the ends of a quadrant. An angle of
  // 1536 lies 512 into quadrant 1, where the weight falls, giving 511 / 1023, about 0.5.
  const float part = float(a % 1024) / 1023.0f;
  const float w = std::clamp(q.falls ? (1023 - a % 1024) / 1023.0f : part, 0.0f, 1.0f);
  // The motions restart only when the section changes, while the weight is set on each call that
  // gets this far. Restarting every time would keep beginning the blend anew.
  if (player->parameter != q.section) {
    if (MotionController* c = player->motion_links.motion.get()) c->scale = b->move_speed;
    const bool first = (player->parameter & kFirstCall) != 0;
    // Both new motions take over track 0's present frame, so a change of direction goes on from
    // the same point of the step.
    const uint32_t frame = first ? 0 : uint32_t(track_frame(player, 0));
    const uint32_t blend = first ? 12 : 6;
    const uint32_t more = first ? 0 : kContinue;
    pl_motion_start(player, motions[q.track0], blend, frame, kStepTrack0Flags | more);
    pl_motion_start(player, motions[q.track2], blend, frame, kStepTrack2Flags | more);
    player->parameter = q.section;
  }
  return set_track2_weight(player, w);
}

float pl_lock_move_blend(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const int32_t a = goal_against_yaw(player, b->stick_goal.goal_angle);
  const int32_t s = a / 512;
  // The position within a quarter turn, 0 to 1. Even sectors use it as the weight and odd ones use
  // the rest: angle 300 gives 0.29 in sector 0, angle 700 gives 1 - 0.68 = 0.32 in sector 1.
  const float along = float(a - 1024 * (s / 2)) / 1024.0f;
  const float w = std::clamp(s % 2 == 0 ? along : 1.0f - along, 0.0f, kMoveWeightMax);
  if (player->parameter != s) {
    const Sector& row = kSectors[s];
    const bool first = (player->parameter & kFirstCall) != 0;
    uint32_t start0 = row.start0, start2 = row.start2, more = 0;
    if (!first) {
      const int32_t f = track_frame(player, 0);
      const int32_t end = track_end(player, 0);
      // Track 2 keeps the row's offset from track 0 and wraps once past the end: frame 40 with
      // offset 20 and end 50 gives 10.
      int32_t f2 = f + int32_t(row.start2);
      if (end >= 0 && f2 > end) f2 -= end;
      start0 = uint32_t(f);
      start2 = uint32_t(f2);
      more = kContinue;
    }
    pl_motion_start(player, row.motion0, 8, start0, row.flags0 | kMoveTrack0Flags | more);
    pl_motion_start(player, row.motion2, 0, start2, row.flags2 | kMoveTrack2Flags);
    // Storing the sector also takes off the first-call bit, so the next change of sector carries
    // the running frame over.
    player->parameter = uint8_t(s);
  }
  return set_track2_weight(player, w);
}
