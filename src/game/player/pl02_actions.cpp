// Player type 2's action table and its own routines; the basic attack and the item action are
// the shared shot.
#include "base/rand.h"
#include "class/c_pad.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/wp_grenades.h"
#include "game/player/character_records.h"
#include "game/player/pl00_util.h"
#include "game/player/pl02_setup.h"
#include "game/player/pl_hit_record.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"

using namespace pl00;

namespace {

using Action = int32_t (*)(GameObject*);
constexpr Action N = pl_act_none;
// Indexed by the action number, so the order is fixed and the bound in pl02_action_step must match
// the 17 entries. Actions 7, 8 and 9 share pl02_strike, which tells 8 apart as the guard counter.
constexpr Action kTable[17] = {pl_act_shoot,
                               pl02_item_use,
                               pl02_back_evade,
                               pl02_lunge,
                               pl02_close_action,
                               pl02_close_thrust,
                               pl02_running_attack,
                               pl02_strike,
                               pl02_strike,
                               pl02_strike,
                               N,
                               N,
                               N,
                               N,
                               N,
                               N,
                               pl_act_shoot};

constexpr uint32_t kEventSwing = 0x80000000;
constexpr uint32_t kEventRelease = 0x1;
constexpr uint32_t kEventEvadeOpen = 0x8000000;
// Value of strike_variant that asks pl02_strike to pick a variant itself.
constexpr uint8_t kStrikeChoose = 255;
constexpr uint8_t kGuardCounter = 8;
constexpr int32_t kHeldUntilFrame = 44;
constexpr uint16_t kItemHold = 60;
constexpr uint16_t kRunFrames = 30;
constexpr float kRunPush = 8.0f;
constexpr Vec4 kNarrowBody = {25.0f, 165.0f, 0.0f, 1.0f};

bool ended(GameObject* player) { return pl_keep(player) != 0; }

// The body sphere narrowed onto joint 8 for the lunges, back on joint 16 at their end.
void narrow_body(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  collision_sphere_set(player, 0, kNarrowBody, 8);
  collision_sphere_set_aux(player, 0, b->coll_spheres[3], 4);
}

// Common body of the two lunges and the running attack. Step 0 starts the motion, sets the hit
// kind and narrows the body; later frames wait for the motion to end and then put coll_spheres[0]
// back on joint 16. Only the running attack passes run, which adds the push.
int32_t lunge_like(GameObject* player, uint32_t motion, uint8_t kind, bool run) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, motion, 8);
    hit_kind(player, kind);
    narrow_body(player);
    if (run) b->move_timer = kRunFrames;
    step(player) = 1;
    return kActRunning;
  }
  if (run && b->move_timer > 0) {
    // The timer drops before it is used, so the push starts at 29 / 30 * 8 = 7.73 and fades to 0
    // on the thirtieth frame, 116 units in total if the motion lasts that long.
    --b->move_timer;
    obj_move_along_yaw(player, 0, float(b->move_timer) / kRunFrames * kRunPush);
  }
  if (!ended(player)) return kActRunning;
  collision_sphere_set(player, 0, b->coll_spheres[0], 16);
  return kActEnded;
}

}  // namespace

int32_t pl02_action_step(GameObject* player) {
  const uint8_t a = pl_block_of(player)->action;
  // An action number of 17 or more would read past the table, so it goes to the empty action.
  return a < 17 ? kTable[a](player) : pl_act_none(player);
}

// Sends a plain vibration and a ramp to the player's own pad, with values chosen by weapon;
// weapons other than 35, 36 and 38 share the default pair.
void pl02_weapon_vibration(GameObject* player) {
  const CharacterBlock* b = pl_block_of(player);
  const int port = b->pad_port;
  switch (b->weapon_kind) {
    case 35:
      pad_vibrate(port, 5);
      pad_vibrate_ramp(port, 255, 255, 4);
      break;
    case 36:
      pad_vibrate(port, 6);
      pad_vibrate_ramp(port, 255, 255, 6);
      break;
    case 38:
      pad_vibrate(port, 3);
      pad_vibrate_ramp(port, 255, 255, 5);
      break;
    default:
      pad_vibrate(port, 4);
      pad_vibrate_ramp(port, 255, 255, 3);
      break;
  }
}

int32_t pl02_lunge(GameObject* player) { return lunge_like(player, 11, 74, false); }
int32_t pl02_close_thrust(GameObject* player) { return lunge_like(player, 10, 75, false); }
int32_t pl02_running_attack(GameObject* player) { return lunge_like(player, 11, 82, true); }

