#pragma once
// The vertex manager's implementation, visible to its tests.
#include <map>
#include <span>

#include "emu/vertex/vertex_manager.h"

// A strip descriptor's fields that the manager reads.
struct VtxStripSource {
  uint32_t vertex_count = 0;
  uint32_t positions = 0;
  uint32_t normals = 0;
  uint32_t texcoords = 0;
  uint32_t colors_or_joints = 0;  // format 1: colours; format 0: joint index pairs
  uint32_t weights = 0;           // format 0 only
};

class VertexManagerImpl final : public VertexManager {
 public:
  VertexManagerImpl() = default;
  ~VertexManagerImpl() override { Destroy(); }
  VertexManagerImpl(const VertexManagerImpl&) = delete;
  VertexManagerImpl& operator=(const VertexManagerImpl&) = delete;

  void Destroy() override;
  gpu::HResult VtxOnCreateDevice(gpu::Device* device) override;
  gpu::HResult VtxOnDestroyDevice() override;
  const VtxDrawInfo* VtxFindBlock(uint32_t v, uint32_t n, uint32_t t, uint32_t c, uint32_t m,
                                  uint32_t w) const override;
  void VtxAddVertexType(uint32_t model_chunk) override;
  void VtxCreateScr(uint32_t strip_descriptor) override;
  void VtxCreateObj(uint32_t strip_descriptor) override;
  void VtxReleaseRange(uint32_t from, uint32_t to) override;
  void VtxDuplicateTex(uint32_t strip_descriptor, uint32_t old_tex, uint32_t new_tex) override;
  void VtxDuplicateRgbf(uint32_t strip_descriptor, uint32_t old_rgbf, uint32_t new_rgbf) override;
  void VtxRemoveBlock(uint32_t strip_descriptor) override;
  void VtxReset() override;

  // For tests: the records in the order made, and the registry.
  const std::vector<std::unique_ptr<VtxBufferRecord>>& records() const { return records_; }
  const std::map<VertexKey, VtxDrawInfo, VtxKeyLess>& registry() const { return registry_; }

 private:
  // The vertex type being built: the strips converted since the last finish, in one array.
  struct Strip {
    VertexKey key;
    VtxDrawInfo info;
  };

  void begin_type();
  void create_single(const VtxStripSource& strip, uint32_t format);
  void convert_strip(const VtxStripSource& strip, uint32_t format);
  void finish_type(uint32_t format);
  void create_buffers(VtxBufferRecord& record, std::span<const uint8_t> vertices,
                      std::span<const uint8_t> indices);
  void release_record_ref(VtxBufferRecord* record);
  // Draws already handed over from a record's buffers are drawn before the buffers go, as the
  // texture cache flushes before it changes texture memory.
  static void flush_draws();
  void release_all();
  // Every change of the registry (an entry added, replaced or dropped) ends the found table's
  // answers.
  void registry_changed() { ++era_; }

  gpu::Device* device_ = nullptr;
  std::vector<std::unique_ptr<VtxBufferRecord>> records_;
  std::map<VertexKey, VtxDrawInfo, VtxKeyLess> registry_;

  // A frame asks for every strip it draws, and steady frames for the same strips: a table keyed
  // as the registry is, one slot a key by its hash, answers them without a walk down the tree.
  // A slot holds the answer the registry gave (null included) in the era it gave it.
  struct FoundSlot {
    VertexKey key;
    const VtxDrawInfo* info = nullptr;
    uint64_t era = 0;  // 0: never filled
  };
  static constexpr uint32_t kFoundSlots = 1024;
  mutable std::vector<FoundSlot> found_ = std::vector<FoundSlot>(kFoundSlots);
  uint64_t era_ = 1;

  std::vector<uint8_t> vertices_;  // running vertex count x vertex size bytes
  std::vector<uint16_t> indices_;  // running index count
  std::vector<Strip> strips_;
  uint32_t running_vertices_ = 0;
  uint32_t running_indices_ = 0;
  uint32_t kept_vertices_ = 0;  // over every record of the type, for the welding summary
};
