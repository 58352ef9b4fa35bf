// Decoding and copying a 640 x 480 movie into the manager's texture, on the decoding thread with
// no reference clock (frames as fast as they decode): milliseconds per frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fixtures/test_avi.h"
#include "platform/gpu/recording_device.h"
#include "shell/movie_manager.h"

namespace {

namespace fs = std::filesystem;

// Hands each renderer call on to the movie manager and counts the samples on the way, which gives
// the benchmark its divisor. The manager is borrowed, so it must outlive this object.
class CountingRenderer final : public video::VideoRenderer {
 public:
  explicit CountingRenderer(Movie::CMovieManager* m) : m_(m) {}
  video::HResult CheckMediaType(const video::MediaType* t) override {
    return m_->CheckMediaType(t);
  }
  video::HResult SetMediaType(const video::MediaType* t) override { return m_->SetMediaType(t); }
  video::HResult DoRenderSample(video::MediaSample* s) override {
    // Counted before the sample is passed on, so a sample the manager answers with a failure still
    // counts.
    ++frames;
    return m_->DoRenderSample(s);
  }
  int frames = 0;

 private:
  Movie::CMovieManager* m_;
};

void BM_DecodeAndCopy640x480(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time from writing and removing each
  // other's movie.
  const fs::path file =
      fs::temp_directory_path() / ("bench_movie_" + std::to_string(getpid()) + ".avi");
  constexpr int kFrames = 30;
  if (!test::WriteAvi(file, 640, 480, kFrames, false)) {
    state.SkipWithError("could not write the movie");
    return;
  }
  gpu::PresentParams p;
  p.back_buffer_width = 640;
  p.back_buffer_height = 480;
  auto device = gpu::create_recording_device(p);
  int64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    // Manager, renderer and graph are declared in this order so that they are destroyed in
    // reverse: the graph goes first, while the renderer it was given still exists.
    Movie::CMovieManager m(device.get());
    CountingRenderer r(&m);
    auto graph = video::Graph::Create(nullptr);
    graph->SetSyncSource(false);
    graph->AddRenderer(&r, "TEXTURERENDERER");
    video::SourceFilter* source = nullptr;
    graph->AddSourceFilter(file, "SOURCE", &source);
    video::Pin* pin = nullptr;
    source->FindPin("Output", &pin);
    graph->Render(pin);
    // The clock starts once the graph is built and connected, so opening the file is not part of
    // the figure.
    const auto start = std::chrono::steady_clock::now();
    graph->Run();
    int32_t code = 0;
    intptr_t p1 = 0, p2 = 0;
    // A wait that brings no event is simply repeated; the first event delivered ends the timing.
    while (graph->GetEvent(&code, &p1, &p2, 1000) != video::kOk) {
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    frames += r.frames;
    seconds += took.count();
  }
  // Total time over total samples: 30 samples in 0.06 s give 2 ms. The test avoids dividing by
  // zero when no sample arrived.
  if (frames > 0) state.counters["ms_per_frame"] = seconds * 1000 / double(frames);
  fs::remove(file);
}
BENCHMARK(BM_DecodeAndCopy640x480)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
