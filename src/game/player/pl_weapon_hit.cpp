// What a strike of the player's weapon part gives the player: a clean hit's window bonus and
// slow-down of the swing, a deflection's recoil, and the hit-stop by the struck enemy.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/object/hit_reception.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/character_records_detail.h"
#include "game/player/character_switch.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_weapon_tables.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint8_t kPartKindSword = 1;
constexpr uint8_t kPartKindNoHitStop = 17;
constexpr uint8_t kHitKindEndsRepeat = 75;
constexpr uint32_t kAttackKindsNoRepeat[] = {94, 95};
constexpr uint8_t kResultGuarded = 0x10;
constexpr uint32_t kHitPassesGuard = 0x400;
constexpr uint32_t kHitNoRecoil = 0x2000;
constexpr uint32_t kHitSlowSwing = 0x200000;
constexpr uint32_t kWeaponNoRecoil = 0x4000;
constexpr uint32_t kPl2BonusGranted = 0x1000;
constexpr uint32_t kDeflectSound = 0x37000004;  // plus the weapon x 256
constexpr uint8_t kTypeSilentDeflect = 2;
constexpr uint8_t kEnemyClass = 2;
constexpr uint8_t kEnemyKindLongRamp = 15;
constexpr uint32_t kEnemyStrikeWindowBit = 0x1;
constexpr uint8_t kBonusStrikeWindow = 2, kBonusPlain = 5;
constexpr uint8_t kChargeTop = 3;
constexpr uint8_t kActionCharge = 8;
constexpr uint16_t kRampLong = 20, kRampShort = 3;
constexpr int32_t kFramePosition = 256;  // one frame of a track's 24.8 position
constexpr uint8_t kWeaponsNoRepeat[] = {57, 58};

bool is_enemy(GameObject* o) { return o && obj_is_valid(o) && o->class_id == kEnemyClass; }

template <typename T, size_t N>
bool one_of(T v, const T (&list)[N]) {
  for (T x : list)
    if (x == v) return true;
  return false;
}

// Gives the number of ramp frames, 0 meaning that this character's swing does not slow. A type-0
// character hitting an enemy of kind 15 gets 20 instead of 3, and that case also clears
// attack_found on the part.
uint16_t ramp_length(GameObject* player, PartObject* part) {
  switch (player->kind) {
    case 0:
      if (is_enemy(part->struck.get()) && part->struck->kind == kEnemyKindLongRamp) {
        part->attack_found = 0;
        return kRampLong;
      }
      return kRampShort;
    case 1:
    case 3:
    case 4:
      return kRampShort;
    default:
      return 0;
  }
}

// The swing slows on a hit: track 0 goes back one frame and state 8 ramps it up again.
void slow_swing(GameObject* player, CharacterBlock* b, PartObject* part) {
  // A ramp still running blocks a new one, so several hits in one swing do not keep pushing the
  // track back.
  if (player->routine != kRoutineMain || player->state != kPlStAction || b->act.ramp_left != 0 ||
      !(part->attack.attack_flags & kHitSlowSwing))
    return;
  const uint16_t len = ramp_length(player, part);
  MotionControllerLayers* l = pl_layers(player);
  if (len == 0 || l == nullptr) return;
  const int32_t position = motion_get_position(l, 0);
  // At one frame or less there is no whole frame to step back to, so the swing is left alone.
  if (position <= kFramePosition) return;
  b->act.ramp_frame = motion_get_frame(l, 0);
  if (MotionLayer* t = motion_track_layer(l, 0)) t->event2 &= ~l->event;
  // Steps back one frame and drops the fraction. Position 1400 becomes 1144, which is cut to 1024,
  // the start of frame 4.
  motion_set_position(l, (position - kFramePosition) & ~(kFramePosition - 1), 0);
  b->act.ramp_len = b->act.ramp_left = len;
}

// Holds the callback that gives an enemy's class row. Until pl_hit_link_install supplies one,
// class_row answers 0, which selects the hit-stop base of -1.
PlHitLink g_link;

int32_t class_row(GameObject* enemy) { return g_link.class_row ? g_link.class_row(enemy) : 0; }

}  // namespace

void pl_hit_link_install(const PlHitLink& link) { g_link = link; }

