// em00's attacks (state 2): single blows, the turn-round slash, the combos and their switch
// points, the attack start rule and the motion keys played after each sub-state.
#include "base/rand.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kKeyDecision = 0x20, kKeyEvent = 0x10, kKeySlow = 0x80;
constexpr uint32_t kPrevEventTurn = 0x40;
constexpr uint8_t kArmFull = 3, kArmLight = 2;
constexpr uint32_t kRoot = 0x40;
constexpr int32_t kNormalSpeed = 256;
constexpr uint8_t kSubPlain = 0, kSubTurnSlash = 1, kSubSecondBlow = 2, kSubHeavy = 5,
                  kSubLunge = 6, kSubCombo5 = 8;

constexpr ActMotionRec kPlain[7] = {
    {0x55, 0, 0, 8, 20, 0, 1, kRoot},    {0x5c, 6, 0, 8, 21, 0, 1, kRoot},
    {0x50, 5, 0, 8, 23, 0, 1, kRoot},    {0x5b, 4, 0, 8, 21, 0, 1, kRoot},
    {0x53, 2, 0, 8, 18, 0, 1, kRoot},    {0x51, 3, 0, 8, 20, 0, 1, kRoot},
    {0x55, 0, 5, 8, 28, 0, 1, 0x840},
};
constexpr ActMotionRec kTurnSlash{0x5d, 7, 0, 12, 24, 2048, 0, kRoot};

// One blow of a sequence: it hands over once its frame passes `until` (0: at its end).
struct Blow {
  uint8_t motion;
  uint8_t row;
  uint16_t start;
  uint16_t blend;
  uint16_t turn;
  uint16_t until;
};
constexpr Blow kSecondBlow[] = {{0x55, 0, 0, 8, 20, 0}, {0x5b, 4, 0, 8, 21, 0}};
constexpr Blow kPair[] = {{0x50, 5, 0, 12, 23, 0}, {0x5c, 6, 0, 20, 21, 0}};
constexpr Blow kTriple[] = {{0x50, 5, 0, 12, 23, 0}, {0x5c, 6, 16, 16, 21, 0},
                            {0x5b, 4, 0, 16, 21, 132}};
constexpr Blow kHeavy[] = {{0x5b, 4, 0, 8, 21, 80}, {0x52, 1, 0, 5, 25, 0}};
constexpr Blow kLunge[] = {{0x5e, 8, 0, 8, 20, 0}, {0x5f, 8, 0, 0, 25, 0}};
constexpr Blow kCombo3[] = {{0x53, 2, 0, 8, 25, 72}, {0x52, 1, 0, 8, 25, 43},
                            {0x53, 2, 25, 8, 25, 0}};
constexpr Blow kCombo[] = {{0x53, 2, 0, 8, 25, 72}, {0x52, 1, 0, 8, 25, 43},
                           {0x53, 2, 25, 8, 25, 72}, {0x52, 1, 0, 8, 25, 43},
                           {0x53, 2, 25, 8, 25, 0}};

struct Sequence {
  const Blow* blows;
  uint8_t count;
  uint8_t first;      // state_param of the first blow
  bool stoppable;     // KindWork flag 1 stops it at a switch point
  bool decides;       // the turn-round decision at key 0x20
};
constexpr Sequence kSequences[9] = {
    {},
    {},
    {kSecondBlow, 2, 0, false, true},
    {kPair, 2, 0, false, true},
    {kTriple, 3, 0, false, true},
    {kHeavy, 2, 0, true, false},
    {kLunge, 2, 0, false, false},
    {kCombo3, 3, 1, true, false},
    {kCombo, 5, 2, true, false},
};

MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = act::controller(o);
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

uint8_t arming(uint8_t sub, uint8_t param) {
  if (sub == kSubPlain) return param == 4 ? kArmLight : kArmFull;
  // The heavy blow's final swing strikes with the full arming.
  if (sub == kSubHeavy) return param >= 1 ? kArmFull : kArmLight;
  return sub >= kSubLunge ? kArmFull : kArmLight;
}

void attack_start(EnemyObject* e) {
  if (Em00Work* w = em00_work(e)) {
    w->flags |= kEm00AttackStarted;
    w->flags &= ~kEm00StopCombo;
  }
  e->busy = 1;
  e->hit_state = act::kHsAttack;
  em00_attack_part(e, arming(e->sub_state, e->parameter));
}

bool stop_asked(GameObject* o) {
  const Em00Work* w = em00_work(o);
  return w != nullptr && (w->flags & kEm00StopCombo);
}

