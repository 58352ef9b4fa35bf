#pragma once
// The weapon glow and the blade trails of the 'T' event of room 0x204, each filled from a form
// so that a later room makes the same effects with values of its own.
#include <cstdint>

struct ControllerState;
struct EffectInstance;
struct GameObject;

// The glow (a family-31 effect drawn by the family's kind dispatch) owned by a character.
struct AscrGlowForm {
  uint32_t colour;
  uint16_t scale;
  uint8_t bytes[4];  // parameter bytes 0-3
};
inline constexpr AscrGlowForm kT204aGlow = {0x7f706c70, 0x700, {6, 1, 0x7f, 0}};
void ascr_204_glow_setup(EffectInstance* e, GameObject* owner, const AscrGlowForm& form);

// A trail along a weapon part: two points (x, y, z, 1) of a row table in the part's space.
struct AscrTrailForm {
  uint32_t colour;
  uint16_t scale;
  int16_t depth_bias;
  float width, fade;  // floats 8 and 12
  uint16_t length;    // halfword 16
  uint8_t life;       // byte 18
};
inline constexpr AscrTrailForm kT204aTrail = {0x1a2626, 176, -40, 3.0f, 2.0f, 55, 40};
// `rows` is the console address of the part's row table.
void ascr_204_trail_setup(EffectInstance* e, GameObject* part, uint8_t side, uint32_t rows,
                          const AscrTrailForm& form);

// Steps 0 and 1 of the events in which the player's weapon glows: step 0 makes the glow (`id`,
// event effects) on the player at once, step 1 waits for `frame` and starts the player's effect
// set `type` for 30 frames. True from step 2 on, when the event's own steps follow.
bool ascr_glow_opening(ControllerState* state, GameObject* player, uint32_t id, uint16_t frame,
                       int8_t type);
