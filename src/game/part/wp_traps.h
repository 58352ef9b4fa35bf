#pragma once
// The area traps of the first three kinds: the geyser's splash volume (part kind 0x72) with the
// geyser effects, the lightning strike (0x75) and the advancing wall (0x77); their makers are in
// wp73_wp75.h (the core strikes, 0x7a, have wp7a_core.h, the arrows, 0x7e, wp7e_area_spawn.h).
// A kind's timer0 is the record's fade word, the counter the fade routine takes over at the end.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;

void wp72_run(GameObject* part);
void wp75_run(GameObject* part);
void wp77_run(GameObject* part);

// The geyser's effect family: one update for every kind, chosen by the kind byte of the id.
void geyser_fx_update(EffectInstance* effect);
// What a geyser effect keeps in its parameter bytes.
struct GeyserFx {
  float strength;
  float v, g;  // the arc's speed and drop
  float gravity;
  int16_t yaw;
  uint16_t width;
  int16_t count;
  uint8_t step;
  uint8_t frames;
  uint8_t cooldown, repeat, buildup;
  uint8_t index;
  uint8_t life;
  uint8_t watered;  // the arc has met the water
};
static_assert(sizeof(GeyserFx) <= sizeof(EffectInstance::parameters));
GeyserFx& geyser_fx(EffectInstance* effect);

// The splash volume's work area.
struct SplashWork {
  Mat4 frame;
  int32_t splash_age;
};

// The lightning's effect family, and the strike's work area.
void lightning_fx_update(EffectInstance* effect);
struct StrikeWork {
  Mat4 strike_frame;
  Vec4 strike_top;
};

// The wall's work area and its effect family (the dust).
void wall_dust_update(EffectInstance* effect);
struct WallWork {
  Mat4 wall_frame;
  int32_t rumble_count;
  int32_t rumble_frames;
  int32_t rumble_angle;
  uint8_t rumble_row;
  float wall_speed;
  int32_t unused_speed;
};

static_assert(sizeof(SplashWork) == kSplashPartWork);
static_assert(sizeof(StrikeWork) == kStrikePartWork);
static_assert(sizeof(WallWork) == kWallPartWork);
