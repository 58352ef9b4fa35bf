/*
 * Turns an area code into a function index through the installed tables, and an index into a
 * function.
 */
#include "game/area_control/area_script_tables.h"

namespace {

AreaScriptTables g_tables;

uint32_t lookup(const uint32_t* table, uint16_t area_code) {
  const uint32_t entry = area_table_entry(area_code);
  return table && entry < kAreaTableEntries ? table[entry] : 0;
}

}  // namespace

uint32_t area_table_entry(uint16_t area_code) {
  const uint32_t stage = area_code >> 8;
  // 0xD05 gives 13 * 256 + 5 = 3333; 0xF00 gives 3840, which lookup rejects.
  return stage < kAreaStages ? stage * kAreasPerStage + (area_code & 0xff) : kAreaTableEntries;
}

// Copies the pointers only, so the arrays must stay alive afterwards.
void area_script_tables_install(const AreaScriptTables& tables) { g_tables = tables; }

AreaFunction area_function(uint32_t index) {
  if (index == 0 || index >= g_tables.function_count || !g_tables.functions) return nullptr;
  return g_tables.functions[index];
}

uint32_t area_script_of(uint16_t area_code) { return lookup(g_tables.scripts, area_code); }
uint32_t area_trigger_setup_of(uint16_t area_code) {
  return lookup(g_tables.trigger_setups, area_code);
}

const AreaExitHookTable kNoExitHooks = {};
uint32_t EventWeaponControl = 0;
