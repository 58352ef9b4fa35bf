// libFuzzer target over the movie layer: the bytes become an AVI file that a movie graph opens,
// connects to a renderer of the target's own (which checks every frame it is handed against the
// size it was offered) and to a mixer that the target pulls, and plays without a clock until it
// completes or a bounded time has passed.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/audio/device.h"
#include "platform/video/graph.h"

namespace {
namespace fs = std::filesystem;

fs::path g_file;
// Far longer than a seed plays without a clock; a stream the decoder cannot end is cut here.
constexpr auto kPlayLimit = std::chrono::milliseconds(1500);

class CheckingRenderer final : public video::VideoRenderer {
 public:
  video::HResult CheckMediaType(const video::MediaType* type) override {
    if (!type) __builtin_trap();
    return type->subtype == video::Subtype::Rgb32 &&
                   type->format_type == video::FormatType::VideoInfo
               ? video::kOk
               : video::kTypeNotAccepted;
  }
  video::HResult SetMediaType(const video::MediaType* type) override {
    if (type->video.width <= 0 || type->video.height <= 0 || type->video.bit_count != 32)
      __builtin_trap();
    bytes_ = int64_t(type->video.width) * type->video.height * 4;
    return video::kOk;
  }
  video::HResult DoRenderSample(video::MediaSample* sample) override {
    uint8_t* p = nullptr;
    if (sample->GetPointer(&p) != video::kOk || !p) __builtin_trap();
    if (sample->GetActualDataLength() != bytes_) __builtin_trap();
    // The whole frame must be there: its first and last bytes are read.
    sum_ += p[0] + p[bytes_ - 1];
    return video::kOk;
  }

 private:
  int64_t bytes_ = 0;
  uint32_t sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path folder = fuzz::scratch_folder("movie");
  if (!folder.empty()) g_file = folder / "fuzz.avi";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_file.empty()) return 0;
  std::ofstream(g_file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::unique_ptr<audio::Device> mixer;
  if (audio::create_device(audio::Output::Pull, &mixer) != audio::kOk) __builtin_trap();
  CheckingRenderer renderer;
  {
    std::unique_ptr<video::Graph> graph = video::Graph::Create(mixer.get());
    if (!graph) __builtin_trap();
    if (graph->AddRenderer(&renderer, "TEXTURERENDERER") != video::kOk) __builtin_trap();
    video::SourceFilter* source = nullptr;
    if (video::failed(graph->AddSourceFilter(g_file, "SOURCE", &source))) return 0;
    video::Pin* pin = nullptr;
    if (source->FindPin("Output", &pin) != video::kOk || !pin) __builtin_trap();
    if (video::failed(graph->Render(pin))) return 0;
    graph->SetSyncSource(false);
    graph->put_Volume(-600);
    if (video::failed(graph->Run())) return 0;
    std::vector<int16_t> out(2 * 1024);
    const auto until = std::chrono::steady_clock::now() + kPlayLimit;
    while (std::chrono::steady_clock::now() < until) {
      mixer->render(out.data(), 1024);
      int32_t code = 0;
      intptr_t p1 = 0, p2 = 0;
      if (graph->GetEvent(&code, &p1, &p2, 1) == video::kOk && code == video::kEventComplete) break;
    }
    graph->Stop();
  }
  return 0;
}
