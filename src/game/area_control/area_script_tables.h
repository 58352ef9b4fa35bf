#pragma once
// The per-area functions as the layers below the area scripts see them: the tables that name each
// area's script and its trigger set-up, the exit hooks that map triggers call, and the event
// weapon-control word. The scripts sit above everything they call, so they hand their tables
// down once at start-up; until then (and in tests that install none) no area has a function.
// Table words are indices into the installed functions, 0 = none, never code addresses.
#include <cstdint>

using AreaFunction = void (*)();

inline constexpr uint32_t kAreaStages = 15;
inline constexpr uint32_t kAreasPerStage = 256;
inline constexpr uint32_t kAreaTableEntries = kAreaStages * kAreasPerStage;

// Entry stage * 256 + area byte of an AreaCode; kAreaTableEntries for a stage past the tables.
uint32_t area_table_entry(uint16_t area_code);

struct AreaScriptTables {
  const uint32_t* scripts = nullptr;         // kAreaTableEntries words: the area's script
  const uint32_t* trigger_setups = nullptr;  // kAreaTableEntries words: its trigger set-up
  const AreaFunction* functions = nullptr;   // entry 0 is never called
  uint32_t function_count = 0;
};
void area_script_tables_install(const AreaScriptTables& tables);

// The function an index names; null for 0 and for an index past the table.
AreaFunction area_function(uint32_t index);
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
