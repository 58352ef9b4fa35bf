#include <cstring>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "class/c_model.h"
#include "class/c_model_chunk_view.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_loads.h"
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
constexpr int kLineSharedTables = 909;
constexpr int kLineLayoutTooLarge = 910;
constexpr int kLineBadRelocated = 911;

constexpr uint32_t kRenderPrepareChunk = 6;

using model_chunk::View;

uint32_t load32(uint32_t addr) { return EmuLoad32(addr); }
void store32(uint32_t addr, uint32_t v) { std::memcpy(emu::to_ptr<uint8_t>(addr), &v, 4); }
uint16_t load16(uint32_t addr) {
  uint16_t v;
  std::memcpy(&v, EmuBytes(addr), 2);
  return v;
}

// Adds delta (the chunk address, or minus it) to every offset field the relocation touches. The
// tables are walked at their addresses: a field's new value while relocating, its old one while
// undoing.
void shift(uint32_t chunk, uint32_t delta) {
  const bool relocating = delta == chunk;
  auto add = [&](uint32_t field) {
    const uint32_t old = load32(field);
    store32(field, old + delta);
    return relocating ? old + delta : old;
  };
  const uint32_t skeleton = chunk + offsetof(ModelChunk, skeleton);
  if (load32(skeleton) != 0) add(skeleton);
  const uint32_t parts = load16(chunk + offsetof(ModelChunk, part_count));
  if (parts == 0) return;
  const uint8_t format =
      *EmuBytes(chunk + uint32_t(View::record(0)) + offsetof(ModelPartRecord, id_class));
  for (uint32_t p = 0; p < parts; ++p) {
    const uint32_t rec = chunk + uint32_t(View::record(p));
    const uint32_t scroll = rec + offsetof(ModelPartRecord, scroll_steps);
    if (load32(scroll) != 0) add(scroll);
    const uint32_t table = add(rec + offsetof(ModelPartRecord, strips));
    const uint32_t strips = *EmuBytes(rec + offsetof(ModelPartRecord, strip_count));
    const uint32_t sets = *EmuBytes(rec + offsetof(ModelPartRecord, colour_sets));
    if (format == kModelFormatColourSets && sets != 0) {
      for (uint32_t s = 0; s < strips; ++s) {
        const uint32_t list =
            add(table + s * sizeof(StripDescriptor) + offsetof(StripDescriptor, weights_or_sets));
        for (uint32_t c = 0; c < sets; ++c) add(list + 4 * c);
      }
    }
    for (uint32_t s = 0; s < strips; ++s) {
      const uint32_t d = table + s * sizeof(StripDescriptor);
      add(d + offsetof(StripDescriptor, positions));
      add(d + offsetof(StripDescriptor, normals));
      add(d + offsetof(StripDescriptor, texcoords));
      const uint32_t morphs = d + offsetof(StripDescriptor, morphs);
      if (load32(morphs) != 0) {
        const uint32_t list = add(morphs);
        const uint32_t count = load32(list - 8);
        for (uint32_t t = 0; t < count; ++t) add(list + 4 * t);
      }
      if (format == kModelFormatSkinned) {
        add(d + offsetof(StripDescriptor, joints_or_colours));
        add(d + offsetof(StripDescriptor, weights_or_sets));
      } else if (format == kModelFormatColourSets) {
        add(d + offsetof(StripDescriptor, joints_or_colours));
      }
    }
  }
}

bool fail(int line) {
  DbgReportOnce(kModelModule, line);
  return false;
}

// The rest of the model code reads the tables and vertex arrays in place as words and floats.
bool aligned(uint64_t offset) { return offset % 4 == 0; }

// Ranges that relocation writes (or reads while it writes) and ranges whose values the check
// vouched for, each claimed once: two records that share a written byte would have the chunk
// address added twice, and a written byte inside a checked table would change it after the check.
class Claims {
 public:
  bool claim(uint64_t begin, uint64_t bytes, bool written) {
    if (bytes == 0) return true;
    const uint64_t end = begin + bytes;
    auto next = written_.upper_bound(begin);
    if (next != written_.end() && next->first < end) return false;
    if (next != written_.begin() && std::prev(next)->second > begin) return false;
    if (!written) {
      read_.push_back({begin, end});
      return true;
    }
    for (const auto& [b, e] : read_)
      if (b < end && begin < e) return false;
    written_.emplace(begin, end);
    return true;
  }

