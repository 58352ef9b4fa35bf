#include "game/area/area_scripts.h"
#include "game/area/ascr_stage0.h"
#include "game/event/event_controllers.h"
#include "game/stage/scene.h"

namespace {

struct AreaBinding {
  uint16_t area;
  uint32_t function;
};

constexpr AreaBinding kScripts[] = {
    {0x000, kAscr000Main}, {0x001, kAscr001Main}, {0x005, kAscr005Main}, {0x00d, kAscr00dMain},
    {0x00e, kAscr00eMain}, {0x014, kAscr014Main}, {0x081, kAscr081Main},
};
constexpr AreaBinding kTriggerSetups[] = {
    {0x001, kAscr001Triggers},
};

template <size_t N>
constexpr AreaTable by_area(const AreaBinding (&bindings)[N]) {
  AreaTable table{};
  for (const AreaBinding& b : bindings) table[(b.area >> 8) * kAreasPerStage + (b.area & 0xff)] = b.function;
  return table;
}

// The controllers and frame hooks the areas' descriptor lists name; entry 0 is never called.
constexpr EventControllerFn kControllers[] = {nullptr};
constexpr EventFrameHookFn kFrameHooks[] = {nullptr};

}  // namespace

const AreaFunction AreaFunctionTable[kAreaFunctionCount] = {
    nullptr,        ascr_000_main,     ascr_001_main, ascr_001_triggers, ascr_005_main,
    ascr_00d_main, ascr_00e_main,     ascr_014_main, ascr_081_main,
};

const AreaTable AreaScriptTable = by_area(kScripts);
const AreaTable AreaTriggerSetupTable = by_area(kTriggerSetups);

void area_scripts_install() {
  area_script_tables_install(
      {AreaScriptTable.data(), AreaTriggerSetupTable.data(), AreaFunctionTable, kAreaFunctionCount});
  event_code_table_install(
      {kControllers, uint32_t(std::size(kControllers)), kFrameHooks, uint32_t(std::size(kFrameHooks))});
}

// The scene keeps one entry per function, so asking again gives the same index.
uint32_t ascr_stage_filter_index(int32_t (*filter)(uint32_t, uint32_t, uint32_t)) {
  return scrfx_callback_register(filter);
}
