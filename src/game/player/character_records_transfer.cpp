// A character's values travel from its record into the player's character block when it is
// loaded, and back when it leaves, changes weapon or the game saves.
#include <cstring>

#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "game/player/character_records.h"
#include "game/player/character_records_detail.h"
#include "game/player/player_flow.h"
#include "game/stage/area_state.h"

namespace {

// Types 0 and 4 compare as equal because they share record 0.
bool same_character(int32_t a, int32_t b) { return pl_record_type(a) == pl_record_type(b); }

}  // namespace

// Copies the record into the block and the actor's own fields, then refreshes the equipment and
// selects the weapon. The saved position, yaw and area are not applied here; a caller that needs
// them must read the record.
int32_t pl_record_of_type(GameObject* player, int32_t type) {
  CharacterRecord* r = pl_char_record(type);
  if (!player || !r) return 0;
  CharacterBlock* b = pl_block_of(player);
  ActorObject* a = pl_actor_of(player);
  b->reserved_word = r->reserved_word;
  b->defeated = r->defeated;
  b->points_earned = r->points_earned;
  b->point_balance = r->point_balance;
  a->hp_max = r->hp_max;
  a->hp = r->hp;
  b->gauge_max = r->gauge_max;
  b->stock = r->stock;
  player->kind = uint8_t(type);
  player->sub = r->variant;
  b->weapon_kind = r->weapon_kind;
  b->weapon_level = r->weapon_level;
  b->charge_rank = r->charge_rank;
  b->equip_slot = r->equip_slot;
  b->tally_special = r->special_defeats;
  b->tally_pickup = r->pickup_tally;
  b->tally_damage = r->damage_taken;
  // Starts the span of play time that the next pl_state_save adds to frames_played.
  b->play_time_mark = pl_link_play_time();
  pl_equip_refresh(player);
  std::memcpy(b->shared, pl_record_set().shared, sizeof b->shared);
  pl_weapon_select(player, r->weapon_kind);
  return 1;
}

// The reverse of pl_record_of_type: writes the live values to the record of the given type, which
// the caller chooses; it is not checked against player->kind. Returns 0 with nothing written for a
// null player, an object of class 1 or a type without record.
int32_t pl_state_save(GameObject* player, int32_t type) {
  if (!player || player->class_id == 1) return 0;
  CharacterRecord* r = pl_char_record(type);
  if (!r) return 0;
  CharacterBlock* b = pl_block_of(player);
  const ActorObject* a = pl_actor_of(player);

  // A deferred weapon or rank replaces the block's value in the record only. With kind 13 in hand
  // and 14 deferred, the record receives 14 while the block still says 13. The flags are cleared,
  // so each request is used by one save.
  uint8_t weapon_kind = b->weapon_kind, weapon_level = b->weapon_level;
  if (b->deferred_weapon_flag) {
    b->deferred_weapon_flag = 0;
    weapon_kind = b->deferred_weapon_kind;
    weapon_level = b->deferred_weapon_level;
  }
  uint8_t charge_rank = b->charge_rank;
  if (b->deferred_rank_flag) {
    b->deferred_rank_flag = 0;
    charge_rank = b->deferred_rank;
  }

  const uint32_t now = pl_link_play_time();
  // The subtraction is unsigned, so a clock that went back would add a huge number without the
  // test. With a mark of 1000 and a time of 1600, 600 is added; moving the mark to 1600 keeps the
  // next save from counting them again.
  if (now > b->play_time_mark) r->frames_played += now - b->play_time_mark;
  b->play_time_mark = now;

  r->reserved_word = b->reserved_word;
  r->defeated = b->defeated;
  r->points_earned = b->points_earned;
  r->point_balance = b->point_balance;
  r->hp_max = a->hp_max;
  r->hp = a->hp;
  r->gauge_max = b->gauge_max;
  r->stock = b->stock;
  r->variant = player->sub;
  r->weapon_kind = weapon_kind;
  r->weapon_level = weapon_level;
  r->charge_rank = charge_rank;
  r->equip_slot = b->equip_slot;
  r->position[0] = player->position.x;
  r->position[1] = player->position.y;
  r->position[2] = player->position.z;
  r->yaw = player->angles.y;
  r->area = area_current_code();
  r->special_defeats = b->tally_special;
  r->pickup_tally = b->tally_pickup;
  r->damage_taken = b->tally_damage;
  std::memcpy(pl_record_set().shared, b->shared, sizeof b->shared);

  // Uses the block's kind, not the local one: the weapon being stored is the one in hand, even
  // when the record has just been given a deferred one.
  pl_weapon_store(player, b->weapon_kind);
  return 1;
}

bool pl_weapon_set_pending(GameObject* player, int32_t type, int32_t weapon_kind, int32_t level) {
  CharacterRecord* r = pl_char_record(type);
  if (!player || !r) return false;
  if (level == 16) {
    const WeaponInfo* w = pl_weapon_info(type, weapon_kind);
    if (!w) return false;
    level = w->level;
  }
  CharacterBlock* b = pl_block_of(player);
  // The played character's record is overwritten from the block at the next save, so a direct
  // write would be lost. The request waits in the block until pl_state_save picks it up. Another
  // character's record is not touched by that save and can be written at once.
  if (same_character(type, player->kind)) {
    b->deferred_weapon_flag = 1;
    b->deferred_weapon_kind = uint8_t(weapon_kind);
    b->deferred_weapon_level = uint8_t(level);
  } else {
    r->weapon_kind = uint8_t(weapon_kind);
    r->weapon_level = uint8_t(level);
  }
  return true;
}

bool pl_weapon_set_pending_level(GameObject* player, int32_t type, int32_t charge_rank) {
  CharacterRecord* r = pl_char_record(type);
  if (!player || !r) return false;
  CharacterBlock* b = pl_block_of(player);
  // The same split as in pl_weapon_set_pending: deferred for the character in play, written
  // directly for the others.
  if (same_character(type, player->kind)) {
    b->deferred_rank_flag = 1;
    b->deferred_rank = uint8_t(charge_rank);
  } else {
    r->charge_rank = uint8_t(charge_rank);
  }
  return true;
}

bool pl_pending_weapon_commit(GameObject* player) {
  if (!player) return false;
  CharacterBlock* b = pl_block_of(player);
  if (!b->deferred_write_flag) return false;
  // Cleared before the lookups, so a request naming an unknown character or a weapon it doesn't
  // own is dropped, not tried again on the next call.
  b->deferred_write_flag = 0;
  CharacterRecord* r = pl_char_record(b->deferred_write_character);
  const WeaponInfo* w = pl_weapon_info(b->deferred_write_character, b->deferred_write_weapon);
  if (!r || !w) return false;
  r->weapon_kind = b->deferred_write_weapon;
  // The level comes from the weapon's record, since the request carries only character and weapon.
  r->weapon_level = w->level;
  return true;
}

uint8_t pl_variant_of(int32_t type) {
  GameObject* player = obj_player();
  // The live value wins, as the record is only as recent as the last save. The match is on the
  // exact type: asking for 0 while 4 is played reads record 0.
  if (player && player->kind == type) return player->sub;
  const CharacterRecord* r = pl_char_record(type);
  return r ? r->variant : 0;
}
