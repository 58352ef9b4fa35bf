#pragma once
// The three-gate hall's room as areas 0x701 and 0x711 both build it: its stage objects, view,
// water surface, placed effect and the collision-group rows of its gates.
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_placed_list.h"
#include "game/object/collision_group.h"
#include "game/trigger/triggers.h"

namespace gate_hall {

// Positions and keys are ours.
inline constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 91, 0, 0, 1, {}, 3072, 1891.5f, 445.7f, 1500},
    {0, 5, 92, 0, 0, 1, {}, 1024, 1108.5f, 445.7f, 1500},
    {0, 5, 93, 0, 0, 1, {}, 0, 1500, 445.7f, 1108.5f},
    {0, 5, 94, 0, 0, 1, {}, 3072, 2409.3f, 170.5f, 1500},
    {0, 5, 94, 0, 1, 1, {}, 1024, 590.7f, 170.5f, 1500},
    {0, 5, 94, 0, 2, 1, {}, 0, 1500, 170.5f, 590.7f},
    {0, 5, 86, 0, 0, 1, {}, 0, 1500, 218, 1900},
    {0, 5, 40, 0, 0, 1, {}, 0, 1700, 218, 1700},
    {0, 5, 69, 0, 0, 1, {}, 1024, 700, 140, 1520},
    {-1},
};
// Ours.
inline constexpr TriggerView kView = {{1500, 700, 2600}, 0xf80, 0x800, 0, {}, 430.3f};
inline constexpr WaterSurface kWaters[] = {
    ascr_water_record(2, 0, 550, 130, 550, 2450, 130, 2450, 128, 128, 0.4f, -8, 0, 0.994f, 768,
                      0.01f),
    WaterSurface{}};
inline constexpr PlacedEffectRecord kPlaced[] = {{0x070b0001, 1773, 208, 2299, {}},
                                                 {0xff, 0, 0, 0, {}}};

// Rows 0-2 shut groups 0-2 (end value 2), rows 3-5 open them (end value 1).
inline constexpr uint16_t kShutEnd = 2, kOpenEnd = 1;
inline constexpr CollisionGroupRequest kGroupRows[] = {
    {0, 1, {}, kShutEnd, {}, {}, {}}, {1, 1, {}, kShutEnd, {}, {}, {}},
    {2, 1, {}, kShutEnd, {}, {}, {}}, {0, 1, {}, kOpenEnd, {}, {}, {}},
    {1, 1, {}, kOpenEnd, {}, {}, {}}, {2, 1, {}, kOpenEnd, {}, {}, {}},
};

}  // namespace gate_hall
