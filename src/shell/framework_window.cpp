#include <SDL.h>

#include <cmath>

#include "shell/device_settings.h"
#include "shell/framework_core.h"
#include "shell/framework_main_loop.h"

namespace {

bool full_screen() {
  const ShellState& s = ShellGetState();
  return s.current_settings && !s.current_settings->pp.windowed;
}

void release_cursor_clip() {
  ShellState& s = ShellGetState();
  if (s.window) SDL_SetWindowGrab(s.window, SDL_FALSE);
}

void window_checks() {
  ShellCheckForWindowSizeChange();
  ShellCheckForWindowChangingMonitors();
}

void on_size(const ShellMessage& m) {
  ShellState& s = ShellGetState();
  if (m.wparam == kSizeMinimized) {
    if (s.clip_cursor_when_full_screen && full_screen()) release_cursor_clip();
    ShellPause(true, true);
    s.minimized = true;
    s.maximized = false;
    return;
  }
  // A minimise that arrives as a restore has an empty client area.
  if (m.client_height == 0) return;
  if (m.wparam == kSizeMaximized) {
    if (s.minimized) ShellPause(false, false);
    s.minimized = false;
    s.maximized = true;
    window_checks();
  } else if (m.wparam == kSizeRestored) {
    if (s.maximized) {
      s.maximized = false;
      window_checks();
    } else if (s.minimized) {
      ShellPause(false, false);
      s.minimized = false;
      window_checks();
    } else if (!s.inside_size_move) {
      window_checks();
    }
  }
}

void on_activate(bool activating) {
  ShellState& s = ShellGetState();
  if (activating && !s.active) {
    s.active = true;
    if (full_screen() && s.show_cursor_when_full_screen) ShellSetupCursor();
    if (s.minimized_while_full_screen) {
      ShellPause(false, false);
      s.minimized_while_full_screen = false;
    }
    ShellAllowShortcutKeys(full_screen() ? s.allow_shortcut_keys_when_full_screen
                                         : s.allow_shortcut_keys_when_windowed);
  } else if (!activating && s.active) {
    s.active = false;
    // Behind other windows the windowed game keeps running.
    if (full_screen()) {
      release_cursor_clip();
      ShellPause(true, true);
      s.minimized_while_full_screen = true;
    }
    ShellAllowShortcutKeys(true);
  }
}

bool is_key(ShellMsg msg) {
  return msg == ShellMsg::KeyDown || msg == ShellMsg::KeyUp || msg == ShellMsg::SysKeyDown ||
         msg == ShellMsg::SysKeyUp;
}

bool is_mouse(ShellMsg msg) {
  return msg == ShellMsg::MouseButtonDown || msg == ShellMsg::MouseButtonUp ||
         msg == ShellMsg::MouseWheel || msg == ShellMsg::MouseMove;
}

void on_key(const ShellMessage& m) {
  ShellState& s = ShellGetState();
  const bool down = m.msg == ShellMsg::KeyDown || m.msg == ShellMsg::SysKeyDown;
  s.key_state[m.wparam & 0xFF] = down;
  const auto cb = s.callbacks.keyboard;
  if (cb.fn) cb.fn(m.wparam, down, m.alt, cb.context);
}

void on_mouse(const ShellMessage& m) {
  ShellState& s = ShellGetState();
  const bool left = m.wparam & mk::kLButton, middle = m.wparam & mk::kMButton,
             right = m.wparam & mk::kRButton, x1 = m.wparam & mk::kXButton1,
             x2 = m.wparam & mk::kXButton2;
  s.mouse_buttons = {left, middle, right, x1, x2};
  const auto cb = s.callbacks.mouse;
  if (cb.fn) cb.fn(left, right, middle, x1, x2, m.wheel_delta, m.x, m.y, cb.context);
}

// Shown only while rendering is paused: the game's frames do not run then, so the picture is
// drawn and shown here, also when the game marked its last frame as skipped.
void on_paint() {
  ShellState& s = ShellGetState();
  gpu::Device* device = ShellGetDevice();
  if (!device || !ShellIsRenderingPaused() || !s.device_objects_created || !s.device_objects_reset)
    return;
  const auto cb = s.callbacks.frame_render;
  if (cb.fn) cb.fn(device, s.time, s.elapsed_time, cb.context);
  // The callback may have shut the framework down.
  device = ShellGetDevice();
  if (device) ShellPresent(device);
}

bool presents_into(SDL_Window* window) {
  gpu::Device* device = ShellGetDevice();
  return device && device->present_params().window == window;
}

void on_close() {
  ShellState& s = ShellGetState();
  SDL_Window* window = s.window;
  if (!window) return;
  // Destruction tells the window first, as the window system does.
  ShellMessage destroy;
  destroy.msg = ShellMsg::Destroy;
  ShellWndProc(destroy);
  s.window = nullptr;
  // A device presents into the window until it is released (a frame may even be under way), so
  // the window only disappears from the screen until then.
  SDL_HideWindow(window);
  ShellDestroyClosedWindow();  // one closed before whose device has gone since
  if (presents_into(window))
    s.closed_window = window;
  else
    SDL_DestroyWindow(window);
}

// Full screen, the window may not be moved, sized or maximised, the system menu does not open
// on Alt, and the monitor is not powered down. SDL reports none of these commands: its full-screen
// window has no title bar or menu for them, and SDL keeps the screen saver off itself.
bool refused_in_full_screen(uint32_t command) {
  switch (command & 0xFFF0) {
    case sc::kSize:
    case sc::kMove:
    case sc::kMaximize:
    case sc::kKeyMenu:
    case sc::kMonitorPower:
      return true;
    default:
      return false;
  }
}

uint32_t mouse_flags(uint32_t sdl_buttons) {
  uint32_t f = 0;
  if (sdl_buttons & SDL_BUTTON_LMASK) f |= mk::kLButton;
  if (sdl_buttons & SDL_BUTTON_MMASK) f |= mk::kMButton;
  if (sdl_buttons & SDL_BUTTON_RMASK) f |= mk::kRButton;
  if (sdl_buttons & SDL_BUTTON_X1MASK) f |= mk::kXButton1;
  if (sdl_buttons & SDL_BUTTON_X2MASK) f |= mk::kXButton2;
  return f;
}

}  // namespace

