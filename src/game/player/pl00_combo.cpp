// The hero's table-driven combos: the basic attack of every weapon, weapon 3's item attack and
// the ten-hit hold combo, each a list of step records played one action per step.
#include <array>

#include "game/object/collision_sphere.h"
#include "game/player/pl00_actions.h"
#include "game/player/pl00_util.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_state_util.h"

using namespace pl_action;

namespace {

// Plays a combo step by step from a record that says which motion to start, which hit kind to give
// it and how it may end. Each weapon's entry point passes its table to run, which picks the record
// at act.combo_step and hands it to pl00_combo_run or pl00_hold_combo_run. Progress within a step
// is kept in player->parameter, while player->step counts the events that some weapons handle
// before run. A step leads on by starting an action with combo_step + 1, so the next call reads
// the next record.
constexpr uint16_t kBank1 = 0x100;
constexpr uint32_t kPlainStart = 0x40;
// pl00_combo_run calls pl_track_speed only for a record whose speed differs from this value.
constexpr int32_t kSpeedAsIs = 256;
// Motion 0x133, played by pl00_combo_run after a step whose recover is not 0.
constexpr uint32_t kRecoveryMotion = 0x100 | 51;
// Bits of a record's flags, which can be combined: 0x9 is a step with kStepMayNotCut that also
// sets the auxiliary collision sphere in pl00_hold_combo_run.
constexpr uint8_t kStepMayNotCut = 0x1, kStepGuardedFollow = 0x2, kStepAux = 0x8,
                  kStepEndAtNext = 0x10;
constexpr uint8_t kCutBuffered = 0x2;
constexpr uint32_t kActHoldCombo = 0x10000004;
constexpr uint32_t kEventHit = 0x1;
constexpr uint32_t kFrameOpen = 0x1, kFrameClose = 0x4;
constexpr uint32_t kHitStateHeld = 0x2;

// The fields are filled by position, so the order must match Pl00ComboStep: the two zeros before
// recover are face and trail. With recover 0 the action ends as soon as its motion does; otherwise
// a recovery motion follows. next stays 0 for a step with no frame of its own to chain or end at.
// basic(35, 8, 0, 20, 83, 1) gives motion 0x123, blend 8, start 0, recovery 20, hit kind 83 and
// kStepMayNotCut.
constexpr Pl00ComboStep basic(uint16_t m, uint32_t blend, uint16_t start, uint8_t recover,
                              uint8_t hit, uint8_t flags, int16_t next = 0) {
  return Pl00ComboStep{uint16_t(kBank1 | m), hit, flags, kSpeedAsIs, blend, start, next,
                       kPlainStart,          0,   0,     recover};
}

// Four-step tables of hit kinds 83-86 with the last step's flags 0.
constexpr std::array<Pl00ComboStep, 4> four(uint16_t m0, uint16_t m1, uint16_t m2, uint16_t m3,
                                            uint32_t blend, uint8_t last_recover) {
  return {basic(m0, blend, 0, 20, 83, 1), basic(m1, blend, 0, 20, 84, 1),
          basic(m2, blend, 0, 20, 85, 1), basic(m3, blend, 0, last_recover, 86, 0)};
}

// Also the answer of pl00_basic_attack_table for a weapon it does not list.
constexpr auto kBasicW0 = four(2, 3, 4, 5, 12, 20);
// The motions are those of kBasicW0, but the last step has recover 0 and so ends with its motion
// instead of going through a recovery of 20.
constexpr auto kBasicW4 = four(2, 3, 4, 5, 12, 0);  // weapon 13 plays the same table
constexpr std::array<Pl00ComboStep, 5> kBasicW1 = {
    basic(35, 8, 0, 20, 83, 1), basic(36, 8, 1, 20, 84, 1), basic(37, 8, 3, 20, 85, 1),
    basic(38, 8, 3, 20, 86, 1), basic(39, 8, 0, 20, 87, 0)};
// pl00_attack_w2 singles out index 3, the step with motion 5, so moving records here means
// changing its test of combo_step too.
constexpr std::array<Pl00ComboStep, 4> kBasicW2 = {
    basic(6, 8, 2, 8, 83, 1), basic(7, 8, 2, 3, 84, 1), basic(15, 8, 0, 8, 85, 1),
    basic(5, 8, 4, 0, 86, 0)};
// Every recover is 0, so no step of this table goes through the recovery motion.
constexpr std::array<Pl00ComboStep, 3> kBasicW3 = {
    basic(7, 8, 11, 0, 83, 1), basic(6, 12, 13, 0, 84, 1), basic(12, 12, 20, 0, 85, 0)};
constexpr std::array<Pl00ComboStep, 3> kBasicW14 = {
    basic(2, 8, 0, 0, 83, 1), basic(3, 12, 0, 0, 84, 1), basic(4, 8, 0, 0, 85, 0)};
constexpr std::array<Pl00ComboStep, 3> kBasicW15 = {
    basic(2, 12, 0, 20, 83, 1), basic(3, 12, 0, 20, 84, 1), basic(4, 9, 0, 0, 85, 0)};
constexpr std::array<Pl00ComboStep, 4> kBasicW57 = {
    basic(10, 12, 3, 20, 83, 1), basic(11, 12, 3, 20, 84, 1), basic(12, 12, 4, 20, 85, 1),
    basic(13, 12, 5, 20, 86, 0)};
// Steps 0-2 chain by themselves at their next frames; only the fourth ends there.
constexpr std::array<Pl00ComboStep, 4> kBasicW58 = {
    basic(10, 8, 2, 10, 83, kStepMayNotCut, 58), basic(11, 8, 2, 10, 84, kStepMayNotCut, 53),
    basic(12, 8, 2, 10, 85, kStepMayNotCut, 62), basic(13, 8, 8, 10, 86, kStepEndAtNext, 68)};

// Steps 3 and 4 repeat the motions and hit kinds of steps 1 and 2, but step 3 blends over 8
// instead of 6 and step 4 starts at 16 instead of 3.
constexpr std::array<Pl00ComboStep, 5> kItemW3 = {
    basic(10, 8, 8, 0, 89, 1), basic(11, 6, 6, 0, 90, 1), basic(4, 8, 3, 0, 91, 0),
    basic(11, 8, 6, 0, 90, 1), basic(4, 8, 16, 0, 91, 0)};

struct HoldCell {
  uint16_t motion;
  uint8_t blend;
  uint16_t start;
};
using HoldRow = std::array<HoldCell, 10>;
using HoldTable = std::array<Pl00ComboStep, 10>;

// The hit kind follows the index, from 141 for step 0 to 150 for step 9, so reordering the cells
// changes the motions but not the hit kinds. The wait goes into the field next, which
// pl00_hold_combo_run reads as a countdown and not as a motion frame. The last step gets wait 0
// and no kStepMayNotCut.
constexpr HoldTable hold(const HoldRow& cells, int16_t wait, uint8_t trail, int32_t speed) {
  HoldTable t{};
  for (size_t i = 0; i < 10; ++i) {
    const bool last = i == 9;
    t[i] = Pl00ComboStep{uint16_t(kBank1 | cells[i].motion),
                         uint8_t(141 + i),
                         uint8_t(last ? 0 : kStepMayNotCut),
                         speed,
                         cells[i].blend,
                         cells[i].start,
                         int16_t(last ? 0 : wait),
                         kPlainStart,
                         0,
                         trail,
                         0};
  }
  return t;
}

constexpr HoldTable hold_w0() {
  HoldTable t = hold({{{5, 4, 7},
                       {4, 5, 4},
                       {3, 5, 0},
                       {2, 5, 2},
                       {3, 5, 1},
                       {9, 5, 2},
                       {5, 5, 19},
                       {2, 5, 1},
                       {3, 5, 0},
                       {16, 5, 7}}},
                     2, 1, kSpeedAsIs);
  // The assignment replaces what hold wrote, so kStepMayNotCut has to be named again. Index 5 is
  // the sixth step, hit kind 146.
  t[5].flags = kStepMayNotCut | kStepAux;
  return t;
}
constexpr HoldTable kHoldW0 = hold_w0();
constexpr HoldTable kHoldW1 = hold({{{5, 12, 10},
                                     {16, 5, 10},
                                     {3, 4, 4},
                                     {9, 5, 7},
                                     {4, 4, 7},
                                     {3, 4, 2},
                                     {2, 4, 3},
                                     {10, 5, 15},
                                     {5, 4, 10},
                                     {10, 6, 3}}},
                                   2, 1, kSpeedAsIs);
constexpr HoldTable kHoldW2 = hold({{{4, 4, 4},
                                     {12, 5, 12},
                                     {2, 4, 7},
                                     {13, 5, 13},
                                     {4, 5, 5},
                                     {5, 5, 11},
                                     {3, 4, 3},
                                     {9, 5, 10},
                                     {12, 4, 12},
                                     {14, 5, 10}}},
                                   2, 1, kSpeedAsIs);
constexpr HoldTable hold_w3() {
  // The wait is 4 here, against 2 in the other hold tables.
  HoldTable t = hold({{{6, 4, 10},
                       {2, 4, 10},
                       {10, 4, 10},
                       {6, 4, 10},
                       {3, 4, 13},
                       {4, 3, 23},
                       {1, 4, 5},
                       {6, 4, 12},
                       {13, 4, 15},
                       {19, 4, 1}}},
                     4, 1, kSpeedAsIs);
  t[6].flags = kStepMayNotCut | kStepAux;
  // Copied to face_offset when the seventh step starts. The eighth step has face 0 and writes that
  // in turn, so the offset does not carry over.
  t[6].face = 3970;
  return t;
}
constexpr HoldTable kHoldW3 = hold_w3();
constexpr HoldTable hold_w57() {
  HoldTable t = hold({{{3, 5, 2},
                       {12, 4, 5},
                       {38, 5, 2},
                       {46, 4, 11},
                       {17, 4, 13},
                       {4, 4, 5},
                       {11, 4, 2},
                       {37, 4, 18},
                       {5, 4, 13},
                       {42, 5, 4}}},
                     2, 0, kSpeedAsIs);
  t[3].flags = kStepMayNotCut | kStepAux;
  // Keeps the 0x40 of kPlainStart and adds 0x2000 for this one step.
  t[3].start_flags = 0x2040;
  return t;
}
constexpr HoldTable kHoldW57 = hold_w57();
constexpr HoldTable kHoldW58 = hold({{{3, 4, 8},
                                      {10, 4, 4},
                                      {13, 4, 19},
                                      {11, 4, 1},
                                      {37, 4, 18},
                                      {38, 4, 1},
                                      {12, 4, 5},
                                      {13, 4, 19},
                                      {11, 4, 1},
                                      {9, 5, 0}}},
                                    2, 0, 272);

void set_cut_bit(CharacterBlock* b, uint8_t flags) {
  // Writes the whole byte, so a kCutBuffered left from the step before is dropped as well. Call it
  // only when a step starts; later it would wipe a request buffered in the meantime.
  b->cut_flags = (flags & kStepMayNotCut) ? 1 : 0;
}

template <size_t N>
int32_t run(GameObject* player, const std::array<Pl00ComboStep, N>& table, bool hold_combo) {
  const uint8_t at = pl_block_of(player)->act.combo_step;
  // A resume armed under another weapon's table may point past this one.
  if (at >= N) return kActEnded;
  // A player sees one record and not the table's length, so it may start a step that does not
  // exist. The check above then turns step 10 of a ten-step table into kActEnded.
  return hold_combo ? pl00_hold_combo_run(player, &table[at]) : pl00_combo_run(player, &table[at]);
}

// The last hit of weapon 57's and 58's hold combo holds the motion's layer between two events.
void hold_last_hit_layer(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Step 9 is the tenth hit. While parameter is 0 its motion has not been started, so events read
  // now would not belong to it.
  if (b->act.combo_step != 9 || player->parameter == 0) return;
  if (!(pl_track_events(player) & kEventHit)) return;
  // player->step counts the events: the first sets the hold and the kHitStateHeld bit, the second
  // takes both back, and from step 2 on further events do nothing.
  if (player->step == 0) {
    pl00::layer_hold(player, true, true);
    b->hit_state |= kHitStateHeld;
    player->step = 1;
  } else if (player->step == 1) {
    pl00::layer_hold(player, true, false);
    b->hit_state &= ~kHitStateHeld;
    player->step = 2;
  }
}

}  // namespace

