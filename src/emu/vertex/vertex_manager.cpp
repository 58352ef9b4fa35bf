/*
 * Turns strips of vertex arrays in console memory into indexed vertex and index buffers, and finds
 * them again by the addresses of those arrays. A strip is read, bounds-checked, converted to
 * triangles and welded, then gathered with its neighbours into one shared record until finish_type
 * makes the buffers and registers a key per strip. Draws look strips up through VtxFindBlock,
 * which remembers its answers until the registry changes. Each change to the registry must
 * therefore go through registry_changed, and a record lives as long as registry entries still
 * count on it. Without a device the contents wait in plain copies.
 */
#include <cstring>
#include <new>

#include "diag/dbg_output.h"
#include "emu/gs/render_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/vertex/vertex_manager_impl.h"
#include "emu/vertex/vertex_weld.h"

namespace {

constexpr const char* kModule = "vertex";
constexpr const char* kTag = "VERTEX";

// Report sites.
constexpr int kLineWeightSum = 337;
constexpr int kLineJointNumber = 340;
constexpr int kLineRgbfNotFound = 1040;
constexpr int kLineBadChunk = 1100;       // chunk header or part records outside memory
constexpr int kLineBadStripTable = 1101;  // a part's strip descriptors outside memory
constexpr int kLineBadArrays = 1102;      // a strip's vertex arrays outside memory
constexpr int kLineBadDescriptor = 1103;  // a strip descriptor outside memory

// Model chunk and strip descriptor layout.
constexpr uint32_t kChunkPartRecords = 0x10;
constexpr uint32_t kPartRecordSize = 80;
constexpr uint32_t kPartFormat = 0x1A;
constexpr uint32_t kPartStrips = 0x20;
constexpr uint32_t kPartStripCount = 0x24;
constexpr uint32_t kStripDescriptorSize = 28;

// A 16-bit index reaches 65,536 vertices; a type that would pass it goes on in a new record.
constexpr uint32_t kMaxRecordVertices = 65536;
// Joint numbers the skinning matrices reach.
constexpr uint32_t kJointLimit = 50;
constexpr float kWeightUnit = 0.032258064f;  // 1/31

// An empty span passes whatever its address, even 0, so a strip with no vertices or a part with no
// strips is not reported as bad.
bool span_ok(uint32_t addr, uint64_t size) {
  return size == 0 || (addr != 0 && emu::mem_range_ok(addr, size));
}
const uint8_t* bytes(uint32_t addr) { return emu::to_ptr<const uint8_t>(addr); }
uint32_t load_u8(uint32_t addr) { return *bytes(addr); }
// Copied bytewise because the address need not be aligned for the wider type. The caller must have
// checked the range.
uint32_t load_u16(uint32_t addr) {
  uint16_t v;
  std::memcpy(&v, bytes(addr), 2);
  return v;
}
uint32_t load_u32(uint32_t addr) {
  uint32_t v;
  std::memcpy(&v, bytes(addr), 4);
  return v;
}

// Size 0 marks a format with no prepared form; VtxAddVertexType tests for it before converting
// anything.
uint32_t vertex_size(uint32_t format) {
  return format == kVtxFormatObj ? kVtxObjSize : format == kVtxFormatScr ? kVtxScrSize : 0;
}

// Fails only when the descriptor itself lies outside memory. The array addresses it yields are
// still unchecked, so arrays_ok must pass before any of them is read.
bool read_strip(uint32_t descriptor, VtxStripSource* out) {
  if (!span_ok(descriptor, kStripDescriptorSize)) return false;
  out->vertex_count = load_u16(descriptor);
  out->positions = load_u32(descriptor + 0x04);
  out->normals = load_u32(descriptor + 0x08);
  out->texcoords = load_u32(descriptor + 0x0C);
  out->colors_or_joints = load_u32(descriptor + 0x10);
  out->weights = load_u32(descriptor + 0x14);
  return true;
}

// Sizes are worked out in 64 bits per vertex: 12 bytes each for position and normal, 4 for texture
// coordinates, then 4 for SCR colours or 2 + 2 for OBJ joints and weights. A strip of 100 SCR
// vertices needs 1200, 1200, 400 and 400 bytes.
bool arrays_ok(const VtxStripSource& s, uint32_t format) {
  const uint64_t n = s.vertex_count;
  if (!span_ok(s.positions, 12 * n) || !span_ok(s.normals, 12 * n) || !span_ok(s.texcoords, 4 * n))
    return false;
  if (format == kVtxFormatScr) return span_ok(s.colors_or_joints, 4 * n);
  return span_ok(s.colors_or_joints, 2 * n) && span_ok(s.weights, 2 * n);
}

// The same descriptor field goes to a different place by format: SCR leaves the last two addresses
// 0, OBJ leaves the fourth 0. Lookups must fill the key the same way or they miss.
VertexKey key_of(const VtxStripSource& s, uint32_t format) {
  if (format == kVtxFormatScr) return {s.positions, s.normals, s.texcoords, s.colors_or_joints};
  return {s.positions, s.normals, s.texcoords, 0, s.colors_or_joints, s.weights};
}

// 0 closes (i-1, i-2, i) with vertex i, 1 closes (i-2, i-1, i), anything else closes none.
uint32_t draw_code(const VtxStripSource& s, uint32_t format, uint32_t i) {
  // The fourth byte of an SCR colour is the draw code, which is why build_scr leaves it out of the
  // colour.
  if (format == kVtxFormatScr) return load_u8(s.colors_or_joints + 4 * i + 3);
  // Bits 10-14 of the OBJ weight word; the two weights take bits 0-9.
  return (load_u16(s.weights + 2 * i) >> 10) & 31;
}

// Used only to reserve space. It also counts codes on the first two vertices, which convert_strip
// passes over, and it runs before welding.
uint32_t count_indices(const VtxStripSource& s, uint32_t format) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < s.vertex_count; ++i) n += draw_code(s, format, i) <= 1 ? 3 : 0;
  return n;
}

