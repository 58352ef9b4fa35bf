#pragma once
// What families 16-31 ask of the layers above them (the attached parts and the player's
// character code), installed by the game's start-up. An empty entry answers: no part, weapon
// mode 0, no finisher part, a zero attachment offset and no target, zero attachment vectors, a
// zero timer, zero weapon bytes, a floor straight up, swing index 0, no blade work record,
// clear flag words, no chain, weapon kind 0, no child and no column, no segments, zero joint
// records, a normal straight up and a sound counter of 0.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// What the segmented weapon part (kind 0x19) keeps of one joint: its two state bytes, its
// height and its floor level.
struct SegmentJoint {
  uint8_t state_a = 0, state_b = 0;
  float height = 0.0f, floor = 0.0f;
};

struct Effect2World {
  GameObject* (*part_find)(GameObject* owner, uint32_t kind, uint32_t key) = nullptr;
  // The player's weapon mode (0-2 in use).
  int32_t (*weapon_mode)(GameObject* player) = nullptr;
  // The finisher weapon part against the struck object; the part or null.
  GameObject* (*finisher_part)(GameObject* struck, uint8_t flag) = nullptr;
  // The part's position relative to the joint it hangs on (w = 1).
  Vec4 (*part_offset)(const GameObject* part) = nullptr;
  // The object a weapon part was started for.
  GameObject* (*part_target)(const GameObject* part) = nullptr;
  // The two points of a blade's attachment record, relative to its joint 0 (w = 0).
  void (*part_vectors)(const GameObject* part, Vec4* first, Vec4* second) = nullptr;
  // A weapon part's 16-bit timer.
  uint16_t (*part_timer)(const GameObject* part) = nullptr;
  // The weapon mode byte of a weapon part's work record (low byte) and the byte after it.
  uint16_t (*part_weapon_bytes)(const GameObject* part) = nullptr;
  // The floor normal under a projectile part, from its last floor query.
  Vec4 (*part_floor_normal)(const GameObject* part) = nullptr;
  // The swing index of a weapon part (a row of the swing-direction tables).
  uint8_t (*swing_index)(const GameObject* part) = nullptr;
  // A sword wave in flight: where it is, its velocity and the life it has left; false for any
  // other part.
  bool (*blade_work)(const GameObject* part, Vec4* position, Vec4* velocity,
                     uint16_t* timer) = nullptr;
  // What the families of the chain and blade weapons read of the player: its hit-state flag
  // word, its action flag word, chain 0's first path link (0 without the chain), the start of
  // its weapon action and the kind of its current weapon part.
  uint32_t (*hit_state)(GameObject* player) = nullptr;
  uint32_t (*action_flags)(GameObject* player) = nullptr;
  int32_t (*chain_state)(GameObject* player) = nullptr;
  void (*weapon_action)(GameObject* player) = nullptr;
  uint8_t (*weapon_kind)(GameObject* player) = nullptr;
  // The object in the owner's child slot.
  GameObject* (*child_get)(GameObject* owner, uint32_t slot) = nullptr;
  // The player-side bytes families 29 and 30 read: a character's mode byte, the player's aura
  // colour (0x00BBGGRR), its control byte (bit 0 a companion order runs), its lock-on flags (bit
  // 0 locked) and target, a character's effect-mask word (null without one), the active
  // companion, and the player's state query. Empty: mode 0, black, clear, no target, no mask,
  // no companion, state class 0.
  uint8_t (*mode_byte)(GameObject* character) = nullptr;
  uint32_t (*aura_colour)(GameObject* player) = nullptr;
  uint8_t (*control_byte)(GameObject* player) = nullptr;
  uint32_t (*lockon_flags)(GameObject* player) = nullptr;
  GameObject* (*lock_target)(GameObject* player) = nullptr;
  uint32_t* (*effect_mask)(GameObject* character) = nullptr;
  GameObject* (*companion)() = nullptr;
  int32_t (*state_query)(GameObject* player, int32_t what) = nullptr;
  // The damage column that stands in front of a struck object, and the one that hangs down from
  // a point; the part or null.
  GameObject* (*column_for)(GameObject* object) = nullptr;
  GameObject* (*column_at)(const Vec4& point) = nullptr;
  // The segmented part's work record: its node count, joint j's bytes and floats, normal vector
  // n of its list, and its 16-bit sound counter.
  uint8_t (*segment_nodes)(const GameObject* part) = nullptr;
  SegmentJoint (*segment_joint)(const GameObject* part, uint32_t joint) = nullptr;
  Vec4 (*segment_normal)(const GameObject* part, uint32_t n) = nullptr;
  uint16_t (*segment_sound)(const GameObject* part) = nullptr;
};
void effect2_world_install(const Effect2World& world);
const Effect2World& effect2_world();

namespace fx2 {
GameObject* part_find(GameObject* owner, uint32_t kind, uint32_t key);
// The player's (or that character's) weapon mode, clamped to the modes the tables have rows for
// (0-2).
uint8_t weapon_mode();
uint8_t weapon_mode(GameObject* character);
GameObject* finisher_part(GameObject* struck, uint8_t flag);
Vec4 part_offset(const GameObject* part);
GameObject* part_target(const GameObject* part);
void part_vectors(const GameObject* part, Vec4* first, Vec4* second);
uint16_t part_timer(const GameObject* part);
uint16_t part_weapon_bytes(const GameObject* part);
Vec4 part_floor_normal(const GameObject* part);
uint8_t swing_index(const GameObject* part);
// The (x, y) angles of a flash ring the part throws: the row of the swing-direction table its
// swing index names; the first row past the table (reported once).
struct SwingDirection {
  int16_t x, y;
};
SwingDirection swing_direction(const GameObject* part);
// The blade's timer, 0 for a part without a work record.
uint16_t blade_timer(const GameObject* part);
// The blade's position and velocity; the part's own position and no velocity without a record.
void blade_motion(const GameObject* part, Vec4* position, Vec4* velocity);
uint32_t hit_state(GameObject* player);
uint32_t action_flags(GameObject* player);
int32_t chain_state(GameObject* player);
void weapon_action(GameObject* player);
uint8_t weapon_kind(GameObject* player);
GameObject* child_get(GameObject* owner, uint32_t slot);
// The player's current weapon part (the part of its weapon kind, key 0), or null.
GameObject* weapon_part(GameObject* player);
// The joint of the chain part that chain 0 reaches: the player's first path link, or the part's
// last joint when the link reaches further (reported once).
uint32_t chain_tip(GameObject* player, const GameObject* chain);
uint8_t raw_mode_byte(GameObject* character);
uint32_t aura_colour();
uint8_t control_byte();
uint32_t lockon_flags();
GameObject* lock_target();
// The character's effect-mask word, or null.
uint32_t* effect_mask(GameObject* character);
GameObject* companion();
int32_t state_query(int32_t what);
GameObject* column_for(GameObject* object);
GameObject* column_at(const Vec4& point);
uint8_t segment_nodes(const GameObject* part);
SegmentJoint segment_joint(const GameObject* part, uint32_t joint);
Vec4 segment_normal(const GameObject* part, uint32_t n);
uint16_t segment_sound(const GameObject* part);
}  // namespace fx2
