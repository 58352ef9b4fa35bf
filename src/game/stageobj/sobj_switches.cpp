// The struck switches (class-5 kind 0xe8, told apart by number): switches 0-3 light for a time
// when the player's particular blow strikes them; switch 4, the final one, lights only once the
// others are done and its flag lets it be struck. Each shows its state in a game flag.
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// kOthersDone retires switches 0-3 and moves the final one out of state 0. kSolved retires the
// final one and stops a switch from being set up at all.
constexpr uint32_t kSolved = 545, kOthersDone = 1489, kHoldLit = 3083, kFinalStrikable = 3084,
                   kFinalOut = 3085;
// Indexed by switch number. The run has a gap: the final switch uses 3080, not 3079.
constexpr uint32_t kSwitchFlags[5] = {3075, 3076, 3077, 3078, 3080};
constexpr float kRadius = 40.0f, kFinalRadius = 60.0f;
constexpr uint8_t kFinalSwitch = 4;
constexpr uint8_t kStrikingAttack = 0x2b;
constexpr uint8_t kPlayerClass = 0;
constexpr uint8_t kTargetable = 2;
// The timer is lowered first and then tested for below zero, so 900 gives 901 runs of the lit
// state before the switch goes dark.
constexpr int16_t kLitFrames = 900, kFinalLitFrames = 180;
constexpr uint32_t kVolumeFlags = 0x80000000;

struct SwitchWork {
  Mat4 frame;  // the hit volume's: the identity at the switch's position
  int16_t timer;
  // While nonzero it keeps the hit volume off; each main run lowers it by one, down to 0.
  uint8_t guard;
  uint8_t spare;
};
// The work is laid over the object's extra_work, so it must fit the bytes set aside there.
static_assert(sizeof(SwitchWork) <= kSwitchWorkBytes);

SwitchWork* work_of(GameObject* o) { return reinterpret_cast<SwitchWork*>(o->extra_work.get()); }
uint32_t own_flag(const GameObject* o) {
  return kSwitchFlags[o->number <= kFinalSwitch ? o->number : 0];
}

// The hit the switch took this frame, consumed: true for the player's striking blow.
bool struck(GameObject* o) {
  if (o->hits_taken == 0) return false;
  // Cleared before the blow is judged, so a wrong blow is used up too and is not looked at again
  // next frame.
  o->hits_taken = 0;
  return o->last_hit.owner_class == kPlayerClass && o->last_hit.attack_id == kStrikingAttack;
}

bool waits_for_strike(const GameObject* o) {
  return o->state == (o->number == kFinalSwitch ? 2 : 0);
}

void switch_frame(GameObject* o) {
  SwitchWork* w = work_of(o);
  if (w == nullptr) return;
  if (w->guard != 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  // Comes after the guard's choice and overrides it: outside the waiting state the volumes stay
  // off even with the guard at 0.
  if (!waits_for_strike(o)) hit_volume_disable_all(o);
  hit_volume_update(o);
}

void init_e8(GameObject* o) {
  SwitchWork* w = work_of(o);
  // A solved puzzle leaves the switch showing its flag as set, and the object ends before it gets
  // a volume or a frame hook.
  if (game_flag_test(kSolved) || w == nullptr) {
    game_flag_set(own_flag(o));
    o->routine = kRoutineEnd;
    return;
  }
  sobj_standard_init(o);
  o->frame_hook = obj_code_register(switch_frame);
  o->target_class = kTargetable;
  for (int r = 0; r < 4; ++r)
    w->frame.row[r] = Vec4{r == 0 ? 1.0f : 0.0f, r == 1 ? 1.0f : 0.0f, r == 2 ? 1.0f : 0.0f, 0.0f};
  // Row 3 carries the translation. It is written here once, so the volume's frame stays where the
  // switch stood at init.
  w->frame.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  const float radius = o->number == kFinalSwitch ? kFinalRadius : kRadius;
  hit_volume_setup(o, 0, 1, 1, &w->frame, radius, nullptr, 0.0f, nullptr, 0, kVolumeFlags);
  hit_volume_activate_all(o);
}

void retire(GameObject* o) {
  hit_volume_deactivate_all(o);
  o->target_class = 0;
  game_flag_set(own_flag(o));
  o->routine = kRoutineEnd;
}

// The caller passes the state in which the switch waits for a strike (0, or 2 for the final one),
// so switch_frame() lets its volumes on again.
void go_dark(GameObject* o, SwitchWork* w, uint8_t state) {
  game_flag_clear(own_flag(o));
  w->timer = 0;
  o->state = state;
  o->target_class = kTargetable;
}

void lit_by_strike(GameObject* o, SwitchWork* w, uint8_t state, int16_t frames) {
  game_flag_set(own_flag(o));
  o->state = state;
  o->target_class = 0;
  w->timer = frames;
}

void switch_main(GameObject* o, SwitchWork* w) {
  if (game_flag_test(kOthersDone)) {
    retire(o);
    return;
  }
  if (w->guard != 0) --w->guard;
  switch (o->state) {
    case 0:
      if (struck(o)) lit_by_strike(o, w, 1, kLitFrames);
      break;
    case 1:
      // The hold stops the countdown. When the flag clears, state 2 goes dark at once; the time
      // that was left is not resumed.
      if (game_flag_test(kHoldLit)) {
        o->state = 2;
      } else if (--w->timer < 0) {
        go_dark(o, w, 0);
      }
      break;
    case 2:
      if (!game_flag_test(kHoldLit)) go_dark(o, w, 0);
      break;
    default:
      break;
  }
}

void final_main(GameObject* o, SwitchWork* w) {
  if (game_flag_test(kSolved)) {
    retire(o);
    return;
  }
  if (w->guard != 0) --w->guard;
  switch (o->state) {
    case 0:
      if (game_flag_test(kOthersDone)) {
        game_flag_set(own_flag(o));
        o->state = 1;
      }
      break;
    case 1:
      // The flag set in state 0 is cleared here, so that from now on a strike is what lights it.
      if (game_flag_test(kFinalStrikable)) {
        game_flag_clear(own_flag(o));
        o->state = 2;
      }
      break;
    case 2:
      if (struck(o)) lit_by_strike(o, w, 3, kFinalLitFrames);
      break;
    case 3:
      // Back to state 2, where it can be struck again; this repeats until kSolved retires it.
      if (--w->timer < 0) {
        go_dark(o, w, 2);
        game_flag_set(kFinalOut);
      }
      break;
    default:
      break;
  }
}

void main_e8(GameObject* o) {
  SwitchWork* w = work_of(o);
  if (w == nullptr) return;
  // A number above 4 matches neither branch and does nothing.
  if (o->number == kFinalSwitch)
    final_main(o, w);
  else if (o->number < kFinalSwitch)
    switch_main(o, w);
}

}  // namespace

void sobj5_e8_run(GameObject* o) { sobj_kind_run(o, init_e8, main_e8); }