void load_common(const VtxStripSource& s, uint32_t i, float* position, float* normal, float* uv) {
  std::memcpy(position, bytes(s.positions + 12 * i), 12);
  std::memcpy(normal, bytes(s.normals + 12 * i), 12);
  // Texture coordinates stay in their raw 16-bit units, only widened to float: 4096 becomes
  // 4096.0.
  uv[0] = float(load_u16(s.texcoords + 4 * i));
  uv[1] = float(load_u16(s.texcoords + 4 * i + 2));
}

void build_scr(const VtxStripSource& s, uint32_t i, uint8_t* out) {
  VtxScrVertex v{};
  load_common(s, i, v.position, v.normal, v.uv);
  const uint8_t* c = bytes(s.colors_or_joints + 4 * i);
  v.color = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
  std::memcpy(out, &v, sizeof v);
}

void build_obj(const VtxStripSource& s, uint32_t i, uint8_t* out) {
  VtxObjVertex v{};
  load_common(s, i, v.position, v.normal, v.uv);
  // Two 5-bit weights that should add up to 31. For 0x0174 they are 20 and 11, so the first
  // becomes about 0.645; only that one is stored. A wrong sum is reported and the vertex still
  // built.
  const uint32_t w = load_u16(s.weights + 2 * i);
  if ((w & 31) + ((w >> 5) & 31) != 31) DbgReportOnce(kModule, kLineWeightSum);
  v.blend_weight = float(w & 31) * kWeightUnit;
  const uint8_t* joints = bytes(s.colors_or_joints + 2 * i);
  // Joint bytes are stored as multiples of 4, so byte 12 selects joint 3.
  v.blend_indices[0] = joints[0] / 4;
  v.blend_indices[1] = joints[1] / 4;
  if (v.blend_indices[0] >= kJointLimit || v.blend_indices[1] >= kJointLimit)
    DbgReportOnce(kModule, kLineJointNumber);
  std::memcpy(out, &v, sizeof v);
}

}  // namespace

std::unique_ptr<VertexManager> VtxCreateManager() {
  // Gives null when the object itself cannot be allocated, instead of throwing.
  return std::unique_ptr<VertexManager>(new (std::nothrow) VertexManagerImpl());
}

void VtxResetAll() {
  if (g_vertex_manager) g_vertex_manager->VtxReset();
}

