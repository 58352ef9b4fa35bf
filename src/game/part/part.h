#pragma once
// Attached parts (class 4): weapons, held items, detachable pieces and projectiles. A part hangs
// on an owner in one of its eight child slots, or stands free as its own owner. This is what
// every part shares: creation and linking, the class dispatcher with the default routines, the
// attack and effect windows the kinds open from their owner's motion, child lookup and removal,
// and the handling of parts when an event starts or ends.
#include <cstdint>

#include "base/calc.h"
#include "game/object/attack_record.h"
#include "game/object/game_object.h"

// Part kinds from this one up belong to the second half of the kind table.
inline constexpr uint8_t kPartKindHigh = 112;
// Key bit of part_find and part_remove: any key matches.
inline constexpr uint32_t kPartKeyAny = 0x80;
// Effect state bits.
inline constexpr uint8_t kPartEffectSpawned = 0x1;
inline constexpr uint8_t kPartOwnerBusy = 0x2;
inline constexpr uint8_t kPartForceBusy = 0x8;
// Bit of the companion flag word in the player's character block: high kinds stand still.
inline constexpr uint32_t kCompanionPartsStill = 0x4;
// Actor flag of an owner whose parts' windows stay shut.
inline constexpr uint32_t kActorPartsDisarmed = 0x100;
// Motion flag word bits the default main reads.
inline constexpr uint32_t kMotionAttackWindow = 0x80000000;
inline constexpr uint32_t kMotionEffectWindow = 0x40000000;
// Frame flag marking that an event's end restored a part.
inline constexpr uint32_t kFrameRestored = 0x40000000;
// No water surface under a point.
inline constexpr float kNoWater = -65536.0f;

// Damage percentage by difficulty (0-3) and the player's hit-point band (0-3); bad indices
// are clamped to the table.
uint8_t part_attack_level(uint32_t difficulty, uint32_t hp_band);

// Creation; all give the part or null.
PartObject* part_create(GameObject* owner, uint32_t kind, uint32_t sub, uint32_t texture_area,
                        uint32_t asset_key, uint32_t pool, uint32_t flags);
PartObject* part_spawn(GameObject* spawner, uint32_t kind, uint32_t sub, uint32_t asset_key,
                       uint32_t pool, uint32_t flags);
PartObject* part_create_linked(GameObject* owner, uint32_t kind, uint32_t sub, uint32_t asset_key,
                               uint32_t pool, uint32_t flags);
// record: bytes {class, -, kind, -, sub}.
GameObject* obj_create_from_record(const uint8_t* record);

// Lookup and removal among the owner's child slots.
PartObject* part_find(GameObject* owner, uint32_t kind, uint32_t key);
// 0 when a child was destroyed and its slot cleared; -1 when none matched.
int32_t part_remove(GameObject* owner, uint32_t kind, uint32_t key);
GameObject* obj_child_get(GameObject* owner, uint32_t slot);

// Windows, called by the kinds every frame with the owner's current motion flag word.
bool part_hit_window(PartObject* part, uint32_t flags, uint32_t mask, const AttackRecord* table,
                     uint32_t row_id);
bool part_effect_window(PartObject* part, uint32_t flags, uint32_t mask, uint32_t effect_kind,
                        uint32_t count, uint32_t parameter);
bool part_effect_window2(PartObject* part, uint32_t flags, uint32_t mask, uint32_t key,
                         uint32_t effect_kind, uint32_t parameter);
bool part_owner_busy(PartObject* part);
void part_hit_volumes_update(PartObject* part);

// Routines and hooks.
void part_dispatch(GameObject* object);  // the class-4 dispatcher
void part_init_common(PartObject* part);
void part_routine_default(PartObject* part);  // {init, main, fade, unlink} by the routine byte
void part_routine_main(PartObject* part);
void part_routine_fade(PartObject* part);
void part_routine_unlink(PartObject* part);
void part_hit_detach(GameObject* object);    // release hook when a pool goes under the part
void part_hit_reaction(GameObject* object);  // the hit reaction callback
// Installs the class-4 dispatcher and release hook with the object manager.
void part_class_install();

// Whole-list operations.
void part_end_by_flags(uint32_t mask);
void part_parents_sync_all();   // an event sets up its actors
void part_parents_check_all();  // the event has ended

// Utilities.
void part_model_matrices_update(PartObject* part);
// The floor or water height under point, starting from start; normal (optional) is set
// straight up when something was found.
float obj_floor_height(const Vec4& point, Vec4* normal, float start);

