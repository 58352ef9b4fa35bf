// The switch between windowed and full screen: full screen always at the display mode nearest to
// the size the game's options chose, windowed at the size it had before.
#include "shell/framework_device.h"
#include "shell/framework_main_loop.h"

namespace {

// The size a mode had when it was last left, when there is one.
void take_remembered_size(ShellDeviceSettings* settings, ShellMatchOptions* match) {
  const ShellState& s = ShellGetState();
  const bool windowed = settings->pp.windowed;
  const uint32_t w =
      windowed ? s.windowed_width_at_mode_change : s.full_screen_width_at_mode_change;
  const uint32_t h =
      windowed ? s.windowed_height_at_mode_change : s.full_screen_height_at_mode_change;
  if (w > 0 && h > 0) {
    match->resolution = MatchType::ClosestToInput;
    settings->pp.back_buffer_width = w;
    settings->pp.back_buffer_height = h;
  } else {
    match->resolution = MatchType::IgnoreInput;
  }
}

}  // namespace

HRESULT ShellToggleFullScreen() {
  ShellDeviceSettings settings = ShellGetDeviceSettings();
  settings.pp.windowed = !settings.pp.windowed;

  ShellMatchOptions match;
  for (MatchType* m :
       {&match.device_type, &match.vertex_processing, &match.back_buffer_count, &match.multisample,
        &match.swap_effect, &match.depth_format, &match.stencil_format, &match.present_flags})
    *m = MatchType::ClosestToInput;
  match.adapter_ordinal = match.windowed = MatchType::PreserveInput;
  take_remembered_size(&settings, &match);
  if (!settings.pp.windowed) {
    settings.pp.back_buffer_width = uint32_t(FullScreenSize.width);
    settings.pp.back_buffer_height = uint32_t(FullScreenSize.height);
    match.resolution = MatchType::ClosestToInput;
  }

  HRESULT hr = ShellFindValidDeviceSettings(&settings, settings, match);
  if (FAILED(hr)) return hr;
  hr = ShellChangeDevice(settings, false, false);
  if (SUCCEEDED(hr) || hr == E_ABORT) return hr;

  // Back to the mode we came from, at the size it had.
  settings.pp.windowed = !settings.pp.windowed;
  take_remembered_size(&settings, &match);
  ShellFindValidDeviceSettings(&settings, settings, match);
  if (FAILED(ShellChangeDevice(settings, false, false))) ShellShutdown(0);
  return hr;
}
