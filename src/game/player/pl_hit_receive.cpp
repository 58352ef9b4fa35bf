// The player's hit callback (the hit record, the guard window of the attacker, the lock hooks),
// the per-frame upkeep of its own hit volumes and the attacking part's own hit effects.
#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl00_anim.h"
#include "game/player/pl00_boost.h"
#include "game/player/pl01_search.h"
#include "game/player/pl01_state.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_pending.h"
#include "game/player/sb_kinds.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/stage/area_state.h"

namespace {

// Records hits on the player and keeps its hit volumes in step with its condition. pl_hit_receive
// raises the received flag, which stays up until pl_damage_react takes it, and stores the
// invulnerability and guard window that go with the hit. pl_hit_volumes_frame reads that
// invulnerability to take the volumes in or out of testing. pl_hit_effect_by_part is called from
// the damage path and spawns effects chosen by the attacker.
constexpr uint8_t kDefaultGuardWindow = 4;
constexpr uint32_t kFreezeObjects = 0x8000000;
constexpr uint8_t kEnemyClass = 2, kCompanionClass = 1;
constexpr uint8_t kDuelKind = 3, kDuelVariant = 1;
constexpr uint8_t kShootingWeapon = 23;
constexpr uint32_t kVolumeGuardBits = 0x18;
constexpr uint32_t kLock2HitClear = 0x10000;

GameObject* valid(GameObject* o) { return o && obj_is_valid(o) ? o : nullptr; }

// A non-zero result means the type's own hook dealt with the lock, and pl_hit_receive then skips
// the ordinary update. Types without a hook return 0.
int32_t lock_hook(GameObject* player) {
  switch (player->kind) {
    case 0:
    case 2:
    case 3:
      return pl00_retarget(player);
    case 1:
      return pl_block_of(player)->weapon_kind == kShootingWeapon ? pl00_retarget(player)
                                                                 : pl01_lock_hooks(player);
    default:
      return 0;
  }
}

void guard_window(GameObject* player, CharacterBlock* b) {
  // Stored first, so an attacker without a valid owner leaves the default and not the window of an
  // earlier hit.
  b->hit.guard_window = kDefaultGuardWindow;
  GameObject* part = valid(pl_hit::part(player));
  GameObject* owner = part ? valid(part->owner.get()) : nullptr;
  if (owner == nullptr) return;
  if (owner->class_id == kEnemyClass) {
    b->hit.guard_window = pl_enemy_guard_window(owner);
  } else if (owner->class_id == kCompanionClass && owner->kind == kDuelKind &&
             owner->sub == kDuelVariant) {
    sb03_duel_guard_window_copy(owner);
  }
}

void joint_a(GameObject* p, uint8_t row) { fx09_spawn_joint_a(p, row, 0); }
void joint_b(GameObject* p, uint8_t row) { fx09_spawn_joint_b(p, row, 0); }

void by_part_kind(GameObject* player, const GameObject* part) {
  const uint8_t sub = pl_hit::sub(player);
  switch (part->kind) {
    case 144:
      if (sub == 8) {
        if (GameObject* enemy = obj_find(kEnemyClass, 28, 0))
          fx08_spawn_impact_group(pl_joint_point(player, 0), enemy, 0x400,
                                  uint32_t(pl_hit::dir(player)) * 65536 + 11);
      }
      return;
    case 151:
      return joint_a(player, 15);
    case 153:
      return joint_a(player, sub == 3 || sub == 5 ? 15 : 14);
    case 154:
      return joint_b(player, 7);
    case 155:
      return joint_a(player, 13);
    case 198:
      return joint_b(player, 3);
    case 209:
      // Attack ids 0 to 5 map to rows 7 to 12; higher ones spawn nothing.
      if (sub <= 5) joint_a(player, uint8_t(7 + sub));
      return;
    case 243:
      return joint_b(player, 6);
    case 246:
      return joint_b(player, 4);
    default:
      return;
  }
}

}  // namespace

void pl_hit_receive(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (obj_hit_receive(player)) {
    b->hit.received = 1;
    // The blow's invulnerability frames keep the player's volumes out of the next frames' tests,
    // so one swing lands once however many frames its window overlaps the body.
    b->invuln_timer = player->countdown;
    guard_window(player, b);
  }
  // Comes after the recording, so a frozen frame still keeps its hit and only the lock-on work is
  // left out.
  if (state_word_b() & kFreezeObjects) return;
  if (lock_hook(player) == 0) pl_lockon_update(player);
}

int32_t pl_was_hit(GameObject* object) {
  return object && pl_block_of(object)->hit.received ? 1 : 0;
}

void pl_hit_volumes_frame(GameObject* player) {
  if (player == nullptr) return;
  if (player->kind == 0) pl00_post_frame(player);
  if (player->kind == 1) pl01_sway_joint_step(player);
  CharacterBlock* b = pl_block_of(player);
  // Invulnerable volumes are both deactivated and disabled, and both are undone once the timer is
  // at 0.
  if (b->invuln_timer != 0) {
    hit_volume_deactivate_all(player);
    hit_volume_disable_all(player);
  } else {
    hit_volume_activate_all(player);
    hit_volume_enable_all(player);
    const bool special = (b->player_flags & kPlSpecialMode) != 0;
    const bool guarding = (b->player_flags2 & kPl2Guarding) != 0;
    // The same type and area test that makes type 4 immune in pl_damage_react; the two need to
    // agree.
    const bool free_type = player->kind == 4 && g_AreaState.area != kFreeTypeArea;
    if (special || guarding || free_type)
      hit_volume_set_flags(player, kVolumeGuardBits);
    else
      hit_volume_clear_flags(player, kVolumeGuardBits);
  }
  b->lock_flags2 &= ~kLock2HitClear;
  // Runs last, after this frame's activation and flags are settled.
  hit_volume_update(player);
}

void pl_hit_effect_by_part(GameObject* player) {
  if (!(pl_hit::attr_lo(player) & kAtkPartEffect)) return;
  switch (pl_hit::hit_class(player)) {
    // This class is judged by the recorded owner kind alone, so it works even when the attacker no
    // longer exists; class 2 needs the part itself.
    case 4: {
      const uint8_t k2 = pl_hit::kind2(player);
      if (k2 == 117) joint_b(player, 8);
      if (k2 == 122) joint_b(player, 9);
      return;
    }
    case 2: {
      GameObject* part = valid(pl_hit::part(player));
      if (part && part->class_id == 4) by_part_kind(player, part);
      return;
    }
    default:
      return;
  }
}