const Pl00ComboStep* pl00_basic_attack_table(uint32_t weapon, uint32_t* count) {
  // The table is taken by reference so that data() points into the constant at file scope, which
  // outlives the call, and not into a copy. The size is written through count on every path, so
  // count must not be null.
  auto answer = [count](const auto& t) {
    *count = uint32_t(t.size());
    return t.data();
  };
  switch (weapon) {
    case 1:
      return answer(kBasicW1);
    case 2:
      return answer(kBasicW2);
    case 3:
      return answer(kBasicW3);
    case 4:
    case 13:
      return answer(kBasicW4);
    case 14:
      return answer(kBasicW14);
    case 15:
      return answer(kBasicW15);
    case 57:
      return answer(kBasicW57);
    case 58:
      return answer(kBasicW58);
    default:
      return answer(kBasicW0);
  }
}

// parameter is the phase of the step: 0 starts the motion, 1 plays it and 2 counts down the
// recovery, so a new step must come in with 0. The returns in phases 1 and 2 lie before the check
// for a buffered cut, so a step that ends or chains wins over a cut on the same call.
int32_t pl00_combo_run(GameObject* player, const Pl00ComboStep* r) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->parameter) {
    case 0:
      pl_motion_start(player, r->motion, r->blend, r->start, r->start_flags);
      if (r->speed != kSpeedAsIs) pl_track_speed(player, r->speed);
      pl_actor(player)->action_code = r->hit_kind;
      set_cut_bit(b, r->flags);
      b->act.trail_kind = r->trail;
      b->face_offset = int16_t(r->face);
      player->parameter = 1;
      break;
    case 1: {
      bool ended = pl_keep(player) != 0;
      // With next 0 the step lasts until pl_keep reports the end. In weapon 58's table step 0
      // starts step 1 at frame 58, while step 3 carries kStepEndAtNext and counts as ended at
      // frame 68. Because the test is >=, a frame that is stepped over does not lose the chain.
      if (r->next != 0 && pl_track_frame(player) >= r->next) {
        if (!(r->flags & kStepEndAtNext)) {
          pl_action_start(player, b->action, uint8_t(b->act.combo_step + 1));
          return kActStarted;
        }
        ended = true;
      }
      if (ended) {
        // With recover 20 the recovery motion gets a blend of 20 and move_timer starts at 20. The
        // next 20 calls count it down to 0 and the one after that ends the action.
        if (r->recover == 0) return kActEnded;
        pl_motion_start(player, kRecoveryMotion, r->recover, 0, kPlainStart);
        b->action_flags[0] &= ~kActContinueClosed;
        b->move_timer = r->recover;
        player->parameter = 2;
      }
      break;
    }
    case 2:
      // Testing before the decrement keeps the timer from being taken below 0.
      if (b->move_timer == 0) return kActEnded;
      --b->move_timer;
      pl_keep(player);
      break;
    default:
      break;
  }
  // Not true on the call that starts the step, because set_cut_bit has just cleared the bit.
  // Without kStepGuardedFollow a buffered cut starts the follow-up at once; with it,
  // pl_action_follow_ok or kActMayCut has to agree.
  if (b->cut_flags & kCutBuffered) {
    const bool guarded = (r->flags & kStepGuardedFollow) != 0;
    if (!guarded || pl_action_follow_ok(player, b->req_action) ||
        (b->action_flags[0] & kActMayCut)) {
      pl_action_follow_start(player);
      return kActStarted;
    }
  }
  return kActRunning;
}

