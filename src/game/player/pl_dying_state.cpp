// Dying (state 12): the collapse, the wait, and the revival by the stock of the special mode or by
// one of the two revival items, with the others paused and the screen faded through white.
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/effect/effect_core.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/menu/challenge.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_pending.h"
#include "game/player/pl_hit_states.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_special_mode.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/weapon_part.h"

namespace {

using namespace pl_hit_st;

constexpr uint32_t kSysDeath = 0x20000000;
constexpr uint32_t kPauseOthers = 0xe7f80000;
constexpr uint32_t kPl2Revival = 0x100000;
constexpr uint32_t kEffectsRevival = 0x400000;
constexpr uint32_t kCollapseSound = 0x3000004;
constexpr uint32_t kStockSound = 0x1300050f;
constexpr uint32_t kStockSoundJoint = 17;
constexpr uint32_t kEventContact = 0x1;
constexpr uint16_t kWaitFrames = 30, kItemWait = 120, kStockWait = 50;
constexpr uint32_t kFadeOutFrames = 50, kFadeInFrames = 30;
constexpr uint32_t kWhite = 0xa0;
constexpr int32_t kItemRevive = 361, kItemReviveFull = 362;
constexpr uint32_t kStockMotion = 138;
constexpr uint8_t kChainWeaponTwo = 21;

enum : uint8_t { kCollapse, kWait, kRevival };
enum : uint8_t { kReviveNone, kReviveStock, kReviveItem, kReviveItemFull };
enum : uint8_t { kByStock = 0 };

bool challenge() { return (state_word_a() & kSysChallenge) != 0; }

int32_t collapse(GameObject* player) {
  state_word_a() |= kSysDeath;
  if (step(player) == 0) {
    pl_motion_start(player, 164, 0, 0, kPlainFlags);
    posture_hold(player);
    pl_se_request(player, weapon_sound(player, kCollapseSound));
    if (MotionController* c = player->motion_links.motion.get()) c->flags |= kMotionGroundContact;
    pl_foot_contact(player, 1, 1);
    step(player) = 1;
    return 0;
  }
  // The first contact event places the middle four contact slots, the next one the outer two.
  if ((pl_track_events(player) & kEventContact) && step(player) < 3) {
    // 0x1e is bits 1 to 4 and 0x21 is bits 0 and 5, so two events cover six slots. Step 3 then
    // shuts the test off for later events.
    pl_contact_slots(player, step(player) == 1 ? 0x1e : 0x21, 16);
    ++step(player);
  }
  if (!pl_keep(player)) return 0;
  contact_off(player);
  // The low byte is the state (12), the next the sub-state, the third the step. 0x20c therefore
  // goes straight to the revival, while 0x10c goes to the wait, where the items get their turn.
  pl_state_word_set(player, pl_revive_kind(player) == kReviveStock ? 0x20c : 0x10c);
  return 2;
}

int32_t wait(GameObject* player, CharacterBlock* b) {
  state_word_a() |= kSysDeath;
  if (MotionController* c = player->motion_links.motion.get()) c->flags &= ~kMotionGroundContact;
  if (step(player) == 0) {
    // The counter is cleared and counted in the same call, so 30 calls return early and the 31st
    // goes on to the choice.
    b->hit.wait = 0;
    step(player) = 1;
  }
  if (b->hit.wait < kWaitFrames) {
    ++b->hit.wait;
    return 0;
  }
  // The kind is asked again after the wait, so it reflects the stock and items held now. The third
  // byte passes it on: 0x1020c gives the revival step 1, 0x2020c step 2.
  switch (pl_revive_kind(player)) {
    case kReviveStock:
      pl_state_word_set(player, 0x20c);
      return 2;
    case kReviveItem:
      pl_state_word_set(player, 0x1020c);
      return 2;
    case kReviveItemFull:
      pl_state_word_set(player, 0x2020c);
      return 2;
    default:
      // In the challenge the counter stays at its limit, so each further call lands here and
      // writes the result again; the player does not leave this sub-state by itself.
      if (challenge()) {
        g_Challenge.result_kind = 0;
        return 0;
      }
      player->routine = kRoutineEnd;
      pl_state_word_set(player, kPlStIdle);
      return 1;
  }
}

// The revival's phase is the state word's fourth byte; its kind the third (0 stock, 1-2 items).
int32_t revival(GameObject* player, CharacterBlock* b) {
  const bool stock = step(player) == kByStock;
  // Two different bytes are in use: player->step is the phase and moves on, while step(player) is
  // the kind and must stay put, because phase 3 reads it again to pick the item.
  uint8_t& phase = player->step;
  // Raised again on each call before the last phase, which clears it; without the limit the final
  // call would set it anew.
  if (phase < 6) g_EffectManager.conditions |= kEffectsRevival;
  switch (phase) {
    case 0:
      pause_source_set(kPauseP, kPauseOthers);
      b->player_flags2 |= kPl2Revival;
      b->hit.wait = stock ? kStockWait : kItemWait;
      pl_revive_effect(player, stock ? 0 : step(player));
      if (stock) pl_joint_sound(player, kStockSound, kStockSoundJoint);
      phase = 1;
      return 0;
    case 1:
      // The zero test comes first so that an empty counter is not decremented below zero. A stock
      // wait of 50 ends on the 50th call.
      if (b->hit.wait != 0 && --b->hit.wait != 0) return 0;
      phase = 2;
      return 0;
    case 2:
      fade_out(kFadeOutFrames, kWhite, kWhite, kWhite, -1);
      phase = 3;
      return 0;
    case 3: {
      // The motion change and the refill wait until the fade-out has run down, so they happen
      // behind the white screen.
      if (fade_frames_left() != 0) return 0;
      pl_motion_start(player, 48, 0, 0, 0);
      posture_reset(player);
      if (stock) {
        pl_stock_revive(player, 1);
        // For a stock revival this replaces motion 48, started just above.
        pl_motion_start(player, kStockMotion, 0, 9, 0);
      } else {
        ActorObject* a = pl_actor(player);
        // Both items ask for the whole gap to the maximum: with 300 at most and -20 left, 320 is
        // added. They differ only in which one is used up.
        pl_add_hp(player, a->hp_max - a->hp, false);
        item_count_add(step(player) == 1 ? kItemRevive : kItemReviveFull, player->kind, -1);
      }
      if (player->kind == 1) {
        pl_weapon_chain_flag(player, 0);
        if (b->weapon_kind == kChainWeaponTwo) pl_weapon_chain_flag(player, 1);
      }
      phase = 4;
      return 0;
    }
    case 4:
      fade_in(kFadeInFrames, kWhite, kWhite, kWhite, -1);
      pl_physics_reset(player, 1);
      if (player->kind == 1) pl_weapon_resync_request(player);
      phase = 5;
      return 0;
    case 5:
      // If the stock motion passes frame 25 while the fade-in is still running, it is started
      // again, so it does not run out before the last phase.
      if (stock && pl_track_frame(player) > 25) pl_motion_start(player, kStockMotion, 8, 10, 0);
      if (fade_frames_left() != 0) return 0;
      phase = 6;
      return 0;
    // The revival's only way out, and it undoes the death bit, the pause, the player flag and the
    // effect condition together. Any new exit must do the same, or the others stay paused.
    default:
      state_word_a() &= ~kSysDeath;
      pause_source_clear(kPauseP, kPauseOthers);
      b->player_flags2 &= ~kPl2Revival;
      g_EffectManager.conditions &= ~kEffectsRevival;
      if (!stock) {
        pl_state_word_set(player, kPlStIdle);
        return 1;
      }
      pl_motion_start(player, kStockMotion, 8, 35, 0);
      pl_state_word_set(player, 0x116);
      return 2;
  }
}

}  // namespace

int32_t pl_st12_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  hold_invuln(b);
  switch (player->sub_state) {
    case kCollapse:
      return collapse(player);
    case kWait:
      return wait(player, b);
    default:
      return revival(player, b);
  }
}

// The order of the tests is the priority: stock, then the full item, then the plain one. A player
// holding both items spends the full one first.
int32_t pl_revive_kind(GameObject* player) {
  if (challenge()) return kReviveNone;
  const CharacterBlock* b = pl_block_of(player);
  constexpr uint8_t kStockFull = 5;
  // Only kinds 0 and 1 can use the stock, and it must be exactly 5; at 4 the search moves on to
  // the items.
  if ((player->kind == 0 || player->kind == 1) && b->stock == kStockFull) return kReviveStock;
  if (item_count(player->kind, kItemReviveFull) > 0) return kReviveItemFull;
  if (item_count(player->kind, kItemRevive) > 0) return kReviveItem;
  return kReviveNone;
}
