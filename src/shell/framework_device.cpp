/*
 * Creates, resets, replaces and releases the graphics device, and keeps the window in step with
 * it. ShellChangeDevice is the centre: it lets the application modify the wanted settings, makes
 * them current, switches the window's mode, then resets the device or builds a new one and fits
 * the window to the back buffer. The size and monitor checks and the lost-device recovery feed new
 * settings into it. The application's callbacks run in pairs, created with destroyed and reset
 * with lost, and two flags in the state record remember which half is still owed.
 */
#include "shell/framework_device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "shell/framework_main_loop.h"

// The size starts at 800 by 600 until other code sets another.
ShellScreenSize FullScreenSize{800, 600};

namespace {

// Holds an adapter object handed in ahead of time until ShellMakeGpu moves it out.
std::unique_ptr<gpu::Gpu>& given_gpu() {
  static std::unique_ptr<gpu::Gpu> g;
  return g;
}

// The gpu layer numbers its adapters as SDL numbers its displays.
int32_t adapter_display(uint32_t ordinal) { return int32_t(ordinal); }

// Decides between a reset and a new device: these three values are fixed when a device is created,
// so a difference in one of them calls for a new one.
bool same_device(const ShellDeviceSettings& a, const ShellDeviceSettings& b) {
  return a.adapter_ordinal == b.adapter_ordinal && a.device_type == b.device_type &&
         a.behavior_flags == b.behavior_flags;
}

void client_size(SDL_Window* w, int* width, int* height) {
  *width = *height = 0;
  // A null window counts as 0 by 0, so callers need no check of their own.
  if (w) SDL_GetWindowSize(w, width, height);
}

struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The window's frame around its client area; none where the video driver cannot tell.
Frame window_frame(SDL_Window* w) {
  Frame f;
  // A failed query may leave some sides written, so all four go back to 0.
  if (SDL_GetWindowBordersSize(w, &f.top, &f.left, &f.bottom, &f.right) != 0) f = {};
  return f;
}

// An adapter without a display of its own (SDL knows fewer displays) takes the primary's.
SDL_Rect work_area(int32_t display) {
  SDL_Rect r{0, 0, 0, 0};
  // Tries the given display first and then display 0, each time the usable area before the full
  // bounds; the first query that succeeds ends the loop.
  for (int32_t d : {display, 0})
    if (SDL_GetDisplayUsableBounds(d, &r) == 0 || SDL_GetDisplayBounds(d, &r) == 0) break;
  return r;
}

int32_t window_display(SDL_Window* w) {
  const int d = w ? SDL_GetWindowDisplayIndex(w) : -1;
  return d < 0 ? 0 : d;  // the primary display when the window is on none
}

void enter_full_screen_mode(SDL_Window* w, const gpu::PresentParams& pp) {
  SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, int(pp.back_buffer_width),
                       int(pp.back_buffer_height), int(pp.refresh_rate), nullptr};
  // The mode is set before the switch, because SDL applies the window's display mode as it enters
  // full screen.
  SDL_SetWindowDisplayMode(w, &mode);
  SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN);
}

// Needs current settings; it runs after the device is ready, so the numbers are those the device
// reported.
void rebuild_static_stats() {
  ShellState& s = ShellGetState();
  const ShellDeviceSettings& c = *s.current_settings;
  char text[256];
  std::snprintf(text, sizeof text, "%s (%ux%u), adapter %s, back buffer %s",
                c.pp.windowed ? "Windowed" : "Full screen", c.pp.back_buffer_width,
                c.pp.back_buffer_height, gpu::format_name(c.adapter_format),
                gpu::format_name(c.pp.back_buffer_format));
  s.static_stats = text;
}

void rebuild_device_stats() {
  ShellState& s = ShellGetState();
  const ShellDeviceSettings& c = *s.current_settings;
  std::string vp = (c.behavior_flags & create_flags::kHardwareVertexProcessing) ? "hardware"
                   : (c.behavior_flags & create_flags::kMixedVertexProcessing)  ? "mixed"
                                                                                : "software";
  // Pure is an addition to the vertex processing kind and not a kind of its own, hence a prefix,
  // as in "pure hardware".
  if (c.behavior_flags & create_flags::kPureDevice) vp = "pure " + vp;
  std::string description;
  for (const EnumAdapter& a : ShellGetEnumeration(false).adapters)
    if (a.ordinal == c.adapter_ordinal) description = a.description;
  s.device_stats = "HAL (" + vp + " vertex processing): " + description;
}

