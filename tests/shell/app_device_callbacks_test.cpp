/*
 * Runs the application's device callbacks against a recording device and a stub gpu, and checks
 * what they leave in the shared AppDeviceState. Managers that log their events show the order in
 * which create, reset, lost and destroy reach them, and where in that order the render targets
 * come and go. Further tests measure the targets a reset makes, the flags the acceptance check
 * records, and the settings AppModifyDeviceSettings rewrites. The state outlives a single test, so
 * the fixture resets it before and after each one.
 */
#include "shell/app_device_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gpu/recording_device.h"

namespace {

using gpu::Format;

// A manager that writes each event it hears into a shared log, with whether the full-size
// target existed at that moment (so the log shows the events' place around the targets).
class LoggingManager : public DeviceObject {
 public:
  LoggingManager(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  // Stays null until the created event arrives, so a comparison with the device proves both that
  // the event came and that it carried the right pointer.
  gpu::Device* created_with = nullptr;

  gpu::HResult OnDeviceCreated(gpu::Device* device) override {
    created_with = device;
    return Log("created");
  }
  gpu::HResult OnDeviceReset() override { return Log("reset"); }
  gpu::HResult OnDeviceLost() override { return Log("lost"); }
  gpu::HResult OnDeviceDestroyed() override { return Log("destroyed"); }

 private:
  gpu::HResult Log(const char* event) {
    // The full-size target stands for the whole set: it is null before a reset has made the
    // targets and again once a loss has released them.
    bool targets = AppGetDeviceState().targets.full_size() != nullptr;
    log_->push_back(name_ + " " + event + (targets ? " +targets" : ""));
    return gpu::kOk;
  }
  std::string name_;
  // Not owned. The test declares the log before the managers, so it is still alive whenever one of
  // them writes to it.
  std::vector<std::string>* log_;
};

gpu::PresentParams Params(uint32_t w, uint32_t h) {
  gpu::PresentParams p;
  p.back_buffer_width = w;
  p.back_buffer_height = h;
  return p;
}

// The format is fixed at A8R8G8B8, which the reset test expects to find again on the colour
// targets. The sample count stays 0 unless a test wants to see which targets take it over.
gpu::SurfaceDesc BackBuffer(uint32_t w, uint32_t h, uint32_t samples = 0) {
  gpu::SurfaceDesc d;
  d.format = Format::A8R8G8B8;
  d.width = w;
  d.height = h;
  d.multisample = samples;
  return d;
}

class AppDeviceCallbacks : public ::testing::Test {
 protected:
  // A test that stops at a failed ASSERT still runs TearDown, but the reset here also covers state
  // left by code outside this fixture.
  void SetUp() override { AppResetDeviceState(); }
  void TearDown() override { AppResetDeviceState(); }
};

TEST_F(AppDeviceCallbacks, EventsReachTheManagersInTheirOrder) {
  struct Case {
    bool with_movie;
    std::vector<std::string> expected;
  };
  // The order differs by event. On reset the texture manager is told before the targets exist, and
  // the render and movie managers after. On loss the targets are already gone when the first
  // manager hears of it, hence no "+targets" there. The vertex manager hears only created and
  // destroyed, and on destruction it comes before the texture manager, the reverse of creation.
  const Case cases[] = {
      {true,
       {"render created", "texture created", "vertex created", "movie created",  //
        "texture reset", "render reset +targets", "movie reset +targets",        //
        "render lost", "texture lost", "movie lost",                             //
        "render destroyed", "vertex destroyed", "texture destroyed", "movie destroyed"}},
      {false,
       {"render created", "texture created", "vertex created",  //
        "texture reset", "render reset +targets",               //
        "render lost", "texture lost",                          //
        "render destroyed", "vertex destroyed", "texture destroyed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with_movie ? "with movie" : "without movie");
    // The managers below are locals of one pass while the state keeps plain pointers to them, so
    // each pass starts from a reset state and registers its own.
    AppResetDeviceState();
    std::vector<std::string> log;
    LoggingManager render("render", &log), texture("texture", &log), vertex("vertex", &log),
        movie("movie", &log);
    AppDeviceState& s = AppGetDeviceState();
    s.render_manager = &render;
    s.texture_manager = &texture;
    s.vertex_manager = &vertex;
    // The movie manager is optional: with null here its events simply drop out and the order of
    // the others stays the same.
    s.movie_manager = c.with_movie ? &movie : nullptr;

    auto device = gpu::create_recording_device(Params(640, 480));
    EXPECT_EQ(AppOnCreateDevice(device.get(), BackBuffer(640, 480), nullptr), S_OK);
    EXPECT_EQ(AppOnResetDevice(device.get(), BackBuffer(640, 480), nullptr), S_OK);
    // Loss comes before destruction, the order in which a device goes away. Neither callback is
    // handed the device; the single argument is the user context.
    AppOnLostDevice(nullptr);
    AppOnDestroyDevice(nullptr);

    EXPECT_EQ(log, c.expected);
    // The device pointer recorded at creation is still in the state after the destroy callback, so
    // a non-null value there does not mean that the device is in use.
    EXPECT_EQ(s.device, device.get());
    EXPECT_EQ(render.created_with, device.get());
    EXPECT_EQ(vertex.created_with, device.get());
    EXPECT_EQ(s.available_texture_mem, device->available_texture_mem());
  }
}

TEST_F(AppDeviceCallbacks, ResetMakesTheTargetsForA1024x768BackBuffer) {
  auto device = gpu::create_recording_device(Params(1024, 768));
  // Two samples on the back buffer let the checks below tell the targets that copy its sample
  // count from those that do not.
  ASSERT_EQ(AppOnResetDevice(device.get(), BackBuffer(1024, 768, 2), nullptr), S_OK);
  const AppRenderTargets& t = AppGetDeviceState().targets;

  struct Size {
    uint32_t w, h;
  };
  // The first three columns halve each time: 1024x768, 512x384, 256x192. The last does not go on
  // with that, as another halving would give 128x96 and not 64x28, so its size cannot be worked
  // out from its neighbour.
  const Size kColumns[kTargetLevels] = {{1024, 768}, {512, 384}, {256, 192}, {64, 28}};
  for (uint32_t row = 0; row < kTargetRows; ++row) {
    for (uint32_t column = 0; column < kTargetLevels; ++column) {
      SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
      RenderTargetRecord* r = t.cell(row, column);
      // Rows 1 to 3 have no target in column 0, so code that walks the grid must expect null cells
      // even after a successful reset.
      if (column == 0 && row >= 1 && row <= 3) {
        EXPECT_EQ(r, nullptr);
        continue;
      }
      ASSERT_NE(r, nullptr);
      ASSERT_NE(r->surface, nullptr);
      gpu::SurfaceDesc d = r->surface->desc();
      EXPECT_EQ(d.width, kColumns[column].w);
      EXPECT_EQ(d.height, kColumns[column].h);
      EXPECT_EQ(d.format, Format::A8R8G8B8);
      // Masked, so that other usage bits on the surface do not matter to the test.
      EXPECT_EQ(d.usage & gpu::usage::kRenderTarget, gpu::usage::kRenderTarget);
      EXPECT_EQ(d.pool, gpu::Pool::Default);
      EXPECT_EQ(r->texture->level_count(), 1u);
      EXPECT_EQ(r->width, kColumns[column].w);
      EXPECT_EQ(r->height, kColumns[column].h);
    }
  }

  // Both records lie outside the grid and have the full size of the back buffer.
  for (RenderTargetRecord* r : {t.full_size(), t.block32()}) {
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->surface, nullptr);
    EXPECT_EQ(r->surface->desc().width, 1024u);
    EXPECT_EQ(r->surface->desc().height, 768u);
    EXPECT_EQ(r->surface->desc().format, Format::A8R8G8B8);
  }

  // The depth surface is half the back buffer each way, 1024 / 2 = 512 and 768 / 2 = 384, which
  // matches column 1 of the grid. It has no multisampling even though the back buffer has 2
  // samples.
  ASSERT_NE(t.offscreen_depth(), nullptr);
  gpu::SurfaceDesc depth = t.offscreen_depth()->desc();
  EXPECT_EQ(depth.width, 512u);
  EXPECT_EQ(depth.height, 384u);
  EXPECT_EQ(depth.format, Format::D24S8);
  EXPECT_EQ(depth.multisample, 0u);

  // Unlike the depth surface, the scene capture takes the back buffer's sample count along with
  // its size.
  ASSERT_NE(t.scene_capture(), nullptr);
  gpu::SurfaceDesc scene = t.scene_capture()->desc();
  EXPECT_EQ(scene.width, 1024u);
  EXPECT_EQ(scene.height, 768u);
  EXPECT_EQ(scene.multisample, 2u);
}

TEST_F(AppDeviceCallbacks, LostReleasesEveryTargetAndTheNextResetRemakesThemAtTheNewSize) {
  auto device = gpu::create_recording_device(Params(1024, 768));
  AppOnResetDevice(device.get(), BackBuffer(1024, 768), nullptr);
  AppOnLostDevice(nullptr);
  // A reference into the state, not a copy, so the same name shows the released targets here and
  // the new ones after the second reset.
  const AppRenderTargets& t = AppGetDeviceState().targets;
  for (uint32_t row = 0; row < kTargetRows; ++row)
    for (uint32_t column = 0; column < kTargetLevels; ++column)
      EXPECT_EQ(t.cell(row, column), nullptr) << row << "," << column;
  EXPECT_EQ(t.full_size(), nullptr);
  EXPECT_EQ(t.block32(), nullptr);
  EXPECT_EQ(t.offscreen_depth(), nullptr);
  EXPECT_EQ(t.scene_capture(), nullptr);

  AppOnResetDevice(device.get(), BackBuffer(800, 600), nullptr);
  // Column 1 is half the new back buffer: 800 / 2 = 400 and 600 / 2 = 300. A size left over from
  // the first reset would read 512x384.
  ASSERT_NE(t.cell(4, 1), nullptr);
  EXPECT_EQ(t.cell(4, 1)->width, 400u);
  EXPECT_EQ(t.cell(4, 1)->height, 300u);
  ASSERT_NE(t.offscreen_depth(), nullptr);
  EXPECT_EQ(t.offscreen_depth()->desc().width, 400u);
  EXPECT_EQ(t.block32()->width, 800u);
}

// A gpu whose format queries fail for the formats the test names.
class QueryGpu : public gpu::Gpu {
 public:
  // Formats for which check_device_format answers kNotAvailable; when empty, each format passes.
  std::vector<Format> missing;
  uint32_t adapter_count() const override { return 1; }
  gpu::HResult adapter_identifier(uint32_t, gpu::AdapterIdentifier*) const override {
    return gpu::kOk;
  }
  uint32_t adapter_mode_count(uint32_t, Format) const override { return 0; }
  gpu::HResult enum_adapter_modes(uint32_t, Format, uint32_t, gpu::DisplayMode*) const override {
    return gpu::kNotAvailable;
  }
  gpu::HResult adapter_display_mode(uint32_t, gpu::DisplayMode*) const override {
    return gpu::kNotAvailable;
  }
  gpu::HResult device_caps(uint32_t, gpu::DeviceType, gpu::Caps*) const override {
    return gpu::kNotAvailable;
  }
  // Answers just one question, whether a texture format can be blended after the pixel shader.
  // With another usage or resource type it fails for all formats, so a check that asked the wrong
  // question would refuse devices this test expects to be accepted.
  gpu::HResult check_device_format(uint32_t, gpu::DeviceType, Format, uint32_t use,
                                   gpu::ResourceType resource, Format f) const override {
    if (use != gpu::usage::kQueryPostPixelShaderBlending || resource != gpu::ResourceType::Texture)
      return gpu::kFail;
    for (Format m : missing)
      if (m == f) return gpu::kNotAvailable;
    return gpu::kOk;
  }
  gpu::HResult check_device_multisample_type(uint32_t, gpu::DeviceType, Format, bool, uint32_t,
                                             uint32_t*) const override {
    return gpu::kNotAvailable;
  }
  uint32_t available_texture_mem() const override { return 0; }
  // The acceptance check works from caps and format queries alone, so no device is needed.
  std::unique_ptr<gpu::Device> create_device(uint32_t, gpu::DeviceType,
                                             const gpu::PresentParams&) override {
    return nullptr;
  }
};

TEST_F(AppDeviceCallbacks, AcceptableDevicesAndTheFlagsTheCheckRecords) {
  struct Case {
    const char* name;
    uint32_t pixel_shader;
    std::vector<Format> missing;
    uint32_t max_w, max_h;
    bool accepted, dxt3, dxt5, big;
  };
  // Pixel shader 2.0 and blending on the back-buffer format are required; the rest only sets
  // flags. The DXT flags mean that the format is missing, not present. The big-texture flag needs
  // both limits, at least 1600 wide and 1200 high: 1600x1200 sets it, while 1600x1199 and
  // 1599x4096 each miss by one texel. A refused device leaves the flags false, even with 4096x4096
  // textures.
  const Case cases[] = {
      {"shader 1.4 refused", gpu::shader_version(1, 4), {}, 4096, 4096, false, false, false, false},
      {"no blending on the back-buffer format",
       gpu::shader_version(2, 0),
       {Format::A8R8G8B8},
       4096,
       4096,
       false,
       false,
       false,
       false},
      {"everything there", gpu::shader_version(2, 0), {}, 1600, 1200, true, false, false, true},
      {"no DXT3, small textures",
       gpu::shader_version(3, 0),
       {Format::DXT3},
       1600,
       1199,
       true,
       true,
       false,
       false},
      {"no DXT5, narrow textures",
       gpu::shader_version(3, 0),
       {Format::DXT5},
       1599,
       4096,
       true,
       false,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppResetDeviceState();
    QueryGpu g;
    g.missing = c.missing;
    // Starts from the recording device's caps and overrides just the values under test, so a case
    // depends on nothing else it does not name.
    gpu::Caps caps = gpu::recording_caps();
    caps.pixel_shader_version = c.pixel_shader;
    caps.max_texture_width = c.max_w;
    caps.max_texture_height = c.max_h;
    EXPECT_EQ(AppIsDeviceAcceptable(g, caps, Format::X8R8G8B8, Format::A8R8G8B8, true, nullptr),
              c.accepted);
    const AppDeviceState& s = AppGetDeviceState();
    EXPECT_EQ(s.dxt3_flag, c.dxt3);
    EXPECT_EQ(s.dxt5_flag, c.dxt5);
    EXPECT_EQ(s.big_texture_flag, c.big);
  }
}

TEST_F(AppDeviceCallbacks, ModifySettingsChoosesProcessingMultisampleAndPresentation) {
  namespace cf = create_flags;
  struct Case {
    const char* name;
    bool hw_tnl, pure;
    uint32_t vertex_shader;
    bool combo_has_two;
    bool windowed;  // the enumeration's combination is windowed
    uint32_t flags, samples;
  };
  // Two choices are made independently. Hardware vertex processing needs T&L and a vertex shader
  // above 1.0, and the pure flag is added only on top of it. Two samples need vertex shader 3.0
  // and a matching combination that lists them. So the case without T&L runs in software yet keeps
  // 2 samples, and shader 2.0 runs in hardware with none.
  const Case cases[] = {
      {"hardware, pure, 2 samples", true, true, gpu::shader_version(3, 0), true, true,
       cf::kHardwareVertexProcessing | cf::kPureDevice, 2},
      {"hardware, not pure", true, false, gpu::shader_version(3, 0), true, true,
       cf::kHardwareVertexProcessing, 2},
      {"no T&L: software, never pure", false, true, gpu::shader_version(3, 0), true, true,
       cf::kSoftwareVertexProcessing, 2},
      {"vertex shader 1.0: software", true, true, gpu::shader_version(1, 0), true, true,
       cf::kSoftwareVertexProcessing, 0},
      {"shader 2.0: no multisampling", true, false, gpu::shader_version(2, 0), true, true,
       cf::kHardwareVertexProcessing, 0},
      {"combination without 2 samples", true, false, gpu::shader_version(3, 0), false, true,
       cf::kHardwareVertexProcessing, 0},
      {"2 samples only on another combination", true, false, gpu::shader_version(3, 0), true, false,
       cf::kHardwareVertexProcessing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnumDeviceCombo combo;
    combo.adapter_format = Format::X8R8G8B8;
    combo.back_buffer_format = Format::X8R8G8B8;
    // The settings below always ask for a window, so a false here makes the combination a mismatch
    // and its 2 samples must not count.
    combo.windowed = c.windowed;
    // Four samples are on offer in each case, which shows that the choice is 2 or nothing and not
    // the highest available.
    combo.multisample_types = {{0, 1}, {4, 2}};
    if (c.combo_has_two) combo.multisample_types.push_back({2, 1});
    EnumDevice dev;
    dev.combos = {combo};
    EnumAdapter adapter;
    adapter.devices = {dev};
    ShellEnumeration e;
    e.adapters = {adapter};

    gpu::Caps caps = gpu::recording_caps();
    caps.hw_transform_and_light = c.hw_tnl;
    caps.pure_device = c.pure;
    caps.vertex_shader_version = c.vertex_shader;

    // The incoming back-buffer format picks the combination; the result is always A8R8G8B8.
    ShellDeviceSettings s = ShellZeroDeviceSettings();
    s.device_type = gpu::DeviceType::Hal;
    s.adapter_format = Format::X8R8G8B8;
    // This flag and the quality of 5 below are set so that the test can see them go: the flags are
    // replaced, not added to, and the quality returns to 0.
    s.behavior_flags = cf::kMultithreaded;
    s.pp.back_buffer_format = Format::X8R8G8B8;
    s.pp.windowed = true;
    s.pp.multisample_quality = 5;
    ASSERT_TRUE(AppModifyDeviceSettings(&s, caps, e, nullptr));
    EXPECT_EQ(s.behavior_flags, c.flags);
    EXPECT_EQ(s.pp.multisample, c.samples);
    EXPECT_EQ(s.pp.multisample_quality, 0u);
    EXPECT_EQ(s.pp.presentation_interval, gpu::PresentInterval::One);
    EXPECT_EQ(s.pp.back_buffer_count, 3u);
    EXPECT_EQ(s.pp.back_buffer_format, Format::A8R8G8B8);
  }
}

}  // namespace
