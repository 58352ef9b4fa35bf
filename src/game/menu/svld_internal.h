#pragma once
// What the save and load screens' files share beside svld_screen.h.
#include <cstdint>

#include "game/menu/mc_layer.h"
#include "game/menu/save_load.h"

// The card check's step that waits for the frame and leads to the slot list.
inline constexpr uint8_t kSvldCheckWait = 3;
// The boot card check's question step.
inline constexpr uint8_t kSvldBootQuestion = 5;
// Free units a save file needs.
inline constexpr int32_t kSvldFreeUnitsNeeded = 379;

// Closes the screen (fade out, then its end); the boot goes to its end state.
void svld_close_screen();
void svld_end_screen();
// Stops the sub-state routine and hands the screen to error handler `index`.
void svld_set_error(int16_t index);

namespace svld {

inline SaveLoadRecord& rec() { return g_SaveLoad; }
inline SaveScreenState& scr() { return g_SaveLoad.screen; }
inline int32_t port() { return g_SaveLoad.port; }
inline bool counting() { return g_SaveLoad.countdown != 0; }
// True while card operation `op` runs on the record's port.
inline bool running(int32_t op) { return mc_op_call(op, port(), 0) == 1; }

}  // namespace svld
