// The frame render clears the back buffer and its depth every frame, whatever depth format the
// device settings chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gpu/recording_device.h"
#include "shell/frame_pacing.h"

namespace {

// As a real device does, a clear that names the stencil of a depth surface without one is
// refused whole.
class StrictClearDevice final : public gpu::RecordingDevice {
 public:
  explicit StrictClearDevice(const gpu::PresentParams& p)
      : RecordingDevice(p, gpu::recording_caps()) {
    reset(p);
    clear_log();
  }
  gpu::HResult clear(uint32_t count, const gpu::Rect* rects, uint32_t flags, uint32_t color,
                     float z, uint32_t stencil) override {
    gpu::Surface* depth = get_depth_stencil_surface();
    if ((flags & gpu::clear::kStencil) &&
        (!depth || gpu::format_stencil_bits(depth->desc().format) == 0))
      return gpu::kInvalidCall;
    return RecordingDevice::clear(count, rects, flags, color, z, stencil);
  }
};

struct Case {
  bool depth;
  gpu::Format format;
  uint32_t flags;  // of the back buffer's clear
};

class DrawFrameClear : public testing::TestWithParam<Case> {};

TEST_P(DrawFrameClear, ClearsTheBackBufferToBlackAndItsDepthToZero) {
  gpu::PresentParams p;
  p.back_buffer_width = 640;
  p.back_buffer_height = 480;
  p.enable_auto_depth_stencil = GetParam().depth;
  p.auto_depth_stencil_format = GetParam().format;
  StrictClearDevice device(p);
  SkipRender = 0;
  AppDrawFrame(&device);
  const std::string want = "Clear 0 " + std::to_string(GetParam().flags) + " 00000000 0 0";
  const auto& calls = device.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), want), calls.end()) << want;
}

INSTANTIATE_TEST_SUITE_P(DepthFormats, DrawFrameClear,
                         testing::Values(Case{true, gpu::Format::D32, 3},
                                         Case{true, gpu::Format::D24S8, 7},
                                         Case{false, gpu::Format::Unknown, 1}));

}  // namespace
