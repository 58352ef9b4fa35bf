#pragma once
// The application's two window-message callbacks: the input device follows the window's focus,
// and F2 opens the input configuration.
#include <cstdint>

#include "shell/framework_core.h"

// Resets the input device and sets its activity when the window gains or loses the focus, and
// asks it for the input configuration on F2; without an input device nothing happens. Always 0,
// with the framework's own handling left to go on.
intptr_t AppMsgProc(const ShellMessage& message, bool* no_further_processing, void* context);
// The game reads its keys through the input device: nothing to do here.
void AppOnKeyboard(uint32_t virtual_key, bool down, bool alt_down, void* context);
