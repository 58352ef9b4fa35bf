// The weapon change: requested at any time, applied at the start of the in-area frame, where no
// step of the frame holds the old weapon part any more. The display requests made meanwhile wait
// in the weapon-change word and run with their kept values once the new weapon is in place.
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_object.h"

namespace {

constexpr int32_t kChangeEffect = 4;
constexpr uint8_t kType2 = 2;
constexpr uint8_t kHeldWeapon = 32;
constexpr uint8_t kHandJoint = 16;

}  // namespace

void pl_weapon_change_request(GameObject* player, int32_t weapon_kind, int32_t level) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  b->pending_weapon_kind = uint8_t(weapon_kind);
  b->pending_level = uint8_t(level);
  b->weapon_change |= kWcPending;
  pl_parts_release(player, 0);
  if (pl_in_event()) b->event_look = uint8_t(weapon_kind);
}

int32_t pl_weapon_change_apply(GameObject* player) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  if (!(b->weapon_change & kWcPending)) return 0;
  // The record keeps the old weapon's state before the new one is selected over it.
  if (!pl_weapon_store(player, b->weapon_kind)) return 0;
  int32_t level = b->pending_level;
  if (level == kOwnLevel) {
    const WeaponInfo* w = pl_weapon_info(player->kind, b->pending_weapon_kind);
    if (w == nullptr) return 0;
    level = w->level;
  }
  if (!pl_equipment_setup(player, b->pending_weapon_kind, level)) return 0;

  if (player->routine != kRoutinePassive) pl_state_reset(player);
  if (b->player_flags & kPlSpecialMode) fx14_spawn_on_object(player, kChangeEffect);

  b->weapon_change &= ~kWcPending;
  if (b->weapon_change & kWcShow) {
    b->weapon_change &= ~kWcShow;
    pl_weapon_show(player, b->wait_show);
  }
  if (b->weapon_change & kWcPowerParts) {
    b->weapon_change &= ~kWcPowerParts;
    pl_weapon_power_parts(player, b->wait_power_parts);
  }
  if (b->weapon_change & kWcPower) {
    b->weapon_change &= ~kWcPower;
    pl_weapon_power_set(player, b->wait_power);
  }
  // The new weapon is in the record now; an older write for this type would undo it.
  if (b->deferred_write_flag && b->deferred_write_character == player->kind)
    b->deferred_write_flag = 0;
  pl_motion_restart(player, false);

  if (pl_in_event() && player->kind == kType2 && b->weapon_kind == kHeldWeapon) {
    GameObject* w = pl_weapon_part(player);
    if (w != nullptr && w->model.get() != nullptr && player->model.get() != nullptr)
      model_joint_attach_rotated(w->model.get(), 0, player->model.get(), kHandJoint, -7.63f,
                                 -1.842f, 7.65f, 1024, 0, 3072);
  }
  return 1;
}