// Has two phases and no recovery: once pl_keep reports the end of the motion, the action ends
// before the hold is looked at. The starting phase runs on into the checks below, so a finished
// hold already counts on the call that starts the motion.
int32_t pl00_hold_combo_run(GameObject* player, const Pl00ComboStep* r) {
  CharacterBlock* b = pl_block_of(player);
  if (player->parameter == 0) {
    pl_motion_start(player, r->motion, r->blend, r->start, r->start_flags);
    pl_actor(player)->action_code = r->hit_kind;
    b->act.trail_kind = r->trail;
    b->face_offset = int16_t(r->face);
    b->action_flags[0] |= kActHoldCombo;
    b->move_timer = uint16_t(r->next);
    set_cut_bit(b, r->flags);
    if (r->flags & kStepMayNotCut) pl_hold_window_mark(player, false);
    if (r->flags & kStepAux) collision_sphere_set_aux(player, 0, b->coll_spheres[3], 0);
    player->parameter = 1;
  } else if (pl_keep(player) != 0) {
    return kActEnded;
  }
  if (pl_hold_done(player)) {
    // The wait counts calls on which pl_hold_done is true, not motion frames. With next 2, two
    // such calls bring the timer to 0 and the third starts the following step.
    if (b->move_timer == 0) {
      pl_action_start(player, kActItemA, uint8_t(b->act.combo_step + 1));
      return kActStarted;
    }
    --b->move_timer;
  }
  if ((b->cut_flags & kCutBuffered) && !pl_action_follow_ok(player, b->req_action)) {
    pl_action_start(player, b->req_action, 0);
    return kActStarted;
  }
  return kActRunning;
}

