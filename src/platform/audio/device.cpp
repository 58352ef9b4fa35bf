#include "platform/audio/device.h"

#include <atomic>

namespace audio {

namespace {
std::atomic<Output> g_default_output{Output::Sdl};
}  // namespace

void set_default_output(Output output) { g_default_output.store(output); }
Output default_output() { return g_default_output.load(); }

HResult create_device(std::unique_ptr<Device>* out) { return create_device(default_output(), out); }

HResult create_device(Output, std::unique_ptr<Device>* out) {
  if (out == nullptr) return kInvalidParam;
  out->reset();
  return kNoDriver;
}

}  // namespace audio
