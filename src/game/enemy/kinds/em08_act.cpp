// em08's own steps: stand, walk and attack with its records, the combination, the throw and the
// appearances.
#include "base/rand.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em08.h"
#include "game/enemy/kinds/em08_common.h"
#include "game/enemy/kinds/em08_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/obj_angle_heading.h"

namespace {

constexpr ActMotionMove kStand{0x18, 0, 0x100, 1};
constexpr ActMotionMove kWalk[5] = {{0x20, 20, 0x100, 1}, {0x21, 30, 0x120, 1},
                                    {0x22, 30, 0x120, 1}, {0x23, 30, 0x120, 1},
                                    {0x27, 32, 0x100, 1}};
// Applied by walk to record 4 alone; the other walk records pass a zero offset, so they head
// without one.
constexpr int16_t kCircleOffset = 170;
constexpr uint8_t kWalkCircle = 4;
constexpr ActMotion kAttack[5] = {
    {0x50, 0, 24}, {0x51, 1, 24}, {0x52, 2, 24}, {0x53, 3, 24}, {0x55, 0, 24}};
constexpr ActMotionThink kThinkWait{0x18, 1, 0, 0, 512, 200, 300};
constexpr ActAppear kAppear{0x20, {1, 0, 0}, 512, 200, 250, 250, 50};
constexpr ActAppear kAppear2{0x18, {1, 0, 0}, 512, 200, 250, 250, 160};
constexpr EnemyWindow kWindow{682, 200, 0, 600};
constexpr em08::DropIn kDropIn{kWindow, 130.0f, true};
constexpr em08::Sneak kSneak{kWindow, true, false};

// The combination: a cut is motion 0x50 + kind_bits (hand and group).
constexpr uint32_t kCutBase = 0x50;
// Angles count 4096 to a full turn, as the 0xfff mask in em08::sneak shows, so 113 is about 10
// degrees.
constexpr int32_t kComboTurn = 20, kAheadWindow = 113;
// Each pair gives the frame of the running cut at which the next may replace it, then the frame at
// which the next one starts. A second cut taken at frame 70 therefore begins at its own frame 40
// and skips its opening.
constexpr int32_t kSecondCutFrame = 70, kSecondCutFrom = 40;
constexpr int32_t kToGroup2Frame = 83, kToGroup2From = 35;
constexpr int32_t kGroup2Frame = 60, kGroup2From = 30;
// 0xe0 in 8.8 is 224 / 256, or 0.875 of normal speed.
constexpr int32_t kGroup2Speed = 0xe0;
enum : uint8_t { kComboStart, kGroup0, kGroup2, kComboDone };

void stand(GameObject* o) { enemy_act_motion_move(o, &kStand, 0); }
void walk(GameObject* o) {
  if (o->parameter == kWalkCircle) {
    if (o->step == 0) em08::shape_small(o);
    enemy_act_motion_move(o, &kWalk[kWalkCircle], kCircleOffset);
    return;
  }
  enemy_act_motion_move(o, &kind_record(kWalk, o->parameter), 0);
}
void attack(GameObject* o) { enemy_act_motion(o, &kind_record(kAttack, o->parameter)); }
void think_wait(GameObject* o) { enemy_act_motion_think(o, &kThinkWait); }
void appear(GameObject* o) { enemy_act_appear(o, &kAppear); }
void appear2(GameObject* o) { enemy_act_appear2(o, &kAppear2); }

// Motion, hit_param and the next step all come from the same bits, so they cannot disagree: hand 1
// in group 2 gives bits 3, motion 0x53 and step kGroup2.
void cut(EnemyObject* e, uint8_t bits, uint32_t from) {
  e->kind_bits = bits;
  act::motion_start(e, kCutBase + bits, 10, from, act::kModeRoot);
  e->hit_param = bits;
  e->step = (bits & kEm08Group2) ? kGroup2 : kGroup0;
}

void launch_blade(EnemyObject* e) { em08::launch_part(e, kEm08BladePart, true); }

}  // namespace

void em08_act_combo(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  int32_t turn = 0;
  if (o->step == kComboStart) {
    const uint8_t hand = rand_int32() & 1;
    // A zero turn step means the target already lies inside the window. Group 2 opens the
    // combination then, group 0 otherwise; the hand is random in both cases.
    const bool ahead = obj_turn_step(e, e->target_angle, kAheadWindow) == 0;
    cut(e, ahead ? uint8_t(kEm08Group2 | hand) : hand, 0);
    e->busy = 1;
    e->hit_state = act::kHsAttack;
    act::steer(o, kComboTurn, 0, &turn);
    return;
  }
  if (o->step == kComboDone) return;
  const bool ended = act::motion_advance(o);
  act::steer(o, kComboTurn, 0, &turn);
  const int32_t frame = act::motion_frame(o);
  // Read before cut overwrites kind_bits, since the next cut uses the opposite hand.
  const uint8_t hand = e->kind_bits & kEm08Hand;
  if (o->step == kGroup0) {
    // The frame test comes first, so a random number is drawn once the frame matches. With the
    // target in reach at both frames, half the time the second cut follows at 70, 3/8 of the time
    // group 2 follows at 83, and 1/8 of the time the cut plays out.
    if (frame == kSecondCutFrame && (rand_int32() & 1) == 0 && em08_in_reach(e)) {
      cut(e, hand ^ kEm08Hand, kSecondCutFrom);
      return;
    }
    if (frame == kToGroup2Frame && (rand_int32() & 3) != 0 && em08_in_reach(e)) {
      cut(e, uint8_t(kEm08Group2 | (hand ^ kEm08Hand)), kToGroup2From);
      em08::set_speed(e, kGroup2Speed);
      return;
    }
  } else if (frame == kGroup2Frame && em08_in_reach(e)) {
    // With the target in reach a group 2 cut is followed by another for certain; the draw only
    // picks the group. Dropping back to group 0 brings back the chance of stopping.
    if ((rand_int32() & 1) == 0) {
      cut(e, hand ^ kEm08Hand, kGroup2From);
    } else {
      cut(e, uint8_t(kEm08Group2 | (hand ^ kEm08Hand)), kGroup2From);
      // Set after cut, because the speed is meant for the motion that cut has just started.
      em08::set_speed(e, kGroup2Speed);
    }
    return;
  }
  // Reached when no new cut began. The returns above matter: ended describes the old motion and
  // would otherwise finish a cut that has just started.
  if (ended) {
    act::finish(e);
    o->step = kComboDone;
  }
}

void em08_act_throw(GameObject* o) { em08::throw_step(o, launch_blade); }
void em08_act_drop_in(GameObject* o) { em08::drop_in(o, kDropIn); }
void em08_act_sneak(GameObject* o) { em08::sneak(o, kSneak); }

const EnemyStep Em08Stand[1] = {stand};
const EnemyStep Em08Walk[1] = {walk};
// The order is the sub_state that attack_state passes: 0 plays one kAttack record chosen by
// parameter, 1 is the combination, 2 the throw.
const EnemyStep Em08Attack[3] = {attack, em08_act_combo, em08_act_throw};
// Indexed by the low nibble of spawn_mode through em08::think_idle, so the order is part of the
// spawn data's meaning.
const EnemyStep Em08Appear[5] = {think_wait, appear, appear2, em08_act_drop_in, em08_act_sneak};