void VertexManagerImpl::Destroy() {
  // The registry goes with the records: its entries would name freed records.
  release_all();
  // Emptying the vectors first is what lets shrink_to_fit ask for their whole storage back.
  begin_type();
  vertices_.shrink_to_fit();
  indices_.shrink_to_fit();
}

gpu::HResult VertexManagerImpl::VtxOnCreateDevice(gpu::Device* device) {
  // Must be set before the loop: create_buffers looks at device_ to choose between real buffers
  // and copies. A null device leaves the records in their copies.
  device_ = device;
  if (!device_) return 0;
  for (auto& record : records_) create_buffers(*record, record->vertex_copy, record->index_copy);
  return 0;
}

// Reads each buffer back into its record's copy before dropping it, so that VtxOnCreateDevice can
// build it again. If a lock fails, the copy keeps whatever it held before.
gpu::HResult VertexManagerImpl::VtxOnDestroyDevice() {
  for (auto& record : records_) {
    void* p = nullptr;
    if (record->vertex_buffer) {
      if (!gpu::failed(record->vertex_buffer->lock(0, 0, &p, gpu::kLockNone)) && p) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        record->vertex_copy.assign(b, b + record->vertex_buffer->length());
        record->vertex_buffer->unlock();
      }
      record->vertex_buffer.reset();
    }
    p = nullptr;
    if (record->index_buffer) {
      if (!gpu::failed(record->index_buffer->lock(0, 0, &p, gpu::kLockNone)) && p) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        record->index_copy.assign(b, b + record->index_buffer->length());
        record->index_buffer->unlock();
      }
      record->index_buffer.reset();
    }
  }
  // Records made before the next device keep their contents in their copies.
  device_ = nullptr;
  return 0;
}

// Tries three places in turn: the next key in last order, the hash table, then the registry. The
// result may be null, and a non-null one points into the registry, so it must not be kept across a
// registry change.
const VtxDrawInfo* VertexManagerImpl::VtxFindBlock(uint32_t v, uint32_t n, uint32_t t, uint32_t c,
                                                   uint32_t m, uint32_t w) const {
  const VertexKey key{v, n, t, c, m, w};
  // A steady frame asks in the order the last one did: the next key asked is checked first.
  if (next_asked_ < asked_.size() && asked_[next_asked_].key == key)
    return asked_[next_asked_++].info;
  // Either the slot holding this key or the free one where it belongs. If keys A, B, C were asked
  // and A comes again, the order restarts here at index 0, and B and C then match without hashing.
  FoundSlot* slot = found_slot(key);
  if (slot->era == era_) {
    next_asked_ = slot->asked + 1;
    return asked_[slot->asked].info;
  }
  // First asked in this era. Keys asked in vain count too.
  auto it = registry_.find(key);
  // A miss is stored as null, so asking again for an unknown key does not search the registry
  // until the next era.
  const VtxDrawInfo* info = it == registry_.end() ? nullptr : &it->second;
  *slot = {key, uint32_t(asked_.size()), era_};
  // The slot above took the size before this push, which is the index this entry now gets.
  asked_.push_back({key, info});
  next_asked_ = asked_.size();
  // Past half full the table starts again, twice the size, with every key asked so far.
  if (2 * asked_.size() > found_.size() && found_bits_ < kFoundSlotBitsMax)
    grow_found_table(found_bits_ + 1);
  return info;
}

VertexManagerImpl::FoundSlot* VertexManagerImpl::found_slot(const VertexKey& key) const {
  // The addresses differ mostly in their middle bits; the multiply carries them to the top.
  uint64_t h = 0;
  for (uint32_t a : {key.v, key.n, key.t, key.c, key.m, key.w}) h = (h ^ a) * 0x9e3779b97f4a7c15ull;
  // The table size is a power of two, so the mask wraps the probe from the last slot to the first.
  const size_t mask = found_.size() - 1;
  for (size_t i = h >> (64 - found_bits_);; i = (i + 1) & mask) {
    FoundSlot& slot = found_[i];
    // A slot from another era counts as free. That is how a new era empties the table without
    // clearing it, and the probe needs such a slot to stop when the key is absent.
    if (slot.era != era_ || slot.key == key) return &slot;
  }
}

