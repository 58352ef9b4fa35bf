#pragma once
// The character switch, the weapon change and the character's appearance: how the one player
// object is rebuilt for another character type, how a weapon change waits for the frame start,
// how the player becomes an event actor and comes back, and which model parts of the character
// and of its weapon part are shown.
#include <cstdint>

struct GameObject;
struct Model;

// ---- What the player side reads of the layers above it; the game layer installs these. A null
// entry reads as a failed load (0), variant 0, option byte 0, and does nothing.
struct CharacterSwitchLink {
  int32_t (*load_player)(int32_t character, int32_t variant) = nullptr;  // res_load_sync_player
  int32_t (*load_kind)(int32_t kind, int32_t level) = nullptr;           // res_load_sync_kind
  int32_t (*load_object)(uint32_t context, int32_t index, int32_t variant) = nullptr;
  uint8_t (*variant_of)(const GameObject* object, int32_t character) = nullptr;  // pl_variant_get
  uint8_t (*option_byte)(int32_t n) = nullptr;       // the game record's option bytes 1-3
  void (*hud_from_player)() = nullptr;               // hud_init_from_player
  void (*part_sheathe)(GameObject* part) = nullptr;  // the kind-19 part's sheathe
  void (*part_follow)(GameObject* part) = nullptr;   // a weapon part's follow step by its kind
};
void pl_switch_link_install(const CharacterSwitchLink& link);

// ---- The character's model buffers: two static buffers used alternately by successive loads.
inline constexpr uint32_t kPlModelBufferBytes = 102400;
// Console address of buffer i (0 or 1); 0 when the static region cannot hold them.
uint32_t pl_model_buffer(uint32_t i);
// The buffer the next load builds in.
uint32_t pl_model_buffer_next();

// ---- Character switch and model load.
// Rebuilds the player as character type t (variant v, 16 = the record's): 1 when the player is
// now that character, 0 on failure.
int32_t pl_character_switch(GameObject* player, int32_t type, int32_t variant);
// Rebuilds the player's model and secondary data for character type t: 1, or 0 on failure.
int32_t pl_character_model_load(GameObject* player, int32_t type, int32_t variant,
                                int32_t weapon_kind, int32_t weapon_level, int32_t charge_rank);
// Every valid object of (class, kind) hidden and ended; then its asset set (class, kind, sub, key)
// removed.
void obj_end_kind_and_unbind(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t key, int32_t extra);

// ---- Weapon change and equipment.
void pl_weapon_change_request(GameObject* player, int32_t weapon_kind, int32_t level);
int32_t pl_equipment_setup(GameObject* player, int32_t weapon_kind, int32_t level);
// Charge rank r (16 = the record's) of a player-side character: 1 on success.
int32_t pl_weapon_equip(GameObject* object, int32_t charge_rank);
// Ends the player's child parts: those whose key is not 255, or every one when all is set.
void pl_parts_release(GameObject* player, int32_t all);

// ---- Events.
// Makes the player an event actor; the entry argument has no effect.
void pl_area_enter(GameObject* player, int32_t entry, int32_t keep);

// ---- Appearance.
// The current weapon part (kind = the weapon kind, key 0) among the player's children, or null.
GameObject* pl_weapon_part(GameObject* player);
void pl_weapon_show(GameObject* player, int32_t show);
// Shows (1) or hides (0) the player's weapon, with the event look's own parts.
void pl_weapon_show_ex(GameObject* player, int32_t show);
void pl_weapon_hide(GameObject* player, int32_t hide);
void pl_weapon_power_parts(GameObject* player, int32_t on);
void pl_weapon_power_set(GameObject* player, int32_t on);
// The character's model parts for its type and variant.
void pl_model_groups_set(GameObject* object);
void pl_form_refresh(GameObject* player, int32_t special);
void pl_costume_textures(GameObject* player, int32_t colour_set);

// Helpers the appearance files share: part i of the model shown (clears the hidden flag) or
// hidden; out-of-range parts and a null model change nothing.
void pl_part_show(Model* model, uint32_t i, bool show);
bool pl_in_event();
