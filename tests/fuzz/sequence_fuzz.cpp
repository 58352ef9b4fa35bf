// libFuzzer target over sequence chunks (resource types 141 and 147: 'SSQ' sequences and 'FCE'
// face data) and parameter chunks (type 145). The input is the three key bytes, a frame count,
// then the chunk. The chunk is placed so that it ends where the console address space has a gap:
// any read past its end faults. It is registered as a sequence and as a parameter block
// (resident for a first key byte other than 0, from a small heap; else an area node), found
// again by its keys, bound to a face model and played: every sequence of an 'SSQ' chunk forward
// over the frames, wrapped, rewound and applied; an 'FCE' chunk set, stepped and updated.
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "fuzz_input.h"

namespace {

// The main stack region is followed by unmapped addresses.
constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxChunk = 0x4000;
constexpr size_t kHeader = 4;
constexpr uint32_t kHeapBytes = 4096;
constexpr uint32_t kSequencesPlayed = 4;

struct World {
  Model* model;
  SequencePlayer* player;
  HeapAllocator* heap;
  void* heap_buffer;
};

// The fixtures' face model, its part 0's weights in console memory.
Model* face_model() {
  const fixture::Bytes bytes = fixture::model_chunk(fixture::face_model_spec());
  void* chunk = emu::console_static_bytes(uint32_t(bytes.size()), 16);
  std::memcpy(chunk, bytes.data(), bytes.size());
  const uint32_t at = emu::to_addr(chunk);
  auto* m = emu::console_static<Model>(1);
  void* buffer = emu::console_static_bytes(model_buffer_size(at), 16);
  model_init(m, at, nullptr, emu::to_addr(buffer), 0);
  model_part(m, 0)->morph_weights = emu::to_addr(emu::console_static<float>(4));
  return m;
}

World& world() {
  static World w = [] {
    World x{};
    sys_static_blocks_init();
    sys_arena_select();
    ot_begin_frame(0);
    x.model = face_model();
    x.player = emu::console_static<SequencePlayer>(1);
    x.heap = emu::console_static<HeapAllocator>(1);
    x.heap_buffer = emu::console_static_bytes(kHeapBytes, 16);
    return x;
  }();
  return w;
}

void play_ssq(SequencePlayer* p, uint32_t frames) {
  for (uint32_t s = 0; s < kSequencesPlayed; ++s) {
    if (!seq_set(p, s)) return;
    for (uint32_t f = 0; f < frames; ++f) {
      seq_advance(p, 1);
      seq_apply(p);
    }
    seq_advance(p, 3);
    seq_rewind(p, int32_t(frames) + 2);
    seq_set_frame(p, int32_t(int64_t(seq_get_length(p)) - 1));
    (void)seq_is_at_end(p);
    seq_apply(p);
  }
}

void play_fce(SequencePlayer* p, uint32_t frames) {
  for (int32_t f : {0, 5, int32_t(frames), seq_get_length(p)}) seq_set_frame(p, f);
  seq_set_frame(p, 0);
  for (uint32_t f = 0; f < frames; ++f) {
    seq_advance(p, 1);
    seq_apply(p);
    (void)seq_frame_update(p);
  }
  seq_rewind(p, 2);
  seq_advance(p, 4);
  p->visibility_test = 0;
  seq_apply(p);
  (void)seq_frame_update(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size - kHeader > kMaxChunk) return 0;
  World& w = world();
  fuzz::Reader in{data, kHeader};
  const uint8_t k0 = uint8_t(in.take(1)), k1 = uint8_t(in.take(1)), k2 = uint8_t(in.take(1));
  const uint32_t frames = uint32_t(in.take(1)) % 64;

  const uint32_t length = uint32_t(size - kHeader);
  const uint32_t at = (kRegionEnd - length) & ~3u;
  const uint32_t bytes = kRegionEnd - at;
  if (bytes == 0) return 0;  // an empty chunk has no address: it would lie past the region
  uint8_t* chunk = emu::to_ptr<uint8_t>(at);
  std::memset(chunk, 0, bytes);
  std::memcpy(chunk, data + kHeader, length);

  g_System = SystemObject{};
  heap_init(w.heap, w.heap_buffer, kHeapBytes);
  seqreg_set_heap(w.heap);
  seqreg_init();
  seqreg_add_sequence(at, k0, k1, k2);
  seqreg_add_param(at, k0, k1, k2);
  (void)seqreg_find_param(k0, k1);

  SequencePlayer* p = w.player;
  seq_init(p);
  if (const uint32_t ssq = seqreg_find_ssq(k0, k1, k2); ssq != 0 && seq_bind(p, ssq, w.model))
    play_ssq(p, frames);
  seq_init(p);
  if (const uint32_t fce = seqreg_find_fce(k0, k1, k2); fce != 0 && seq_bind(p, fce, w.model))
    play_fce(p, frames);
  seq_init(p);
  seqreg_drop_resident();
  seqreg_drop_area();
  seqreg_set_heap(nullptr);
  return 0;
}
