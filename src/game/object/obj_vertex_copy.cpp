#include "game/object/obj_vertex_copy.h"

#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"

namespace {

// The report site of a copy that found no work-heap room.
constexpr const char* kSource = "class\\c_obj_model";
constexpr int kLineNoRoom = 454;

constexpr uint8_t kCopyNone = 0;
constexpr uint8_t kCopyOne = 1;   // the first frame buffer draws the copy
constexpr uint8_t kCopyBoth = 2;  // both do

constexpr uint32_t kVertexBytes = 12;  // three floats
constexpr uint32_t kWordBytes = 2;     // a skinned vertex's strip word
constexpr uint16_t kWordNotDrawn = 0x800;

// The block starts with a head and one entry per copied vertex block, in part and strip order;
// the arrays follow. An entry names its source, so a strip whose part was hidden or shown since
// the copy was made is never handed another strip's copy.
struct CopyHead {
  uint32_t count;
  uint32_t spare[3];
};
struct CopyEntry {
  uint32_t copy_positions, copy_second;
  uint32_t source_positions, source_second;
  uint32_t copy_words, source_words;  // skinned models: the strip words
  uint32_t vertex_count;
  uint32_t spare;
};
static_assert(sizeof(CopyHead) == 16 && sizeof(CopyEntry) == 32);

uint32_t align16(uint32_t n) { return (n + 15u) & ~15u; }

bool hidden(const ModelPart* part) { return (part->flags & kPartHidden) != 0; }

// A skinned model's strip words (weights and draw code) belong to each vertex; the copy keeps
// its own so that hiding vertices leaves the other objects of the model whole.
uint32_t strip_words(const Model* m, const StripDescriptor* d) {
  return m->format == kModelFormatSkinned ? d->weights_or_sets : 0;
}

uint32_t current_buffer() { return g_System.buffer_index & 1u; }

bool armed = true;

// Bytes of the block for what the visible parts hold: head, entries and both arrays of each
// vertex block, each array 16-byte aligned. Counts the blocks into *count.
uint32_t copy_bytes(Model* m, uint32_t b, uint32_t* count) {
  uint32_t arrays = 0;
  *count = 0;
  for (uint32_t p = 0; p < m->part_count; ++p) {
    const ModelPart* part = model_part(m, p);
    if (hidden(part)) continue;
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      const StripDescriptor* d = model_strip(part, s, b);
      const uint32_t bytes = align16(d->vertex_count * kVertexBytes);
      arrays += (d->positions ? bytes : 0) + (d->normals ? bytes : 0);
      if (strip_words(m, d)) arrays += align16(d->vertex_count * kWordBytes);
      ++*count;
    }
  }
  return uint32_t(sizeof(CopyHead)) + *count * uint32_t(sizeof(CopyEntry)) + arrays;
}

uint32_t copy_array(uint32_t& at, uint32_t from, uint32_t bytes) {
  if (from == 0) return 0;
  const uint32_t to = at;
  std::memcpy(emu::to_ptr<uint8_t>(to), emu::to_ptr<uint8_t>(from), bytes);
  at += align16(bytes);
  return to;
}

void fill(Model* m, uint32_t b, uint8_t* block, uint32_t count) {
  auto* head = reinterpret_cast<CopyHead*>(block);
  auto* entry = reinterpret_cast<CopyEntry*>(head + 1);
  head->count = count;
  uint32_t at = emu::to_addr(entry + count);
  for (uint32_t p = 0; p < m->part_count; ++p) {
    const ModelPart* part = model_part(m, p);
    if (hidden(part)) continue;
    for (uint32_t s = 0; s < part->strip_count; ++s, ++entry) {
      const StripDescriptor* d = model_strip(part, s, b);
      const uint32_t bytes = d->vertex_count * kVertexBytes;
      entry->source_positions = d->positions;
      entry->source_second = d->normals;
      entry->copy_positions = copy_array(at, d->positions, bytes);
      entry->copy_second = copy_array(at, d->normals, bytes);
      entry->source_words = strip_words(m, d);
      entry->copy_words = copy_array(at, entry->source_words, d->vertex_count * kWordBytes);
      entry->vertex_count = d->vertex_count;
    }
  }
}

