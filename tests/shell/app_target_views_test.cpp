// The application's render targets as the renderer and the texture cache see them.
#include "shell/app_target_views.h"

#include <gtest/gtest.h>

#include "platform/gpu/recording_device.h"

namespace {

class AppTargets : public testing::Test {
 protected:
  void SetUp() override {
    gpu::PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    device = gpu::create_recording_device(p);
    // Makes the targets directly from the back buffer's description, without going through the
    // reset callback.
    state.targets.Remake(device.get(), device->get_back_buffer(0)->desc());
  }
  std::unique_ptr<gpu::RecordingDevice> device;
  AppDeviceState state;
  // Bound to the state above and therefore declared after it. Members are destroyed in reverse, so
  // this goes first, then the state with its targets, and the device last.
  AppTargetSet targets{state};
  // The two views, as their users hold them.
  RenderTargetSet& render() { return targets; }
  TexRenderTargets& tex() { return targets; }
};

TEST_F(AppTargets, FrameStartTakesTheDevicesTargetsAndDrawsTheOtherBuffer) {
  // A target of its own, bound in place of the back buffer, shows that BeginFrame takes what is
  // set on the device at that moment.
  auto other = device->create_render_target(640, 480, gpu::Format::A8R8G8B8, 0, 0);
  ASSERT_EQ(device->set_render_target(0, other.get()), 0);
  EXPECT_EQ(render().frame_target(), nullptr);  // no frame yet

  struct Case {
    uint32_t buffer_index, draw_buffer;
  };
  // The draw buffer is the one not named by the index: 0 gives 1 and 1 gives 0.
  for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
    targets.BeginFrame(device.get(), c.buffer_index);
    EXPECT_EQ(render().draw_buffer(), c.draw_buffer);
    EXPECT_EQ(tex().draw_buffer(), c.draw_buffer);
  }
  EXPECT_EQ(render().frame_target(), other.get());
  EXPECT_EQ(tex().frame_target(), other.get());
  EXPECT_EQ(render().frame_depth(), device->get_depth_stencil_surface());
  ASSERT_NE(render().frame_depth(), nullptr);
}

TEST_F(AppTargets, RowsCurrentTargetIsTheSameForBothViews) {
  const AppRenderTargets& t = state.targets;
  for (uint32_t row = 0; row < kTargetRows; ++row) {
    // Level -1 means that the row has no current target, and both views then answer null.
    EXPECT_EQ(render().row_current_level(row), -1);
    EXPECT_EQ(render().row_current_surface(row), nullptr);
    EXPECT_EQ(tex().row_texture(row), nullptr);
  }
  // Set through the renderer's view and read through the cache's: the two share one choice per
  // row.
  render().set_row_current_level(2, 3);
  EXPECT_EQ(render().row_current_level(2), 3);
  EXPECT_EQ(render().row_current_surface(2), t.cell(2, 3)->surface);
  EXPECT_EQ(tex().row_texture(2), t.cell(2, 3)->texture.get());

  // The frame copy stands for block 512 at full size.
  render().set_row_current_level(0, 1);
  tex().make_full_size_row0_current();
  EXPECT_EQ(render().row_current_level(0), 0);
  EXPECT_EQ(render().row_current_surface(0), t.full_size()->surface);
  EXPECT_EQ(tex().row_texture(0), t.full_size()->texture.get());
  // At level 0 the current surface is now the frame copy, yet this call still gives the grid's own
  // cell (0, 0). The two must not be taken for each other.
  EXPECT_EQ(tex().row0_full_surface(), t.cell(0, 0)->surface);
}

TEST_F(AppTargets, CurrentTargetsFollowTheTargetsMadeAgainAtReset) {
  render().set_row_current_level(1, 2);
  tex().make_full_size_row0_current();
  // The choice outlives the targets. While they are released the lookups give null, and after
  // Remake they find the new objects without the choice being set again, so no pointer from before
  // a reset is kept.
  state.targets.Release();
  EXPECT_EQ(render().row_current_surface(1), nullptr);
  EXPECT_EQ(tex().row_texture(0), nullptr);

  state.targets.Remake(device.get(), device->get_back_buffer(0)->desc());
  EXPECT_EQ(render().row_current_surface(1), state.targets.cell(1, 2)->surface);
  EXPECT_EQ(tex().row_texture(0), state.targets.full_size()->texture.get());
}

}  // namespace
