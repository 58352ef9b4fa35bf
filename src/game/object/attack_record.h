#pragma once
// One row of a part kind's attack table; a row whose id is 0xff ends the table. 32 bytes.
#include <cstdint>

struct GameObject;

struct AttackRecord {
  uint32_t id;         // only the low byte is compared
  uint32_t direction;  // low byte: hit direction 0-9
  int32_t damage;
  uint16_t stun;
  uint16_t recovery;
  uint8_t hit_stop;
  uint8_t param17;
  uint8_t param18;
  uint8_t param19;
  uint32_t param20;
  uint32_t attack_flags;
  uint32_t second_flags;
};
static_assert(sizeof(AttackRecord) == 32);

struct PartObject;

// Attack flags and second flags read when an attack is loaded.
inline constexpr uint32_t kAttackNoPush = 0x20;
inline constexpr uint32_t kAttackKind6 = 0x80;
inline constexpr uint32_t kAttackKind10 = 0x8000100;
inline constexpr uint32_t kAttackGroupB = 0x400000;  // puts volume group bit B on
inline constexpr uint32_t kAttackFirstContact = 0x4000000;
inline constexpr uint32_t kAttackSecondSideA = 0x8000000;  // second flags: volume side bit A
inline constexpr uint8_t kAttackTableEnd = 0xff;

// The player's weapon code scales a weapon part's damage after its row is loaded. The player
// folder builds on this one, so it installs its routine here; none installed, nothing is scaled.
using PartDamageScale = void (*)(GameObject* part);
void attack_set_part_damage_scale(PartDamageScale scale);

// Copies the row of the table whose id byte is id into dest and fits the part's volumes to it
// by its owner's side; 1 when found, 0 when the table (or a null one) ends first.
int32_t part_attack_load(PartObject* part, AttackRecord* dest, const AttackRecord* table,
                         uint32_t id);
