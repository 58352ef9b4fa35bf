#pragma once
// The application's device callbacks: which devices are acceptable, how the device is created,
// and the device events fanned out to the port managers in the order each manager relies on
// (the texture manager is reset before the render targets are remade, the render and movie
// managers after; the vertex manager sees creation and destruction only).
#include <cstdint>

#include "emu/gs/device_object.h"
#include "platform/gpu/device.h"
#include "shell/app_target_surfaces.h"
#include "shell/device_settings.h"
#include "shell/framework_core.h"

struct AppDeviceState {
  // Set by the application main; the movie manager may stay null.
  DeviceObject* render_manager = nullptr;
  DeviceObject* texture_manager = nullptr;
  DeviceObject* vertex_manager = nullptr;
  DeviceObject* movie_manager = nullptr;

  gpu::Device* device = nullptr;  // recorded at creation
  // 1 when the device lacks the format (read by the texture cache).
  bool dxt3_flag = false, dxt5_flag = false;
  // The device takes 1600 x 1200 textures (read by the option menu).
  bool big_texture_flag = false;
  uint32_t available_texture_mem = 0;

  AppRenderTargets targets;
};

AppDeviceState& AppGetDeviceState();
// Puts the record back to its start values (for tests).
void AppResetDeviceState();

// The framework's enumeration asks this for every combination. The Direct3D object that the
// format queries go to is passed in, since the caps alone cannot reach it here.
bool AppIsDeviceAcceptable(const gpu::Gpu& gpu, const gpu::Caps& caps, gpu::Format adapter_format,
                           gpu::Format back_buffer_format, bool windowed, void* context);
// Run at the start of every device change; the multisample choice reads the framework's
// enumeration of the chosen combination.
bool AppModifyDeviceSettings(ShellDeviceSettings* settings, const gpu::Caps& caps,
                             const ShellEnumeration& enumeration, void* context);

HRESULT AppOnCreateDevice(gpu::Device* device, const gpu::SurfaceDesc& back_buffer, void* context);
HRESULT AppOnResetDevice(gpu::Device* device, const gpu::SurfaceDesc& back_buffer, void* context);
void AppOnLostDevice(void* context);
void AppOnDestroyDevice(void* context);
