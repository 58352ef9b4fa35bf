#pragma once
// Object and stage-model lighting: the light manager's lights turned into each model's two
// light matrices for the current frame buffer.
#include <cstdint>

struct Model;
struct Vec4;

// Model flag: the model is not lit (grey ambient, black lights).
inline constexpr uint32_t kModelFlagUnlit = 0x04;

// Lights an object's model: the zone's directional light and ambient, two point lights.
void light_apply_to_object(Model* model);
// Lights a model with up to four dynamic lights flagged for stage models, as positions;
// returns their number (0-4), also kept as the stage light count.
uint32_t light_apply_to_model(Model* model);

// Ranks the lights that reach the position (a sphere of the radius) and fills the four slots.
void light_select_for_point(const Vec4& position, float radius);
// Ranks the dynamic lights flagged for stage models and fills the slots.
void light_select_strongest();

// The ranking: reset to (key, 0) with empty slots; insert keeps falling strengths, and an equal
// strength keeps the earlier light in front.
void light_rank_reset(float key);
void light_rank_insert(const struct LightRecord* light, float key, float strength);
