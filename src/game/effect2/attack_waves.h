#pragma once
// The wave attacks in flight that the enemies' aiming reads: one slot for the player's waves and
// one for its companion's, rewritten by the wave parts every frame they live.
#include <cstdint>

#include "sdk/vu0_types.h"

struct AttackWaveSlot {
  Vec4 position;
  float reach;
  uint8_t source;  // which wave part wrote it
  uint8_t mode;
  int16_t yaw;
};

inline constexpr uint32_t kAttackWaveSlots = 2;
inline constexpr uint32_t kAttackWaveSlotPlayer = 0;
inline constexpr uint32_t kAttackWaveSlotCompanion = 1;

AttackWaveSlot* attack_wave_slots();
// Writes slot `slot` (a bad index writes nothing).
void wave_slot_write(uint32_t slot, uint8_t source, uint8_t mode, int16_t yaw, float reach,
                     const Vec4& position);
