#pragma once
// em27 (kind code 0x27): a stationary spout that sprays drops and three falling streams when the
// player comes near; it takes no hits. Its trail emitter serves two weapon kinds as well.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm27Kind = 0x27;

// The effect kinds (the EffectId's top byte) of em27's own-update effects.
enum Em27FxKind : uint8_t {
  kEm27Drop = 0,
  kEm27Splash = 1,
  kEm27Stream = 2,
  kEm27Ripple = 3,
  kEm27Spout = 5,
  kEm27Trail = 6,
  kEm27Sparkle = 7,
};
inline constexpr uint32_t kEm27SpoutDrops = 125, kEm27SpoutStreams = 3;

// The fields of an em27 effect in the instance's parameter block.
struct Em27FxFields {
  uint8_t phase;
  uint8_t flag_byte;  // streams: cleared at creation
  uint8_t blink;      // sparkles: 0 fades every 2 frames, 1 every 3
  uint8_t max_alpha;
  int16_t counter;
  uint16_t count;  // drops: the spout's count when made; the spout: drops left
  float ground;    // -1.0 until a stream finds the ground under it
  float scale;
  uint8_t streams;  // the spout: streams left
  uint8_t hold;     // ripples: the fade-out length
  uint8_t pad[2];
};
Em27FxFields& em27_fx_fields(EffectInstance* effect);

void em27_init(GameObject* enemy);
void em27_main(GameObject* enemy);
void em27_draw(GameObject* enemy);
void em27_think_idle(GameObject* enemy);
void em27_think(GameObject* enemy);
void em27_wake(GameObject* enemy);
void em27_wait_near(GameObject* enemy);
void em27_choose(GameObject* enemy);
void em27_act_idle(GameObject* enemy);
void em27_act_spout(GameObject* enemy);
// The spout emitter at model joint 2 and the part of kind 0xde.
void em27_spout_fx(GameObject* enemy);
// Every em27 effect's update: the routine of the effect id's kind byte.
void em27_fx_update(EffectInstance* effect);

// The trail emitter (effect 0x06ff0000 in category 0x400) at the position, following the owner's
// movement for 24 frames; nothing when the effect pool is empty. Also used by the weapon parts of
// kinds 0x72 and 0xde.
EffectInstance* em27_spawn_effect(GameObject* owner, const Vec4& position);