// Wipes the table, then puts the asked keys back at their new places, as a slot's position depends
// on the number of bits. Slot pointers taken earlier no longer hold.
void VertexManagerImpl::grow_found_table(uint32_t bits) const {
  found_bits_ = bits;
  found_.assign(size_t(1) << found_bits_, FoundSlot{});
  for (size_t i = 0; i < asked_.size(); ++i)
    *found_slot(asked_[i].key) = {asked_[i].key, uint32_t(i), era_};
}

// Ends the current era: remembered answers, nulls included, are dropped because they may point at
// entries about to move or go. The callers here run it before they touch the registry.
void VertexManagerImpl::registry_changed() {
  ++era_;
  asked_.clear();
  next_asked_ = 0;
  // Sized for the entries to come as well: a registration adds a chunk's strips at once.
  uint32_t bits = kFoundSlotBits;
  // Aims for four slots per entry: 1000 entries and 24 strips to come ask for 4096 slots, or 12
  // bits. The table grows but does not shrink here.
  while ((size_t(1) << bits) < 4 * (registry_.size() + strips_.size()) && bits < kFoundSlotBitsMax)
    ++bits;
  if (bits > found_bits_) grow_found_table(bits);
}

// Converts all usable strips of a model chunk into as few shared records as the 16-bit index limit
// allows. The first pass checks and sizes, the second converts, so bad strips cost only
// themselves.
void VertexManagerImpl::VtxAddVertexType(uint32_t chunk) {
  if (!span_ok(chunk, kChunkPartRecords)) {
    DbgReportOnce(kModule, kLineBadChunk);
    return;
  }
  const uint32_t parts = load_u16(chunk);
  if (parts == 0) return;
  if (!span_ok(chunk + kChunkPartRecords, uint64_t(parts) * kPartRecordSize)) {
    DbgReportOnce(kModule, kLineBadChunk);
    return;
  }
  // Taken from the first part record and applied to all parts of the chunk.
  const uint32_t format = load_u8(chunk + kChunkPartRecords + kPartFormat);

  // Sizing pass; strips whose data is not all there are reported and left out.
  std::vector<VtxStripSource> strips;
  uint64_t total_vertices = 0, total_indices = 0;
  const bool known = vertex_size(format) != 0;
  for (uint32_t p = 0; p < parts && known; ++p) {
    // Records follow the 16-byte header back to back: part 2 starts at chunk + 0x10 + 160.
    const uint32_t record = chunk + kChunkPartRecords + p * kPartRecordSize;
    const uint32_t table = load_u32(record + kPartStrips);
    const uint32_t count = load_u8(record + kPartStripCount);
    if (!span_ok(table, uint64_t(count) * kStripDescriptorSize)) {
      DbgReportOnce(kModule, kLineBadStripTable);
      continue;
    }
    for (uint32_t s = 0; s < count; ++s) {
      VtxStripSource strip;
      // The result can be ignored because the whole descriptor table was checked just above.
      read_strip(table + s * kStripDescriptorSize, &strip);
      if (!arrays_ok(strip, format)) {
        DbgReportOnce(kModule, kLineBadArrays);
        continue;
      }
      total_vertices += strip.vertex_count;
      total_indices += count_indices(strip, format);
      strips.push_back(strip);
    }
  }

  DbgPrintTaggedFiltered(kTag, "--------------------------------\n");
  DbgPrintTaggedFiltered(kTag, "Add Vertex type:%s\n", format == kVtxFormatObj ? "OBJ" : "SCR");
  // A format with neither weights nor colours has no prepared form.
  if (!known) return;

  begin_type();
  vertices_.reserve(total_vertices * vertex_size(format));
  indices_.reserve(total_indices);
  // convert_strip may itself close a full record on the way; the call to finish_type below
  // registers what is left.
  for (const VtxStripSource& strip : strips) convert_strip(strip, format);
  // Must come before finish_type, which sets kept_vertices_ back to 0. Keeping 300 of 400 vertices
  // prints 75.0.
  DbgPrintTaggedFiltered(kTag, "same = %5d/%5d(%4.1f)\n", int(kept_vertices_), int(total_vertices),
                         total_vertices ? 100.0 * kept_vertices_ / double(total_vertices) : 0.0);
  // With no usable strip there is nothing to register, and no empty record is made.
  if (!strips_.empty()) finish_type(format);
  vertices_.clear();
  vertices_.shrink_to_fit();
  indices_.clear();
  indices_.shrink_to_fit();
}

