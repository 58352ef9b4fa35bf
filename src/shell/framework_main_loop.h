#pragma once
// Start-up, window, device creation and the main loop of the framework: the path that opens the
// game's window with a device and runs frames until the window closes.
#include <cstdint>

#include "platform/gpu/device.h"
#include "shell/device_settings.h"
#include "shell/framework_core.h"

// Set by the frame callbacks when the frame is to be skipped: it is rendered but not shown.
extern uint8_t SkipPresent;

void ShellSetCallbackDeviceCreated(ShellDeviceCallback callback, void* context);
void ShellSetCallbackDeviceReset(ShellDeviceCallback callback, void* context);
void ShellSetCallbackDeviceLost(ShellDeviceEventCallback callback, void* context);
void ShellSetCallbackDeviceDestroyed(ShellDeviceEventCallback callback, void* context);
void ShellSetCallbackFrameMove(ShellFrameCallback callback, void* context);
void ShellSetCallbackFrameRender(ShellFrameCallback callback, void* context);

// Makes the adapter object (ShellUseGpu can give one) and starts the timer; kShellErrNoDirect3D
// without OpenGL.
HRESULT ShellInit(bool handle_default_hot_keys, bool show_error_boxes);
// A hidden, fixed-size window; the device creation sizes it to the back buffer and shows it.
HRESULT ShellCreateWindow(const char* title);
// Chooses settings for the request among what the adapters offer (the acceptable callback
// filters, the modify callback has the last word), creates the device on the window and runs the
// created and reset callbacks. The callbacks may be null.
HRESULT ShellCreateDevice(uint32_t adapter_ordinal, bool windowed, uint32_t width, uint32_t height,
                          ShellAcceptableCallback acceptable, ShellModifyCallback modify,
                          void* context);
// Handles window events and renders whenever none waits, until the window closes or, when
// VDR3_FRAMES is set, after that many frames; then writes the last presented frame to
// VDR3_SCREENSHOT (PNG) when that is set.
HRESULT ShellMainLoop();
// One frame: lost-device recovery, time, frame move, frame render (unless rendering is paused)
// and present (unless SkipPresent is set).
void ShellRender3DEnvironment();
// Shows back buffer 0; a lost device (or a driver failure that asks for a reset) marks the device
// lost.
void ShellPresent(gpu::Device* device);
// Releases the device (lost and destroyed callbacks as owed), the window and the adapter object.
void ShellShutdown(int32_t exit_code);

gpu::Device* ShellGetDevice();
// Frames run by the render environment.
uint64_t ShellGetFrameNumber();
// Writes the last presented frame as an 8-bit RGB PNG; false when nothing was presented or the
// file cannot be written.
bool ShellWriteScreenshot(const char* path);