// Step 0 starts motion 8, step 1 waits for the swing event, step 2 waits for a hit or the release
// event, and step 3 lets the motion run out. The motion's end finishes the action from any step
// after 0.
int32_t pl02_close_action(GameObject* player) {
  uint32_t& act = pl_act_flags(player);
  if (event(player, kEventSwing)) pl02_weapon_vibration(player);
  switch (step(player)) {
    case 0:
      weapon_motion(player, 8, 8);
      hit_kind(player, 152);
      pl_block_of(player)->action_flags[0] = 0;
      step(player) = 1;
      return kActRunning;
    case 1:
      if (event(player, kEventSwing)) {
        act |= kActNoLockRequest;
        step(player) = 2;
      }
      return ended(player) ? kActEnded : kActRunning;
    case 2:
      // A landed hit keeps the present motion and moves on to step 3. Without one, the release
      // event switches to motion 9.
      if (act & kActHitLanded) {
        step(player) = 3;
        return kActRunning;
      }
      if (event(player, kEventRelease)) weapon_motion(player, 9, 0, 33);
      return ended(player) ? kActEnded : kActRunning;
    default:
      return ended(player) ? kActEnded : kActRunning;
  }
}

// Serves three table slots. The first frame does not return after its set-up, so the timed window
// and the swing event are handled in that frame too.
int32_t pl02_strike(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    // A variant set beforehand is kept; only 255 is replaced by a random one. The remainder below
    // keeps the motion within 16 to 18, so variant 4 would play motion 17.
    if (b->act.strike_variant == kStrikeChoose) b->act.strike_variant = uint8_t(rand_int32() % 3);
    pl_timed_window_begin(player, 5);
    weapon_motion(player, 16u + b->act.strike_variant % 3, 8);
    hit_kind(player, 153);
    b->action_flags[0] = 0;
    // The counter turns the lock onto whoever the hit record names: the owner of the hitting part
    // if it is valid, otherwise the part itself. The lock is held even when neither can be used.
    if (b->action == kGuardCounter) {
      GameObject* part = pl_hit::part(player);
      GameObject* who =
          part && part->owner && obj_is_valid(part->owner.get()) ? part->owner.get() : part;
      if (who && obj_is_valid(who)) pl_lockon_set(player, who, -1);
      pl_lockon_hold(player);
    }
    step(player) = 1;
  }
  pl_timed_window_restart(player);
  pl_timed_window_chain(player);
  if (event(player, kEventSwing)) pl02_weapon_vibration(player);
  // The step is tested first, so the motion's end is looked at and can finish the strike only in
  // step 1.
  if (step(player) == 1 && ended(player)) return kActEnded;
  return kActRunning;
}

// Step 0 starts the use, step 1 waits for frame 44 or the motion's end, step 2 holds while the
// button flag stays set, step 3 starts the release and step 4 waits for its end.
int32_t pl02_item_use(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  uint32_t& act = pl_act_flags(player);
  switch (step(player)) {
    case 0:
      weapon_motion(player, 12, 8);
      // Set at the start so that the hold in step 2 follows unless the flag has been cleared by
      // the time step 1 checks it.
      act |= kActAttackHeld;
      hit_kind(player, 159);
      wp25_spawn(player);
      b->move_timer = kItemHold;
      step(player) = 1;
      return kActRunning;
    case 1:
      if (ended(player) || pl_track_frame(player) >= kHeldUntilFrame) {
        if (act & kActAttackHeld) {
          weapon_motion(player, 13, 8);
          step(player) = 2;
        } else {
          step(player) = 3;
        }
      }
      return kActRunning;
    case 2:
      // The result is dropped because this step ends on the flag or the timer, not on the motion.
      // From 60, the timer reaches 0 on the sixtieth frame, and step 3 runs on the next call.
      pl_keep(player);
      if (b->move_timer > 0) --b->move_timer;
      if (!(act & kActAttackHeld) || b->move_timer == 0) step(player) = 3;
      return kActRunning;
    case 3:
      weapon_motion(player, 14, 8, 5);
      // One item is taken here, at the release, and not when wp25_spawn runs in step 0. The test
      // keeps an empty count from being lowered further.
      if (b->equip_item_count != 0) pl_equip_add(player, -1);
      step(player) = 4;
      return kActRunning;
    default:
      return ended(player) ? kActEnded : kActRunning;
  }
}

int32_t pl02_back_evade(GameObject* player) { return pl02_back_evade_from(player, 5); }

// Start is handed to the opening motion, so callers can begin it at another point; the table's own
// entry uses 5.
int32_t pl02_back_evade_from(GameObject* player, uint32_t start) {
  uint32_t& act = pl_act_flags(player);
  if (step(player) == 0) {
    layer_hold(player, false, true);
    own_motion(player, 0, 8, start);
    hit_kind(player, 70);
    step(player) = 1;
  }
  // The flag is rewritten on each frame, so lock requests are let through only on frames where the
  // event is raised.
  if (event(player, kEventEvadeOpen))
    act &= ~kActNoLockRequest;
  else
    act |= kActNoLockRequest;
  if (!ended(player)) return kActRunning;
  // The layer hold taken in step 0 is undone here, and motion 48 takes over as the action ends.
  layer_hold(player, false, false);
  own_motion(player, 48, 8);
  return kActEnded;
}