// What the parts read of folders above this one (the game record, the player's character block,
// the water surfaces, the enemies' attack rows) and the player's weapon calls they make; those
// install it. An empty entry reads as: difficulty 1, hit-point band 0, companion flags 0, no
// water (kNoWater), the action code as attack row; no strike handled (0), no powered look (0),
// the common hit reaction kept, no hit-stop last frame and trail type 0.
struct PartWorld {
  uint8_t (*difficulty)();
  uint8_t (*hp_band)();
  uint32_t (*companion_flags)();
  float (*water_level_at)(const Vec4& point);
  // What last frame's strike of the owner's weapon part gives the owner (1 a clean hit), and the
  // weapon's powered look switched with the owner's (1 on).
  int32_t (*weapon_hit_apply)(GameObject* owner, GameObject* part) = nullptr;
  int32_t (*weapon_power_model)(GameObject* owner, GameObject* part) = nullptr;
  // The hit reaction of the player-side weapons: the owner's hit-stop by what they struck.
  void (*weapon_hitstop)(GameObject* part) = nullptr;
  // The owner's hit-stop of last frame and the trail type of its current action.
  uint8_t (*owner_hitstop_prev)(const GameObject* owner) = nullptr;
  uint8_t (*owner_trail_type)(const GameObject* owner) = nullptr;
  // The attack row an owner's running action strikes with; empty: the actor's action code.
  uint8_t (*attack_row)(const GameObject* owner) = nullptr;
  // What the body parts read of a player-side owner (classes 0 and 1): the number of its running
  // action, the side of action 113, its current weapon kind and its low action flag word; empty:
  // 0. And its hit-stop of this frame (empty: the object's own).
  uint8_t (*owner_action_step)(const GameObject* owner) = nullptr;
  uint8_t (*owner_action_side)(const GameObject* owner) = nullptr;
  uint8_t (*owner_weapon)(const GameObject* owner) = nullptr;
  uint32_t (*owner_action_flags)(const GameObject* owner) = nullptr;
  uint8_t (*owner_hitstop)(const GameObject* owner) = nullptr;
  // Sets the player's hit-stop frames.
  void (*player_hitstop_set)(uint8_t frames) = nullptr;
  // The player interaction the sliding wall's volume (kind 0x79) starts when it strikes the
  // player: a number of the player's interaction routines (0 none), and the player services its
  // steps use.
  uint32_t wp79_grab_action = 0;
  void (*player_motion_start)(GameObject* player, uint32_t motion, uint32_t blend) = nullptr;
  void (*player_sound)(GameObject* player, uint32_t sound) = nullptr;
  void (*player_interact_end)(GameObject* player, int32_t next) = nullptr;
  // The charge level of a player-side owner's special (empty: 0).
  int32_t (*owner_charge_level)(GameObject* owner) = nullptr;
  // The area traps: the water splash an enemy of the water areas makes where the geyser's
  // splash volume strikes, and the player's outright death (empty: neither happens).
  void (*splash_effect)(GameObject* part, const Vec4& at) = nullptr;
  void (*player_kill)(GameObject* player) = nullptr;
  // What the type-2 and type-3 characters' guns and blades read of a player-side owner and mark
  // on it: its high action flag word (empty: 0), bits set in its low one, its lock point (with
  // valid_target: only while the lock target is valid; null for none), and what a shot's strike
  // of a stage object counts in the timed challenge (empty: 0).
  uint32_t (*owner_action_flags_hi)(const GameObject* owner) = nullptr;
  void (*owner_action_flags_set)(GameObject* owner, uint32_t bits) = nullptr;
  const Vec4* (*owner_lock_point)(GameObject* owner, bool valid_target) = nullptr;
  int32_t (*weapon_hit_stage_object)(GameObject* part) = nullptr;
  // The player's state class, as the arena boss's blades and whirlwinds read it (empty: 0).
  int32_t (*player_state_class)(GameObject* player) = nullptr;
  // What the bow's arrow reads of a player-side shooter (empty: all 0) and the arrow it spends
  // from the shooter's equipment on release (empty: none is spent).
  struct Shooter {
    uint32_t flags;    // the state flag word: 0x80 the special bow
    uint32_t flags_b;  // the second flag word: 0x4000 shows the nocked arrow
    uint16_t aim_turn_step;
    uint8_t equip_count;  // arrows left of the current equipment item
  };
  Shooter (*shooter)(const GameObject* shooter) = nullptr;
  void (*shooter_spend)(GameObject* shooter) = nullptr;
  // What the arena summoner's parts read: an enemy owner's think sub-mode (empty: 0), and the
  // room left on the player's meter (empty: 0, no room).
  uint8_t (*owner_think_sub)(const GameObject* owner) = nullptr;
  int32_t (*player_meter_left)() = nullptr;
  // What the arena minion's beam reads of its firer: its event bits of this frame and its action
  // countdown (empty: 0).
  uint32_t (*owner_frame_events)(const GameObject* owner) = nullptr;
  uint16_t (*owner_act_countdown)(const GameObject* owner) = nullptr;
};
void part_world_install(const PartWorld& world);
const PartWorld& part_world();
