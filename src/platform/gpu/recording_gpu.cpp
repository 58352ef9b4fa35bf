/*
 * Answers adapter queries from a list that the test supplies and can change, and makes recording
 * devices from it. Each query looks at the list afresh, so a change shows in the next answer.
 * create_device takes its caps through device_caps, and every device shares one faults object with
 * this class.
 */
#include "platform/gpu/recording_gpu.h"

namespace gpu {

RecordingGpu::RecordingGpu(std::vector<RecordingAdapter> adapters)
    : adapters_(std::move(adapters)) {
  // The ordinal in the caps is overwritten with the place in the list. This happens only here, so
  // adapters added later keep the ordinal they come with.
  for (uint32_t i = 0; i < adapters_.size(); ++i) adapters_[i].caps.adapter_ordinal = i;
}

// Keeps the order of the list. An unknown adapter gives an empty list, so the count is 0 and
// enum_adapter_modes refuses every index.
std::vector<DisplayMode> RecordingGpu::modes(uint32_t adapter, Format format) const {
  std::vector<DisplayMode> out;
  if (adapter >= adapters_.size()) return out;
  for (const DisplayMode& m : adapters_[adapter].modes)
    if (m.format == format) out.push_back(m);
  return out;
}

HResult RecordingGpu::adapter_identifier(uint32_t adapter, AdapterIdentifier* out) const {
  if (adapter >= adapters_.size() || !out) return kInvalidCall;
  out->description = adapters_[adapter].description;
  out->driver = "recording";
  return kOk;
}

uint32_t RecordingGpu::adapter_mode_count(uint32_t adapter, Format format) const {
  return uint32_t(modes(adapter, format).size());
}

HResult RecordingGpu::enum_adapter_modes(uint32_t adapter, Format format, uint32_t mode,
                                         DisplayMode* out) const {
  const std::vector<DisplayMode> list = modes(adapter, format);
  // The index counts only modes of the given format: if the list holds formats A, B, A, index 1 of
  // format A is the third entry.
  if (!out || mode >= list.size()) return kInvalidCall;
  *out = list[mode];
  return kOk;
}

HResult RecordingGpu::adapter_display_mode(uint32_t adapter, DisplayMode* out) const {
  if (adapter >= adapters_.size() || !out) return kInvalidCall;
  *out = adapters_[adapter].desktop;
  return kOk;
}

HResult RecordingGpu::device_caps(uint32_t adapter, DeviceType type, Caps* out) const {
  if (adapter >= adapters_.size() || type != DeviceType::Hal || !out) return kInvalidCall;
  *out = adapters_[adapter].caps;
  return kOk;
}

HResult RecordingGpu::check_device_format(uint32_t adapter, DeviceType type, Format, uint32_t use,
                                          ResourceType resource, Format format) const {
  if (adapter >= adapters_.size() || type != DeviceType::Hal) return kNotAvailable;
  const bool color = format == Format::A8R8G8B8 || format == Format::X8R8G8B8;
  // Depth usage is decided first, and is the only case that looks at the resource type. Without
  // that usage a depth format is refused below.
  if (use & usage::kDepthStencil)
    return resource == ResourceType::Surface && format_is_depth(format) ? kOk : kNotAvailable;
  if (use & (usage::kRenderTarget | usage::kQueryPostPixelShaderBlending))
    return color ? kOk : kNotAvailable;
  // Compressed and index formats pass only here, when no target or blending usage is asked for.
  return color || format_is_compressed(format) || format == Format::Index16 ? kOk : kNotAvailable;
}

HResult RecordingGpu::check_device_multisample_type(uint32_t, DeviceType, Format, bool, uint32_t,
                                                    uint32_t*) const {
  return kNotAvailable;
}

std::unique_ptr<Device> RecordingGpu::create_device(uint32_t adapter, DeviceType type,
                                                    const PresentParams& params) {
  Caps caps;
  // device_caps also rejects an unknown adapter or a type other than Hal.
  if (failed(create_result) || failed(device_caps(adapter, type, &caps))) return nullptr;
  auto d = std::make_unique<RecordingDevice>(params, caps);
  if (failed(d->reset(params))) return nullptr;
  d->clear_log();
  // Attached after reset, so a forced reset failure hits later resets but not creation;
  // create_result is for that. The pointer is shared, so changes made through faults() reach
  // devices already handed out.
  d->set_faults(faults_);
  calls_.push_back("CreateDevice " + std::to_string(adapter) + " " +
                   std::to_string(params.back_buffer_width) + "x" +
                   std::to_string(params.back_buffer_height) +
                   (params.windowed ? " windowed" : " full screen"));
  return d;
}

}  // namespace gpu
