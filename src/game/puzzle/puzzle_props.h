#pragma once
// The stage-object props that types 1 and 2 are played on: class-6 objects of one kind, numbered
// from 0, whose routines the handler steps itself every frame.
#include <cstdint>

inline constexpr uint8_t kPropClass = 6;
inline constexpr uint8_t kPropDial = 0, kPropNumberTile = 1;

// Runs the class's routine dispatcher on props 0 to count - 1 of the kind; a missing prop is
// skipped.
void puzzle_props_step(uint8_t kind, uint8_t count);
