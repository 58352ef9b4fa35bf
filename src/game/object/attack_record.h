#pragma once
// One row of a part kind's attack table; a row whose id is 0xff ends the table. 32 bytes.
#include <cstdint>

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
