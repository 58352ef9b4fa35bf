#pragma once
// Helpers of the window-procedure tests: a message sent as the port posts it, current device
// settings that say windowed or full screen without a device, and a key event as SDL delivers it.
#include <SDL.h>

#include <memory>
#include <optional>

#include "shell/device_settings.h"
#include "shell/framework_core.h"

namespace test {

inline std::optional<intptr_t> send_message(ShellMsg msg, uint32_t wparam = 0) {
  ShellMessage m;
  m.msg = msg;
  m.wparam = wparam;
  return ShellWndProc(m);
}

inline void set_windowed(bool windowed) {
  ShellGetState().current_settings = std::make_unique<ShellDeviceSettings>();
  ShellGetState().current_settings->pp.windowed = windowed;
}

inline SDL_Event key_event(SDL_Keycode sym, uint16_t mod, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

}  // namespace test
