// The short states around the free ones: the interaction a partner hands the player, the short
// recovery, and the stock special with its revival, shake and strike window.
#include "base/rand.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/player/character_switch.h"
#include "game/player/player_move_services.h"
#include "game/player/player_object.h"
#include "game/player/player_special_mode.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/screenfx/screenfx_services.h"

namespace {

// Shared way out of the steps below. The 1 it returns tells the caller that the state was left,
// while a step that goes on returns 0.
int32_t back_to_idle(GameObject* player) {
  pl_state_word_set(player, kPlStIdle);
  return 1;
}

// The short recovery.
constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kHitStateRecovering = 0x8;
constexpr uint8_t kRecoveryRunning = 2;
constexpr int32_t kNormalSpeed = 256;

// Both ways out of the recovery pass here, so hit-state bit 0x8 and the invulnerability timer do
// not outlast the state.
int32_t recovery_end(GameObject* player, CharacterBlock* b) {
  b->hit_state &= ~kHitStateRecovering;
  b->invuln_timer = 0;
  return back_to_idle(player);
}

// The stock special.
constexpr uint8_t kStockSpecialInvuln = 2;
constexpr uint32_t kStockMotion = 138;
constexpr uint32_t kStockFlags = 0x40;
constexpr uint32_t kStockEvent = 0x1;
constexpr uint32_t kStockShakeAmplitude = 1024;
constexpr int32_t kStockShakeFrames = 16;
constexpr uint32_t kStockVibration = 0, kStockVibrationStrength = 6;
// Weapon 3 requests 0x2000004 + 0x300 = 0x2000304.
constexpr uint32_t kStockSound = 0x2000004;  // plus the weapon x 256
constexpr int32_t kStockFormEffect = 6;
constexpr uint32_t kActStrikeWindow = 0x40000000;
constexpr uint32_t kStrikePartKind = 12;
constexpr uint32_t kAnyKey = 0x80;
constexpr float kStrikeRadius = 200.0f;
enum : uint8_t { kStockStart, kStockFirstEvent, kStockSecondEvent, kStockStriking };

// Sets both radii of the part's first hit volume to the same value. A missing part or volume is
// passed over, so callers need not check that the part exists.
void strike_radius(GameObject* player, float r) {
  PartObject* part = part_find(player, kStrikePartKind, kAnyKey);
  HitVolume* v = part ? part->hit_volumes[0].get() : nullptr;
  if (v == nullptr) return;
  v->start_radius = r;
  v->end_radius = r;
}

// The form refresh belongs to sub-state 0, the one whose start also ran the revival. The mask on
// the random number gives the shake request a first argument of 0 to 3.
void stock_burst(GameObject* player, CharacterBlock* b) {
  if (player->sub_state == 0) pl_form_refresh(player, 1);
  screfc_shake_request(int32_t(rand_int32() & 3), kStockShakeAmplitude, kStockShakeAmplitude,
                       kStockShakeFrames);
  pad_vibrate_preset(kStockVibration, kStockVibrationStrength);
  pl_se_request(player, kStockSound + uint32_t(b->weapon_kind) * 256);
  fx14_spawn_on_object(player, kStockFormEffect);
}

// The interaction steps the partners hand over, by record number (1 up).
constexpr uint32_t kInteractRoutines = 32;
// Filled from the front and not emptied again, so the first null entry ends the used part and a
// record number stays good once given.
PlInteractFn g_interact[kInteractRoutines] = {};

}  // namespace

// Adding the same function again returns its old record instead of taking a second entry. The
// third different function goes to index 2 and gets record 3. A result of 0 means no record: the
// function was null, or all 32 entries hold others, which is also reported.
uint32_t pl_interact_routine_add(PlInteractFn fn) {
  if (fn == nullptr) return 0;
  for (uint32_t i = 0; i < kInteractRoutines; ++i) {
    if (g_interact[i] == fn) return i + 1;
    if (g_interact[i] == nullptr) {
      g_interact[i] = fn;
      return i + 1;
    }
  }
  DbgReportOnce("pl_interact", __LINE__);
  return 0;
}

// The range test comes before the index because record 0 would wrap around when 1 is taken off.
// Records 0 and 33 give null, as does a record in range that has not been handed out.
PlInteractFn pl_interact_routine(uint32_t record) {
  return record >= 1 && record <= kInteractRoutines ? g_interact[record - 1] : nullptr;
}

// The partner and the record are looked up afresh on each step, and the routine's own result is
// passed on as the step's result. With no partner, no match or no routine the player goes back to
// idle, so a lost partner cannot hold it in this state.
int32_t pl_st13_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  GameObject* partner = b->interact_object.get();
  if (partner && pl_interact_is(player, partner, b->interact_record)) {
    if (PlInteractFn fn = pl_interact_routine(b->interact_record)) return fn(player);
    DbgReportOnce("pl_st13", __LINE__);  // a record no partner's routine was given for
  }
  return back_to_idle(player);
}

int32_t pl_st20_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Parameter 0 means the motion is not started yet. Raising it to kRecoveryRunning below keeps
  // later steps from starting the motion again.
  if (player->parameter == 0) {
    const uint8_t type = player->kind;
    // Types 0 and 4 choose motion 102 or 106 by sub-state and type 1 has 102 alone. Any other type
    // has no recovery motion and leaves in this same step.
    if (type == 0 || type == 4)
      pl_motion_start(player, kBank1 | (player->sub_state == 0 ? 102 : 106), 12, 0, 0);
    else if (type == 1)
      pl_motion_start(player, kBank1 | 102, 8, 0, 0);
    else
      return recovery_end(player, b);
    player->parameter = kRecoveryRunning;
  }
  // The end is noted before the speed is touched and acted on last, so the closing step still goes
  // through the speed line.
  const bool ended = pl_keep(player) != 0;
  // The speed is left alone while a blend is under way and set to 256 on each step after it has
  // reached zero.
  if (pl_track_blend(player) == 0.0f) pl_track_speed(player, kNormalSpeed);
  return ended ? recovery_end(player, b) : 0;
}

int32_t pl_st22_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Written before any branch, so every step of the state renews the timer, the first and the last
  // included.
  b->invuln_timer = kStockSpecialInvuln;
  if (player->parameter == kStockStart) {
    // Sub-state 0 runs the revival and starts the motion. Any other sub-state goes on with the
    // motion already playing and still steps through the events below.
    if (player->sub_state == 0) {
      pl_stock_revive(player, 0);
      pl_motion_start(player, kStockMotion, 0, 0, kStockFlags);
    }
    b->attack_pct = 0;
    player->parameter = kStockFirstEvent;
    // Leaves before the motion is advanced, so its events are read from the next step on.
    return 0;
  }
  const bool ended = pl_keep(player) != 0;
  const bool event = (pl_track_events(player) & kStockEvent) != 0;
  // The same event bit serves twice: its first arrival fires the burst and its second opens the
  // strike window. The parameter tells them apart, and the else keeps one event from doing both in
  // a single step.
  if (event && player->parameter == kStockFirstEvent) {
    stock_burst(player, b);
    player->parameter = kStockSecondEvent;
  } else if (event && player->parameter == kStockSecondEvent) {
    b->action_flags[0] |= kActStrikeWindow;
    strike_radius(player, kStrikeRadius);
    player->parameter = kStockStriking;
  }
  if (!ended) return 0;
  // Closing the window does not depend on the second event having come, so the radius and the flag
  // are reset however far the motion got.
  strike_radius(player, 0.0f);
  b->action_flags[0] &= ~kActStrikeWindow;
  return back_to_idle(player);
}
