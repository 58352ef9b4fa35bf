// The render manager through the device's life: declarations, kept textures and state blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_recorder.h"
#include "emu/render/gs_renderer.h"
#include "platform/gpu/recording_device.h"
#include "render_doubles.h"

namespace {

// Takes a render manager through the create, reset, lost and destroy calls of a device and checks
// what it builds, keeps and releases. The fixture sets up a recording device, the targets over it
// and the manager over those; the tests then compare the device's call list, its current state,
// the log of its vertex declarations and the bytes of textures. Each test starts with
// RenderOnCreateDevice, and where state blocks are used RenderOnResetDevice follows. Logs are
// cleared just before the step under test, so that a comparison covers that step alone.
gpu::PresentParams Params() {
  gpu::PresentParams p;
  p.back_buffer_width = 640;
  p.back_buffer_height = 480;
  return p;
}

// A declaration that tells when it is made and released.
class LoggedDecl : public gpu::VertexDeclaration {
 public:
  // The log is borrowed, not owned: it must outlive the declaration, because the destructor writes
  // to it too.
  LoggedDecl(std::unique_ptr<gpu::VertexDeclaration> inner, std::vector<std::string>* log)
      : inner_(std::move(inner)), log_(log) {
    log_->push_back("create " + std::to_string(inner_->size()));
  }
  // The body of a destructor runs before the members are destroyed, so inner_ can still be asked
  // for its size here.
  ~LoggedDecl() override { log_->push_back("release " + std::to_string(inner_->size())); }
  std::span<const gpu::VertexElement> elements() const override { return inner_->elements(); }
  uint32_t size() const override { return inner_->size(); }

 private:
  std::unique_ptr<gpu::VertexDeclaration> inner_;
  std::vector<std::string>* log_;
};

// A recording device with a texture size limit of our choice, whose declarations log their
// life and whose effect creation can be made to fail.
class TestDevice : public gpu::RecordingDevice {
 public:
  // The log is emptied last, so whatever construction and the reset recorded does not show up in a
  // test's call list.
  explicit TestDevice(uint32_t max_texture = 4096)
      : RecordingDevice(Params(), caps_with(max_texture)) {
    reset(Params());
    clear_log();
  }
  std::unique_ptr<gpu::VertexDeclaration> create_vertex_declaration(
      std::span<const gpu::VertexElement> elements) override {
    // A declaration the base device could not make is passed on as null and leaves no "create"
    // entry in the log.
    auto d = RecordingDevice::create_vertex_declaration(elements);
    if (!d) return d;
    return std::make_unique<LoggedDecl>(std::move(d), &decl_log);
  }
  std::unique_ptr<gpu::Effect> create_effect(const gpu::EffectDesc& desc,
                                             std::string* errors) override {
    if (!fail_effect) return RecordingDevice::create_effect(desc, errors);
    if (errors) *errors = "no effect today\n";
    return nullptr;
  }
  // The declarations hold a pointer to this vector, so they have to be released while the device
  // still exists.
  std::vector<std::string> decl_log;
  bool fail_effect = false;