// Returns 1 for a hit that went through and 0 when there was nothing to apply or the strike was
// deflected. The pass-guard attack bit makes a guarded strike count as a clean hit.
int32_t pl_weapon_hit_apply(GameObject* player, GameObject* part_object) {
  if (player == nullptr || part_object == nullptr || part_object->class_id != 4) return 0;
  PartObject* part = static_cast<PartObject*>(part_object);
  if (part->hits_dealt == 0) return 0;
  // This runs before the guard test, so attacks 94 and 95 lose attack_found on a deflected strike
  // too.
  if (one_of(part->attack.id, kAttackKindsNoRepeat)) part->attack_found = 0;
  const bool guarded = (uint8_t(part->struck_volume_flags) & kResultGuarded) != 0;
  if (!guarded || (part->attack.attack_flags & kHitPassesGuard)) {
    pl_weapon_hit_effects(player, part);
    if (part->kind == kPartKindSword && pl_actor(player)->action_code == kHitKindEndsRepeat)
      part->attack_found = 0;
    return 1;
  }
  // The heavy recoil belongs to a sword part whose key is 0; other parts get the ordinary one.
  const int32_t heavy = part->kind == kPartKindSword && part->part_key == 0 ? 1 : 0;
  pl_weapon_recoil(player, part, heavy);
  // The weapon number goes in the second byte of the sound id, so weapon 2 asks for 0x37000204.
  // Characters of type 2 recoil without this sound.
  if (player->kind != kTypeSilentDeflect)
    se_request(kDeflectSound + uint32_t(pl_block_of(player)->weapon_kind) * 256, 0,
               &part->contact_point, 0, 0, 0, 0);
  return 0;
}

// Leaves a request bit in action_flags for the running action to act on and cancels the hit-stop.
// A no-recoil bit on either the weapon or the attack skips both.
void pl_weapon_recoil(GameObject* player, GameObject* part_object, int32_t heavy) {
  CharacterBlock* b = pl_block_of(player);
  const PartObject* part = static_cast<const PartObject*>(part_object);
  if ((b->weapon_flags & kWeaponNoRecoil) || (part->attack.attack_flags & kHitNoRecoil)) return;
  b->action_flags[0] |= heavy ? kActToRecovery1 : kActToRecovery;
  b->hit_stop = 0;
}

// Marks the hit as landed, then works out the window bonus, the slowed swing and the end of
// attack_found for weapons 57 and 58. The bonus is skipped once its granted bit is set, and also
// under the challenge system flag.
void pl_weapon_hit_effects(GameObject* player, GameObject* part_object) {
  CharacterBlock* b = pl_block_of(player);
  PartObject* part = static_cast<PartObject*>(part_object);
  b->action_flags[0] |= kActHitLanded;
  if (!(b->player_flags2 & kPl2BonusGranted) && !(state_word_a() & kSysChallenge)) {
    // A full charge of 3 earns the bonus outside special mode, except during the charge action
    // itself.
    const bool charged = pl_charge_level(player) == kChargeTop && b->action != kActionCharge;
    if (pl_special_mode(b) || charged) {
      GameObject* struck = part->struck.get();
      // The struck object must be confirmed as a valid enemy before its flag word is read. An
      // enemy with bit 0x1 set gives a bonus of 2; otherwise, even with no enemy struck, it is 5.
      const bool window = is_enemy(struck) && (pl_enemy_flag_word(struck) & kEnemyStrikeWindowBit);
      pl_window_bonus_set(player, window ? kBonusStrikeWindow : kBonusPlain);
    }
  }
  slow_swing(player, b, part);
  if (one_of(b->weapon_kind, kWeaponsNoRepeat)) part->attack_found = 0;
}

// The stop goes to the part's owner, not to the struck enemy, and needs a valid enemy as the
// part's first hit.
void pl_weapon_hitstop(GameObject* part_object) {
  if (part_object == nullptr || part_object->class_id != 4) return;
  PartObject* part = static_cast<PartObject*>(part_object);
  GameObject* struck = part_hit_first(part);
  GameObject* owner = part->owner.get();
  if (!is_enemy(struck) || part->kind == kPartKindNoHitStop || owner == nullptr) return;
  const int32_t base = pl_weapon::hitstop_base(class_row(struck));
  // Both terms are signed, so a class row can shorten the attack's own stop. Row 4 with a stop of
  // 6 gives 7, while row 0 with a stop of 0 gives -1, which is stored as 0.
  const int8_t stop = int8_t(base + int8_t(part->attack.hit_stop));
  pl_block_of(owner)->hit_stop = stop < 0 ? 0 : uint8_t(stop);
}

// The look is on while both models exist, the player is visible and not hidden, power is left and
// the weapon does not forbid it. pl_weapon_power_parts is told the result in both cases, so the
// look also goes off again when a condition fails.
int32_t pl_weapon_power_model(GameObject* player, GameObject* part) {
  constexpr uint32_t kWeaponNoPowerLook = 0x1200;
  if (player == nullptr) return 0;
  const Model* m = player->model.get();
  const CharacterBlock* b = pl_block_of(player);
  const int32_t on = m && part && part->model.get() && (player->flags & kObjVisible) &&
                             !(m->flags & kModelFlagHidden) && b->power != 0 &&
                             !(b->weapon_flags & kWeaponNoPowerLook)
                         ? 1
                         : 0;
  pl_weapon_power_parts(player, on);
  return on;
}
