#include <SDL.h>

#include "shell/device_settings.h"
#include "shell/framework_core.h"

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

}  // namespace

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
      m.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      // Keys pressed with Alt held, and F10, are system keys.
      const bool sys = m.alt || m.wparam == vk::kF10;
      m.msg = sys ? (down ? ShellMsg::SysKeyDown : ShellMsg::SysKeyUp)
                  : (down ? ShellMsg::KeyDown : ShellMsg::KeyUp);
      return m;
    }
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
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          m.msg = ShellMsg::ActivateApp;
          m.wparam = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          return m;
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

std::optional<intptr_t> ShellWndProc(const ShellMessage& m) {
  ShellState& s = ShellGetState();
  switch (m.msg) {
    case ShellMsg::Size:
      on_size(m);
      break;
    case ShellMsg::ActivateApp:
      on_activate(m.wparam != 0);
      break;
    case ShellMsg::SysKeyDown:
      if (s.handle_default_hot_keys && m.wparam == vk::kReturn && m.alt) {
        ShellPause(true, true);
        s.toggle_full_screen();
        ShellPause(false, false);
        return 0;
      }
      break;
    case ShellMsg::EnterMenuLoop:
      ShellPause(true, true);
      break;
    case ShellMsg::ExitMenuLoop:
    case ShellMsg::CaptureChanged:
      ShellPause(false, false);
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
    case ShellMsg::KeyDown:  // no default hot keys
    case ShellMsg::KeyUp:
    case ShellMsg::SysKeyUp:
      break;
  }
  // F10 does not enter menu mode (the window has no menu).
  if ((m.msg == ShellMsg::SysKeyDown || m.msg == ShellMsg::SysKeyUp) && m.wparam == vk::kF10)
    return 0;
  return std::nullopt;
}