 private:
  // Static because its result is an argument of the base class constructor, which runs before the
  // members of this class exist.
  static gpu::Caps caps_with(uint32_t max_texture) {
    gpu::Caps c = gpu::recording_caps();
    c.max_texture_width = c.max_texture_height = max_texture;
    return c;
  }
};

class Lifecycle : public testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // A new device and manager; the old manager goes first, its declarations log to its device.
  void fresh() {
    rm.reset();
    device = std::make_unique<TestDevice>();
    targets = std::make_unique<test::FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    ASSERT_NE(rm, nullptr);
  }
  size_t calls_starting(const std::string& prefix) const {
    size_t n = 0;
    // With a start position of 0, rfind can match at the beginning alone, so this is a "starts
    // with" test; each true adds 1 to the count.
    for (const std::string& c : device->calls()) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  // Members are destroyed in reverse order: the manager, then the targets, then the device.
  // Declarations the manager still holds thus write their release into a log that is still there.
  // Keep this order.
  std::unique_ptr<TestDevice> device;
  std::unique_ptr<test::FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;
};

TEST_F(Lifecycle, CreateMakesTheSixDeclarationsAndASecondCreateReleasesEachOldOneFirst) {
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  // Order counts as well as size. The two entries of 36 cannot be told apart in the log.
  const std::vector<std::string> first = {"create 20", "create 28", "create 36",
                                          "create 36", "create 76", "create 24"};
  EXPECT_EQ(device->decl_log, first);

  device->decl_log.clear();
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  // Each old declaration goes just before its successor is made. Assigning the new one straight
  // over the old would log "create 20" ahead of "release 20" and fail here.
  const std::vector<std::string> second = {"release 20", "create 20", "release 28", "create 28",
                                           "release 36", "create 36", "release 36", "create 36",
                                           "release 76", "create 76", "release 24", "create 24"};
  EXPECT_EQ(device->decl_log, second);

  device->decl_log.clear();
  EXPECT_EQ(rm->RenderOnDestroyDevice(), 0);
  // One entry for each of the six declarations; the order of release is left open.
  EXPECT_EQ(device->decl_log.size(), 6u);
  EXPECT_EQ(rm->effect(), nullptr);
}

TEST_F(Lifecycle, EffectThatCannotBeMadeFailsTheCreationWithItsReport) {
  test::BoxRecorder boxes;
  device->fail_effect = true;
  EXPECT_EQ(rm->RenderOnCreateDevice(device.get()), gpu::kFail);
  EXPECT_EQ(boxes.reports("render", 1188), 1u);
  EXPECT_EQ(rm->effect(), nullptr);
  // Even a declaration made and released again would have left entries, so the effect must be
  // tried before the first declaration.
  EXPECT_TRUE(device->decl_log.empty());
}

// Fills level 0 with bytes that differ from row to row and within a row.
void fill(gpu::Texture& t) {
  gpu::SurfaceDesc d;
  ASSERT_EQ(t.level_desc(0, &d), 0);
  gpu::LockedRect lr;
  ASSERT_EQ(t.lock_rect(0, &lr, nullptr, 0), 0);
  // Sizes come from the format, since DXT1 stores 4 x 4 blocks of 8 bytes: at 256 x 256 it has 64
  // rows of 512 bytes, where A8R8G8B8 has 256 rows of 1024.
  const uint32_t row_bytes = gpu::format_row_bytes(d.format, d.width);
  // The value wraps at 256 and moves by 7 per byte and 13 per row: byte 1 of row 2 is 7 + 26 + 1 =
  // 34. A shifted or skipped row therefore shows up in a comparison.
  for (uint32_t y = 0; y < gpu::format_row_count(d.format, d.height); ++y)
    for (uint32_t x = 0; x < row_bytes; ++x)
      static_cast<uint8_t*>(lr.bits)[y * lr.pitch + x] = uint8_t(x * 7 + y * 13 + 1);
  t.unlock_rect(0);
}

// Returns the bytes of level 0 row by row without the padding the pitch may add, so two textures
// compare equal even if their pitches differ. A lock that fails gives an empty vector.
std::vector<uint8_t> texels(gpu::Texture& t) {
  gpu::SurfaceDesc d;
  t.level_desc(0, &d);
  gpu::LockedRect lr;
  if (t.lock_rect(0, &lr, nullptr, 0) != 0) return {};
  const uint32_t row_bytes = gpu::format_row_bytes(d.format, d.width);
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < gpu::format_row_count(d.format, d.height); ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + y * lr.pitch;
    out.insert(out.end(), row, row + row_bytes);
  }
  t.unlock_rect(0);
  return out;
}

TEST_F(Lifecycle, KeptTextureSurvivesDestroyAndCreateWithItsTexelsAndFormat) {
  // The compressed one has a quarter of the rows and an eighth of the bytes a 32-bit
  // texel copy would read.
  for (gpu::Format format : {gpu::Format::A8R8G8B8, gpu::Format::DXT1}) {
    SCOPED_TRACE(gpu::format_name(format));
    // A new manager for each format starts without keepers, so keepers()[0] below is this round's
    // picture.
    fresh();
    ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
    std::unique_ptr<gpu::Texture> picture =
        device->create_texture(256, 256, 1, 0, format, gpu::Pool::Managed);
    ASSERT_NE(picture, nullptr);
    fill(*picture);
    const std::vector<uint8_t> before = texels(*picture);
    // The manager is given the address of the variable, not the texture. That is how it can empty
    // the variable on destroy and put a new texture into it on the next create; the variable must
    // stay in place meanwhile.
    EXPECT_EQ(rm->RenderKeepTexture(&picture), 0);

    EXPECT_EQ(rm->RenderOnDestroyDevice(), 0);
    EXPECT_EQ(picture, nullptr);

    ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
    ASSERT_NE(picture, nullptr);
    gpu::SurfaceDesc d;
    ASSERT_EQ(picture->level_desc(0, &d), 0);
    EXPECT_EQ(d.format, format);
    EXPECT_EQ(d.pool, gpu::Pool::Managed);
    EXPECT_EQ(d.width, 256u);
    EXPECT_EQ(d.height, 256u);
    EXPECT_EQ(picture->level_count(), 1u);
    EXPECT_EQ(texels(*picture), before);
    // The backup is dropped once the texture has been made again from it.
    EXPECT_FALSE(rm->keepers()[0].has_backup);
  }
}

