/*
 * Runs the model operations on small chunks built by the fixture and checks what they write and
 * which commands they queue. A chunk holds the base strip descriptors, while the model has a
 * descriptor per strip and buffer that either shares the chunk's arrays or points at private
 * copies, so many checks compare the two. Queued commands are read back as strings with sent();
 * tests that compare them first call it once to discard those of the build. g_System.buffer_index
 * selects the buffer that morphs, vertex pointers and the packet walk work on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "class/c_model.h"
#include "model_ops_fixture.h"

namespace {

using test::ModelOpsTest;

// The descriptor holds an emulated address, so it is turned into a host pointer first. Two 16-bit
// values per vertex: vertex k is at [2 * k] and [2 * k + 1].
const uint16_t* uv(const StripDescriptor* d) { return emu::to_ptr<const uint16_t>(d->texcoords); }
// Takes the descriptor from the chunk's part record, where model_strip gives the one the model
// uses for a buffer. s is not checked against the strip count.
const StripDescriptor* chunk_strip(const Model* m, uint32_t p, uint32_t s) {
  return emu::to_ptr<StripDescriptor>(model_part_record(model_part(m, p))->strips) + s;
}

// The scroll writes chunk coordinate plus offset into the buffer given last, here 1. Starting from
// the chunk and not from the previous result keeps repeated calls from adding up.
TEST_F(ModelOpsTest, ScrollOffsetsOneBuffersCoordinatesFromTheChunksAndTellsTheVertexManager) {
  fixture::ModelChunkSpec spec;
  // Flag 0x80 with a scroll table gives both buffers their own coordinates; a part without such
  // copies refuses the scroll, as the next test shows.
  spec.parts[0].flags = 0x80;
  spec.parts[0].scroll_table = true;
  spec.parts[0].strips.resize(2);
  Model* m = build(spec);
  const ModelPart* part = model_part(m, 0);
  (void)sent();  // the set-up's own commands
  ot_begin_frame(0);

  model_part_scroll_uv(m, 0, 0xFFF0, 3, 1);
  model_part_scroll_uv(m, 0, 0xFFF0, 3, 1);  // absolute: a second call gives the same
  for (uint32_t s = 0; s < 2; ++s) {
    const uint16_t* base = uv(chunk_strip(m, 0, s));
    const uint16_t* b1 = uv(model_strip(part, s, 1));
    const uint16_t* b0 = uv(model_strip(part, s, 0));
    for (uint32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(base[2 * k], 16 * k);  // the chunk's own coordinates stay
      // The sum wraps at 16 bits, so 0xFFF0 acts as -16: vertex 0 gives 0xFFF0, vertex 1 gives 16
      // + 0xFFF0 = 0x10000, stored as 0, and vertex 2 gives 16.
      EXPECT_EQ(b1[2 * k], uint16_t(16 * k + 0xFFF0)) << s << " " << k;
      EXPECT_EQ(b1[2 * k + 1], 3);
      EXPECT_EQ(b0[2 * k], 16 * k);
    }
  }
  const std::vector<std::string> want = {
      remove(model_strip(part, 0, 1)), remove(model_strip(part, 1, 1)),
      remove(model_strip(part, 0, 1)), remove(model_strip(part, 1, 1))};
  EXPECT_EQ(sent(), want);
}

TEST_F(ModelOpsTest, ScrollOfAPartWithoutCopiesLeavesTheChunkUntilRebuilt) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  Model* m = build(spec);
  ModelPart* part = model_part(m, 1);
  (void)sent();
  ot_begin_frame(0);
  const StripDescriptor* base = chunk_strip(m, 1, 0);

  model_part_scroll_uv(m, 1, 8, 8, 0);
  // Index 2 is vertex 1's first coordinate, which a scroll by 8 would have turned from 16 into 24.
  EXPECT_EQ(uv(base)[2], 16);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(boxes.reports("class\\c_model", 3006), 1u);

  // Rebuilt from the resident top: private descriptors and coordinates, the top moved past.
  ot_begin_frame(0);
  // Eight bytes past a multiple of 16, so the rebuild must round up to 0x00700010 before it places
  // a descriptor.
  g_System.resident_top = 0x00700008;
  // A third argument of 0 takes the memory from the resident top; the returned end then becomes
  // the new top.
  const uint32_t end = model_part_rebuild(m, 1, 0);
  EXPECT_EQ(g_System.resident_top, end);
  EXPECT_TRUE(part->flags & kPartOwnsDescriptors);
  const StripDescriptor* d0 = model_strip(part, 0, 0);
  const StripDescriptor* d1 = model_strip(part, 0, 1);
  EXPECT_GE(emu::to_addr(d0), 0x00700010u);
  // Four vertices of 4 bytes make 16, so buffer 1's coordinates must end inside the claimed range.
  EXPECT_LE(d1->texcoords + 16, end);
  EXPECT_NE(d0->texcoords, d1->texcoords);
  EXPECT_EQ(d0->positions, base->positions);
  // One copy command per buffer, buffer 0 first, naming the descriptor, the source coordinates and
  // the destination.
  const std::vector<std::string> copies = {
      "dup_tex " + std::to_string(emu::to_addr(d0)) + " " + std::to_string(base->texcoords) + " " +
          std::to_string(d0->texcoords),
      "dup_tex " + std::to_string(emu::to_addr(d1)) + " " + std::to_string(base->texcoords) + " " +
          std::to_string(d1->texcoords)};
  EXPECT_EQ(sent(), copies);

  model_part_scroll_uv(m, 1, 8, 8, 0);
  EXPECT_EQ(uv(d0)[2], 24);
  EXPECT_EQ(uv(base)[2], 16);

  // Into a given buffer the resident top stays.
  const uint32_t top = g_System.resident_top;
  const uint32_t end2 = model_part_rebuild(m, 0, kScratchAt + 4);
  EXPECT_GT(end2, kScratchAt);
  EXPECT_EQ(emu::to_addr(model_strip(model_part(m, 0), 0, 0)) % 16, 0u);
  EXPECT_EQ(g_System.resident_top, top);
}

// Morph parts of one two-target strip; target t's delta of float x is 0.5 (t + 1) (x + 1).
struct MorphCase {
  const char* what;
  // Weights of target 0 and target 1, written into both parts before the morph.
  float w0, w1;
};

TEST_F(ModelOpsTest, MorphBuildsTheCurrentBufferFromBaseAndWeightedTargets) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  for (auto& p : spec.parts) {
    p.strips[0].morph_targets = 2;
    p.strips[0].morph_step = 0.5f;
  }
  spec.parts[1].flags = 0x2000;  // cloth: left alone by the whole-model form
  const MorphCase cases[] = {{"all weights 0 copy the base", 0, 0},
                             {"target 1 alone", 0, 2},
                             {"both accumulate", 1, 0.25f}};
  for (const MorphCase& c : cases) {
    SCOPED_TRACE(c.what);
    Model* m = build(spec);
    g_System.buffer_index = 1;
    for (uint32_t p = 0; p < 2; ++p) {
      float* w = emu::to_ptr<float>(model_part(m, p)->morph_weights);
      w[0] = c.w0;
      w[1] = c.w1;
      float* out = emu::to_ptr<float>(model_strip(model_part(m, p), 0, 1)->positions);
      // A marker in the 4 * 3 floats: it shows that zero weights still write the base, and that a
      // skipped part is left untouched.
      for (int x = 0; x < 12; ++x) out[x] = -99.0f;
    }
    model_apply_morph(m, kModelAllParts);
    const ModelPart* part = model_part(m, 0);
    const float* base = floats(chunk_strip(m, 0, 0)->positions);
    const float* out = floats(model_strip(part, 0, 1)->positions);
    const float* other = floats(model_strip(part, 0, 0)->positions);
    for (int x = 0; x < 12; ++x) {
      const float d0 = 0.5f * float(x + 1), d1 = 1.0f * float(x + 1);
      // With weights 1 and 0.25, float 2 has deltas 1.5 and 3, so the result is base + 1.5 + 0.75.
      EXPECT_FLOAT_EQ(out[x], base[x] + d0 * c.w0 + d1 * c.w1) << x;
      EXPECT_EQ(other[x], base[x]) << "the other buffer keeps its positions";
    }
    EXPECT_EQ(floats(model_strip(model_part(m, 1), 0, 1)->positions)[0], -99.0f);
    model_apply_morph(m, 1);  // named, the cloth part morphs too
    EXPECT_FLOAT_EQ(floats(model_strip(model_part(m, 1), 0, 1)->positions)[0],
                    floats(chunk_strip(m, 1, 0)->positions)[0] + 0.5f * c.w0 + c.w1);
  }
}

TEST_F(ModelOpsTest, StripWithFewerTargetsThanThePartMorphsByItsOwn) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips = {fixture::strip_spec(4, 0, 0, 2, 1.0f),
                          fixture::strip_spec(4, 0, 0, 1, 1.0f)};
  Model* m = build(spec);
  ModelPart* part = model_part(m, 0);
  // The part takes the larger of its strips' counts, 2 and 1, so this count cannot bound the walk
  // over strip 1's table.
  ASSERT_EQ(part->morph_count, 2);
  // The word after strip 1's one-entry table names another delta array.
  const uint32_t* table0 = emu::to_ptr<uint32_t>(chunk_strip(m, 0, 0)->morphs);
  emu::to_ptr<uint32_t>(chunk_strip(m, 0, 1)->morphs)[1] = table0[1];
  float* w = emu::to_ptr<float>(part->morph_weights);
  w[0] = w[1] = 1.0f;
  model_apply_morph(m, 0);
  const float* base = floats(chunk_strip(m, 0, 1)->positions);
  const float* out = floats(model_strip(part, 1, 0)->positions);
  // Reading the extra entry as a second target would add 2 * (x + 1) more and give base + 3 * (x +
  // 1).
  for (int x = 0; x < 12; ++x) EXPECT_FLOAT_EQ(out[x], base[x] + float(x + 1)) << x;
  EXPECT_EQ(boxes.reports("class\\c_model", 3009), 1u);
}

TEST_F(ModelOpsTest, ResetMorphsPutsTheBaseIntoBothBuffers) {
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips[0].morph_targets = 2;
  spec.parts[0].strips[0].morph_step = 1.0f;
  Model* m = build(spec);
  ModelPart* part = model_part(m, 0);
  float* w = emu::to_ptr<float>(part->morph_weights);
  w[0] = w[1] = 1.0f;
  // Both buffers are morphed first, so that the reset has something to undo in each.
  for (uint32_t b = 0; b < 2; ++b) {
    g_System.buffer_index = uint8_t(b);
    model_apply_morph(m, 0);
  }
  g_System.buffer_index = 1;
  model_reset_morphs(m);
  // The reset writes both buffers, yet the index must come back as the caller left it.
  EXPECT_EQ(g_System.buffer_index, 1);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[1], 0.0f);
  const float* base = floats(chunk_strip(m, 0, 0)->positions);
  for (uint32_t b = 0; b < 2; ++b)
    EXPECT_EQ(std::memcmp(floats(model_strip(part, 0, b)->positions), base, 48), 0) << b;
}

// The result packs the strip into the upper 16 bits and the vertex into the lower, so 0x10003 is
// strip 1, vertex 3; a part that does not exist gives -1.
TEST_F(ModelOpsTest, NearestVertexTakesTheFirstOfEqualDistances) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  spec.parts[1].strips.resize(2);
  Model* m = build(spec);
  // Vertices on the x axis: strip 0 at 5, 1, 9, -1; strip 1 at 1, 30, -1, 0.
  const float xs[2][4] = {{5, 1, 9, -1}, {1, 30, -1, 0}};
  for (uint32_t s = 0; s < 2; ++s) {
    float* p = emu::to_ptr<float>(chunk_strip(m, 1, s)->positions);
    for (uint32_t k = 0; k < 4; ++k) {
      p[3 * k] = xs[s][k];
      p[3 * k + 1] = p[3 * k + 2] = 0;
    }
  }
  struct Case {
    uint32_t part;
    float x;
    int32_t want;
  };
  // At x = 0.5, strip 0's vertex at 1 and strip 1's vertex at 0 are both 0.5 away, and the earlier
  // strip wins.
  const Case cases[] = {{1, 1, 0x00001},  {1, -1, 0x00003},  {1, 0.5f, 0x00001}, {1, 0, 0x10003},
                        {1, 29, 0x10001}, {1, 100, 0x10001}, {2, 0, -1},         {7, 0, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(model_find_nearest_vertex(m, c.part, Vec4{c.x, 0, 0, 1}), c.want)
        << "part " << c.part << " x " << c.x;

  g_System.buffer_index = 1;
  // Vertex 2 starts 24 bytes in, at 12 bytes per position.
  EXPECT_EQ(model_vertex_pointer(m, 1, 0x10002),
            emu::to_ptr<float>(model_strip(model_part(m, 1), 1, 1)->positions + 24));
  EXPECT_EQ(*model_vertex_pointer(m, 1, 0x10002), -1.0f);
  EXPECT_EQ(model_vertex_pointer(m, 1, 0x20000), nullptr);  // no strip 2
  EXPECT_EQ(model_vertex_pointer(m, 1, 0x00004), nullptr);  // no vertex 4
}

TEST_F(ModelOpsTest, KeyedListAppendsFindsAndRemoves) {
  Model* m = build({});
  ModelPart* part = model_part(m, 0);
  // Nodes link by emulated address, so they must live in emulated memory and not on the host
  // stack.
  auto* nodes = emu::to_ptr<ModelPartNode>(kScratchAt);
  const uint32_t keys[4] = {1, 2, 1, 3};
  for (int i = 0; i < 4; ++i) model_part_list_append(part, &nodes[i], keys[i]);
  EXPECT_EQ(model_part_list_find(part, 1), &nodes[0]);
  EXPECT_EQ(model_part_list_find(part, 3), &nodes[3]);
  EXPECT_EQ(model_part_list_find(part, 4), nullptr);

  model_part_list_remove(part, 1, &nodes[2]);  // only that node
  EXPECT_EQ(model_part_list_find(part, 1), &nodes[0]);
  EXPECT_EQ(nodes[1].next, emu::to_addr(&nodes[3]));
  // Node 2 goes to the tail, so key 1 now sits at both ends and the removal has to fix the head as
  // well as the last link.
  model_part_list_append(part, &nodes[2], 1);
  model_part_list_remove(part, 1, nullptr);  // every node of the key
  EXPECT_EQ(model_part_list_find(part, 1), nullptr);
  EXPECT_EQ(part->keyed_list, emu::to_addr(&nodes[1]));
  EXPECT_EQ(model_part_list_find(part, 3), &nodes[3]);
}

// Linking the first node again behind the second would close the list into a ring. The refusal
// therefore comes before the key or a link is changed.
TEST_F(ModelOpsTest, KeyedListRefusesANodeAlreadyInIt) {
  test::BoxRecorder boxes;
  Model* m = build({});
  ModelPart* part = model_part(m, 0);
  auto* nodes = emu::to_ptr<ModelPartNode>(kScratchAt);
  model_part_list_append(part, &nodes[0], 1);
  model_part_list_append(part, &nodes[1], 2);
  model_part_list_append(part, &nodes[0], 5);
  EXPECT_EQ(nodes[0].key, 1u);
  EXPECT_EQ(nodes[1].next, 0u);
  EXPECT_EQ(model_part_list_find(part, 5), nullptr);  // and the walk ends
  EXPECT_EQ(boxes.reports("class\\c_model", 3011), 1u);
}

// What the walks' callbacks saw.
std::vector<std::string> g_seen;

TEST_F(ModelOpsTest, WalksVisitPartsAndStripsInOrder) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  spec.parts[0].strips.resize(2);
  spec.parts[1].flags = 0x80;  // own descriptors: buffer 1 differs from buffer 0
  Model* m = build(spec);
  g_seen.clear();
  model_for_each_part(m,
                      [](Model*, ModelPart*, uint32_t i) { g_seen.push_back(std::to_string(i)); });
  EXPECT_EQ(g_seen, (std::vector<std::string>{"0", "1"}));

  g_seen.clear();
  // The part index comes from pointer distance, which relies on the parts lying next to each
  // other.
  model_for_each_part_packet(m, [](Model* m, ModelPart* part, uint32_t* packet) {
    g_seen.push_back(std::to_string(part - model_part(m, 0)) + " " +
                     std::to_string(emu::to_addr(packet)));
  });
  const auto packet = [m](uint32_t p, uint32_t s) {
    return std::to_string(emu::to_ptr<uint32_t>(model_part(m, p)->strip_textures)[s]);
  };
  EXPECT_EQ(g_seen, (std::vector<std::string>{"0 " + packet(0, 0), "0 " + packet(0, 1),
                                              "1 " + packet(1, 0)}));

  g_seen.clear();
  model_for_each_part_packet2_both(m, [](Model*, ModelPart*, StripDescriptor* d, uint32_t*) {
    g_seen.push_back(std::to_string(emu::to_addr(d)));
  });
  const std::string fb0 = std::to_string(emu::to_addr(model_strip(model_part(m, 1), 0, 0)));
  // Three strips visited in two passes make six calls; entries 2 and 5 are part 1's strip, and
  // both passes hand over buffer 0's descriptor.
  ASSERT_EQ(g_seen.size(), 6u);
  EXPECT_EQ(g_seen[2], fb0);
  EXPECT_EQ(g_seen[5], fb0);
}

TEST_F(ModelOpsTest, PacketWalkRepointsTheStripBlockAtTheDescriptor) {
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips.resize(2);
  Model* m = build(spec);
  ModelPart* part = model_part(m, 0);
  // Strip blocks of buffer 1 in scratch memory.
  part->chain[1].first_strip_block = kScratchAt;
  // Two blocks of 192 bytes, one per strip, each being twelve 16-byte rows.
  std::memset(emu::to_ptr<uint8_t>(kScratchAt), 0, 2 * 192);
  g_System.buffer_index = 1;
  g_seen.clear();
  uint32_t moved = 0x00654320;
  model_for_each_packet_cur(
      m,
      [](Model*, uint32_t p, uint32_t s, StripDescriptor* d, void* user) {
        g_seen.push_back(std::to_string(p) + "." + std::to_string(s));
        if (s == 1) d->positions = *static_cast<uint32_t*>(user);
      },
      &moved);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"0.0", "0.1"}));
  const StripDescriptor* d = model_strip(part, 1, 1);
  const uint32_t* q = emu::to_ptr<uint32_t>(kScratchAt + 192);
  // Word 1 of a 16-byte row holds the address, so row 5 is at index 5 * 4 + 1.
  EXPECT_EQ(q[5 * 4 + 1], d->joints_or_colours);
  // The callback's new address shows up here, so the block is filled after the callback returns.
  EXPECT_EQ(q[7 * 4 + 1], 0x00654320u);
  EXPECT_EQ(q[8 * 4 + 1], d->texcoords);
  EXPECT_EQ(q[9 * 4 + 1], d->normals);
  EXPECT_EQ(q[10 * 4 + 1], d->weights_or_sets);
  EXPECT_EQ(emu::to_ptr<uint32_t>(kScratchAt)[7 * 4 + 1], model_strip(part, 0, 1)->positions);
}

TEST_F(ModelOpsTest, WeightCheckReportsABadSumAndQueuesEveryStrip) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  spec.parts[0].strips.resize(2);
  spec.parts[0].flags = 0x80;   // own descriptors, so the buffers' differ
  spec.parts[1].groups = 0x80;  // hidden
  Model* m = build(spec);
  ModelPart* part = model_part(m, 0);
  (void)sent();
  ot_begin_frame(0);

  model_check_colour_weights(m, 0, 5);
  EXPECT_EQ(boxes.reports("class\\c_model", 2058), 0u);  // the fixture's 31 + 0 are sound
  // Both strips of buffer 1 come first, then both of buffer 0.
  const std::vector<std::string> order = {
      remove(model_strip(part, 0, 1)), remove(model_strip(part, 1, 1)),
      remove(model_strip(part, 0, 0)), remove(model_strip(part, 1, 0))};
  EXPECT_EQ(sent(), order);

  // Bits above the two weights are not part of the sum.
  emu::to_ptr<uint16_t>(chunk_strip(m, 0, 0)->weights_or_sets)[0] = 16 | 15 << 5 | 0x8000;
  // The weights are two 5-bit fields: 16 + 15 = 31 is accepted with bit 15 set.
  model_check_colour_weights(m, 0, 5);
  EXPECT_EQ(boxes.reports("class\\c_model", 2058), 0u);
  // 15 + 15 = 30 misses 31, here in the last vertex of the last strip.
  emu::to_ptr<uint16_t>(chunk_strip(m, 0, 1)->weights_or_sets)[3] = 15 | 15 << 5;
  model_check_colour_weights(m, 0, 5);
  EXPECT_EQ(boxes.reports("class\\c_model", 2058), 1u);

  // The two checks above queued commands that were not read; the empty result below relies on the
  // new frame dropping them.
  ot_begin_frame(0);
  model_check_colour_weights(m, 1, 5);  // hidden: nothing
  EXPECT_TRUE(sent().empty());
}

// With colour sets, weights_or_sets names a table of sets, so its contents must not be summed as
// weights. The call reports 3013 and queues nothing.
TEST_F(ModelOpsTest, WeightCheckOfAColourSetModelReadsNoWeights) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec;
  spec.parts[0].id_class = 1;
  spec.parts[0].colour_sets = 2;
  Model* m = build(spec);
  (void)sent();
  ot_begin_frame(0);
  model_check_colour_weights(m, 0, 1);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(boxes.reports("class\\c_model", 2058), 0u);
  EXPECT_EQ(boxes.reports("class\\c_model", 3013), 1u);
}

}  // namespace
