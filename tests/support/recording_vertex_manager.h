#pragma once
// A vertex manager that records the calls that change its blocks, one line each ("add N",
// "release FROM TO", "dup_tex D O N", "dup_rgbf D O N", "remove D"), and finds no block.
#include <string>
#include <vector>

#include "emu/gs/vertex_manager.h"

namespace test {

class RecordingVertexManager : public VertexManager {
 public:
  std::vector<std::string> calls;

  gpu::HResult VtxOnCreateDevice(gpu::Device*) override { return 0; }
  gpu::HResult VtxOnDestroyDevice() override { return 0; }
  const VtxDrawInfo* VtxFindBlock(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t) const override {
    return nullptr;
  }
  void VtxAddVertexType(uint32_t chunk) override {
    calls.push_back("add " + std::to_string(chunk));
  }
  void VtxCreateScr(uint32_t) override {}
  void VtxCreateObj(uint32_t) override {}
  void VtxReleaseRange(uint32_t from, uint32_t to) override {
    calls.push_back("release " + std::to_string(from) + " " + std::to_string(to));
  }
  void VtxDuplicateTex(uint32_t d, uint32_t o, uint32_t n) override {
    calls.push_back("dup_tex " + std::to_string(d) + " " + std::to_string(o) + " " +
                    std::to_string(n));
  }
  void VtxDuplicateRgbf(uint32_t d, uint32_t o, uint32_t n) override {
    calls.push_back("dup_rgbf " + std::to_string(d) + " " + std::to_string(o) + " " +
                    std::to_string(n));
  }
  void VtxRemoveBlock(uint32_t d) override { calls.push_back("remove " + std::to_string(d)); }
  void VtxReset() override {}
};

}  // namespace test
