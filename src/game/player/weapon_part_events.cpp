// The weapon's motion events: lists of timed chain blends that the area scripts and event
// controllers run against the player's motion frame.
#include "class/c_jchain.h"
#include "game/object/game_object.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/player_actions.h"
#include "game/player/player_services.h"
#include "game/player/weapon_part.h"

namespace {

// Fires the entries of a motion event list that fall on the given frame, turning each into a blend
// of the weapon's chain. The weapon kind picks the handler: 16 and 18 hand the values to the
// character code, 21 sets lengths, springs and mode on chain 0 directly, and other kinds ignore
// the list. Command 0 is the only end mark, so a list without it would be read past its end.
enum : uint16_t { kEnd = 0, kStretch = 1, kPullBack = 2, kStiffen = 3, kRelax = 4 };

constexpr uint8_t kFlailWeapon = 21;
constexpr float kFlailSpan = 13.0f;  // L / 13 on link 1, 4L / 13 on links 2-4
constexpr uint8_t kStiffenSignal = 6;

// Weapons 16 and 18 blend through the character code.
void blended_weapon_event(GameObject* player, const WeaponMotionEvent& e) {
  switch (e.command) {
    case kStretch:
    case kPullBack:
      // Stretch and pull back share one call and differ only in the flag; stiffen and relax below
      // do not differ at all, so their value alone decides the effect.
      pl_weapon_chain_blend(player, e.frames, e.value, e.command == kPullBack, 0);
      break;
    case kStiffen:
    case kRelax:
      pl_chain_blend_ends(player, e.frames, e.value, 0);
      break;
    default:
      break;
  }
}

void flail_lengths(JointChain* chain, float value, uint32_t frames) {
  // The shares add up to the whole, 1 + 3 * 4 = 13: a value of 26 gives link 1 a length of 2 and
  // links 2 to 4 a length of 8 each.
  const float l = value / kFlailSpan;
  chain_blend_length(chain, 1, l, frames);
  for (int32_t j = 2; j <= 4; ++j) chain_blend_length(chain, j, 4.0f * l, frames);
}

void flail_springs(JointChain* chain, float value, uint32_t frames) {
  for (int32_t j = 1; j <= 4; ++j) chain_blend_spring(chain, j, value, frames);
  chain_blend_spring(chain, kChainTip, value, frames);
}

// Weapon 21 works its first chain itself.
void flail_event(GameObject* player, const WeaponMotionEvent& e) {
  JointChain* chain = pl_weapon_chain_get(player, 0);
  if (chain == nullptr) return;
  switch (e.command) {
    case kStretch:
      flail_lengths(chain, e.value, e.frames);
      chain->mode = kChainModeSettleFree;
      // The springs go to 1 with a blend of 0 frames, while the lengths take the event's frames.
      // Pull back leaves the springs as they are.
      flail_springs(chain, 1.0f, 0);
      break;
    case kPullBack:
      flail_lengths(chain, e.value, e.frames);
      chain->mode = kChainModeSettleFollow;
      break;
    case kStiffen:
      flail_springs(chain, e.value, e.frames);
      pl_signal_byte_set(player, 0, kStiffenSignal);
      break;
    case kRelax:
      flail_springs(chain, e.value, e.frames);
      break;
    default:
      break;
  }
}

}  // namespace

void pl_weapon_motion_events(GameObject* player, const WeaponMotionEvent* list, int32_t frame) {
  if (player == nullptr || list == nullptr) return;
  const uint8_t weapon = pl_block_of(player)->weapon_kind;
  for (const WeaponMotionEvent* e = list; e->command != kEnd; ++e) {
    // Only an exact match fires: an entry for frame 12 is missed if the calls go from 11 to 13,
    // and fires twice if 12 is passed twice. The walk goes on after a match, so entries may share
    // a frame and need no order.
    if (e->frame != frame) continue;
    if (weapon == 16 || weapon == 18) {
      blended_weapon_event(player, *e);
    } else if (weapon == kFlailWeapon) {
      flail_event(player, *e);
    }
  }
}
