#pragma once
// The area scripts' own tables: every per-area function by index, the script and trigger set-up
// of each area, and their hand-over to the layers that call them (once, from start-up).
#include <array>
#include <cstdint>

#include "game/area_control/area_script_tables.h"

// Indices of the area functions (scripts, trigger set-ups, exit hooks); 0 names none.
enum AreaFunctionIndex : uint32_t {
  kAreaFunctionNone = 0,
  kAscr000Main,
  kAscr001Main,
  kAscr001Triggers,
  kAscr005Main,
  kAscr00dMain,
  kAscr00eMain,
  kAscr014Main,
  kAscr081Main,
  kAreaFunctionCount
};

extern const AreaFunction AreaFunctionTable[kAreaFunctionCount];
// By area table entry (stage * 256 + area byte).
using AreaTable = std::array<uint32_t, kAreaTableEntries>;
extern const AreaTable AreaScriptTable;
extern const AreaTable AreaTriggerSetupTable;

// Hands the tables, the controller and frame-hook functions and the stage callbacks to the
// layers that call them.
void area_scripts_install();