// The target is the player in a state class other than 6-8.
bool player_open(EnemyObject* e) {
  GameObject* player = obj_player();
  if (player == nullptr || e->target.get() != player) return false;
  const int32_t c = pl_state_query(player, 0);
  return c < 6 || c > 8;
}

// At key 0x20, one time in four: the turn-round slash when the target is no longer ahead, else
// the next blow at once. True when the sequence was left or moved on.
bool decide(EnemyObject* e, const Sequence& s, uint8_t index) {
  if (!(act::motion_keys(e) & kKeyDecision)) return false;
  if (e->sub_state != kSubSecondBlow && !player_open(e)) return false;
  if ((rand_int32() & 3) != 0) return false;
  if (!enemy_target_ahead(e)) {
    enemy_state_set(e, em00::kStateAttack, kSubTurnSlash);
    return true;
  }
  if (index + 1 >= s.count) return false;
  e->parameter = uint8_t(s.first + index + 1);
  e->step = 0;
  return true;
}

// Step 0 starts the blow of state_param; step 1 plays it to its switch point; step 2 plays a
// stopped combo's blow to its end.
void sequence(EnemyObject* e, const Sequence& s) {
  const uint8_t index = e->parameter >= s.first ? uint8_t(e->parameter - s.first) : 0;
  if (index >= s.count) {
    act::finish(e);
    return;
  }
  const Blow& b = s.blows[index];
  if (e->step == 0) {
    act::motion_start(e, b.motion, b.blend, b.start, kRoot);
    e->hit_param = b.row;
    e->step = 1;
    return;
  }
  const bool ended = act::motion_advance(e);
  int32_t turn = 0;
  act::steer(e, b.turn, 0, &turn);
  if (e->step == 2) {
    if (ended) act::finish(e);
    return;
  }
  if (s.decides && decide(e, s, index)) return;
  const bool last = index + 1 >= s.count;
  const bool switch_point = b.until != 0 ? act::motion_frame(e) > b.until : ended;
  if (!switch_point) return;
  if (last) {
    act::finish(e);
    return;
  }
  if (s.stoppable && stop_asked(e)) {
    e->step = 2;
    if (ended) act::finish(e);
    return;
  }
  // Each switch restarts the step: the next blow is an attack start of its own.
  e->parameter = uint8_t(s.first + index + 1);
  e->step = 0;
}

void plain(GameObject* o) {
  const uint8_t p = o->parameter < 7 ? o->parameter : 0;
  enemy_act_motion_rec(o, &kPlain[p]);
}

void turn_slash(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const bool done = enemy_act_motion_rec(o, &kTurnSlash) != 0;
  if (MotionControllerLayers* l = layers(o))
    if (motion_get_prev_event(l, 0) & kPrevEventTurn)
      if (Em00Work* w = em00_work(o)) w->flags |= kEm00TurnPending;
  if (done) {
    em00::turn_round(e);
    e->busy = 0;
  }
}

void sequence_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  sequence(e, kSequences[e->sub_state < 9 ? e->sub_state : kSubCombo5]);
}

constexpr EnemyStep kSteps[] = {plain,         turn_slash,    sequence_step,
                                sequence_step, sequence_step, sequence_step,
                                sequence_step, sequence_step, sequence_step};

// The slowing of the two heavy swings while the second part is still on.
void slow_heavy_swings(GameObject* o) {
  MotionControllerLayers* l = layers(o);
  if (l == nullptr || em00::second_gone(o)) return;
  const uint32_t motion = motion_get_track_motion(l, 0) & 0xff;
  if (motion != 0x5c && motion != 0x5d) return;
  const bool slow = (act::motion_keys(o) & kKeySlow) != 0;
  motion_set_speed(l, slow ? (motion == 0x5c ? 192 : 128) : kNormalSpeed, 0);
}

}  // namespace

namespace em00 {

const EnemyStepTable kAttackSteps = enemy_steps(kSteps);

void state_attack(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hit_stop != 0) return;
  if (e->step == 0) attack_start(e);
  enemy_step_run(e, kAttackSteps, e->sub_state);
  if (e->state != kStateAttack) return;
  if (act::motion_keys(e) & kKeyEvent) em00_motion_event(e);
  slow_heavy_swings(e);
}

}  // namespace em00

void em00_attack_part(GameObject* o, uint8_t value) {
  if (PartObject* part = part_find(o, em00::kWeaponPartKind, kPartKeyAny))
    hit_volume_set_state_all(part, value);
}