// Marks the time spent inside an application callback. The mark is a plain flag, not a count, so a
// nested use would clear it for the outer one too. The callable must return a value, which is why
// callers with nothing to report return 0.
template <typename F>
auto in_callback(F&& f) {
  ShellState& s = ShellGetState();
  s.inside_device_callback = true;
  auto result = f();
  s.inside_device_callback = false;
  return result;
}

void run_lost() {
  ShellState& s = ShellGetState();
  in_callback([&] {
    if (s.callbacks.lost.fn) s.callbacks.lost.fn(s.callbacks.lost.context);
    return 0;
  });
}

// Must run while the window is still windowed; once it is full screen, SDL would report the
// full-screen state instead.
void save_windowed_placement(SDL_Window* w) {
  ShellState& s = ShellGetState();
  ShellWindowPlacement& p = s.windowed_placement;
  SDL_GetWindowPosition(w, &p.x, &p.y);
  SDL_GetWindowSize(w, &p.width, &p.height);
  const uint32_t flags = SDL_GetWindowFlags(w);
  p.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  // The maximised state is kept in the placement, and a minimised state is not something to return
  // to, so neither belongs to the style.
  s.windowed_style_at_mode_change = flags & ~uint32_t(SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED);
}

void restore_windowed_placement(SDL_Window* w) {
  const ShellWindowPlacement& p = ShellGetState().windowed_placement;
  SDL_SetWindowPosition(w, p.x, p.y);
  // A size of 0 means no placement was saved. Maximising comes last, so that the position and size
  // before it become the ones the window restores to.
  if (p.width > 0 && p.height > 0) SDL_SetWindowSize(w, p.width, p.height);
  if (p.maximized) SDL_MaximizeWindow(w);
}

