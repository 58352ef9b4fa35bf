#pragma once
// The machine core's defence in area 0xD05 (part kind 0x7a): a controller that runs six strike
// patterns on a grid in front of the core, the strikes that warn and then hit, the pillar that
// hits until the core is destroyed, and the burst that shows the pillar's look without a hit.
#include <array>
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;

inline constexpr int32_t kCoreController = 0, kCoreStrike = 1, kCorePillar = 2, kCoreBurst = 3;

// The controller, its own owner; the part or null.
PartObject* wp7a_spawn_self();
// A part of `variant` at the point that waits `delay` frames; the part or null.
PartObject* wp7a_spawn_at(const Vec4& point, int32_t variant, int32_t delay);
// The kind's routine set.
void wp7a_run(GameObject* part);
// The kind's effect family: the spark fountain, its sparks and the described emitters.
void core_fx_update(EffectInstance* effect);

struct CoreWork {
  Mat4 column_frame;
  uint32_t schedule_row;  // the controller's row of the schedule
  uint16_t row_frames;
  uint16_t warn_frames;
  uint16_t hit_frames;
};
static_assert(sizeof(CoreWork) == kCorePartWork);

// The grid of strike points and the pattern rows: frames, then a delay byte per point (0 no
// strike; n a strike that waits (n - 1) x 60 frames). The last row has frames 0xffff.
inline constexpr uint32_t kStrikePoints = 32;
extern const std::array<Vec4, kStrikePoints> strike_points;
struct StrikeScheduleRow {
  uint16_t frames;
  const uint8_t* delays;
};
extern const StrikeScheduleRow strike_schedule[7];
