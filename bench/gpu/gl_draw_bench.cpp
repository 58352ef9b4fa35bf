// 500 textured quads a frame on the OpenGL device (Mesa's llvmpipe under SDL's offscreen driver),
// with the texture changing every 50 draws. The renderer sets a draw's texture and sampler states
// before every draw whether they changed or not; the reference draws the same quads with the
// states set once per group, so the ratio shows what the repeated state calls cost.
// Run with SDL_VIDEODRIVER=offscreen where no display is open.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/gpu/device.h"

namespace {

constexpr int kDraws = 500;
constexpr int kGroup = 50;  // draws per texture

struct QuadVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

struct Scene {
  std::unique_ptr<gpu::Gpu> gpu;
  std::unique_ptr<gpu::Device> device;
  std::vector<std::unique_ptr<gpu::Texture>> textures;

  bool open() {
    gpu = gpu::create_gpu();
    if (!gpu) return false;
    gpu::PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    device = gpu->create_device(0, gpu::DeviceType::Hal, p);
    if (!device) return false;
    device->set_fvf(gpu::fvf::kScreenQuad);
    device->set_render_state(gpu::RenderState::CullMode, gpu::Cull::None);
    device->set_render_state(gpu::RenderState::ZEnable, 0u);
    for (int i = 0; i < kDraws / kGroup; ++i) {
      auto t = device->create_texture(16, 16, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
      if (!t) return false;
      textures.push_back(std::move(t));
    }
    return true;
  }

  void set_states(int group) {
    device->set_texture(0, textures[size_t(group)].get());
    device->set_sampler_state(0, gpu::SamplerState::MinFilter, uint32_t(gpu::TexFilter::Point));
    device->set_sampler_state(0, gpu::SamplerState::MagFilter, uint32_t(gpu::TexFilter::Point));
    device->set_sampler_state(0, gpu::SamplerState::MipFilter, uint32_t(gpu::TexFilter::None));
    device->set_sampler_state(0, gpu::SamplerState::AddressU, 3);  // clamp
    device->set_sampler_state(0, gpu::SamplerState::AddressV, 3);
  }

  void draw(int i) {
    const float x = float(i % 25) * 24, y = float(i / 25) * 24;
    const QuadVertex v[4] = {{x, y, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {x + 16, y, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                             {x + 16, y + 16, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                             {x, y + 16, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
    device->draw_primitive_up(gpu::PrimitiveType::TriangleFan, 2, v, sizeof(QuadVertex));
  }
};

void run(benchmark::State& state, bool states_every_draw) {
  Scene scene;
  if (!scene.open()) {
    state.SkipWithError("no OpenGL 3.3 core context (set SDL_VIDEODRIVER=offscreen)");
    return;
  }
  for (auto _ : state) {
    scene.device->begin_scene();
    for (int i = 0; i < kDraws; ++i) {
      if (states_every_draw || i % kGroup == 0) scene.set_states(i / kGroup);
      scene.draw(i);
    }
    scene.device->end_scene();
    scene.device->present();
  }
  // CPU seconds per draw ("2.9u" is 2.9 microseconds).
  state.counters["per_draw"] =
      benchmark::Counter(double(state.iterations()) * kDraws,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Draws500StatesEveryDraw(benchmark::State& state) { run(state, true); }
void BM_Draws500StatesPerGroup(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_Draws500StatesEveryDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draws500StatesPerGroup)->Unit(benchmark::kMicrosecond);

}  // namespace
