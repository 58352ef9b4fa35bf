#include <cmath>

#include "game/area/area_scripts.h"

namespace {
constexpr AreaFunction kFunctions[kAreaFunctionCount] = {nullptr};

uint32_t lookup(const uint32_t* table, uint16_t area_code) {
  uint32_t entry = area_table_entry(area_code);
  return entry < kAreaTableEntries ? table[entry] : 0;
}
}  // namespace

AreaFunction area_function(uint32_t index) {
  return index < kAreaFunctionCount ? kFunctions[index] : nullptr;
}

uint32_t area_table_entry(uint16_t area_code) {
  uint32_t stage = area_code >> 8;
  return stage < kAreaStages ? stage * kAreasPerStage + (area_code & 0xff) : kAreaTableEntries;
}

const uint32_t AreaScriptTable[kAreaTableEntries] = {};
const uint32_t AreaTriggerSetupTable[kAreaTableEntries] = {};

uint32_t area_script_of(uint16_t area_code) { return lookup(AreaScriptTable, area_code); }
uint32_t area_trigger_setup_of(uint16_t area_code) {
  return lookup(AreaTriggerSetupTable, area_code);
}

const AreaExitHookTable kNoExitHooks = {};
uint32_t EventWeaponControl = 0;

float ascr_fabs(float value) { return std::fabs(value); }
