#pragma once
// The port's render commands, reached through pseudo-register 100 at their place in the display
// list. Commands 4-12 are served here; 1-3 and 13-16 go to the render manager's device side.
#include <cstdint>

// command: byte 7 of register 100's data; item: console address of the register-100 item, whose
// following item (register 127) carries the two arguments.
void RenderCommand(uint32_t command, uint32_t item);