 private:
  std::map<uint64_t, uint64_t> written_;  // begin -> end, none overlapping
  std::vector<std::pair<uint64_t, uint64_t>> read_;
};

struct Check {
  const View& v;
  Claims claims;
  uint8_t format;

  bool array(uint32_t offset, uint64_t bytes) const {
    return aligned(offset) && v.holds(offset, bytes);
  }

  bool strip(uint64_t d, uint32_t colour_sets) {
    const uint64_t n = v.u16(d + offsetof(StripDescriptor, vertex_count));
    // The strip blocks stream whole 16-vertex groups.
    const uint64_t n16 = (n + 15) & ~uint64_t(15);
    if (!array(v.offset(d + offsetof(StripDescriptor, positions)), 12 * n16) ||
        !array(v.offset(d + offsetof(StripDescriptor, normals)), 12 * n16) ||
        !array(v.offset(d + offsetof(StripDescriptor, texcoords)), 4 * n16))
      return fail(kLineBadArrays);
    const uint32_t joints = v.offset(d + offsetof(StripDescriptor, joints_or_colours));
    if (format == kModelFormatSkinned) {
      // A part with colour sets copies 4 bytes a vertex from the joint pairs' array.
      const uint64_t pair_bytes = colour_sets != 0 ? 4 : 2;
      if (!array(joints, pair_bytes * n16) ||
          !array(v.offset(d + offsetof(StripDescriptor, weights_or_sets)), 2 * n16))
        return fail(kLineBadArrays);
    } else if (format == kModelFormatColourSets) {
      if (!array(joints, 4 * n16)) return fail(kLineBadArrays);
      if (colour_sets != 0 && !colour_table(d, colour_sets, n16)) return false;
    } else if (colour_sets != 0) {
      // Without a colour array there is nothing to copy.
      return fail(kLineBadColourSets);
    }
    const uint32_t morphs = v.optional(d + offsetof(StripDescriptor, morphs));
    return morphs == 0 || morph_table(morphs, n);
  }

  bool colour_table(uint64_t d, uint32_t count, uint64_t n16) {
    const uint32_t table = v.offset(d + offsetof(StripDescriptor, weights_or_sets));
    if (!array(table, 4ull * count)) return fail(kLineBadColourSets);
    if (!claims.claim(table, 4ull * count, true)) return fail(kLineSharedTables);
    for (uint32_t c = 0; c < count; ++c)
      if (!array(v.offset(uint64_t(table) + 4 * c), 4 * n16)) return fail(kLineBadColourSets);
    return true;
  }

  bool morph_table(uint32_t table, uint64_t n) {
    if (table < 8 || !array(table, 0) || !v.holds(table - 8, 8)) return fail(kLineBadMorphs);
    const uint32_t count = v.u32(table - 8);
    if (!v.holds(table, 4ull * count)) return fail(kLineBadMorphs);
    if (!claims.claim(table - 8, 8 + 4ull * count, true)) return fail(kLineSharedTables);
    for (uint32_t t = 0; t < count; ++t)
      if (!array(v.offset(uint64_t(table) + 4 * t), 12 * n)) return fail(kLineBadMorphs);
    return true;
  }

  bool part(uint32_t p) {
    const uint64_t r = View::record(p);
    const uint32_t scroll = v.optional(r + offsetof(ModelPartRecord, scroll_steps));
    if (scroll != 0 && !array(scroll, 4)) return fail(kLineBadScroll);
    const uint32_t table = v.offset(r + offsetof(ModelPartRecord, strips));
    const uint32_t strips = v.u8(r + offsetof(ModelPartRecord, strip_count));
    const uint64_t bytes = uint64_t(strips) * sizeof(StripDescriptor);
    if (!array(table, bytes)) return fail(kLineBadStrips);
    if (!claims.claim(table, bytes, true)) return fail(kLineSharedTables);
    const uint32_t colour_sets = v.u8(r + offsetof(ModelPartRecord, colour_sets));
    for (uint32_t s = 0; s < strips; ++s)
      if (!strip(View::strip(table, s), colour_sets)) return false;
    return true;
  }

