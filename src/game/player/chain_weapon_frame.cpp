// Chain weapons: the weapon's frame: impact damping, the hit, the attack window and its hit
// volume, the pad's vibration, then the chain's own step or the owner mode's.
#include "class/c_jchain_internal.h"
#include "class/c_pad.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/chain_weapon.h"
#include "game/player/chain_weapon_internal.h"
#include "game/player/character_records.h"
#include "game/player/player_services.h"
#include "game/sound/sound_services.h"

using namespace chain_weapon;

namespace {

// Tested against the motion's current event word, while the attack window further down reads the
// previous one.
constexpr uint32_t kImpactEvent = 0x200000;  // first event word
constexpr uint32_t kCharacterNoDamping = 0x200000;
constexpr uint32_t kActorHitStopped = 0x4;
// Reaches part_hit_window in two ways: as the mask argument, and ORed into the event word while a
// grab is pending, so that a grab looks like the motion's own window bit.
constexpr uint32_t kGrabWindow = 0x80000000;
constexpr uint32_t kHookStowedSound = 0xf001204;
constexpr uint8_t kKindHook = 18;
constexpr int kVibrationFrames = 2;

// Also selects which hit-stop count holds the weapon and which wrap step runs.
struct Set {
  bool main;  // the player's set: impact damping, the weapon hit, vibration, the sound
};

// The chain's hit volume in its slot of the part.
void slot_volume(GameObject* part, uint8_t slot, bool on) {
  // A slot past the array or past the part's own count is ignored, and so is an empty one.
  if (slot >= kObjHitVolumeSlots || slot >= part->hit_volume_count) return;
  if (HitVolume* v = part->hit_volumes[slot].get()) v->active = on ? 1 : 0;
}

// The motion's event and the hit may fall on different frames, so each sets its own bit and the
// damping waits for both. With a hit on frame 10 and the event on frame 12 it runs on 12, provided
// attack_latch stayed set in between.
void impact_damping(JointChain* chain, GameObject* character, PartObject* part, uint32_t e1) {
  if ((chain->flags & kChainImpactArmed) == 0 ||
      (pl_block_of(character)->chain_flags & kCharacterNoDamping) != 0)
    return;
  if (e1 & kImpactEvent) chain->flags |= kChainImpactMotion;
  if (part->hits_dealt != 0) {
    chain->flags |= kChainImpactHit;
    part->attack_found = 0;
  }
  constexpr uint32_t kBoth = kChainImpactMotion | kChainImpactHit;
  if ((chain->flags & kBoth) == kBoth) {
    chain_impact_damp(chain);
    chain->flags &= ~kBoth;
  }
  // Comes after the test above, so an event and a hit on the same frame still damp with the latch
  // at 0; a lone bit is dropped.
  if (part->attack_latch == 0) chain->flags &= ~kBoth;
}

// The attack window, the hit volumes and the vibration; false when the hit-stop holds the weapon.
bool attack(JointChain* chain, GameObject* character, PartObject* part, uint32_t e2,
            const AttackRecord* table, const Set& set) {
  // The count alone does not hold the weapon: the actor's own hit-stop flag must be set as well.
  const uint8_t hit_stop =
      set.main ? pl_block_of(character)->hit_stop : pl_block_of(character)->hit_stop2;
  if (hit_stop != 0 &&
      (static_cast<ActorObject*>(character)->actor_flags & kActorHitStopped) != 0) {
    hit_volume_deactivate_all(part);
    return false;
  }
  // The volumes stay shut but the chain still moves, hence true. A pending grab is not consumed
  // here and waits until both flags are gone.
  if ((chain->flags & (kChainVolumesOffWrap | kChainVolumesOff)) != 0) {
    hit_volume_deactivate_all(part);
    return true;
  }
  const bool grab = (chain->flags & kChainGrabPending) != 0;
  // Read before part_hit_window, which may change the latch; the vibration below needs the change
  // from closed to open, not the open state.
  const bool was_open = part->attack_latch != 0;
  part_hit_window(part, e2 | (grab ? kGrabWindow : 0), kGrabWindow, table,
                  pl_block_of(character)->attack_row);
  if (grab) {
    chain->flags &= ~kChainGrabPending;
    // Everything is shut first and the chain's slot opened after; the other order would close it
    // again. The pending bit is already cleared, so the next frame without a new grab turns the
    // slot off.
    hit_volume_deactivate_all(part);
    slot_volume(part, chain->owner.hit_slot, true);
  } else {
    slot_volume(part, chain->owner.hit_slot, false);
  }
  if (set.main && (state_word_a() & kSAEventRuns) == 0 && !was_open && part->attack_latch != 0)
    pad_vibrate(0, kVibrationFrames);
  return true;
}

void owner_mode(JointChain* chain, const Vec4* plane, const Set& set) {
  switch (chain->mode) {
    case kChainModeWrap:
      return set.main ? chain_wrap_step(chain, plane) : chain_part_wrap_step(chain, plane);
    case kChainModeSettleFree:
      // The frame that ends the blend is still simulated, so the switch costs no step.
      if (chain_blend_done(chain, kChainAll)) chain->mode = kChainModeSimulate;
      return chain_simulate(chain, plane);
    case kChainModeSettleFollow:
      // Only the main set leaves early here; the part set changes mode and still simulates this
      // frame.
      if (chain_blend_done(chain, kChainAll)) {
        chain->mode = kChainModeFollow;
        if (set.main) {
          if (owner_kind(chain) == kKindHook)
            se_request(kHookStowedSound, 0, &chain->tip.position, 0, 0, 0, 0);
          return;  // no step on the frame the chain is stowed
        }
      }
      return chain_simulate(chain, plane);
    case kChainModePull:
      // Held links are put on the pull point before the simulation, so their neighbours are solved
      // against this frame's point.
      chain_pull_step(chain);
      return chain_simulate(chain, plane);
    default:
      return;
  }
}

// The order is fixed: damping and hits, then the attack window, then the chain's step. The owner
// modes run only when chain_update returns 2.
int32_t weapon_frame(JointChain* chain, const AttackRecord* table, const Set& set) {
  GameObject* part_object = chain->owner.part.get();
  GameObject* character = chain->owner.character.get();
  if ((chain->flags & kChainActive) == 0 || !obj_is_valid(part_object) || character == nullptr)
    return 0;
  PartObject* part = static_cast<PartObject*>(part_object);
  const MotionController* c = character->motion_links.motion_current.get();
  // Without an active motion both words are 0, and only a pending grab can then add the window
  // bit.
  const uint32_t e1 = c ? c->event : 0, e2 = c ? c->prev_event : 0;
  if (set.main) {
    impact_damping(chain, character, part, e1);
    pl_weapon_hit_apply(character, part);
  }
  // A hit-stop also returns 0, before chain_update, so the links keep their places for that frame.
  if (!attack(chain, character, part, e2, table, set)) return 0;
  Vec4 storage;
  // The plane may point into storage, so it must not be kept beyond this call.
  const Vec4* plane = owner_plane(character, storage);
  if (chain_update(chain, plane) == 2) owner_mode(chain, plane, set);
  return 1;
}

}  // namespace

int32_t chain_weapon_frame(JointChain* chain, const AttackRecord* table) {
  return weapon_frame(chain, table, Set{true});
}

int32_t chain_part_frame(JointChain* chain, const AttackRecord* table) {
  return weapon_frame(chain, table, Set{false});
}
