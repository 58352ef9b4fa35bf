#pragma once
// The render manager as the GS emulation reaches it. The manager itself (draw state, batching,
// Direct3D state, render targets) lives in this folder's implementation; until the application
// main makes one, g_render_manager stays null and the emulation draws nothing.
#include <algorithm>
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
  // Hands over count records from list and then the records of packets one-sprite packets
  // (each its seven REGLIST items, GsWriteSpriteRecords), written from list[count], the record
  // being written. Means exactly RenderKickPrimitive of all those records, as one hand-over: a
  // manager may read the packets' items straight.
  virtual int RenderKickSprites(const GsVertex* list, int count, const uint8_t* const* packets,
                                int packet_count, int mode) {
    return RenderKickPrimitive(sprite_records(list, count, packets, packet_count),
                               count + 2 * packet_count, mode);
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

 protected:
  // RenderKickSprites' records, valid until the next call.
  const GsVertex* sprite_records(const GsVertex* list, int count, const uint8_t* const* packets,
                                 int packet_count) {
    sprite_records_.resize(size_t(count) + 2 * size_t(packet_count) + 1);
    std::copy(list, list + count + 1, sprite_records_.data());
    GsVertex* out = sprite_records_.data() + count;
    for (int i = 0; i < packet_count; ++i, out += 2) GsWriteSpriteRecords(packets[i], out);
    return sprite_records_.data();
  }

 private:
  std::vector<GsVertex> pair_records_;    // RenderKickPairs' records, kept for the next
  std::vector<GsVertex> sprite_records_;  // RenderKickSprites' records, kept for the next
};

inline RenderManager* g_render_manager = nullptr;