void VertexManagerImpl::VtxCreateScr(uint32_t descriptor) {
  VtxStripSource strip;
  if (!read_strip(descriptor, &strip)) {
    DbgReportOnce(kModule, kLineBadDescriptor);
    return;
  }
  create_single(strip, kVtxFormatScr);
}

void VertexManagerImpl::VtxCreateObj(uint32_t descriptor) {
  VtxStripSource strip;
  if (!read_strip(descriptor, &strip)) {
    DbgReportOnce(kModule, kLineBadDescriptor);
    return;
  }
  create_single(strip, kVtxFormatObj);
}

// Drops the entries whose non-zero addresses all lie in [from, to). An entry with even one array
// outside the range stays, and zero addresses are skipped since they only mark fields its format
// does not use.
void VertexManagerImpl::VtxReleaseRange(uint32_t from, uint32_t to) {
  for (auto it = registry_.begin(); it != registry_.end();) {
    const VertexKey& k = it->first;
    bool any_inside = false, all_inside = true;
    for (uint32_t a : {k.v, k.n, k.t, k.c, k.m, k.w}) {
      if (a == 0) continue;
      const bool inside = from <= a && a < to;
      any_inside |= inside;
      all_inside &= inside;
    }
    if (any_inside && all_inside) {
      registry_changed();
      // The reference is given up before the erase, while the entry can still be read.
      release_record_ref(it->second.record);
      it = registry_.erase(it);
    } else {
      ++it;
    }
  }
}

// Builds the strip again with other texture coordinates and registers it under the new key; the
// old entry stays. Nothing happens unless the old key is registered in SCR form, hence the two
// zeros in the lookup.
void VertexManagerImpl::VtxDuplicateTex(uint32_t descriptor, uint32_t old_tex, uint32_t new_tex) {
  DbgPrintTaggedFiltered(kTag, "DuplicateVertex[TEX]\n");
  VtxStripSource strip;
  if (!read_strip(descriptor, &strip)) {
    DbgReportOnce(kModule, kLineBadDescriptor);
    return;
  }
  if (!VtxFindBlock(strip.positions, strip.normals, old_tex, strip.colors_or_joints, 0, 0)) return;
  strip.texcoords = new_tex;
  create_single(strip, kVtxFormatScr);
}

void VertexManagerImpl::VtxDuplicateRgbf(uint32_t descriptor, uint32_t old_rgbf,
                                         uint32_t new_rgbf) {
  DbgPrintTaggedFiltered(kTag, "DuplicateVertex [RGBF]\n");
  VtxStripSource strip;
  if (!read_strip(descriptor, &strip)) {
    DbgReportOnce(kModule, kLineBadDescriptor);
    return;
  }
  if (!VtxFindBlock(strip.positions, strip.normals, strip.texcoords, old_rgbf, 0, 0)) {
    DbgPrintTaggedFiltered(kTag, "change vertex:not found\n");
    DbgPrintTaggedFiltered(kTag, "V:0x%08x, N:0x%08x T:0x%08x C:0x%08x M:0x%08x W:0x%08x\n",
                           strip.positions, strip.normals, strip.texcoords, old_rgbf, 0u, 0u);
    DbgReportOnce(kModule, kLineRgbfNotFound);
    return;
  }
  // Draw codes sit in the colour array, so the new array decides the triangles as well as the
  // colours.
  strip.colors_or_joints = new_rgbf;
  create_single(strip, kVtxFormatScr);
}

void VertexManagerImpl::VtxRemoveBlock(uint32_t descriptor) {
  VtxStripSource strip;
  if (!read_strip(descriptor, &strip)) {
    DbgReportOnce(kModule, kLineBadDescriptor);
    return;
  }
  auto it = registry_.find(key_of(strip, kVtxFormatScr));
  // The descriptor does not tell its format, so the SCR key is tried first and the OBJ key after
  // it.
  if (it == registry_.end()) it = registry_.find(key_of(strip, kVtxFormatObj));
  if (it == registry_.end()) return;
  registry_changed();
  release_record_ref(it->second.record);
  registry_.erase(it);
}

