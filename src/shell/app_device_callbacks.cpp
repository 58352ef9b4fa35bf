/*
 * Chooses a graphics device and passes its life cycle on to the render, texture, vertex and movie
 * managers. The first two callbacks filter candidates and adjust the settings; the other four tell
 * the managers when the device is created, reset, lost or destroyed. All of them but the settings
 * callback work on one shared AppDeviceState, and a manager pointer left null there is skipped.
 */
#include "shell/app_device_callbacks.h"

#include <algorithm>

#include "diag/dbg_output.h"

namespace {
AppDeviceState& State() {
  static AppDeviceState state;
  return state;
}

// The callbacks do not test the managers' results: the framework carries on either way.
void Notify(DeviceObject* manager, gpu::HResult (DeviceObject::*event)()) {
  if (manager) (manager->*event)();
}

// The first match wins. The pointer leads into e and lasts only as long as its lists stay
// unchanged; null means that no combination fits.
const EnumDeviceCombo* FindCombo(const ShellEnumeration& e, const ShellDeviceSettings& s) {
  for (const EnumAdapter& a : e.adapters) {
    if (a.ordinal != s.adapter_ordinal) continue;
    for (const EnumDevice& d : a.devices) {
      if (d.type != s.device_type) continue;
      for (const EnumDeviceCombo& c : d.combos)
        if (c.adapter_format == s.adapter_format &&
            c.back_buffer_format == s.pp.back_buffer_format && c.windowed == s.pp.windowed)
          return &c;
    }
  }
  return nullptr;
}
}  // namespace

AppDeviceState& AppGetDeviceState() { return State(); }

// Forgets the managers without notifying or deleting them; they stay their owner's to free.
void AppResetDeviceState() {
  AppDeviceState& s = State();
  s.targets.Release();
  s.render_manager = s.texture_manager = s.vertex_manager = s.movie_manager = nullptr;
  s.device = nullptr;
  s.dxt3_flag = s.dxt5_flag = s.big_texture_flag = false;
  s.available_texture_mem = 0;
}

bool AppIsDeviceAcceptable(const gpu::Gpu& gpu, const gpu::Caps& caps, gpu::Format adapter_format,
                           gpu::Format back_buffer_format, bool /*windowed*/, void* /*context*/) {
  if (caps.pixel_shader_version < gpu::shader_version(2, 0)) return false;
  auto query = [&](gpu::Format format) {
    return gpu.check_device_format(caps.adapter_ordinal, caps.device_type, adapter_format,
                                   gpu::usage::kQueryPostPixelShaderBlending,
                                   gpu::ResourceType::Texture, format);
  };
  // The back buffer format has to support blending after the pixel shader, or the device is
  // refused before any flag changes.
  if (gpu::failed(query(back_buffer_format))) return false;
  AppDeviceState& s = State();
  // Set when the format is not usable, so true means missing. These flags are rewritten for each
  // candidate that gets this far and hold the latest one's answers.
  s.dxt3_flag = query(gpu::Format::DXT3) != gpu::kOk;
  s.dxt5_flag = query(gpu::Format::DXT5) != gpu::kOk;
  // Both sides have to be large enough: a limit of 2048 x 1024 fails on height.
  s.big_texture_flag = caps.max_texture_width >= 1600 && caps.max_texture_height >= 1200;
  return true;
}

bool AppModifyDeviceSettings(ShellDeviceSettings* settings, const gpu::Caps& caps,
                             const ShellEnumeration& enumeration, void* /*context*/) {
  namespace cf = create_flags;
  const bool hardware =
      caps.hw_transform_and_light && caps.vertex_shader_version >= gpu::shader_version(1, 1);
  settings->behavior_flags =
      hardware ? cf::kHardwareVertexProcessing : cf::kSoftwareVertexProcessing;
  // Added only on top of hardware vertex processing, as a pure device cannot run with software
  // processing.
  if (hardware && caps.pure_device) settings->behavior_flags |= cf::kPureDevice;

  bool two_samples = false;
  if (caps.vertex_shader_version >= gpu::shader_version(3, 0) &&
      settings->device_type == gpu::DeviceType::Hal) {
    // Has to run before the back buffer format is overwritten below, because the search matches on
    // the format the settings arrived with.
    if (const EnumDeviceCombo* combo = FindCombo(enumeration, *settings))
      two_samples = std::any_of(combo->multisample_types.begin(), combo->multisample_types.end(),
                                [](const EnumMultisample& m) { return m.samples == 2; });
  }
  // Either exactly two samples or none; a combination offering only four gets none.
  settings->pp.multisample = two_samples ? 2 : 0;
  settings->pp.multisample_quality = 0;

  settings->pp.presentation_interval = gpu::PresentInterval::One;
  settings->pp.back_buffer_count = 3;
  settings->pp.back_buffer_format = gpu::Format::A8R8G8B8;
  return true;
}

HRESULT AppOnCreateDevice(gpu::Device* device, const gpu::SurfaceDesc& /*back_buffer*/,
                          void* /*context*/) {
  AppDeviceState& s = State();
  s.device = device;
  for (DeviceObject* m : {s.render_manager, s.texture_manager, s.vertex_manager, s.movie_manager})
    if (m) m->OnDeviceCreated(device);
  // Read after the managers have been called, so the figure reflects any texture memory they took
  // while being created.
  s.available_texture_mem = device->available_texture_mem();
  // A 0/1 flag prints the same in binary as in decimal.
  DbgPrintf("Texture = %x %d\n", s.available_texture_mem, s.big_texture_flag ? 1 : 0);
  return S_OK;
}

// The vertex manager is not told of a reset or a loss; it hears only of creation and destruction.
HRESULT AppOnResetDevice(gpu::Device* device, const gpu::SurfaceDesc& back_buffer,
                         void* /*context*/) {
  AppDeviceState& s = State();
  // The render and movie managers draw into the new targets, so they hear of the reset after
  // the targets are remade; the texture manager before.
  Notify(s.texture_manager, &DeviceObject::OnDeviceReset);
  s.targets.Remake(device, back_buffer);
  Notify(s.render_manager, &DeviceObject::OnDeviceReset);
  Notify(s.movie_manager, &DeviceObject::OnDeviceReset);
  return S_OK;
}

void AppOnLostDevice(void* /*context*/) {
  AppDeviceState& s = State();
  // The targets go before the managers are told, so a manager must not use them in its lost
  // handler. AppOnResetDevice makes them again.
  s.targets.Release();
  Notify(s.render_manager, &DeviceObject::OnDeviceLost);
  Notify(s.texture_manager, &DeviceObject::OnDeviceLost);
  Notify(s.movie_manager, &DeviceObject::OnDeviceLost);
}

// The vertex manager is told before the texture manager here, the reverse of creation.
void AppOnDestroyDevice(void* /*context*/) {
  AppDeviceState& s = State();
  Notify(s.render_manager, &DeviceObject::OnDeviceDestroyed);
  Notify(s.vertex_manager, &DeviceObject::OnDeviceDestroyed);
  Notify(s.texture_manager, &DeviceObject::OnDeviceDestroyed);
  Notify(s.movie_manager, &DeviceObject::OnDeviceDestroyed);
}
