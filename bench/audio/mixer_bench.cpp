// Mixer CPU for a full load of the sound device: 48 looping voices (mono 16-bit, each at its own
// pitch, volume and pan) and 2 streams (16-bit stereo at the output rate). One iteration mixes one
// second of output in SDL-sized periods; "core_percent" is the CPU time of that second as a
// percentage of one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/device.h"

namespace {

using namespace audio;

std::unique_ptr<Buffer> make(Device& device, uint16_t channels, uint32_t bytes, uint32_t flags) {
  WaveFormat f;
  f.channels = channels;
  f.bits_per_sample = 16;
  f.samples_per_sec = 44100;
  f.block_align = uint16_t(channels * 2);
  f.avg_bytes_per_sec = 44100u * f.block_align;
  BufferDesc d;
  d.flags = flags;
  d.buffer_bytes = bytes;
  d.format = &f;
  std::unique_ptr<Buffer> b;
  device.create_sound_buffer(d, &b);
  void* p = nullptr;
  uint32_t n = 0;
  b->lock(0, bytes, &p, &n, nullptr, nullptr, 0);
  auto* s = static_cast<int16_t*>(p);
  for (uint32_t i = 0; i < n / 2; ++i) s[i] = int16_t(8000 * std::sin(i * 0.01));
  b->unlock(p, n, nullptr, 0);
  return b;
}

void BM_Mix48VoicesAnd2Streams(benchmark::State& state) {
  std::unique_ptr<Device> device;
  create_device(Output::Pull, &device);
  std::vector<std::unique_ptr<Buffer>> buffers;
  for (int v = 0; v < 48; ++v) {
    auto b = make(*device, 1, 2 * 22050, 0x400e0);
    b->set_frequency(16000 + v * 1000);
    b->set_volume(-v * 20);
    b->set_pan((v % 21 - 10) * 1000);
    b->play(0, 0, kPlayLooping);
    buffers.push_back(std::move(b));
  }
  for (int s = 0; s < 2; ++s) {
    auto b = make(*device, 2, 176400 * 4, 0x50180);
    b->play(0, 0, kPlayLooping);
    buffers.push_back(std::move(b));
  }
  const uint32_t period = device->period_frames();
  const uint32_t rate = device->output_rate();
  std::vector<int16_t> out(size_t(period) * 2);
  for (auto _ : state) {
    for (uint32_t done = 0; done < rate; done += period) device->render(out.data(), period);
    benchmark::DoNotOptimize(out.data());
  }
  // CPU seconds per second of audio, as a percentage of one core.
  state.counters["core_percent"] =
      benchmark::Counter(double(state.iterations()) / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix48VoicesAnd2Streams)->Unit(benchmark::kMillisecond);

}  // namespace