int32_t pl00_attack_w0(GameObject* player) { return run(player, kBasicW0, false); }
int32_t pl00_attack_w1(GameObject* player) { return run(player, kBasicW1, false); }
int32_t pl00_attack_w2(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Only the fourth hit touches the lock flag. If both frame bits come on the same call, the
  // closing one is handled last and the flag ends up clear.
  if (b->act.combo_step == 3) {
    const uint32_t f = frame_flags(player);
    if (f & kFrameOpen) b->action_flags[0] |= kActNoLockRequest;
    if (f & kFrameClose) b->action_flags[0] &= ~kActNoLockRequest;
  }
  return run(player, kBasicW2, false);
}
int32_t pl00_attack_w3(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (b->act.combo_step == 0) {
    const uint32_t e = pl_track_events(player);
    uint32_t& act = b->action_flags[0];
    // The first event opens a span in which a buffered kActItemB request is recorded as
    // kActContinueTaken, and the second closes it by clearing kActContinueOpen. The request is
    // looked at before the event, so one still buffered on the closing call counts.
    if (player->step == 0) {
      if (e & kEventHit) player->step = 1;
    } else if (player->step == 1) {
      if ((act & kActBuffered) && b->req_action == kActItemB) act |= kActContinueTaken;
      if (e & kEventHit) {
        act &= ~kActContinueOpen;
        player->step = 2;
      }
    }
  }
  return run(player, kBasicW3, false);
}
int32_t pl00_attack_w4(GameObject* player) { return run(player, kBasicW4, false); }
int32_t pl00_attack_w13(GameObject* player) { return run(player, kBasicW4, false); }
int32_t pl00_attack_w14(GameObject* player) { return run(player, kBasicW14, false); }
int32_t pl00_attack_w15(GameObject* player) { return run(player, kBasicW15, false); }
int32_t pl00_attack_w57(GameObject* player) { return run(player, kBasicW57, false); }
int32_t pl00_attack_w58(GameObject* player) { return run(player, kBasicW58, false); }