void restore_windowed_style(SDL_Window* w) {
  const uint32_t style = ShellGetState().windowed_style_at_mode_change;
  SDL_SetWindowFullscreen(w, 0);
  SDL_SetWindowBordered(w, (style & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(w, (style & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
}

// Shared edges count as inside: a window 1920 wide at x 0 fits an area 1920 wide at x 0.
bool rect_inside(const SDL_Rect& r, const SDL_Rect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w &&
         r.y + r.h <= area.y + area.h;
}

// The window's client area against the windowed back buffer: true when the window needs
// resizing.
bool window_needs_resize(SDL_Window* w, const gpu::PresentParams& pp, bool clip) {
  ShellState& s = ShellGetState();
  int cw, ch;
  client_size(w, &cw, &ch);
  if (uint32_t(cw) != pp.back_buffer_width || uint32_t(ch) != pp.back_buffer_height) return true;
  const uint32_t flags = SDL_GetWindowFlags(w);
  // The client size matches from here on; what is left is whether the window lies within the work
  // area, which is asked only when clipping and has no meaning for a minimised window.
  if (!clip || (flags & SDL_WINDOW_MINIMIZED)) return false;
  // A maximised window already fills the right monitor, and its frame may reach past the work area
  // without harm.
  if ((flags & SDL_WINDOW_MAXIMIZED) && window_display(w) == s.adapter_monitor) return false;
  const Frame f = window_frame(w);
  int x, y;
  SDL_GetWindowPosition(w, &x, &y);
  // SDL positions the client area, so the frame is added on each side to get the outer rectangle.
  const SDL_Rect window{x - f.left, y - f.top, cw + f.left + f.right, ch + f.top + f.bottom};
  return !rect_inside(window, work_area(s.adapter_monitor));
}

void resize_window(SDL_Window* w, const gpu::PresentParams& pp, bool clip) {
  ShellState& s = ShellGetState();
  // A minimised or maximised window has to be restored first for the new size to apply to its
  // normal state.
  if (SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(w);
  if (!clip) {
    SDL_SetWindowSize(w, int(pp.back_buffer_width), int(pp.back_buffer_height));
    return;
  }
  // The whole window fits the work area and sits in its middle; a work area too small for the
  // back buffer leaves a smaller client area.
  const Frame f = window_frame(w);
  const SDL_Rect area = work_area(s.adapter_monitor);
  // With an 800x600 back buffer, a frame of 8 at the sides and bottom and 31 on top, and a
  // 1920x1040 area at 0,0, the outer size is 816x639 and its corner 552,200. The client area then
  // goes to 560,231. A 1024x768 back buffer in a 1024x728 area is cut to a client area of
  // 1008x689.
  const int width = std::min(int(pp.back_buffer_width) + f.left + f.right, area.w);
  const int height = std::min(int(pp.back_buffer_height) + f.top + f.bottom, area.h);
  const int x = area.x + (area.w - width) / 2, y = area.y + (area.h - height) / 2;
  SDL_SetWindowPosition(w, x + f.left, y + f.top);
  SDL_SetWindowSize(w, std::max(1, width - f.left - f.right),
                    std::max(1, height - f.top - f.bottom));
}

// Step out of a change that leaves no device: the state of a failed creation.
HRESULT abandon_change(HRESULT hr, bool show) {
  ShellState& s = ShellGetState();
  // Cleanup comes before the message box, so the device is gone while the box is open. The pause
  // and the size-change guard taken by ShellChangeDevice are given back here, so use this only
  // after both were taken.
  ShellCleanup3DEnvironment(true);
  if (show) ShellDisplayErrorMessage(hr);
  ShellPause(false, false);
  s.ignore_size_change = false;
  return hr;
}

// Tells failures of the application's own reset callback from failures of the device. Callers shut
// down on these rather than try a new device.
bool is_objects_failure(HRESULT hr) {
  return hr == kShellErrMediaNotFound || hr == kShellErrResettingDeviceObjects;
}

}  // namespace

void ShellSleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ShellUseGpu(std::unique_ptr<gpu::Gpu> gpu) { given_gpu() = std::move(gpu); }

std::unique_ptr<gpu::Gpu> ShellMakeGpu() {
  // Moving the pointer out empties the slot, so a given object serves one call and the next call
  // creates its own.
  if (given_gpu()) return std::move(given_gpu());
  return gpu::create_gpu();
}

gpu::Gpu* ShellGetD3D() {
  auto lock = ShellLocked();
  return ShellGetState().gpu.get();
}

gpu::SurfaceDesc ShellGetBackBufferDesc() {
  auto lock = ShellLocked();
  return ShellGetState().back_buffer_desc;
}

// Builds the list on the first call, or again when forced, and otherwise returns the stored one.
// Called before there is an adapter object, it stores an empty list, which later calls keep until
// one of them forces a rebuild. A rebuild replaces the contents in place, so pointers into the old
// list do not survive it.
const ShellEnumeration& ShellGetEnumeration(bool force) {
  ShellState& s = ShellGetState();
  if (!s.enumeration) {
    s.enumeration = std::make_unique<ShellEnumeration>();
    force = true;
  }
  if (force && s.gpu) {
    const gpu::Gpu& g = *s.gpu;
    const ShellCallback<ShellAcceptableCallback> cb = s.callbacks.acceptable;
    AcceptableCallback accept;
    if (cb.fn)
      accept = [&g, cb](const gpu::Caps& caps, gpu::Format af, gpu::Format bbf, bool windowed) {
        return cb.fn(g, caps, af, bbf, windowed, cb.context);
      };
    *s.enumeration = ShellBuildEnumeration(g, accept);
  }
  return *s.enumeration;
}

HRESULT ShellFindValidDeviceSettings(ShellDeviceSettings* out, const ShellDeviceSettings& in,
                                     const ShellMatchOptions& match) {
  ShellState& s = ShellGetState();
  if (!s.gpu) return kShellErrNoCompatibleDevice;
  const ShellEnumeration& e = ShellGetEnumeration(false);
  // The desktop modes are read anew on each call, so a desktop changed since the enumeration is
  // taken into account.
  return ShellFindValidDeviceSettings(e, ShellReadDesktopModes(*s.gpu, e), out, in, match);
}

void ShellUpdateBackBufferDesc() {
  ShellState& s = ShellGetState();
  gpu::Surface* back = s.device ? s.device->get_back_buffer(0) : nullptr;
  s.back_buffer_desc = back ? back->desc() : gpu::SurfaceDesc{};
}

// On E_FAIL the output is left untouched; it may also be null when only the answer matters.
HRESULT ShellGetAdapterOrdinalFromMonitor(int32_t monitor, uint32_t* ordinal) {
  for (const EnumAdapter& a : ShellGetEnumeration(false).adapters) {
    if (adapter_display(a.ordinal) == monitor) {
      if (ordinal) *ordinal = a.ordinal;
      return S_OK;
    }
  }
  return E_FAIL;
}

// Needs an adapter object and current settings. Each flag is set only after its callback
// succeeded, so a failed creation is undone exactly: if the reset callback fails, cleanup calls
// destroyed but not lost, and if the created callback fails it calls neither.
HRESULT ShellCreate3DEnvironment() {
  ShellState& s = ShellGetState();
  ShellDeviceSettings& c = *s.current_settings;
  s.device = s.gpu->create_device(c.adapter_ordinal, c.device_type, c.pp);
  if (!s.device) return kShellErrCreatingDevice;
  // The device's own parameters replace the requested ones, so later comparisons use what was
  // really set up.
  c.pp = s.device->present_params();
  ShellUpdateBackBufferDesc();
  rebuild_device_stats();

  HRESULT hr = in_callback([&] {
    return s.callbacks.created.fn ? s.callbacks.created.fn(s.device.get(), s.back_buffer_desc,
                                                           s.callbacks.created.context)
                                  : S_OK;
  });
  if (!s.device) return E_FAIL;  // shut down from inside the callback
  if (FAILED(hr))
    return hr == kShellErrMediaNotFound ? kShellErrMediaNotFound : kShellErrCreatingDeviceObjects;
  s.device_objects_created = true;

  hr = in_callback([&] {
    return s.callbacks.reset.fn
               ? s.callbacks.reset.fn(s.device.get(), s.back_buffer_desc, s.callbacks.reset.context)
               : S_OK;
  });
  // The reset callback can shut the framework down just as the created one can, and then the
  // device is gone.
  if (!s.device) return E_FAIL;
  if (FAILED(hr))
    return hr == kShellErrMediaNotFound ? kShellErrMediaNotFound : kShellErrResettingDeviceObjects;
  s.device_objects_reset = true;
  return S_OK;
}

HRESULT ShellReset3DEnvironment() {
  ShellState& s = ShellGetState();
  // The application must let go of its resettable resources before the reset. Clearing the flag
  // keeps a repeated attempt, as after a device still lost, from calling the lost callback twice.
  if (s.device_objects_reset) {
    run_lost();
    s.device_objects_reset = false;
  }
  const gpu::HResult r = s.device->reset(s.current_settings->pp);
  // Passed on unchanged, because callers treat a lost device as something to wait for and not as a
  // failure.
  if (r == gpu::kDeviceLost) return r;
  if (gpu::failed(r)) return kShellErrResettingDevice;
  s.current_settings->pp = s.device->present_params();
  ShellUpdateBackBufferDesc();

  const HRESULT hr = in_callback([&] {
    return s.callbacks.reset.fn
               ? s.callbacks.reset.fn(s.device.get(), s.back_buffer_desc, s.callbacks.reset.context)
               : S_OK;
  });
  if (SUCCEEDED(hr)) {
    s.device_objects_reset = true;
    return S_OK;
  }
  // The reset callback may have made some of its objects before it failed; the lost callback
  // releases them, and the flag stays false.
  run_lost();
  return hr == kShellErrMediaNotFound ? kShellErrMediaNotFound : kShellErrResettingDeviceObjects;
}

void ShellCleanup3DEnvironment(bool release_settings) {
  ShellState& s = ShellGetState();
  if (!s.device) return;
  in_callback([&] {
    // Undoes the setup in reverse, lost before destroyed, and both while the device still exists.
    // The flags skip a callback whose counterpart never succeeded.
    if (s.device_objects_reset) {
      if (s.callbacks.lost.fn) s.callbacks.lost.fn(s.callbacks.lost.context);
      s.device_objects_reset = false;
    }
    if (s.device_objects_created) {
      if (s.callbacks.destroyed.fn) s.callbacks.destroyed.fn(s.callbacks.destroyed.context);
      s.device_objects_created = false;
    }
    return 0;
  });
  // The device has one owner here, so nothing can keep it alive past its release.
  s.device.reset();
  // ShellChangeDevice passes false when it builds a new device, because the current settings are
  // by then the new ones and it still holds a reference to them.
  if (release_settings) s.current_settings.reset();
  s.back_buffer_desc = {};
  s.caps = {};
  s.device_created = false;
}

// Takes the settings by value, because callers pass a copy of the current ones and those are
// replaced below. Returns S_FALSE without an adapter object and E_ABORT when the application
// refuses; in both cases the present device stays as it was.
HRESULT ShellChangeDevice(ShellDeviceSettings new_settings, bool force_recreate, bool clip) {
  ShellState& s = ShellGetState();
  if (!s.gpu) return S_FALSE;
  new_settings.pp.window = s.window;

  if (s.callbacks.modify.fn) {
    gpu::Caps caps;
    s.gpu->device_caps(new_settings.adapter_ordinal, new_settings.device_type, &caps);
    const bool keep = s.callbacks.modify.fn(&new_settings, caps, ShellGetEnumeration(false),
                                            s.callbacks.modify.context);
    if (!keep) {
      // Without current settings there is no device to fall back on, so the refusal is reported;
      // otherwise the old device simply carries on.
      if (!s.current_settings) ShellDisplayErrorMessage(kShellErrNoCompatibleDevice);
      return E_ABORT;
    }
    // The callback may have shut the framework down, so the adapter object is checked again.
    if (!s.gpu) return S_FALSE;
  }

  // The old settings stay alive to the end of the change; the new ones are current from here.
  std::unique_ptr<ShellDeviceSettings> old = std::move(s.current_settings);
  s.current_settings = std::make_unique<ShellDeviceSettings>(new_settings);
  // This reference dies as soon as the current settings are replaced, which the two nested changes
  // below do; it must not be used after them.
  ShellDeviceSettings& cur = *s.current_settings;
  ShellPause(true, true);
  // The window changes below raise size and move notifications of their own; without this guard
  // they would start another device change inside this one.
  s.ignore_size_change = true;
  s.thread_safe = (cur.behavior_flags & create_flags::kMultithreaded) != 0;
  SDL_Window* w = s.window;
  // A size of 0 by 0 asks for a back buffer as large as the client area: a 1024x700 client gives
  // 1024x700. A client side of 0, as a minimised window may have, becomes 1.
  const bool keep_client_size = cur.pp.back_buffer_width == 0 && cur.pp.back_buffer_height == 0;
  if (keep_client_size && w) {
    int cw, ch;
    client_size(w, &cw, &ch);
    cur.pp.back_buffer_width = uint32_t(std::max(cw, 1));
    cur.pp.back_buffer_height = uint32_t(std::max(ch, 1));
  }

  // A change that failed on its way to full screen leaves no old settings but a full-screen
  // window; the way back must still give the window its windowed style and place.
  const bool leaving_full_screen =
      cur.pp.windowed &&
      ((old && !old->pp.windowed) || (w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN)));
  if (cur.pp.windowed) {
    if (old && !old->pp.windowed) {
      s.full_screen_width_at_mode_change = old->pp.back_buffer_width;
      s.full_screen_height_at_mode_change = old->pp.back_buffer_height;
    }
    if (w && leaving_full_screen) restore_windowed_style(w);
  } else if (w) {
    if (!old || old->pp.windowed) {
      // A window already full screen (a re-try of this change) has no windowed place to keep.
      if (!(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN)) save_windowed_placement(w);
      if (old) {
        s.windowed_width_at_mode_change = old->pp.back_buffer_width;
        s.windowed_height_at_mode_change = old->pp.back_buffer_height;
      }
      // Hidden during the switch so the change is not seen step by step; it is shown again near
      // the end.
      SDL_HideWindow(w);
      if (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(w);
    }
    enter_full_screen_mode(w, cur.pp);
  }

  // A reset is enough only when a device and its old settings exist and both settings describe the
  // same device.
  const bool recreate = force_recreate || !old || !s.device || !same_device(*old, cur);
  if (recreate) {
    ShellCleanup3DEnvironment(false);
    const HRESULT hr = ShellCreate3DEnvironment();
    if (FAILED(hr)) return abandon_change(hr, true);
  } else {
    const HRESULT hr = ShellReset3DEnvironment();
    if (is_objects_failure(hr)) {
      old.reset();
      ShellDisplayErrorMessage(hr);
      ShellShutdown(0);
      return hr;
    }
    if (hr == gpu::kDeviceLost) {
      // Not a failure: the change runs to its end with the new settings, and
      // ShellRecoverLostDevice resets the device later.
      s.device_lost = true;
    } else if (FAILED(hr)) {
      // A reset that fails for another reason may still be mended by a new device. The pause
      // and the size-change guard of this call are given back here, since the re-creating
      // call takes and returns its own.
      s.current_settings = std::move(old);
      const HRESULT again = ShellChangeDevice(new_settings, true, clip);
      ShellPause(false, false);
      if (FAILED(again)) {
        ShellShutdown(0);
        return kShellErrCreatingDevice;
      }
      return S_OK;
    }
  }

  ShellAllowShortcutKeys(cur.pp.windowed ? s.allow_shortcut_keys_when_windowed
                                         : s.allow_shortcut_keys_when_full_screen);
  // Set before the window is fitted, because the work area is looked up by this display.
  s.adapter_monitor = adapter_display(cur.adapter_ordinal);
  rebuild_static_stats();
  s.caps = s.device->caps();

  if (w && cur.pp.windowed) {
    if (leaving_full_screen) restore_windowed_placement(w);
    // A back buffer taken from the client area already matches it, so the window is left alone.
    // This also keeps the nested change below from fitting the window again.
    if (!keep_client_size && window_needs_resize(w, cur.pp, clip)) {
      resize_window(w, cur.pp, clip);
      int cw, ch;
      client_size(w, &cw, &ch);
      if (uint32_t(cw) != cur.pp.back_buffer_width || uint32_t(ch) != cur.pp.back_buffer_height) {
        // The work area was too small: the client area the window got decides.
        ShellDeviceSettings fitted = cur;
        // Zeros make the nested change read the client size the window really got, for example
        // 1008x689 where 1024x768 was asked for.
        fitted.pp.back_buffer_width = fitted.pp.back_buffer_height = 0;
        const HRESULT hr = ShellChangeDevice(fitted, false, clip);
        // No box here, since the nested call reports a failed creation itself.
        if (FAILED(hr)) return abandon_change(hr, false);
      }
    }
  }
  if (w && (SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN)) SDL_ShowWindow(w);

  old.reset();
  s.ignore_size_change = false;
  ShellPause(false, false);
  s.device_created = true;
  return S_OK;
}

void ShellCheckForWindowSizeChange() {
  ShellState& s = ShellGetState();
  if (s.ignore_size_change || !s.device_created || !ShellIsWindowed()) return;
  int cw, ch;
  client_size(s.window, &cw, &ch);
  // Compared with the real back buffer, so a notification that brings no new size costs no reset.
  if (uint32_t(cw) == s.back_buffer_desc.width && uint32_t(ch) == s.back_buffer_desc.height) return;
  ShellDeviceSettings settings = *s.current_settings;
  settings.pp.back_buffer_width = settings.pp.back_buffer_height = 0;
  ShellChangeDevice(settings, false, false);
}

void ShellCheckForWindowChangingMonitors() {
  ShellState& s = ShellGetState();
  if (!s.automatic_adapter_change || s.ignore_size_change || !s.device_created ||
      !ShellIsWindowed())
    return;
  const int32_t monitor = window_display(s.window);
  uint32_t ordinal = 0;
  // Nothing to do on the same display or on one without an adapter; the device then stays where it
  // is.
  if (monitor == s.adapter_monitor || FAILED(ShellGetAdapterOrdinalFromMonitor(monitor, &ordinal)))
    return;
  ShellDeviceSettings in = *s.current_settings;
  in.adapter_ordinal = ordinal;
  ShellMatchOptions match;
  for (MatchType* m :
       {&match.device_type, &match.windowed, &match.adapter_format, &match.vertex_processing,
        &match.resolution, &match.back_buffer_format, &match.back_buffer_count, &match.multisample,
        &match.swap_effect, &match.depth_format, &match.stencil_format, &match.present_flags,
        &match.refresh_rate, &match.present_interval})
    *m = MatchType::ClosestToInput;
  // The adapter is the point of this change, so it alone is fixed; everything else may move to the
  // nearest value the new adapter supports.
  match.adapter_ordinal = MatchType::PreserveInput;
  ShellDeviceSettings settings;
  if (FAILED(ShellFindValidDeviceSettings(&settings, in, match))) return;
  const HRESULT hr = ShellChangeDevice(settings, false, false);
  if (hr == E_ABORT) {
    // The application refused the move. Turning the automatic change off keeps it from being asked
    // again each time the window moves.
    s.automatic_adapter_change = false;
  } else if (FAILED(hr)) {
    ShellShutdown(0);
    ShellPause(false, false);
  }
}

// Returns true only when the device can be used again. After false the device may still be lost,
// replaced or shut down, so the caller must look at the state anew before it touches the device.
bool ShellRecoverLostDevice() {
  ShellState& s = ShellGetState();
  const gpu::HResult level = s.device->test_cooperative_level();
  if (!gpu::failed(level)) {
    s.device_lost = false;
    return true;
  }
  if (level == gpu::kDeviceLost) {
    // The short wait keeps repeated tries from using a whole processor while the device is away.
    s.sleep(50);
    return false;
  }
  // The device can be reset; a windowed device follows a desktop that changed its format.
  const ShellDeviceSettings& cur = *s.current_settings;
  gpu::DisplayMode desktop;
  if (cur.pp.windowed && !gpu::failed(s.gpu->adapter_display_mode(cur.adapter_ordinal, &desktop)) &&
      desktop.format != cur.adapter_format) {
    ShellDeviceSettings in = cur;
    in.adapter_format = desktop.format;
    ShellMatchOptions match;
    for (MatchType* m : {&match.vertex_processing, &match.resolution, &match.back_buffer_format,
                         &match.back_buffer_count, &match.multisample, &match.swap_effect,
                         &match.depth_format, &match.stencil_format, &match.present_flags,
                         &match.refresh_rate, &match.present_interval})
      *m = MatchType::ClosestToInput;
    // The adapter, device type, window mode and the desktop's new format are given facts here;
    // only the rest may be adapted to them.
    match.adapter_ordinal = match.device_type = match.windowed = match.adapter_format =
        MatchType::PreserveInput;
    ShellDeviceSettings settings;
    if (FAILED(ShellFindValidDeviceSettings(&settings, in, match))) {
      ShellDisplayErrorMessage(kShellErrNoCompatibleDevice);
      ShellShutdown(0);
      return false;
    }
    // A windowed device that cannot be had on the new desktop may still work in full screen, so
    // the shutdown comes only when both fail. Success returns false as well; the next call finds
    // the device usable and clears the lost flag.
    if (FAILED(ShellChangeDevice(settings, false, false)) && FAILED(ShellToggleFullScreen()))
      ShellShutdown(0);
    return false;
  }

  const HRESULT hr = ShellReset3DEnvironment();
  if (SUCCEEDED(hr)) {
    s.device_lost = false;
    return true;
  }
  if (hr == gpu::kDeviceLost) {
    s.sleep(50);
  } else if (is_objects_failure(hr)) {
    ShellDisplayErrorMessage(hr);
    ShellShutdown(0);
  } else if (FAILED(ShellChangeDevice(*s.current_settings, true, false))) {
    ShellShutdown(0);
  }
  return false;
}
