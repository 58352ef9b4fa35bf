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
  // Every change of the registry (an entry added, replaced or dropped) ends the answers kept;
  // the table grows to keep four times as many slots as the registry has entries.
  void registry_changed();

  gpu::Device* device_ = nullptr;
  std::vector<std::unique_ptr<VtxBufferRecord>> records_;
  std::map<VertexKey, VtxDrawInfo, VtxKeyLess> registry_;

  // A frame asks for every strip it draws, and steady frames for the same strips in the same
  // order. The keys asked since the registry last changed are kept in the order first asked,
  // with the registry's answer (null included): the key after the last one asked is checked
  // first, and a table keyed as the registry is (open addressing from the key's hash) finds any
  // other without a walk down the tree. A slot of another era is free.
  struct Asked {
    VertexKey key;
    const VtxDrawInfo* info = nullptr;
  };
  struct FoundSlot {
    VertexKey key;
    uint32_t asked = 0;  // index in asked_
    uint64_t era = 0;    // 0: never filled
  };
  // The key's slot in the table, or the free slot where it would go.
  FoundSlot* found_slot(const VertexKey& key) const;
  // An table of 2^bits slots holding every key asked so far.
  void grow_found_table(uint32_t bits) const;
  static constexpr uint32_t kFoundSlotBits = 10;     // at the least
  static constexpr uint32_t kFoundSlotBitsMax = 24;  // and at the most
  mutable std::vector<Asked> asked_;
  mutable size_t next_asked_ = 0;
  mutable uint32_t found_bits_ = kFoundSlotBits;
  mutable std::vector<FoundSlot> found_ = std::vector<FoundSlot>(size_t(1) << kFoundSlotBits);
  uint64_t era_ = 1;

  std::vector<uint8_t> vertices_;  // running vertex count x vertex size bytes
  std::vector<uint16_t> indices_;  // running index count
  std::vector<Strip> strips_;
  uint32_t running_vertices_ = 0;
  uint32_t running_indices_ = 0;
  uint32_t kept_vertices_ = 0;  // over every record of the type, for the welding summary
};
