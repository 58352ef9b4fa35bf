/*
 * Holds the wave slots in one static array; wave_slot_write replaces a whole slot, and readers get
 * the array itself, where values stay until the next write.
 */
#include "game/effect2/attack_waves.h"

#include "diag/dbg_output.h"

namespace {
AttackWaveSlot g_slots[kAttackWaveSlots];
}

AttackWaveSlot* attack_wave_slots() { return g_slots; }

void wave_slot_write(uint32_t slot, uint8_t source, uint8_t mode, int16_t yaw, float reach,
                     const Vec4& position) {
  if (slot >= kAttackWaveSlots) {
    DbgReportOnce("game\\effect2\\attack_waves", __LINE__);
    return;
  }
  AttackWaveSlot& s = g_slots[slot];
  s.position = position;
  s.reach = reach;
  s.source = source;
  s.mode = mode;
  s.yaw = yaw;
}
