#pragma once
// What the area control's files share.
#include <cstdint>

// End mode words of the group-20 request: 1 switches the group on, 2 off.
inline constexpr uint16_t kGroup20On = 1;
inline constexpr uint16_t kGroup20Off = 2;

// Hands collision-group movement the fixed request for group 20: one frame, no turn, from the
// origin to the origin, with the given end mode.
void area_group20_request(uint16_t end_mode);
// Calls the area's script when it has one.
void area_run_script(uint16_t area_code);
inline uint32_t area_stage_nibble(uint16_t code) { return (code >> 8) & 0xF; }