int32_t pl00_item_attack_w3(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const bool event = (pl_track_events(player) & kEventHit) != 0;
  // Later steps call shake on each event. In step 0 only the first event matters, because
  // player->step then moves to 1.
  if (b->act.combo_step > 0) {
    if (event) pl00::shake(640, 8, 3);
  } else if (player->step == 0 && event) {
    b->action_flags[0] &= ~kActContinueOpen;
    player->step = 1;
  }
  return run(player, kItemW3, false);
}

int32_t pl00_hold_combo_w0(GameObject* player) { return run(player, kHoldW0, true); }
int32_t pl00_hold_combo_w1(GameObject* player) { return run(player, kHoldW1, true); }
int32_t pl00_hold_combo_w2(GameObject* player) { return run(player, kHoldW2, true); }
int32_t pl00_hold_combo_w3(GameObject* player) { return run(player, kHoldW3, true); }
int32_t pl00_hold_combo_w57(GameObject* player) {
  // Comes before run so that parameter is still 0 on the call that starts the tenth step; after
  // run it would be 1 and the event test would no longer be skipped.
  hold_last_hit_layer(player);
  return run(player, kHoldW57, true);
}
int32_t pl00_hold_combo_w58(GameObject* player) {
  hold_last_hit_layer(player);
  return run(player, kHoldW58, true);
}