void ShellSetupCursor() {
  ShellState& s = ShellGetState();
  if (!s.window) return;
  if (!full_screen()) {
    release_cursor_clip();
    return;
  }
  // The device draws no cursor of its own: the system cursor is shown over the full-screen
  // window and kept inside it.
  SDL_ShowCursor(SDL_ENABLE);
  SDL_SetWindowGrab(s.window, SDL_TRUE);
}

void ShellDestroyClosedWindow() {
  ShellState& s = ShellGetState();
  if (!s.closed_window || presents_into(s.closed_window)) return;
  SDL_DestroyWindow(s.closed_window);
  s.closed_window = nullptr;
}

uint32_t ShellVirtualKey(int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + uint32_t(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + uint32_t(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + uint32_t(key - SDLK_F1);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return vk::kReturn;
    case SDLK_ESCAPE:
      return vk::kEscape;
    case SDLK_BACKSPACE:
      return vk::kBack;
    case SDLK_TAB:
      return vk::kTab;
    case SDLK_SPACE:
      return vk::kSpace;
    case SDLK_PAUSE:
      return vk::kPause;
    case SDLK_LEFT:
      return vk::kLeft;
    case SDLK_UP:
      return vk::kUp;
    case SDLK_RIGHT:
      return vk::kRight;
    case SDLK_DOWN:
      return vk::kDown;
    default:
      return 0;
  }
}

std::optional<ShellMessage> ShellTranslateEvent(const SDL_Event& e) {
  ShellMessage m;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      m.wparam = ShellVirtualKey(e.key.keysym.sym);
      if (m.wparam == 0) return std::nullopt;  // no key of the framework's or the game's
      m.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // Keys pressed with Alt held, and F10, are system keys.
      const bool sys = m.alt || m.wparam == vk::kF10;
      m.msg = sys ? (down ? ShellMsg::SysKeyDown : ShellMsg::SysKeyUp)
                  : (down ? ShellMsg::KeyDown : ShellMsg::KeyUp);
      return m;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      m.msg = down ? ShellMsg::MouseButtonDown : ShellMsg::MouseButtonUp;
      // The event names only the button that changed; the others are as SDL holds them now.
      uint32_t held = SDL_GetMouseState(nullptr, nullptr);
      const uint32_t changed = SDL_BUTTON(e.button.button);
      held = down ? held | changed : held & ~changed;
      m.wparam = mouse_flags(held);
      m.x = e.button.x;
      m.y = e.button.y;
      return m;
    }
    case SDL_MOUSEWHEEL: {
      m.msg = ShellMsg::MouseWheel;
      m.wparam = mouse_flags(SDL_GetMouseState(nullptr, nullptr));
      const float notches =
          e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
      m.wheel_delta = int32_t(std::lround(notches * float(kWheelDelta)));
      m.x = e.wheel.mouseX;
      m.y = e.wheel.mouseY;
      return m;
    }
    case SDL_MOUSEMOTION:
      m.msg = ShellMsg::MouseMove;
      m.wparam = mouse_flags(e.motion.state);
      m.x = e.motion.x;
      m.y = e.motion.y;
      return m;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          m.msg = ShellMsg::Size;
          m.wparam = kSizeMinimized;
          return m;
        case SDL_WINDOWEVENT_MAXIMIZED:
          m.msg = ShellMsg::Size;
          m.wparam = kSizeMaximized;
          return m;
        case SDL_WINDOWEVENT_RESTORED:
          m.msg = ShellMsg::Size;
          m.wparam = kSizeRestored;
          return m;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // A new size of the restored window; minimising and maximising have their own events.
          SDL_Window* w = SDL_GetWindowFromID(e.window.windowID);
          if (w && (SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
            return std::nullopt;
          m.msg = ShellMsg::Size;
          m.wparam = kSizeRestored;
          m.client_height = e.window.data2;
          return m;
        }
        // SDL_WINDOWEVENT_RESIZED is not taken: an outside resize comes as SIZE_CHANGED as
        // well, which carries it.
        case SDL_WINDOWEVENT_MOVED:
#if SDL_VERSION_ATLEAST(2, 0, 18)
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
#endif
          // SDL tells of a move once it happened, not of the loop of a drag around it.
          m.msg = ShellMsg::Move;
          return m;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          m.msg = ShellMsg::ActivateApp;
          m.wparam = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          return m;
        case SDL_WINDOWEVENT_EXPOSED:
          m.msg = ShellMsg::Paint;
          return m;
        case SDL_WINDOWEVENT_CLOSE:
          m.msg = ShellMsg::Close;
          return m;
        default:
          return std::nullopt;
      }
    case SDL_DISPLAYEVENT:
      switch (e.display.event) {
        case SDL_DISPLAYEVENT_ORIENTATION:
#if SDL_VERSION_ATLEAST(2, 0, 14)
        case SDL_DISPLAYEVENT_CONNECTED:
        case SDL_DISPLAYEVENT_DISCONNECTED:
#endif
          m.msg = ShellMsg::DisplayChange;
          return m;
        default:
          return std::nullopt;
      }
    // SDL reports no suspend or resume of the machine; where the system suspends the program
    // itself, it reports the trip to the background and back.
    case SDL_APP_WILLENTERBACKGROUND:
      m.msg = ShellMsg::PowerBroadcast;
      m.wparam = kPowerQuerySuspend;
      return m;
    case SDL_APP_DIDENTERFOREGROUND:
      m.msg = ShellMsg::PowerBroadcast;
      m.wparam = kPowerResumeSuspend;
      return m;
    default:
      return std::nullopt;
  }
}

