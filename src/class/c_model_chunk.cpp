#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr const char* kModelBase = "class\\c_model_base";
constexpr const char* kModelModule = "class\\c_model";
constexpr int kLineUnrelocate = 217;
// Sites of a damaged chunk, one a kind of fault.
constexpr int kLineBadHeader = 901;
constexpr int kLineBadSkeleton = 902;
constexpr int kLineBadStrips = 903;
constexpr int kLineBadArrays = 904;
constexpr int kLineBadMorphs = 905;
constexpr int kLineBadColourSets = 906;
constexpr int kLineAlreadyRelocated = 907;
constexpr int kLineBadScroll = 908;

constexpr uint32_t kRenderPrepareChunk = 6;

template <typename T>
T* at(uint32_t addr) {
  return emu::to_ptr<T>(addr);
}
uint32_t& word_at(uint32_t addr) { return *emu::to_ptr<uint32_t>(addr); }

ModelPartRecord* records(uint32_t chunk) {
  return at<ModelPartRecord>(chunk + kModelChunkHeaderSize);
}

// Adds delta (the chunk address, or minus it) to every offset field the relocation touches.
void shift(uint32_t chunk, uint32_t delta) {
  ModelChunk* h = at<ModelChunk>(chunk);
  if (h->skeleton != 0) h->skeleton += delta;
  if (h->part_count == 0) return;
  ModelPartRecord* r = records(chunk);
  const uint8_t format = r[0].id_class;
  // Relocation walks descriptors through the relocated addresses, unrelocation through offsets.
  const bool relocating = delta == chunk;
  for (uint32_t p = 0; p < h->part_count; ++p) {
    ModelPartRecord& rec = r[p];
    if (rec.scroll_steps != 0) rec.scroll_steps += delta;
    rec.strips += delta;
    const uint32_t table = relocating ? rec.strips : rec.strips + chunk;
    StripDescriptor* d = at<StripDescriptor>(table);
    if (format == kModelFormatColourSets && rec.colour_sets != 0) {
      for (uint32_t s = 0; s < rec.strip_count; ++s) {
        d[s].weights_or_sets += delta;
        const uint32_t sets = relocating ? d[s].weights_or_sets : d[s].weights_or_sets + chunk;
        for (uint32_t c = 0; c < rec.colour_sets; ++c) word_at(sets + 4 * c) += delta;
      }
    }
    for (uint32_t s = 0; s < rec.strip_count; ++s) {
      StripDescriptor& sd = d[s];
      sd.positions += delta;
      sd.normals += delta;
      sd.texcoords += delta;
      if (sd.morphs != 0) {
        sd.morphs += delta;
        const uint32_t table_at = relocating ? sd.morphs : sd.morphs + chunk;
        const uint32_t count = word_at(table_at - 8);
        for (uint32_t t = 0; t < count; ++t) word_at(table_at + 4 * t) += delta;
      }
      if (format == kModelFormatSkinned) {
        sd.joints_or_colours += delta;
        sd.weights_or_sets += delta;
      } else if (format == kModelFormatColourSets) {
        sd.joints_or_colours += delta;
      }
    }
  }
}

// A check of offsets within the chunk's bytes.
struct Span {
  uint32_t size;
  bool holds(uint64_t offset, uint64_t bytes) const {
    return offset <= size && bytes <= size - offset;
  }
};

bool fail(int line) {
  DbgReportOnce(kModelModule, line);
  return false;
}

bool check_strip(uint32_t chunk, const Span& span, const ModelPartRecord& rec, uint8_t format,
                 const StripDescriptor& sd) {
  const uint64_t n = sd.vertex_count;
  // The strip blocks stream whole 16-vertex groups.
  const uint64_t v = (n + 15) & ~uint64_t(15);
  if (!span.holds(sd.positions, 12 * v) || !span.holds(sd.normals, 12 * v) ||
      !span.holds(sd.texcoords, 4 * v))
    return fail(kLineBadArrays);
  if (format == kModelFormatSkinned) {
    if (!span.holds(sd.joints_or_colours, 2 * v) || !span.holds(sd.weights_or_sets, 2 * v))
      return fail(kLineBadArrays);
  } else if (format == kModelFormatColourSets) {
    if (!span.holds(sd.joints_or_colours, 4 * v)) return fail(kLineBadArrays);
    if (rec.colour_sets != 0) {
      if (!span.holds(sd.weights_or_sets, 4u * rec.colour_sets)) return fail(kLineBadColourSets);
      for (uint32_t c = 0; c < rec.colour_sets; ++c) {
        uint32_t entry;
        std::memcpy(&entry, at<uint8_t>(chunk + sd.weights_or_sets + 4 * c), 4);
        if (!span.holds(entry, 4 * v)) return fail(kLineBadColourSets);
      }
    }
  }
  if (sd.morphs != 0) {
    if (sd.morphs < 8 || !span.holds(sd.morphs - 8, 8)) return fail(kLineBadMorphs);
    MorphTableHead head;
    std::memcpy(&head, at<uint8_t>(chunk + sd.morphs - 8), 8);
    if (!span.holds(sd.morphs, 4ull * head.target_count)) return fail(kLineBadMorphs);
    for (uint32_t t = 0; t < head.target_count; ++t) {
      uint32_t target;
      std::memcpy(&target, at<uint8_t>(chunk + sd.morphs + 4 * t), 4);
      if (!span.holds(target, 12 * n)) return fail(kLineBadMorphs);
    }
  }
  return true;
}

