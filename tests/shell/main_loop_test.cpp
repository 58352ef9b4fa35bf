// The framework's window, device and main loop on a real context (SDL's offscreen driver).
#include "leak_check.h"
#include "shell/framework_main_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/app_device_callbacks.h"

// Mesa's driver library is unloaded before the leak check runs, so the few blocks it keeps show
// up with no module to tell them from ours. The recording-device tests run this layer's own
// allocations under the leak check.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

constexpr uint32_t kShown = 0xFF3366CC;    // R 0x33, G 0x66, B 0xCC
constexpr uint32_t kSkipped = 0xFF00FF00;  // rendered but never presented

struct Counts {
  int moves = 0, renders = 0;
  int skip_from = -1;  // frames from this one on are skipped and cleared to kSkipped
  int close_at = -1;   // the frame move of this frame asks the window to close
};

void frame_move(gpu::Device*, double, float, void* context) {
  auto* c = static_cast<Counts*>(context);
  if (c->moves++ == c->close_at) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(ShellGetState().window);
    SDL_PushEvent(&e);
  }
}

void frame_render(gpu::Device* device, double, float, void* context) {
  auto* c = static_cast<Counts*>(context);
  const bool skip = c->skip_from >= 0 && c->renders >= c->skip_from;
  ++c->renders;
  SkipPresent = skip ? 1 : 0;
  device->begin_scene();
  device->clear(0, nullptr, gpu::clear::kTarget, skip ? kSkipped : kShown, 1.0f, 0);
  device->end_scene();
}

struct Png {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool read_png(const std::string& path, Png* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = image.width;
  out->height = image.height;
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

// Pixels that differ from the colour, counted.
size_t mismatches(const Png& png, uint32_t color) {
  const uint8_t r = uint8_t(color >> 16), g = uint8_t(color >> 8), b = uint8_t(color);
  size_t n = 0;
  for (size_t i = 0; i + 2 < png.rgb.size(); i += 3)
    n += png.rgb[i] != r || png.rgb[i + 1] != g || png.rgb[i + 2] != b;
  return n;
}

class MainLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    ShellResetState();
    AppResetDeviceState();
    SkipPresent = 0;
    shot_ = testing::TempDir() + "main_loop_test_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    std::remove(shot_.c_str());
    setenv("VDR3_SCREENSHOT", shot_.c_str(), 1);
    setenv("VDR3_FRAMES", "120", 1);
    ShellSetCallbackDeviceCreated(AppOnCreateDevice, nullptr);
    ShellSetCallbackDeviceReset(AppOnResetDevice, nullptr);
    ShellSetCallbackDeviceLost(AppOnLostDevice, nullptr);
    ShellSetCallbackDeviceDestroyed(AppOnDestroyDevice, nullptr);
    ShellSetCallbackFrameMove(frame_move, &counts_);
    ShellSetCallbackFrameRender(frame_render, &counts_);
  }
  void TearDown() override {
    ShellShutdown(0);
    unsetenv("VDR3_SCREENSHOT");
    unsetenv("VDR3_FRAMES");
    std::remove(shot_.c_str());
  }

  // The application main's order of calls, up to the main loop.
  void open() {
    ASSERT_EQ(ShellInit(true, true), S_OK) << "no OpenGL context (SDL_VIDEODRIVER=offscreen)";
    ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
    ASSERT_EQ(ShellCreateDevice(0, true, 800, 600, AppIsDeviceAcceptable, AppModifyDeviceSettings,
                                nullptr),
              S_OK);
  }

  Counts counts_;
  std::string shot_;
};

TEST_F(MainLoopTest, OpensTheWindowAndDeviceAndScreenshotsTheClearedFrame) {
  open();
  SDL_Window* w = ShellGetState().window;
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "vdr3");
  int cw = 0, ch = 0;
  SDL_GetWindowSize(w, &cw, &ch);
  EXPECT_EQ(cw, 800);
  EXPECT_EQ(ch, 600);
  const uint32_t flags = SDL_GetWindowFlags(w);
  EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_EQ(flags & SDL_WINDOW_HIDDEN, 0u);

  // The device reached the application's callbacks, and its reset made the render targets.
  ASSERT_NE(ShellGetDevice(), nullptr);
  EXPECT_EQ(AppGetDeviceState().device, ShellGetDevice());
  ASSERT_NE(AppGetDeviceState().targets.scene_capture(), nullptr);
  EXPECT_EQ(AppGetDeviceState().targets.scene_capture()->desc().width, 800u);
  EXPECT_TRUE(ShellIsWindowed());
  EXPECT_EQ(ShellGetDevice()->present_params().window, w);

  EXPECT_EQ(ShellMainLoop(), S_OK);
  EXPECT_EQ(counts_.moves, 120);
  EXPECT_EQ(counts_.renders, 120);
  EXPECT_EQ(ShellGetFrameNumber(), 120u);

  Png png;
  ASSERT_TRUE(read_png(shot_, &png)) << shot_;
  EXPECT_EQ(png.width, 800u);
  EXPECT_EQ(png.height, 600u);
  EXPECT_EQ(mismatches(png, kShown), 0u);
}

TEST_F(MainLoopTest, SkippedFramesRunTheCallbacksButTheScreenshotIsTheLastPresented) {
  counts_.skip_from = 60;
  open();
  EXPECT_EQ(ShellMainLoop(), S_OK);
  EXPECT_EQ(counts_.moves, 120);
  EXPECT_EQ(counts_.renders, 120);
  Png png;
  ASSERT_TRUE(read_png(shot_, &png));
  EXPECT_EQ(mismatches(png, kShown), 0u);
}

TEST_F(MainLoopTest, ClosingTheWindowEndsTheLoop) {
  setenv("VDR3_FRAMES", "1000", 1);  // ends a loop that ignores the close, so the test fails
  counts_.close_at = 4;
  open();
  EXPECT_EQ(ShellMainLoop(), S_OK);
  EXPECT_EQ(counts_.moves, 5);
}

TEST_F(MainLoopTest, NothingPresentedWritesNoScreenshot) {
  counts_.skip_from = 0;
  open();
  EXPECT_EQ(ShellMainLoop(), S_OK);
  EXPECT_EQ(counts_.renders, 120);
  EXPECT_FALSE(std::fopen(shot_.c_str(), "rb"));
}

TEST_F(MainLoopTest, ShutdownRunsTheLostAndDestroyedCallbacksAndForgetsTheDevice) {
  open();
  ShellShutdown(3);
  EXPECT_EQ(ShellGetDevice(), nullptr);
  EXPECT_EQ(ShellGetState().window, nullptr);
  EXPECT_EQ(AppGetDeviceState().targets.scene_capture(), nullptr);  // released by the lost callback
  EXPECT_EQ(ShellGetExitCode(), 3);
}

}  // namespace
