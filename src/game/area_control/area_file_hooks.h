#pragma once
// The areas whose data file depends on game progress: during the resource reset of an area load
// the current area's hook may overwrite the area's entry of the area file table, so the load
// that follows reads the chosen version.
#include <cstdint>

struct AreaState;

inline constexpr uint32_t kAreaFileHookStages = 15;
inline constexpr uint32_t kAreaFileHooksPerStage = 144;

using AreaFileHook = void (*)(const AreaState& area, uint16_t* file_number);

// The hook of an AreaCode; null when it has none, and for stage 15 and area bytes of 144 and
// above, which lie outside the table.
AreaFileHook area_file_hook_of(uint16_t area_code);

// Runs the current area's hook on the area's file number (nothing when either is missing).
void area_load_hook(AreaState* area, uint16_t* file_number);