// Per strip of the walk: hand a visible strip its copy. The descriptor is put back right after
// the walk (restore), so only the strip's packet keeps the copy's addresses.
void copy_callback(Model* m, uint32_t p, uint32_t, StripDescriptor* d, void* user) {
  auto* o = static_cast<GameObject*>(user);
  if (hidden(model_part(m, p))) return;
  const auto* head = reinterpret_cast<const CopyHead*>(o->dispose.copy_buffer.get());
  const auto* end = reinterpret_cast<const CopyEntry*>(head + 1) + head->count;
  auto* entry = reinterpret_cast<CopyEntry*>(o->dispose.copy_cursor.get());
  if (entry >= end) return;
  o->dispose.copy_cursor = reinterpret_cast<uint8_t*>(entry + 1);
  if (entry->source_positions != d->positions || entry->source_second != d->normals ||
      entry->source_words != strip_words(m, d))
    return;
  d->positions = entry->copy_positions;
  d->normals = entry->copy_second;
  if (entry->copy_words) d->weights_or_sets = entry->copy_words;
}

void restore_descriptors(Model* m, const CopyHead* head, uint32_t b) {
  const auto* first = reinterpret_cast<const CopyEntry*>(head + 1);
  for (uint32_t p = 0; p < m->part_count; ++p) {
    ModelPart* part = model_part(m, p);
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      StripDescriptor* d = model_strip(part, s, b);
      for (const CopyEntry* e = first; e != first + head->count; ++e) {
        if (d->positions == e->copy_positions && d->normals == e->copy_second) {
          d->positions = e->source_positions;
          d->normals = e->source_second;
          if (e->copy_words) d->weights_or_sets = e->source_words;
          break;
        }
      }
    }
  }
}

void register_copy(GameObject* o, uint32_t b) {
  Model* m = o->model.get();
  o->dispose.copy_cursor = o->dispose.copy_buffer.get() + sizeof(CopyHead);
  model_for_each_packet(m, copy_callback, b, o);
  restore_descriptors(m, reinterpret_cast<const CopyHead*>(o->dispose.copy_buffer.get()), b);
}

void point_back(Model* m, uint32_t b) {
  model_for_each_packet(
      m, [](Model*, uint32_t, uint32_t, StripDescriptor*, void*) {}, b, nullptr);
}

}  // namespace

int32_t obj_vertex_copy_init(GameObject* o) {
  DisposeRecord& r = o->dispose;
  if (r.copy_state != kCopyNone && r.copy_buffer) return 1;
  Model* m = o->model.get();
  if (m == nullptr) return 0;
  const uint32_t b = current_buffer();
  uint32_t count = 0;
  const uint32_t bytes = copy_bytes(m, b, &count);
  if (count == 0) return 0;
  auto* block = static_cast<uint8_t*>(heap_alloc(game_heap(), bytes, 16));
  if (block == nullptr) {
    if (armed) DbgReportErrorAndBreak(kSource, kLineNoRoom);
    armed = false;
    return 0;
  }
  fill(m, b, block, count);
  r.copy_buffer = block;
  r.copy_frame_buffer = uint8_t(b ^ 1u);
  register_copy(o, b);
  r.copy_state = kCopyOne;
  return 1;
}

int32_t obj_vertex_copy_flip(GameObject* o) {
  DisposeRecord& r = o->dispose;
  if (r.copy_state == kCopyBoth) return 1;
  if (r.copy_state != kCopyOne || !r.copy_buffer || o->model.get() == nullptr) return 0;
  if (current_buffer() != r.copy_frame_buffer) return 0;
  register_copy(o, r.copy_frame_buffer);
  r.copy_state = kCopyBoth;
  return 1;
}

void obj_vertex_copy_free(GameObject* o) {
  DisposeRecord& r = o->dispose;
  if (!r.copy_buffer) return;
  if (Model* m = o->model.get()) {
    if (r.copy_state == kCopyBoth || r.copy_frame_buffer == 1) point_back(m, 0);
    if (r.copy_state == kCopyBoth || r.copy_frame_buffer == 0) point_back(m, 1);
  }
  heap_free(game_heap(), r.copy_buffer.get());
  r.copy_buffer = nullptr;
  r.copy_cursor = nullptr;
  r.copy_state = kCopyNone;
}

uint32_t obj_vertex_copy_hide(GameObject* o, VertexPick pick, void* user) {
  const auto* head = reinterpret_cast<const CopyHead*>(o->dispose.copy_buffer.get());
  if (head == nullptr) return 0;
  uint32_t hidden_count = 0;
  const auto* first = reinterpret_cast<const CopyEntry*>(head + 1);
  for (const CopyEntry* e = first; e != first + head->count; ++e) {
    if (e->copy_positions == 0 || e->copy_words == 0) continue;
    const float* xyz = emu::to_ptr<const float>(e->copy_positions);
    uint16_t* words = emu::to_ptr<uint16_t>(e->copy_words);
    for (uint32_t v = 0; v < e->vertex_count; ++v) {
      if (!pick(xyz + 3 * v, user)) continue;
      words[v] |= kWordNotDrawn;
      ++hidden_count;
    }
  }
  return hidden_count;
}
