// A presented frame of the boot on the OpenGL device (Mesa's llvmpipe under SDL's offscreen
// driver, as the headless device tests run it) into an 800 x 600 window: the half-size target and
// the back buffer cleared, one full-screen sprite drawn, the frame presented. Beside it the same
// frame with the back buffer copied to the previous-frame surface before the present, as a
// present that always kept the previous frame by a copy would cost. The device counts the pixels
// it writes other than by drawing: in back-buffer units, the full-screen passes besides the
// sprite. CPU time is the whole process's, the rasteriser's threads with it.
// Run with SDL_VIDEODRIVER=offscreen where no display is open.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <time.h>

#include <memory>

#include "platform/gpu/device.h"

namespace {

constexpr uint32_t kWidth = 800, kHeight = 600;

struct QuadVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Boot {
  std::unique_ptr<gpu::Gpu> gpu;
  SDL_Window* window = nullptr;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<gpu::Surface> half;
  std::unique_ptr<gpu::Texture> picture;

  ~Boot() {
    picture.reset();
    half.reset();
    device.reset();
    if (window) SDL_DestroyWindow(window);
  }
  bool open() {
    gpu = gpu::create_gpu();
    if (!gpu) return false;
    window = SDL_CreateWindow("present", 0, 0, int(kWidth), int(kHeight),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    gpu::PresentParams p;
    p.window = window;
    p.back_buffer_width = kWidth;
    p.back_buffer_height = kHeight;
    p.enable_auto_depth_stencil = true;
    p.auto_depth_stencil_format = gpu::Format::D24S8;
    p.presentation_interval = gpu::PresentInterval::Immediate;
    device = gpu->create_device(0, gpu::DeviceType::Hal, p);
    if (!device) return false;
    half = device->create_render_target(kWidth / 2, kHeight / 2, gpu::Format::A8R8G8B8, 0, 0);
    picture = device->create_texture(256, 256, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
    if (!half || !picture) return false;
    device->set_fvf(gpu::fvf::kScreenQuad);
    device->set_render_state(gpu::RenderState::CullMode, gpu::Cull::None);
    device->set_render_state(gpu::RenderState::ZEnable, 0u);
    device->set_texture(0, picture.get());
    return true;
  }
  void frame(bool copy_previous) {
    gpu::Surface* back = device->get_back_buffer(0);
    device->set_depth_stencil_surface(nullptr);
    device->set_render_target(0, half.get());
    device->clear(0, nullptr, gpu::clear::kTarget, 0, 0.0f, 0);
    device->set_render_target(0, back);
    device->set_depth_stencil_surface(device->get_depth_stencil_surface());
    device->clear(0, nullptr, gpu::clear::kTarget, 0, 0.0f, 0);
    device->begin_scene();
    const float w = float(kWidth) - 0.5f, h = float(kHeight) - 0.5f;
    const QuadVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {w, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                             {w, h, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                             {-0.5f, h, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
    device->draw_primitive_up(gpu::PrimitiveType::TriangleFan, 2, v, sizeof(QuadVertex));
    device->end_scene();
    if (copy_previous)
      device->stretch_rect(back, nullptr, device->get_back_buffer(1), nullptr,
                           gpu::TexFilter::None);
    device->present();
  }
};

void run(benchmark::State& state, bool copy_previous) {
  Boot boot;
  if (!boot.open()) {
    state.SkipWithError("no OpenGL 3.3 core context and window (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  boot.frame(copy_previous);
  const uint64_t copied0 = boot.device->copied_pixels();
  const double cpu0 = process_cpu_seconds();
  for (auto _ : state) boot.frame(copy_previous);
  const double frames = double(state.iterations());
  state.counters["cpu_ms_per_frame"] = (process_cpu_seconds() - cpu0) / frames * 1e3;
  state.counters["passes_besides_draws"] =
      double(boot.device->copied_pixels() - copied0) / frames / double(kWidth * kHeight);
  state.counters["passes_with_the_sprite"] = state.counters["passes_besides_draws"] + 1;
}

void BM_BootFramePresented(benchmark::State& state) { run(state, false); }
void BM_BootFramePresentedCopyingThePreviousFrame(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_BootFramePresented)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BootFramePresentedCopyingThePreviousFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