bool check_skeleton(uint32_t chunk, const Span& span, const ModelChunk& h) {
  if (h.skeleton == 0) return true;
  if (!span.holds(h.skeleton, sizeof(ModelSkeletonBlock))) return fail(kLineBadSkeleton);
  ModelSkeletonBlock sk;
  std::memcpy(&sk, at<uint8_t>(chunk + h.skeleton), sizeof sk);
  const uint64_t j = sk.joint_count;
  if (j == 0 || h.joint_count > j) return fail(kLineBadSkeleton);
  if (!span.holds(uint64_t(h.skeleton) + sk.parents, j) ||
      !span.holds(uint64_t(h.skeleton) + sk.types, j) ||
      !span.holds(uint64_t(h.skeleton) + sk.binds, 16 * j))
    return fail(kLineBadSkeleton);
  // Joints come parent first: a parent past its child would be read before it is computed.
  const uint8_t* parents = at<uint8_t>(chunk + h.skeleton + sk.parents);
  for (uint32_t i = 0; i < j; ++i)
    if (parents[i] != 255 && parents[i] >= i) return fail(kLineBadSkeleton);
  return true;
}

}  // namespace

void model_chunk_relocate(uint32_t chunk) {
  ModelChunk* h = at<ModelChunk>(chunk);
  if (h->flags & kModelChunkRelocated) return;
  h->flags |= kModelChunkRelocated;
  shift(chunk, chunk);
  PktQueueRenderCommand(0, kRenderPrepareChunk, chunk, 0, 0);
}

void model_chunk_unrelocate(uint32_t chunk) {
  DbgReportOnce(kModelBase, kLineUnrelocate);
  ModelChunk* h = at<ModelChunk>(chunk);
  if (!(h->flags & kModelChunkRelocated)) return;
  h->flags &= ~kModelChunkRelocated;
  shift(chunk, 0u - chunk);
}

bool model_chunk_check(uint32_t chunk, uint32_t size) {
  const Span span{size};
  if (chunk == 0 || !emu::mem_range_ok(chunk, size) || size < kModelChunkHeaderSize)
    return fail(kLineBadHeader);
  ModelChunk h;
  std::memcpy(&h, at<uint8_t>(chunk), sizeof h);
  if (h.flags & kModelChunkRelocated) return fail(kLineAlreadyRelocated);
  if (!span.holds(kModelChunkHeaderSize, uint64_t(h.part_count) * sizeof(ModelPartRecord)))
    return fail(kLineBadHeader);
  if (!check_skeleton(chunk, span, h)) return false;
  if (h.part_count == 0) return true;
  const ModelPartRecord* r = records(chunk);
  const uint8_t format = r[0].id_class;
  for (uint32_t p = 0; p < h.part_count; ++p) {
    ModelPartRecord rec;
    std::memcpy(&rec, &r[p], sizeof rec);
    if (rec.scroll_steps != 0 && !span.holds(rec.scroll_steps, 4)) return fail(kLineBadScroll);
    if (!span.holds(rec.strips, uint64_t(rec.strip_count) * sizeof(StripDescriptor)))
      return fail(kLineBadStrips);
    for (uint32_t s = 0; s < rec.strip_count; ++s) {
      StripDescriptor sd;
      std::memcpy(&sd, at<uint8_t>(chunk + rec.strips + s * sizeof sd), sizeof sd);
      if (!check_strip(chunk, span, rec, format, sd)) return false;
    }
  }
  return true;
}
