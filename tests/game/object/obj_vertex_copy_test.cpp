/*
 * Checks the life of an object's private copy of its model's vertex arrays: making it, switching
 * both draw buffers to it, hiding vertices in it and giving it back. The fixture records which
 * arrays each strip block's tags name in both buffers before a copy exists, and the tests compare
 * later readings with that record. Making the copy redirects only the buffer that is current. The
 * flip call redirects the other one after buffer_index has changed, and freeing restores both.
 * Heap readings taken around these calls show what was allocated and returned.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "game/flow/heap.h"
#include "game/object/obj_dispose.h"
#include "game/object/obj_vertex_copy.h"
#include "obj_object_fixture.h"
#include "platform/os/message_box.h"

namespace {

using namespace obj_test;

constexpr uint32_t kHeapAt = 0x00800000;
constexpr uint32_t kHeapBytes = 0x10000;
// A strip block's reference tags name its positions in word 1 of quadword 7 and its second
// array in word 1 of quadword 9; strip blocks are 192 bytes.
constexpr uint32_t kStripBlockBytes = 192, kPositionsWord = 4 * 7 + 1, kSecondWord = 4 * 9 + 1;

// The two array addresses one strip block draws from. Equality needs both to match, so a strip
// with only one tag redirected or restored counts as different.
struct Refs {
  uint32_t positions, second;
  bool operator==(const Refs&) const = default;
};

// Part 0: two visible strips of 4 and 20 vertices; part 1 (one strip) hidden.
class ObjVertexCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    system_reset();
    fixture::ModelChunkSpec spec;
    spec.parts = {fixture::ModelPartSpec{}, fixture::ModelPartSpec{}};
    spec.parts[0].strips = {fixture::ModelStripSpec{}, fixture::ModelStripSpec{}};
    // A length unlike the other strip's 4 makes the arrays 240 and 48 bytes, so a size or offset
    // taken from the wrong strip shows up.
    spec.parts[0].strips[1].vertices = 20;
    spec.parts[1].groups = 0x80;  // starts hidden
    model = build_model(spec);
    ASSERT_TRUE(model_part(model, 1)->flags & kPartHidden);
    o = object(model);
    heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), kHeapBytes);
    // Read while nothing is allocated. A later reading equal to this means the copy's memory went
    // back to the heap whole.
    full = heap_largest_free(game_heap());
    g_System.buffer_index = 0;
    // Has to run before any copy is made, since these are the model's own addresses that freeing
    // must bring back.
    for (uint32_t b = 0; b < 2; ++b)
      for (uint32_t k = 0; k < 3; ++k) before[b][k] = refs(b, k);
  }
  // Strip k counts over the model: 0 and 1 in part 0, 2 in part 1.
  Refs refs(uint32_t b, uint32_t k) const {
    const ModelPart* part = model_part(model, k < 2 ? 0 : 1);
    const uint32_t s = k < 2 ? k : 0;
    // The index counts 32-bit words, so quadword 7, word 1 is q[29]. Strip 1 of a part starts 192
    // bytes after strip 0.
    const auto* q = emu::to_ptr<uint32_t>(part->chain[b].first_strip_block + s * kStripBlockBytes);
    return {q[kPositionsWord], q[kSecondWord]};
  }
  uint32_t vertices(uint32_t k) const { return k == 1 ? 20 : 4; }
  Model* model = nullptr;
  GameObject* o = nullptr;
  uint32_t full = 0;
  Refs before[2][3];
};

TEST_F(ObjVertexCopy, TheCurrentBufferDrawsTheCopyAndTheOtherOneAFlipLater) {
  ASSERT_EQ(obj_vertex_copy_init(o), 1);
  EXPECT_EQ(o->dispose.copy_state, 1);
  for (uint32_t k = 0; k < 2; ++k) {
    const Refs copy = refs(0, k);
    EXPECT_NE(copy.positions, before[0][k].positions) << k;
    EXPECT_NE(copy.second, before[0][k].second) << k;
    // The addresses differ but the contents must match: 12 bytes a vertex, so 48 bytes for strip 0
    // and 240 for strip 1.
    EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(copy.positions),
                          emu::to_ptr<uint8_t>(before[0][k].positions), 12 * vertices(k)),
              0)
        << k;
    EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(copy.second),
                          emu::to_ptr<uint8_t>(before[0][k].second), 12 * vertices(k)),
              0)
        << k;
    EXPECT_EQ(refs(1, k), before[1][k]) << "the other buffer may still be sending " << k;
    // The model's descriptors (the chunk's own) keep naming the model's arrays.
    EXPECT_EQ(model_strip(model_part(model, 0), k, 0)->positions, before[0][k].positions);
  }
  EXPECT_EQ(refs(0, 2), before[0][2]) << "a hidden part gets no copy";

  EXPECT_EQ(obj_vertex_copy_flip(o), 0);  // still the same buffer
  g_System.buffer_index = 1;
  EXPECT_EQ(obj_vertex_copy_flip(o), 1);
  EXPECT_EQ(o->dispose.copy_state, 2);
  // Both buffers end up naming one and the same copy; the flip does not make a second.
  for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(refs(1, k), refs(0, k)) << k;
  EXPECT_EQ(refs(1, 2), before[1][2]);
  g_System.buffer_index = 0;
  // With both buffers already redirected the answer stays 1, whichever buffer is current.
  EXPECT_EQ(obj_vertex_copy_flip(o), 1);

  const uint32_t left = heap_largest_free(game_heap());
  EXPECT_EQ(obj_vertex_copy_init(o), 1);  // made once
  EXPECT_EQ(heap_largest_free(game_heap()), left);
}

TEST_F(ObjVertexCopy, TheBlockHoldsEverythingCopied) {
  ASSERT_EQ(obj_vertex_copy_init(o), 1);
  // The next block of the heap starts after the last copied array.
  auto* next = static_cast<uint8_t*>(heap_alloc(game_heap(), 16, 16));
  ASSERT_NE(next, nullptr);
  const uint32_t start = o->dispose.copy_buffer.addr, end = emu::to_addr(next);
  for (uint32_t k = 0; k < 2; ++k) {
    const Refs copy = refs(0, k);
    for (uint32_t a : {copy.positions, copy.second}) {
      EXPECT_GE(a, start) << k;
      // The end is exclusive, so an array may finish exactly where the next block begins.
      EXPECT_LE(a + 12 * vertices(k), end) << k;
    }
  }
}

TEST_F(ObjVertexCopy, NoHeapRoomReportsOnceAndLeavesTheModelAlone) {
  // Two arrays for each visible strip take 2 * (48 + 240) = 576 bytes, which cannot fit in 256.
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapAt), 256);
  const int boxes = os::message_box_count();
  EXPECT_EQ(obj_vertex_copy_init(o), 0);
  EXPECT_EQ(obj_vertex_copy_init(o), 0);
  EXPECT_EQ(os::message_box_count(), boxes + 1);
  EXPECT_EQ(o->dispose.copy_state, 0);
  EXPECT_FALSE(o->dispose.copy_buffer);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(refs(0, k), before[0][k]) << k;
  // This resets the object at the same address as o, now without a model, so the checks on o have
  // to come before it.
  GameObject* bare = object();
  EXPECT_EQ(obj_vertex_copy_init(bare), 0);
}

TEST_F(ObjVertexCopy, FreeingPointsThePacketsBack) {
  // The first pass frees with only buffer 1 redirected, the second with both. The second also
  // shows that a copy can be made again after a free.
  for (bool both : {false, true}) {
    g_System.buffer_index = 1;  // made in buffer 1 this time
    ASSERT_EQ(obj_vertex_copy_init(o), 1);
    g_System.buffer_index = 0;
    if (both) {
      ASSERT_EQ(obj_vertex_copy_flip(o), 1);
    }
    obj_vertex_copy_free(o);
    EXPECT_EQ(o->dispose.copy_state, 0) << both;
    EXPECT_FALSE(o->dispose.copy_buffer) << both;
    EXPECT_EQ(heap_largest_free(game_heap()), full) << both;
    for (uint32_t b = 0; b < 2; ++b)
      for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(refs(b, k), before[b][k]) << both << b << k;
  }
  obj_vertex_copy_free(o);  // nothing held: nothing happens
}

TEST_F(ObjVertexCopy, DisposeSetUpStartsTheRecordAndDropsAnOldCopy) {
  ASSERT_EQ(obj_vertex_copy_init(o), 1);
  // Nonzero values, so that the zeros checked below can only come from the set-up call.
  o->dispose.phase = 3, o->dispose.word0 = 7, o->dispose.word1 = 8, o->dispose.word2 = 9;
  obj_dispose_setup(o, 0x1234, 0x0042);
  const DisposeRecord& r = o->dispose;
  EXPECT_EQ(r.phase, 0);
  EXPECT_EQ(r.copy_state, 0);
  EXPECT_EQ(r.word0 | r.word1 | r.word2, 0u);
  EXPECT_EQ(r.param_a, 0x1234);
  EXPECT_EQ(r.value, 0x0042);
  EXPECT_FALSE(r.copy_buffer);
  EXPECT_FALSE(r.copy_cursor);
  EXPECT_EQ(r.frames, 60);
  EXPECT_EQ(r.alpha, 128);
  EXPECT_EQ(heap_largest_free(game_heap()), full);
  EXPECT_EQ(refs(0, 0), before[0][0]);

  o->hit_attr = 5, o->hit_words[0] = 6, o->hit_words[1] = 7, o->hit_words[2] = 8;
  obj_aux420_clear(o);
  EXPECT_EQ(o->hit_attr, 0u);
  EXPECT_EQ(o->hit_words[0], 0u);
  EXPECT_EQ(o->hit_words[1], 0xffffffffu);
  EXPECT_EQ(o->hit_words[2], 0u);
}

// The copy's own strip words: a picked vertex is hidden in what both buffers draw, the model's
// shared words stay as they were.
TEST_F(ObjVertexCopy, HidingMarksTheCopysStripWordsOnly) {
  const auto far_out = [](const float* p, void*) { return p[0] >= 2.0f; };
  EXPECT_EQ(obj_vertex_copy_hide(o, far_out, nullptr), 0u) << "no copy yet";
  ASSERT_EQ(obj_vertex_copy_init(o), 1);
  g_System.buffer_index = 1;
  ASSERT_EQ(obj_vertex_copy_flip(o), 1);
  // Strip 0 has x 0.25..3.25 (vertices 2 and 3 picked); strip 1 starts at 100.25 (all 20).
  EXPECT_EQ(obj_vertex_copy_hide(o, far_out, nullptr), 2u + 20u);
  constexpr uint32_t kWeightsWord = 4 * 10 + 1;
  for (uint32_t b = 0; b < 2; ++b) {
    for (uint32_t k = 0; k < 2; ++k) {
      const auto* q = emu::to_ptr<uint32_t>(model_part(model, 0)->chain[b].first_strip_block +
                                            k * kStripBlockBytes);
      const auto* drawn = emu::to_ptr<uint16_t>(q[kWeightsWord]);
      const auto* own = emu::to_ptr<uint16_t>(model_strip(model_part(model, 0), k, b)->weights_or_sets);
      // Checked first, because if both pointers named the same words the two expectations below
      // would contradict each other for a picked vertex.
      ASSERT_NE(drawn, own) << b << k;
      for (uint32_t v = 0; v < vertices(k); ++v) {
        EXPECT_EQ((drawn[v] & 0x800) != 0, k == 1 || v >= 2) << b << k << v;
        EXPECT_EQ(own[v] & 0x800, 0) << b << k << v;
      }
    }
  }
}

}  // namespace
