// The two light matrices of a model: directions and colours for objects, positions and colours
// for stage models.
#include "game/stage/lighting.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/light.h"
#include "sdk/vu0_math.h"

namespace {

constexpr float kUnlitAmbient = 0.9f;
constexpr float kFadeStart = 0.95f;  // of the range; the light is gone at 1.05
constexpr float kFadeWidth = 0.1f;

struct SlotLight {
  Vec4 direction;
  Vec4 colour;
};

Vec4 colour_of(const LightRecord& l) { return Vec4{l.r, l.g, l.b, l.spare}; }

// Intensity goes into the length of the direction, and the colour stays in its 0-255 scale.
SlotLight directional(const LightRecord& l) {
  SlotLight s;
  Vu0NormalizeVector(s.direction, Vec4{l.x, l.y, l.z, 0.0f});
  Vu0ScaleVector3(s.direction, s.direction, l.intensity);
  s.colour = colour_of(l);
  return s;
}

// Strength is intensity * range / distance, scaling both direction and colour. With intensity 2
// and range 100, a distance of 50 gives 4. At 100 the base value 2 is halved by the fade, 1 - 5 /
// 10, to 1. During an event the fade is skipped.
SlotLight point(const LightRecord& l, const Vec4& p) {
  SlotLight s;
  const Vec4 to{p.x - l.x, p.y - l.y, p.z - l.z, 0.0f};
  const float d = Vu0SqrtAbs(to.x * to.x + to.y * to.y + to.z * to.z);
  // A light exactly at the lit position has no direction: it adds nothing.
  if (!(d > 0.0f)) return s;
  Vu0NormalizeVector(s.direction, to);
  float strength = l.intensity / d * l.range;
  const bool event = state_word_a() & kLightStateAEvent;
  if (!event && d > kFadeStart * l.range)
    strength *= 1.0f - (d - kFadeStart * l.range) / (kFadeWidth * l.range);
  Vu0ScaleVector3(s.direction, s.direction, strength);
  s.colour = Vec4{l.r * strength / 255, l.g * strength / 255, l.b * strength / 255, l.spare};
  return s;
}

// Three black light rows make the directions irrelevant, so only the colour matrix is written.
void write_unlit(Model* model) {
  Mat4 colour;
  Vu0SetMatrixRows(colour, Vec4{}, Vec4{}, Vec4{},
                   Vec4{kUnlitAmbient, kUnlitAmbient, kUnlitAmbient, kUnlitAmbient});
  model_set_light_colour_matrix(model, colour);
}

}  // namespace

// Selection leaves its result in the manager's shared slots, so they must be read before another
// model is selected for. Slots 0 and 1 hold point lights, 2 the zone's directional light and 3 its
// ambient.
void light_apply_to_object(Model* model) {
  if (model == nullptr) return;
  const LightManager& m = g_LightManager;
  // Without a root position there is nowhere to light from: the model is drawn as unlit.
  if ((model->flags & kModelFlagUnlit) || m.current_set == 0 || model->bound_centre == 0) {
    write_unlit(model);
    return;
  }
  const Vec4 p = *emu::to_ptr<Vec4>(model->bound_centre);
  light_select_for_point(p, model->bound_radius);

  SlotLight light[kLightSlots];
  Vec4 ambient{};
  // The kind decides how a slot is read. An empty slot has kind 0 and falls through to the
  // default.
  for (int k = 0; k < kLightSlots; ++k) {
    const LightRecord& l = m.slot[k].light;
    switch (l.kind) {
      case kLightKindZone:
        light[k] = directional(l);
        break;
      case kLightKindPoint:
      case kLightKindDynamic:
        light[k] = point(l, p);
        break;
      case 3:
      case 4:
      case 5:
        ambient = colour_of(l);
        break;
      default:
        break;
    }
  }

  // The point vectors run from the light to the model; negating them makes them point towards the
  // light.
  auto negated = [](const Vec4& v) { return Vec4{-v.x, -v.y, -v.z, -v.w}; };
  Mat4 rows, directions, colours;
  Vu0SetMatrixRows(rows, negated(light[0].direction), negated(light[1].direction),
                   negated(light[2].direction), Vec4{0, 0, 0, 1});
  // Transposing puts each light's direction in its own column, while the colours keep one light
  // per row.
  Vu0TransposeMatrix(directions, rows);
  model_set_light_direction_matrix(model, directions);
  Vu0SetMatrixRows(colours, light[0].colour, light[1].colour, light[2].colour, ambient);
  model_set_light_colour_matrix(model, colours);
}

// With no current set, the count becomes 0 and the model's matrices are left as they were.
uint32_t light_apply_to_model(Model* model) {
  LightManager& m = g_LightManager;
  if (m.current_set == 0 || model == nullptr) {
    m.stage_light_count = 0;
    return 0;
  }
  // The slots are wiped whole because light_rank_reset clears just their kind and flags.
  for (LightSlot& s : m.slot) s = LightSlot{};
  light_select_strongest();

  Mat4 positions{}, colours{};
  uint32_t count = 0;
  for (int i = 0; i < kLightSlots; ++i) {
    const LightRecord& l = m.slot[i].light;
    if (l.kind != kLightKindDynamic) continue;
    // Inverse square of the range: 50 gives 0.0004. A range of 0 or less gives 0 instead of a
    // division by zero.
    const float reach = l.range > 0.0f ? 1.0f / (l.range * l.range) : 0.0f;
    // Light i fills column i here, its x, y, z and reach running down the rows, but row i of the
    // colours.
    positions.row[0][i] = l.x;
    positions.row[1][i] = l.y;
    positions.row[2][i] = l.z;
    positions.row[3][i] = reach;
    colours.row[i] =
        Vec4{l.r * l.intensity / 255, l.g * l.intensity / 255, l.b * l.intensity / 255, l.range};
    ++count;
  }
  model_set_light_colour_matrix(model, colours);
  model_set_light_direction_matrix(model, positions);
  m.stage_light_count = uint8_t(count);
  return count;
}
