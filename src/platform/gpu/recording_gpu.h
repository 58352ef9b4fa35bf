#pragma once
// An adapter object for tests: adapters, display modes, desktop modes and caps as a test sets
// them, devices that record their calls (RecordingDevice), and the losses and failures the
// OpenGL layer never has, on demand.
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/recording_device.h"

namespace gpu {

struct RecordingAdapter {
  std::string description = "recording adapter";
  std::vector<DisplayMode> modes;  // every format's
  DisplayMode desktop{1024, 768, 60, Format::X8R8G8B8};
  Caps caps = recording_caps();
};

class RecordingGpu : public Gpu {
 public:
  explicit RecordingGpu(std::vector<RecordingAdapter> adapters);

  // Changes reach the queries at once (a desktop that changes its format, for instance).
  std::vector<RecordingAdapter>& adapters() { return adapters_; }
  // Shared by every device made, also those made later.
  DeviceFaults& faults() { return *faults_; }
  // A failure makes create_device return null.
  HResult create_result = kOk;
  // "CreateDevice <adapter> <width>x<height> windowed|full screen", one line per device made.
  const std::vector<std::string>& calls() const { return calls_; }

  uint32_t adapter_count() const override { return uint32_t(adapters_.size()); }
  HResult adapter_identifier(uint32_t adapter, AdapterIdentifier* out) const override;
  uint32_t adapter_mode_count(uint32_t adapter, Format format) const override;
  HResult enum_adapter_modes(uint32_t adapter, Format format, uint32_t mode,
                             DisplayMode* out) const override;
  HResult adapter_display_mode(uint32_t adapter, DisplayMode* out) const override;
  HResult device_caps(uint32_t adapter, DeviceType type, Caps* out) const override;
  // Colour formats for textures and targets, depth formats for depth surfaces, DXT textures:
  // everything the port asks for is there.
  HResult check_device_format(uint32_t adapter, DeviceType type, Format adapter_format,
                              uint32_t usage, ResourceType resource, Format format) const override;
  // No multisampling.
  HResult check_device_multisample_type(uint32_t adapter, DeviceType type, Format format,
                                        bool windowed, uint32_t samples,
                                        uint32_t* quality_levels) const override;
  uint32_t available_texture_mem() const override { return kDefaultTextureMemory; }
  std::unique_ptr<Device> create_device(uint32_t adapter, DeviceType type,
                                        const PresentParams& params) override;

 private:
  std::vector<DisplayMode> modes(uint32_t adapter, Format format) const;
  std::vector<RecordingAdapter> adapters_;
  std::shared_ptr<DeviceFaults> faults_ = std::make_shared<DeviceFaults>();
  std::vector<std::string> calls_;
};

}  // namespace gpu
