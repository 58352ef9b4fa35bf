#pragma once
// The framework on a recording adapter object: a real SDL window (the offscreen driver), devices
// that log their calls, managers that log their device events, and waits that are counted
// instead of taken.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "leak_check.h"
#include "platform/gpu/recording_gpu.h"
#include "shell/app_device_callbacks.h"
#include "shell/framework_device.h"
#include "shell/framework_main_loop.h"

// The window is an OpenGL one, so SDL loads Mesa's EGL, which is unloaded before the leak check
// runs; the few blocks it keeps then show up with no module to tell them from ours.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace recording_shell {

using gpu::DisplayMode;
using gpu::Format;

inline std::vector<uint32_t>& sleeps() {
  static std::vector<uint32_t> s;
  return s;
}
inline void count_sleep(uint32_t ms) { sleeps().push_back(ms); }

// A manager that writes each event it hears into a shared log.
class LoggingManager : public DeviceObject {
 public:
  LoggingManager(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  gpu::HResult OnDeviceCreated(gpu::Device*) override { return Log("created"); }
  gpu::HResult OnDeviceReset() override { return Log("reset"); }
  gpu::HResult OnDeviceLost() override { return Log("lost"); }
  gpu::HResult OnDeviceDestroyed() override { return Log("destroyed"); }

 private:
  gpu::HResult Log(const char* event) {
    log_->push_back(name_ + " " + event);
    return gpu::kOk;
  }
  std::string name_;
  std::vector<std::string>* log_;
};

// The display modes of the test adapter: no 1280 x 720 among them.
inline std::vector<DisplayMode> test_modes(Format f = Format::X8R8G8B8) {
  return {{640, 480, 60, f},  {800, 600, 60, f},   {1024, 768, 60, f}, {1280, 768, 60, f},
          {1360, 768, 60, f}, {1280, 1024, 60, f}, {1280, 1024, 75, f}};
}

struct Frames {
  int moves = 0, renders = 0;
};

inline void frame_move(gpu::Device*, double, float, void* context) {
  ++static_cast<Frames*>(context)->moves;
}
inline void frame_render(gpu::Device*, double, float, void* context) {
  ++static_cast<Frames*>(context)->renders;
}

class RecordingShell : public testing::Test {
 protected:
  // Adapters before the framework takes the adapter object; one by default.
  virtual std::vector<gpu::RecordingAdapter> adapters() {
    gpu::RecordingAdapter a;
    a.modes = test_modes();
    return {a};
  }

  void SetUp() override {
    ShellResetState();
    AppResetDeviceState();
    SkipPresent = 0;
    FullScreenSize = {800, 600};
    sleeps().clear();
    auto g = std::make_unique<gpu::RecordingGpu>(adapters());
    gpu_ = g.get();
    ShellUseGpu(std::move(g));
    ShellState& s = ShellGetState();
    s.sleep = count_sleep;
    AppDeviceState& app = AppGetDeviceState();
    app.render_manager = &render_;
    app.texture_manager = &texture_;
    app.vertex_manager = &vertex_;
    app.movie_manager = &movie_;
    ShellSetCallbackDeviceCreated(AppOnCreateDevice, nullptr);
    ShellSetCallbackDeviceReset(AppOnResetDevice, nullptr);
    ShellSetCallbackDeviceLost(AppOnLostDevice, nullptr);
    ShellSetCallbackDeviceDestroyed(AppOnDestroyDevice, nullptr);
    ShellSetCallbackFrameMove(frame_move, &frames_);
    ShellSetCallbackFrameRender(frame_render, &frames_);
  }
  void TearDown() override {
    ShellShutdown(0);
    ShellUseGpu(nullptr);
    AppResetDeviceState();
  }

  // The application main's calls up to the main loop: an 800 x 600 windowed device.
  void open(uint32_t adapter = 0, uint32_t width = 800, uint32_t height = 600) {
    ASSERT_EQ(ShellInit(true, true), S_OK);
    ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
    ASSERT_EQ(ShellCreateDevice(adapter, true, width, height, AppIsDeviceAcceptable,
                                AppModifyDeviceSettings, nullptr),
              S_OK);
  }

  gpu::RecordingDevice* device() { return static_cast<gpu::RecordingDevice*>(ShellGetDevice()); }
  SDL_Window* window() { return ShellGetState().window; }
  gpu::SurfaceDesc back_buffer() { return ShellGetBackBufferDesc(); }
  std::pair<int, int> client_size() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window(), &w, &h);
    return {w, h};
  }
  bool window_full_screen() { return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0; }
  // Returns the events logged since the last call.
  std::vector<std::string> take_log() { return std::exchange(log_, {}); }

  gpu::RecordingGpu* gpu_ = nullptr;  // owned by the framework from ShellInit to ShellShutdown
  std::vector<std::string> log_;
  LoggingManager render_{"render", &log_}, texture_{"texture", &log_}, vertex_{"vertex", &log_},
      movie_{"movie", &log_};
  Frames frames_;
};

}  // namespace recording_shell