void VertexManagerImpl::VtxReset() {
  // release_all does not flush, so this has to happen while the records still exist.
  if (!records_.empty()) flush_draws();
  release_all();
}

// Clearing keeps the capacity, so space reserved by VtxAddVertexType survives a record being
// closed midway.
void VertexManagerImpl::begin_type() {
  vertices_.clear();
  indices_.clear();
  strips_.clear();
  running_vertices_ = 0;
  running_indices_ = 0;
  kept_vertices_ = 0;
}

// Gives one strip a record of its own. A single strip has at most 65,535 vertices, so it cannot
// trigger the split in convert_strip.
void VertexManagerImpl::create_single(const VtxStripSource& strip, uint32_t format) {
  DbgPrintTaggedFiltered(kTag,
                         format == kVtxFormatScr ? "CreateVertex SCR\n" : "CreateVertex OBJ\n");
  if (!arrays_ok(strip, format)) {
    DbgReportOnce(kModule, kLineBadArrays);
    return;
  }
  begin_type();
  convert_strip(strip, format);
  finish_type(format);
  vertices_.clear();
  indices_.clear();
}

void VertexManagerImpl::convert_strip(const VtxStripSource& strip, uint32_t format) {
  const uint32_t size = vertex_size(format);
  const uint32_t n = strip.vertex_count;
  std::vector<uint8_t> vertices(size_t(n) * size);
  std::vector<uint16_t> indices;
  indices.reserve(size_t(n) * 3);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* out = &vertices[size_t(i) * size];
    if (format == kVtxFormatScr)
      build_scr(strip, i, out);
    else
      build_obj(strip, i, out);
    // A code on one of the first two vertices would name vertices before the strip.
    const uint32_t code = draw_code(strip, format, i);
    // Such a vertex is still stored, since later vertices may form triangles with it; it just
    // closes none itself.
    if (i < 2 || code > 1) continue;
    // At vertex 5, code 0 gives (4, 3, 5) and code 1 gives (3, 4, 5): the same triangle with
    // opposite winding.
    const uint16_t a = uint16_t(code == 0 ? i - 1 : i - 2);
    const uint16_t b = uint16_t(code == 0 ? i - 2 : i - 1);
    indices.insert(indices.end(), {a, b, uint16_t(i)});
  }
  uint32_t triangles = uint32_t(indices.size() / 3);
  uint32_t welded = n;
  // Works in place and lowers the counts; afterwards only the first welded vertices and the first
  // 3 * triangles indices are used.
  VtxWeldDuplicates(format, size, vertices.data(), indices.data(), &triangles, &welded);

  // Exactly 65,536 vertices still fit, as the last index is then 65535. With 65,000 held, a strip
  // of 600 would make 65,600 and goes to a new record.
  if (running_vertices_ + welded > kMaxRecordVertices) {
    // Ranges restart at 0 in the next record, so every index stays within 16 bits.
    const uint32_t kept = kept_vertices_;
    // Resets the running counts through begin_type. kept_vertices_ is put back afterwards because
    // the log line counts over the whole type.
    finish_type(format);
    kept_vertices_ = kept;
  }
  // The record pointer stays null until finish_type creates the record. The starting offsets must
  // be taken here, before the running counts move on.
  VtxDrawInfo info{nullptr, n, triangles, running_vertices_, welded, running_indices_};
  strips_.push_back({key_of(strip, format), info});
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.begin() + size_t(welded) * size);
  // Indices are shifted to count from the start of the record: with 100 vertices already there,
  // index 3 becomes 103.
  for (uint32_t i = 0; i < 3 * triangles; ++i)
    indices_.push_back(uint16_t(indices[i] + running_vertices_));
  running_vertices_ += welded;
  running_indices_ += 3 * triangles;
  kept_vertices_ += welded;
}

