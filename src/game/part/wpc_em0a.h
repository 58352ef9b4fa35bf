#pragma once
// The weapons of the blade fighter (enemy kind 0x0a): the morphing main weapon (kind 0xc4), the
// segmented second weapon that extends, retracts and can be thrown (kind 0xc5), and the blast
// (kind 0xc6) with its explosion effects.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;
struct EffectInstance;

// The second weapon's phase counters, and the blast's frames.
struct SegmentWork {
  uint16_t timer0, timer1;
};
struct BlastWork {
  Mat4 frame[16];  // row 3 of the first is the blast's centre
  uint16_t timer0;
  float ground;
};

void wpc4_run(GameObject* part);
void wpc5_run(GameObject* part);
void wpc6_run(GameObject* part);

// The main weapon's second shape: its volume longer and its trail edge moved.
void wpc4_hit_volume_set(GameObject* part);
// The actor's kind-0xc5 weapon (key 0) extends from its start: all segments at once for 0, else
// one more every `value` frames. The weapon, or null (nothing done) when the actor carries none.
GameObject* wpc5_set_timer(GameObject* actor, int32_t value);
// The blast set's effect update.
void wpc6fx_update(EffectInstance* effect);
