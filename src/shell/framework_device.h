#pragma once
// Device changes: switching between device settings (windowed and full screen, another size,
// another adapter) by resetting the device when that suffices and re-creating it when not,
// keeping the window in step with the back buffer, and recovering a lost device. Every path runs
// the application's device callbacks in the order the device-bound managers rely on.
#include <cstdint>
#include <memory>

#include "platform/gpu/device.h"
#include "shell/device_settings.h"
#include "shell/framework_core.h"

// The full-screen back-buffer size the game wants; the option menu writes it. The full-screen
// toggle enters full screen at the display mode nearest to it.
struct ShellScreenSize {
  int32_t width = 0, height = 0;
};
extern ShellScreenSize FullScreenSize;

// Makes the settings current and the device fit them: a reset when only the present parameters
// change, else (or when forced) a new device. A back-buffer size of 0 by 0 keeps the window's
// client size. With clipping, a windowed window is kept inside its adapter's work area (and the
// back buffer shrinks to what fits). E_ABORT when the modify-settings callback vetoes the change,
// which then changes nothing.
HRESULT ShellChangeDevice(ShellDeviceSettings new_settings, bool force_recreate,
                          bool clip_window_to_single_adapter);
// Creates the device for the current settings and runs the created and reset callbacks.
HRESULT ShellCreate3DEnvironment();
// Resets the device to the current settings between the lost and reset callbacks; a lost device
// gives gpu::kDeviceLost as it is.
HRESULT ShellReset3DEnvironment();
// Runs the lost and destroyed callbacks as owed and releases the device.
void ShellCleanup3DEnvironment(bool release_settings);

// The enumeration of the adapter object, built when absent and built again when forced.
const ShellEnumeration& ShellGetEnumeration(bool force);
// Matches against the enumeration and the desktop modes as they are now.
HRESULT ShellFindValidDeviceSettings(ShellDeviceSettings* out, const ShellDeviceSettings& in,
                                     const ShellMatchOptions& match);
// Reads back buffer 0 into the state record (zero when it cannot be read).
void ShellUpdateBackBufferDesc();
// A monitor is an SDL display index; adapter N of the gpu layer shows on display N. E_FAIL when
// no enumerated adapter shows on the monitor.
HRESULT ShellGetAdapterOrdinalFromMonitor(int32_t monitor, uint32_t* ordinal);

// The adapter object, null before ShellInit and after the shutdown.
gpu::Gpu* ShellGetD3D();
gpu::SurfaceDesc ShellGetBackBufferDesc();

// Run at the start of a frame while the device is lost and rendering is not paused; false ends
// the frame (the device cannot be reset yet, it was changed, or the framework shut down).
bool ShellRecoverLostDevice();

// The next ShellInit takes this adapter object instead of making the OpenGL one (for tests).
void ShellUseGpu(std::unique_ptr<gpu::Gpu> gpu);
// The adapter object ShellInit uses: the one given to ShellUseGpu, else the OpenGL one.
std::unique_ptr<gpu::Gpu> ShellMakeGpu();
