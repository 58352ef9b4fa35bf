#pragma once
// The vertex manager: every strip of a model chunk converted once into indexed vertex buffers,
// found again by the console addresses of its source arrays. The render commands reach it with
// console addresses of the game's model chunks and strip descriptors; the renderer asks
// VtxFindBlock with the addresses a micro program's UNPACKs read. Until the application main
// makes the manager, g_vertex_manager stays null. The manager itself is emu/vertex.
#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

#include "emu/gs/device_object.h"
#include "platform/gpu/device.h"

// Geometry formats as the model chunk's first part record gives them.
inline constexpr uint32_t kVtxFormatObj = 0;  // skinned: joint index pairs and weights
inline constexpr uint32_t kVtxFormatScr = 1;  // vertex colours

// The console addresses of a strip's source arrays; 0 is none. An SCR strip's key is
// (v, n, t, c, 0, 0), an OBJ strip's (v, n, t, 0, m, w).
struct VertexKey {
  uint32_t v = 0;  // positions
  uint32_t n = 0;  // normals
  uint32_t t = 0;  // texture coordinates
  uint32_t c = 0;  // colours
  uint32_t m = 0;  // joint index pairs
  uint32_t w = 0;  // weights
  // Lexicographic over the six addresses as unsigned numbers.
  auto operator<=>(const VertexKey&) const = default;
};

struct VtxKeyLess {
  bool operator()(const VertexKey& a, const VertexKey& b) const { return a < b; }
};

// One prepared vertex type: the buffers that hold one or more strips. While no device exists
// (before the first one is created, or after it is destroyed) the contents live in the copies.
struct VtxBufferRecord {
  uint32_t format = 0;
  uint32_t vertex_count = 0;
  uint32_t index_count = 0;  // 16-bit indices, 3 per triangle
  std::unique_ptr<gpu::VertexBuffer> vertex_buffer;
  std::unique_ptr<gpu::IndexBuffer> index_buffer;
  std::vector<uint8_t> vertex_copy;
  std::vector<uint8_t> index_copy;
  uint32_t reference_count = 0;  // registry entries that name the record
};

// Where one strip lies in its record. Drawn as a triangle list of triangle_count triangles from
// first_index, over vertex_count vertices from first_vertex, with base vertex 0.
struct VtxDrawInfo {
  VtxBufferRecord* record = nullptr;
  uint32_t source_count = 0;  // the strip's vertex count before welding
  uint32_t triangle_count = 0;
  uint32_t first_vertex = 0;
  uint32_t vertex_count = 0;
  uint32_t first_index = 0;
  bool operator==(const VtxDrawInfo&) const = default;
};

class VertexManager : public DeviceObject {
 public:
  // The device events; the manager needs only created and destroyed.
  gpu::HResult OnDeviceCreated(gpu::Device* device) override { return VtxOnCreateDevice(device); }
  gpu::HResult OnDeviceReset() override { return 0; }
  gpu::HResult OnDeviceLost() override { return 0; }
  gpu::HResult OnDeviceDestroyed() override { return VtxOnDestroyDevice(); }

  virtual gpu::HResult VtxOnCreateDevice(gpu::Device* device) = 0;
  virtual gpu::HResult VtxOnDestroyDevice() = 0;

  // The registered strip of exactly that key, or null. Valid until the registry next changes.
  virtual const VtxDrawInfo* VtxFindBlock(uint32_t v, uint32_t n, uint32_t t, uint32_t c,
                                          uint32_t m, uint32_t w) const = 0;
  // Render command 6: converts and registers every strip of a relocated model chunk.
  virtual void VtxAddVertexType(uint32_t model_chunk) = 0;
  // One strip as its own vertex type.
  virtual void VtxCreateScr(uint32_t strip_descriptor) = 0;
  virtual void VtxCreateObj(uint32_t strip_descriptor) = 0;
  // Render command 9: drops the strips whose every source array lies in [from, to).
  virtual void VtxReleaseRange(uint32_t from, uint32_t to) = 0;
  // Render commands 7 and 8: registers a registered colour strip again with its private
  // texture coordinates or colours.
  virtual void VtxDuplicateTex(uint32_t strip_descriptor, uint32_t old_tex, uint32_t new_tex) = 0;
  virtual void VtxDuplicateRgbf(uint32_t strip_descriptor, uint32_t old_rgbf,
                                uint32_t new_rgbf) = 0;
  // Render command 11: drops the strip's registered form.
  virtual void VtxRemoveBlock(uint32_t strip_descriptor) = 0;
  // Drops every record and every registry entry.
  virtual void VtxReset() = 0;
};

inline VertexManager* g_vertex_manager = nullptr;
