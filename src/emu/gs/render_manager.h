#pragma once
// The render manager as the GS emulation reaches it. The manager itself (draw state, batching,
// Direct3D state, render targets) lives in this folder's implementation; until the application
// main makes one, g_render_manager stays null and the emulation draws nothing.
#include <cstdint>
#include <vector>

#include "emu/gs/gs_vertex.h"

// The list-marker state that render command 12 sets and every frame start resets.
struct RenderListState {
  uint32_t list_number = 0;
  bool mipmap = true;   // read by the texture cache
  bool list12 = false;  // ordinary GS primitives bind through the texture cache's other path
  void reset() { *this = RenderListState{}; }
};

class RenderManager {
 public:
  virtual ~RenderManager() = default;

  // Hands over count vertices; mode is 0 from the GIF interpreter. 0, or failure (negative)
  // while the frame is skipped.
  virtual int RenderKickPrimitive(const GsVertex* list, int count, int mode) = 0;
  // Hands over the records count PACKED RGBAQ, XYZ2 pairs make from first, the record being
  // written (GsWritePairRecords); the colour register already holds the last pair's colour.
  // Means exactly RenderKickPrimitive of those records: a manager may read the pairs straight.
  virtual int RenderKickPairs(const uint8_t* pairs, int count, const GsVertex& first, int mode) {
    if (count <= 0) return RenderKickPrimitive(&first, count, mode);
    pair_records_.resize(size_t(count) + 1);
    pair_records_[0] = first;
    GsWritePairRecords(pairs, uint64_t(count), pair_records_.data());
    return RenderKickPrimitive(pair_records_.data(), count, mode);
  }
  // Flushes the pending batch and asks the next batch to be closed at the next hand-over.
  virtual void RenderBreakBatch() = 0;
  // The GS TEXFLUSH register.
  virtual void RenderTextureFlush() = 0;
  // The Direct3D replacement of the VU1 micro program of that number. 0 or failure.
  virtual int RenderRunMicroProgram(int program) = 0;
  // True while the frame being walked will not be shown.
  virtual bool RenderFrameSkipped() const = 0;
  // The device's multisample-antialias render state.
  virtual void RenderSetAntialias(bool on) = 0;
  // Render commands 1-3 and 13-16, which need the device and the render targets: pointer p and
  // the two argument words of the item that follows.
  virtual void RenderDeviceCommand(uint32_t command, uint32_t p, uint32_t a1, uint32_t a2) = 0;

  RenderListState lists;

 private:
  std::vector<GsVertex> pair_records_;  // RenderKickPairs' records, kept for the next
};

inline RenderManager* g_render_manager = nullptr;