// Makes one record from everything gathered since begin_type and points each strip's key at it.
// The record is registered even if its buffers could not be made.
void VertexManagerImpl::finish_type(uint32_t format) {
  auto owned = std::make_unique<VtxBufferRecord>();
  VtxBufferRecord* record = owned.get();
  record->format = format;
  record->vertex_count = running_vertices_;
  record->index_count = running_indices_;
  create_buffers(*record, vertices_,
                 {reinterpret_cast<const uint8_t*>(indices_.data()), indices_.size() * 2});
  // records_ owns the record through a pointer, so the raw pointers handed to the registry stay
  // good when the vector grows.
  records_.push_back(std::move(owned));
  DbgPrintTaggedFiltered(kTag, "size = %d\n", int(strips_.size()));
  registry_changed();
  // The reference count equals the number of registry entries using the record. A key occurring
  // twice in one type counts 1, 2, then back to 1.
  for (Strip& strip : strips_) {
    strip.info.record = record;
    ++record->reference_count;
    auto [it, inserted] = registry_.try_emplace(strip.key, strip.info);
    if (!inserted) {
      // Counted off after the new entry's increment, so a key repeated within this type
      // cannot free the record being registered.
      VtxBufferRecord* old = it->second.record;
      it->second = strip.info;
      release_record_ref(old);
    }
  }
  begin_type();
}

// Fills the record from the given bytes, either into device buffers or, with no device, into its
// copies. A failed creation or lock is not reported to the caller.
void VertexManagerImpl::create_buffers(VtxBufferRecord& record, std::span<const uint8_t> vertices,
                                       std::span<const uint8_t> indices) {
  const size_t vertex_bytes = size_t(record.vertex_count) * vertex_size(record.format);
  const size_t index_bytes = size_t(record.index_count) * 2;
  // A copy taken from a buffer that could not be made is empty.
  if (vertices.size() < vertex_bytes || indices.size() < index_bytes) return;
  if (!device_) {
    record.vertex_copy.assign(vertices.begin(), vertices.begin() + vertex_bytes);
    record.index_copy.assign(indices.begin(), indices.begin() + index_bytes);
    return;
  }
  void* p = nullptr;
  if (vertex_bytes) {
    record.vertex_buffer = device_->create_vertex_buffer(
        uint32_t(vertex_bytes), gpu::usage::kWriteOnly, 0, gpu::Pool::Managed);
    if (record.vertex_buffer &&
        !gpu::failed(record.vertex_buffer->lock(0, 0, &p, gpu::kLockNone)) && p) {
      std::memcpy(p, vertices.data(), vertex_bytes);
      record.vertex_buffer->unlock();
    }
  }
  DbgPrintTaggedFiltered(kTag, "cereate = %d\n", int(record.index_count));
  p = nullptr;
  if (index_bytes) {
    record.index_buffer = device_->create_index_buffer(
        uint32_t(index_bytes), gpu::usage::kWriteOnly, gpu::Format::Index16, gpu::Pool::Managed);
    if (record.index_buffer && !gpu::failed(record.index_buffer->lock(0, 0, &p, gpu::kLockNone)) &&
        p) {
      std::memcpy(p, indices.data(), index_bytes);
      record.index_buffer->unlock();
    }
  }
  DbgPrintTaggedFiltered(kTag, "cereate end\n");
}

// Frees the record when its last registry entry lets go. A null record or a count already at 0 is
// ignored, so the count cannot wrap below zero.
void VertexManagerImpl::release_record_ref(VtxBufferRecord* record) {
  if (!record || record->reference_count == 0) return;
  if (--record->reference_count > 0) return;
  for (auto it = records_.begin(); it != records_.end(); ++it)
    if (it->get() == record) {
      // The render manager's batch is broken first, while the buffers it may draw from still
      // exist.
      flush_draws();
      records_.erase(it);
      return;
    }
}

void VertexManagerImpl::flush_draws() {
  if (g_render_manager) g_render_manager->RenderBreakBatch();
}

void VertexManagerImpl::release_all() {
  // Remembered answers point into the registry, so they go before it does. Reference counts need
  // no care here, as records and entries are all dropped together.
  registry_changed();
  records_.clear();
  registry_.clear();
}