TEST_F(Lifecycle, KeptVariableHoldingNothingIsSkippedAndStaysEmpty) {
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  std::unique_ptr<gpu::Texture> empty;
  rm->RenderKeepTexture(&empty);
  EXPECT_EQ(rm->RenderOnDestroyDevice(), 0);
  device->clear_log();
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(calls_starting("CreateTexture"), 0u);
}

TEST_F(Lifecycle, KeptTextureWithMipLevelsIsReportedNeitherSavedNorReleased) {
  test::BoxRecorder boxes;
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  // A level count of 0 asks for the full mip chain, which for 64 x 64 is 7 levels, down to 1 x 1.
  std::unique_ptr<gpu::Texture> mips =
      device->create_texture(64, 64, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  ASSERT_GT(mips->level_count(), 1u);
  gpu::Texture* kept = mips.get();
  rm->RenderKeepTexture(&mips);
  EXPECT_EQ(rm->RenderKeeperSave(rm->keepers()[0]), gpu::kFail);
  // Counted before the destruction below, which meets the same keeper again.
  EXPECT_EQ(boxes.reports("render", 1084), 1u);
  EXPECT_EQ(rm->RenderOnDestroyDevice(), 0);  // the destruction goes on
  EXPECT_EQ(mips.get(), kept);
  EXPECT_FALSE(rm->keepers()[0].has_backup);
  device->clear_log();
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  EXPECT_EQ(mips.get(), kept);
  EXPECT_EQ(calls_starting("CreateTexture"), 0u);
}

TEST_F(Lifecycle, BackupOutlivesADeviceThatCannotMakeTheTextureAgain) {
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  std::unique_ptr<gpu::Texture> picture =
      device->create_texture(256, 256, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  fill(*picture);
  const std::vector<uint8_t> before = texels(*picture);
  rm->RenderKeepTexture(&picture);
  rm->RenderOnDestroyDevice();

  // This device is destroyed at the end of the test body, before the fixture's manager, so the
  // manager must have let go of its declarations by then.
  TestDevice small(128);  // takes no 256 x 256 texture
  // A kept texture that cannot be made again does not fail the creation; its variable stays empty
  // and the backup waits.
  ASSERT_EQ(rm->RenderOnCreateDevice(&small), 0);
  EXPECT_EQ(picture, nullptr);
  EXPECT_TRUE(rm->keepers()[0].has_backup);
  // The variable is empty at this point while its backup is full. This destroy must not replace
  // the backup with nothing, or the texels compared at the end would be lost.
  rm->RenderOnDestroyDevice();

  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(texels(*picture), before);
}

TEST_F(Lifecycle, MemoryPictureCanBeKept) {
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  // Registered before there is a picture: what the variable holds counts when the device is
  // destroyed, not at registration.
  rm->RenderKeepTexture(rm->memory_picture_variable());
  rm->RenderDeviceCommand(2, 0, 0, 0);  // nothing to decode: the counting picture
  ASSERT_NE(rm->memory_picture(), nullptr);
  const std::vector<uint8_t> before = texels(*rm->memory_picture());
  rm->RenderOnDestroyDevice();
  EXPECT_EQ(rm->memory_picture(), nullptr);
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  ASSERT_NE(rm->memory_picture(), nullptr);
  EXPECT_EQ(texels(*rm->memory_picture()), before);
}

TEST_F(Lifecycle, ResetRecordsTheQuadStateInItsOrder) {
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  device->clear_log();
  ASSERT_EQ(rm->RenderOnResetDevice(), 0);
  // Stage states: 0 ColorOp, 1 ColorArg1, 2 ColorArg2, 3 AlphaOp, 4 AlphaArg1, 5 AlphaArg2,
  // 6 TexCoordIndex, 7 TextureTransformFlags; operations 1 Disable, 4 Modulate; arguments
  // 0 Diffuse, 2 Texture. Samplers: 3 MagFilter, 4 MinFilter, 5 MipFilter; 1 Point, 2 Linear.
  const std::vector<std::string> expected = {
      "SetTexture 0 null",
      "SetRenderState ZEnable 0",
      "SetRenderState AlphaBlendEnable 0",
      "SetRenderState AlphaTestEnable 0",
      "SetRenderState AlphaRef 8",
      "SetRenderState AlphaFunc 7",
      "SetRenderState FillMode 3",
      "SetRenderState CullMode 1",
      "SetRenderState StencilEnable 0",
      "SetRenderState Clipping 1",
      "SetRenderState ClipPlaneEnable 0",
      "SetRenderState VertexBlend 0",
      "SetRenderState IndexedVertexBlendEnable 0",
      "SetRenderState FogEnable 0",
      "SetRenderState ColorWriteEnable 15",
      "SetTextureStageState 0 0 4",
      "SetTextureStageState 0 1 2",
      "SetTextureStageState 0 2 0",
      "SetTextureStageState 0 3 4",
      "SetTextureStageState 0 4 2",
      "SetTextureStageState 0 5 0",
      "SetTextureStageState 0 6 0",
      "SetTextureStageState 0 7 0",
      "SetTextureStageState 1 0 1",
      "SetTextureStageState 1 3 1",
      "SetSamplerState 0 4 1",
      "SetSamplerState 0 3 1",
      "SetSamplerState 0 5 0",
      "SetPixelShader null",
      "SetVertexShader null",
      "SetRenderState ShadeMode 1",
      "SetSamplerState 0 4 2",
      "SetSamplerState 0 3 2",
      "SetRenderState AlphaBlendEnable 0",
      "SetRenderState SrcBlend 2",
      "SetRenderState DestBlend 1",
      "SetStreamSource null 0 0",
      "SetIndices null",
  };
  // The whole list is compared, so an extra, missing or moved call fails, even one that sets a
  // value again. The filters of sampler 0 are set to 1 and later to 2, which leaves them linear.
  EXPECT_EQ(device->calls(), expected);

  // The block holds the state as it was set: applying it brings it back.
  const gpu::DeviceStateValues quad = device->state();
  // These three values differ from what the reset left (ZEnable 0, SrcBlend 2, MinFilter 2);
  // otherwise the comparison would pass even if applying the block did nothing.
  device->set_render_state(gpu::RenderState::ZEnable, 1u);
  device->set_render_state(gpu::RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  device->set_sampler_state(0, gpu::SamplerState::MinFilter, uint32_t(gpu::TexFilter::Point));
  rm->RenderApplyQuadState();
  EXPECT_EQ(device->state(), quad);
}

TEST_F(Lifecycle, LostReleasesBothStateBlocksAndTheNextResetMakesThemAgain) {
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  ASSERT_EQ(rm->RenderOnResetDevice(), 0);
  EXPECT_EQ(rm->RenderOnLostDevice(), 0);
  device->clear_log();
  // Without their blocks these three calls must do no harm, and the save must not lead the restore
  // to apply one.
  rm->RenderApplyQuadState();
  rm->RenderSaveDeviceState();
  rm->RenderRestoreDeviceState();
  EXPECT_EQ(calls_starting("ApplyStateBlock"), 0u);

  ASSERT_EQ(rm->RenderOnResetDevice(), 0);
  device->clear_log();
  rm->RenderApplyQuadState();
  rm->RenderRestoreDeviceState();
  // One for the quad state and one for the saved state. The restore applies its block although
  // nothing was saved since the reset, so the reset itself makes both.
  EXPECT_EQ(calls_starting("ApplyStateBlock"), 2u);
}

TEST_F(Lifecycle, SavedStateComesBackOnRestore) {
  ASSERT_EQ(rm->RenderOnCreateDevice(device.get()), 0);
  ASSERT_EQ(rm->RenderOnResetDevice(), 0);
  // 77 is neither the 8 of the quad state nor a value the reset sets, so the check for 8 below
  // proves that the quad state really replaced it before the restore.
  device->set_render_state(gpu::RenderState::AlphaRef, 77u);
  const gpu::DeviceStateValues saved = device->state();
  rm->RenderSaveDeviceState();
  rm->RenderApplyQuadState();
  EXPECT_EQ(device->get_render_state(gpu::RenderState::AlphaRef), 8u);
  rm->RenderRestoreDeviceState();
  EXPECT_EQ(device->state(), saved);
}

}  // namespace