  bool skeleton(uint32_t block, uint32_t header_joints) {
    if (!array(block, sizeof(ModelSkeletonBlock))) return fail(kLineBadSkeleton);
    if (!claims.claim(block, sizeof(ModelSkeletonBlock), false)) return fail(kLineSharedTables);
    const uint64_t j = v.u16(uint64_t(block) + offsetof(ModelSkeletonBlock, joint_count));
    if (j == 0 || header_joints > j) return fail(kLineBadSkeleton);
    const uint64_t parents =
        uint64_t(block) + v.u32(uint64_t(block) + offsetof(ModelSkeletonBlock, parents));
    const uint64_t types =
        uint64_t(block) + v.u32(uint64_t(block) + offsetof(ModelSkeletonBlock, types));
    const uint64_t binds =
        uint64_t(block) + v.u32(uint64_t(block) + offsetof(ModelSkeletonBlock, binds));
    if (!v.holds(parents, j) || !v.holds(types, j) || !aligned(binds) || !v.holds(binds, 16 * j))
      return fail(kLineBadSkeleton);
    if (!claims.claim(parents, j, false)) return fail(kLineSharedTables);
    // Joints come parent first: a parent past its child would be read before it is computed.
    for (uint32_t i = 0; i < j; ++i) {
      const uint8_t parent = v.u8(parents + i);
      if (parent != 255 && parent >= i) return fail(kLineBadSkeleton);
    }
    return true;
  }
};

// The check of model_chunk_check, on a chunk holding offsets (base 0) or one relocated in place
// (base = its address).
bool check(const View& v) {
  if (v.chunk == 0 || v.chunk % 4 != 0 || !emu::mem_range_ok(v.chunk, v.size) ||
      v.size < kModelChunkHeaderSize)
    return fail(kLineBadHeader);
  const uint32_t parts = v.part_count();
  const uint64_t head = View::record(parts);
  if (!v.holds(0, head)) return fail(kLineBadHeader);
  Check c{v, Claims{}, v.format()};
  c.claims.claim(0, head, true);
  const uint32_t block = v.optional(offsetof(ModelChunk, skeleton));
  if (block != 0 && !c.skeleton(block, v.u16(offsetof(ModelChunk, joint_count)))) return false;
  for (uint32_t p = 0; p < parts; ++p)
    if (!c.part(p)) return false;
  // Private copies of shared arrays can ask for far more than the chunk holds; a layout that no
  // memory area of the console could hold is refused here, the rest where it is placed.
  if (model_chunk::layout_bytes(v) > emu::kMainSize) return fail(kLineLayoutTooLarge);
  return true;
}

}  // namespace

void model_chunk_relocate(uint32_t chunk) {
  const uint32_t flags = chunk + offsetof(ModelChunk, flags);
  if (load32(flags) & kModelChunkRelocated) return;
  store32(flags, load32(flags) | kModelChunkRelocated);
  shift(chunk, chunk);
  PktQueueRenderCommand(0, kRenderPrepareChunk, chunk, 0, 0);
}

void model_chunk_unrelocate(uint32_t chunk) {
  DbgReportOnce(kModelBase, kLineUnrelocate);
  const uint32_t flags = chunk + offsetof(ModelChunk, flags);
  if (!(load32(flags) & kModelChunkRelocated)) return;
  // The relocated words are only undone when they describe a chunk the check would accept
  // within the chunk's memory region; anything else (tables that overlap, offsets that were
  // never converted) could not be undone exactly, so the chunk stays as it lies.
  const uint64_t region = EmuReadableBytes(chunk, UINT32_MAX);
  const View v{chunk, uint32_t(region), chunk};
  if (!check(v)) {
    DbgReportOnce(kModelModule, kLineBadRelocated);
    return;
  }
  store32(flags, load32(flags) & ~kModelChunkRelocated);
  shift(chunk, 0u - chunk);
}

bool model_chunk_check(uint32_t chunk, uint32_t size) {
  if (chunk != 0 && emu::mem_range_ok(chunk, kModelChunkHeaderSize) &&
      size >= kModelChunkHeaderSize &&
      (load32(chunk + offsetof(ModelChunk, flags)) & kModelChunkRelocated))
    return fail(kLineAlreadyRelocated);
  return check(View{chunk, size, 0});
}
