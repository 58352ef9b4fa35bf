#pragma once
// What the per-area scripts own and hand over: the tables that name each area's script and its
// trigger set-up, the exit hooks that map triggers call, the event weapon-control word and a
// shared maths helper. Table words are indices into the area functions, 0 = none, never code
// addresses.
#include <cstdint>

using AreaFunction = void (*)();

// Indices of the area functions; 0 names none. The scripts append theirs before the count.
enum AreaFunctionIndex : uint32_t { kAreaFunctionNone = 0, kAreaFunctionCount };

// The function an index names; null for 0 and for an index past the table.
AreaFunction area_function(uint32_t index);

inline constexpr uint32_t kAreaStages = 15;
inline constexpr uint32_t kAreasPerStage = 256;
inline constexpr uint32_t kAreaTableEntries = kAreaStages * kAreasPerStage;

// Entry stage * 256 + area byte of an AreaCode; kAreaTableEntries for a stage past the tables.
uint32_t area_table_entry(uint16_t area_code);

// The area scripts (called at area start and once per in-area frame) and the trigger set-ups
// (called by the event layer's area reset). No area has either yet.
extern const uint32_t AreaScriptTable[kAreaTableEntries];
extern const uint32_t AreaTriggerSetupTable[kAreaTableEntries];

// The index of an area's script or trigger set-up; 0 for none and for a code past the tables.
uint32_t area_script_of(uint16_t area_code);
uint32_t area_trigger_setup_of(uint16_t area_code);

// An exit hook table: entry n is called by map trigger type 13 with P0 = n. The area state
// points to the current script's table; this one, with no hooks, serves areas without.
inline constexpr uint32_t kAreaExitHooks = 16;
struct AreaExitHookTable {
  uint32_t hooks[kAreaExitHooks];
};
extern const AreaExitHookTable kNoExitHooks;

// The event weapon-control word: map trigger type 21 sets it to 3 and back to 0.
extern uint32_t EventWeaponControl;

float ascr_fabs(float value);
