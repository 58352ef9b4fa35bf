#pragma once
// Device settings and their choice: the record of one device configuration, the enumeration of
// what the adapters offer, and the matching, ranking and completion of settings against it. The
// choice is pure: it reads an enumeration and the desktop modes, never the gpu layer itself;
// ShellBuildEnumeration and ShellReadDesktopModes are the only parts that ask the adapters.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gpu/device.h"
#include "shell/framework_core.h"

// Behaviour flags of a device (the device-creation bits the framework and the modify-settings
// callback exchange).
namespace create_flags {
inline constexpr uint32_t kMultithreaded = 0x4;
inline constexpr uint32_t kPureDevice = 0x10;
inline constexpr uint32_t kSoftwareVertexProcessing = 0x20;
inline constexpr uint32_t kHardwareVertexProcessing = 0x40;
inline constexpr uint32_t kMixedVertexProcessing = 0x80;
inline constexpr uint32_t kVertexProcessingMask =
    kSoftwareVertexProcessing | kHardwareVertexProcessing | kMixedVertexProcessing;
}  // namespace create_flags

// The gpu layer presents one way; the value is kept because the matching rules read it.
enum class SwapEffect : uint32_t { Discard = 1, Flip = 2, Copy = 3 };

// The present flag the framework sets is "discard depth-stencil": PresentParams'
// discard_depth_stencil stands for it.
struct ShellDeviceSettings {
  uint32_t adapter_ordinal = 0;
  gpu::DeviceType device_type = gpu::DeviceType::Hal;
  gpu::Format adapter_format = gpu::Format::Unknown;
  uint32_t behavior_flags = 0;
  gpu::PresentParams pp{};
  SwapEffect swap_effect = SwapEffect::Discard;
};

// An all-zero settings record (the input the framework starts its matching from).
ShellDeviceSettings ShellZeroDeviceSettings();

enum class MatchType : uint8_t { IgnoreInput = 0, PreserveInput = 1, ClosestToInput = 2 };

struct ShellMatchOptions {
  MatchType adapter_ordinal = MatchType::IgnoreInput;
  MatchType device_type = MatchType::IgnoreInput;
  MatchType windowed = MatchType::IgnoreInput;
  MatchType adapter_format = MatchType::IgnoreInput;
  MatchType vertex_processing = MatchType::IgnoreInput;
  MatchType resolution = MatchType::IgnoreInput;
  MatchType back_buffer_format = MatchType::IgnoreInput;
  MatchType back_buffer_count = MatchType::IgnoreInput;
  MatchType multisample = MatchType::IgnoreInput;
  MatchType swap_effect = MatchType::IgnoreInput;
  MatchType depth_format = MatchType::IgnoreInput;
  MatchType stencil_format = MatchType::IgnoreInput;
  MatchType present_flags = MatchType::IgnoreInput;
  MatchType refresh_rate = MatchType::IgnoreInput;
  MatchType present_interval = MatchType::IgnoreInput;
};

// The enumeration: adapters, their devices and the accepted device combinations.
struct EnumMultisample {
  uint32_t samples = 0;         // 0 for none
  uint32_t quality_levels = 0;  // how many quality levels the type offers
};

struct EnumDeviceCombo {
  gpu::Format adapter_format = gpu::Format::Unknown;
  gpu::Format back_buffer_format = gpu::Format::Unknown;
  bool windowed = false;
  std::vector<gpu::Format> depth_stencil_formats;
  std::vector<EnumMultisample> multisample_types;
  std::vector<gpu::PresentInterval> present_intervals;
};

struct EnumDevice {
  gpu::DeviceType type = gpu::DeviceType::Hal;
  gpu::Caps caps{};
  std::vector<EnumDeviceCombo> combos;
};

struct EnumAdapter {
  uint32_t ordinal = 0;
  std::string description;
  std::vector<gpu::DisplayMode> modes;  // every format's
  std::vector<EnumDevice> devices;
};

struct ShellEnumeration {
  std::vector<EnumAdapter> adapters;
};

// Desktop display mode of each enumerated adapter, in the enumeration's adapter order.
using DesktopModes = std::vector<gpu::DisplayMode>;

// The application's device-acceptable callback.
using AcceptableCallback = std::function<bool(const gpu::Caps& caps, gpu::Format adapter_format,
                                              gpu::Format back_buffer_format, bool windowed)>;

// Asks the gpu layer for adapters, modes, devices and combinations; the callback (when given)
// decides which combinations are kept.
ShellEnumeration ShellBuildEnumeration(const gpu::Gpu& gpu, const AcceptableCallback& acceptable);
DesktopModes ShellReadDesktopModes(const gpu::Gpu& gpu, const ShellEnumeration& e);

// The settings the ranking aims at.
ShellDeviceSettings ShellBuildOptimalDeviceSettings(const ShellDeviceSettings& in,
                                                    const ShellMatchOptions& match,
                                                    const gpu::DisplayMode& desktop);
// False when a preserved field of the input cannot be kept with this combination.
bool ShellDoesComboMatch(const EnumAdapter& adapter, const EnumDevice& device,
                         const EnumDeviceCombo& combo, const ShellDeviceSettings& in,
                         const ShellMatchOptions& match);
float ShellRankDeviceCombo(const EnumAdapter& adapter, const EnumDevice& device,
                           const EnumDeviceCombo& combo, const ShellDeviceSettings& optimal,
                           const gpu::DisplayMode& desktop);
// The settings a combination gives for the input; in may be null (no input: defaults).
ShellDeviceSettings ShellBuildValidDeviceSettings(
    const EnumAdapter& adapter, const EnumDevice& device, const EnumDeviceCombo& combo,
    const ShellDeviceSettings* in, const ShellMatchOptions& match, const gpu::DisplayMode& desktop);
// The best combination's settings into *out; kShellErrNoCompatibleDevice when none matches.
HRESULT ShellFindValidDeviceSettings(const ShellEnumeration& e, const DesktopModes& desktops,
                                     ShellDeviceSettings* out, const ShellDeviceSettings& in,
                                     const ShellMatchOptions& match);