std::optional<intptr_t> ShellWndProc(const ShellMessage& m) {
  ShellState& s = ShellGetState();
  if (is_key(m.msg)) on_key(m);
  if (is_mouse(m.msg) && (m.msg != ShellMsg::MouseMove || s.notify_on_mouse_move)) on_mouse(m);
  if (const auto cb = s.callbacks.msg_proc; cb.fn) {
    bool no_further_processing = false;
    const intptr_t r = cb.fn(m, &no_further_processing, cb.context);
    if (no_further_processing) return r;
  }

  switch (m.msg) {
    case ShellMsg::Destroy:
      s.quit_posted = true;
      break;
    case ShellMsg::Size:
      on_size(m);
      break;
    case ShellMsg::Paint:
      on_paint();
      break;
    case ShellMsg::Close:
      on_close();
      return 0;
    case ShellMsg::ActivateApp:
      on_activate(m.wparam != 0);
      break;
    case ShellMsg::GetMinMaxInfo:
      // SDL keeps the limit with the window; the window system asks for it at creation.
      if (s.window) SDL_SetWindowMinimumSize(s.window, 200, 200);
      break;
    case ShellMsg::NcHitTest:
      // SDL leaves the frame of a window to the window manager, and its full-screen window has
      // none; a posted hit test still finds only client area there.
      if (full_screen()) return kHitClient;
      break;
    case ShellMsg::SysKeyDown:
      if (s.handle_default_hot_keys && m.wparam == vk::kReturn && m.alt) {
        ShellPause(true, true);
        s.toggle_full_screen();
        ShellPause(false, false);
        return 0;
      }
      break;
    case ShellMsg::SysCommand:
      if (full_screen() && refused_in_full_screen(m.wparam)) return 0;
      break;
    case ShellMsg::MenuChar:
      return kMenuCharClose;  // no beep for Alt+keys that name nothing
    case ShellMsg::MouseMove:
      // The device has no cursor of its own to follow the system cursor: SDL draws the system
      // cursor over the full-screen window too.
      break;
    case ShellMsg::EnterMenuLoop:
      ShellPause(true, true);
      break;
    case ShellMsg::ExitMenuLoop:
    case ShellMsg::CaptureChanged:
      ShellPause(false, false);
      break;
    case ShellMsg::PowerBroadcast:
      if (m.wparam == kPowerQuerySuspend) return 1;
      if (m.wparam == kPowerResumeSuspend) {
        s.timer.reset();
        s.last_stats_update = 0;
        return 1;
      }
      break;
    case ShellMsg::EnterSizeMove:
      ShellPause(true, true);
      s.inside_size_move = true;
      break;
    case ShellMsg::ExitSizeMove:
      ShellPause(false, false);
      window_checks();
      s.inside_size_move = false;
      break;
    case ShellMsg::Move:
    case ShellMsg::DisplayChange:
      // What the end of a size/move loop does, without its pause: the window may be on another
      // adapter's monitor now. Inside a loop, its end checks.
      if (!s.inside_size_move) window_checks();
      break;
    case ShellMsg::KeyDown:  // no default hot keys
    case ShellMsg::KeyUp:
    case ShellMsg::SysKeyUp:
    case ShellMsg::MouseButtonDown:
    case ShellMsg::MouseButtonUp:
    case ShellMsg::MouseWheel:
      break;
  }
  // F10 does not enter menu mode (the window has no menu).
  if ((m.msg == ShellMsg::SysKeyDown || m.msg == ShellMsg::SysKeyUp) && m.wparam == vk::kF10)
    return 0;
  return std::nullopt;
}
