/*
 * Loads generated stage model chunks into console memory and checks what the loader builds from
 * them: the slot, the DMA chains for both frame buffers, the header packets, the vertex batches
 * and the private copies. A test shapes a chunk spec, passes the bytes to the fixture's load, then
 * reads the result back through console addresses. A load returns the end of the work buffer
 * placed behind the chunk, or 0 on refusal. The global slot_count decides which slot the next load
 * fills, so tests that load repeatedly set it back to 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "stage_slot_fixture.h"

namespace {

using namespace stage_slot_test;

// Keeps a further chunk clear of the first one, because built models go on pointing into their
// chunk's arrays after the load.
constexpr uint32_t kSecondAt = 0x00280000;

using StageModelTest = StageSlotTest;

TEST_F(StageModelTest, ChunkFillsTheNextSlotAndOnlyTwo) {
  test::BoxRecorder boxes;
  const fixture::Bytes chunk = fixture::stage_model_chunk(parts(2), 5);
  const uint32_t end = load(chunk);
  ASSERT_NE(end, 0u);
  // Strictly greater, since the work buffer starts behind the chunk's last byte and is not empty.
  EXPECT_GT(end, kChunkAt + chunk.size());
  EXPECT_EQ(slot_count, 1);
  StageSlot* s0 = stage_slot(0);
  EXPECT_EQ(s0->model, emu::to_addr(s0->storage));
  // The layer follows the slot index, two above it: slot 0 gets 2, slot 1 gets 3.
  EXPECT_EQ(s0->layer, 2);
  EXPECT_EQ(g_AreaState.grid_exp, 5);
  // The size is two to the power of the exponent given to the chunk: 1 << 5 = 32.
  EXPECT_EQ(g_AreaState.grid_size, 32);
  StageModel* m = scr_slot_model(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->base.class_index, kModelClassStage);
  EXPECT_EQ(m->base.part_count, 2);

  // The second model leaves the grid of the first alone; a third is refused.
  ASSERT_NE(load(fixture::stage_model_chunk(parts(1), 9), kSecondAt), 0u);
  EXPECT_EQ(stage_slot(1)->layer, 3);
  EXPECT_EQ(g_AreaState.grid_exp, 5);
  // A zero end address is the refusal; the count stays at 2, so both loaded slots remain in use.
  EXPECT_EQ(load(fixture::stage_model_chunk(parts(1)), kSecondAt + 0x40000), 0u);
  EXPECT_EQ(slot_count, 2);
  EXPECT_EQ(boxes.reports("c_scr", 9002), 1u);
}

// A chunk from model_chunk, not stage_model_chunk, must be turned away before a slot is claimed,
// so both the count and the slot's model address stay 0.
TEST_F(StageModelTest, SkinnedChunkIsRefused) {
  EXPECT_EQ(load(fixture::model_chunk(parts(1))), 0u);
  EXPECT_EQ(slot_count, 0);
  EXPECT_EQ(stage_slot(0)->model, 0u);
}

// A scroll table shorter than its step count would be stepped past its end.
TEST_F(StageModelTest, ScrollTableShorterThanItsStepsIsRefused) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec = parts(1);
  spec.parts[0].flags = 0x80;
  spec.parts[0].scroll_table = true;
  fixture::Bytes chunk = fixture::stage_model_chunk(spec);
  // The table moved to the chunk's last 16 bytes.
  const uint32_t table = uint32_t(chunk.size());
  chunk.resize(table + 16);
  // The record stores the table as an offset from the chunk's start, so it is written before
  // loading, while the bytes are still unrelocated.
  std::memcpy(chunk.data() + fixture::model_record_offset(0) + 0x30, &table, 4);
  // Two steps still fit the 16 bytes left before the chunk's end, while the three set below do
  // not; the pair pins the limit from both sides.
  chunk[fixture::model_record_offset(0) + 0x34] = 2;
  EXPECT_NE(load(chunk), 0u);
  // Makes the second load aim at slot 0 again, as the first did.
  slot_count = 0;
  chunk[fixture::model_record_offset(0) + 0x34] = 3;
  EXPECT_EQ(load(chunk, kSecondAt), 0u);
  EXPECT_EQ(boxes.reports("c_scr", 9007), 1u);
}

TEST_F(StageModelTest, SortValuesFromKeyOrAddress) {
  fixture::ModelChunkSpec spec = parts(40);
  spec.parts[0].part_id = 3;
  ASSERT_NE(load(fixture::stage_model_chunk(spec)), 0u);
  Model* m = &scr_slot_model(0)->base;
  // A part with an id gets a fixed value: 3 + 247 = 250, which already has bit 7 set, so the OR
  // leaves it at 250.
  EXPECT_EQ(model_part(m, 0)->material_packet[20], (3u + 247u) | 0x80u);
  // The other parts have no id, so their values depend on where they lie in memory; just the range
  // can be checked, over enough parts to spread the addresses.
  for (uint32_t i = 1; i < 40; ++i) {
    const uint32_t v = model_part(m, i)->material_packet[20];
    EXPECT_GE(v, 129u) << i;
    EXPECT_LE(v, 187u) << i;
  }
}

// Follows the part chain of buffer b the way the DMA channel would (ref and call sub-chains,
// next and ret), collecting the ref tags' {address, qwc}.
std::vector<std::pair<uint32_t, uint32_t>> walk_part(const ModelPart* part, uint32_t b) {
  std::vector<std::pair<uint32_t, uint32_t>> refs;
  std::vector<uint32_t> stack;
  uint32_t at = part->chain[b].chain_start;
  // The bound turns a chain that loops back on itself into a test failure instead of a hang.
  for (int guard = 0; guard < 100000; ++guard) {
    const uint32_t* t = w(at);
    const uint32_t id = (t[0] >> 28) & 7, qwc = t[0] & 0xffff;
    switch (id) {
      case 3:  // ref
        refs.push_back({t[1], qwc});
        // A ref tag's data lies elsewhere, so the next tag follows directly; a cnt tag's data lies
        // inline and has to be stepped over.
        at += 16;
        break;
      case 1:  // cnt
        at += 16 + 16 * qwc;
        break;
      case 2:  // next
        at = t[1];
        break;
      case 5:  // call
        // The return address is the quadword right after the call tag, which relies on these calls
        // carrying no data of their own.
        stack.push_back(at + 16);
        at = t[1];
        break;
      case 6:  // ret
        // A ret with nothing left to return to closes the part's chain, just as an end tag does.
        if (stack.empty()) return refs;
        at = stack.back();
        stack.pop_back();
        break;
      case 7:  // end
        return refs;
      default:
        ADD_FAILURE() << "tag id " << id;
        return refs;
    }
  }
  ADD_FAILURE() << "chain does not end";
  return refs;
}

TEST_F(StageModelTest, VertexChainStreamsEachPacketsArrays) {
  fixture::ModelChunkSpec spec = parts(1);
  spec.parts[0].strips = {fixture::strip_spec(20, 1), fixture::strip_spec(4, 2)};
  ASSERT_NE(load(fixture::stage_model_chunk(spec)), 0u);
  const ModelPart* part = model_part(&scr_slot_model(0)->base, 0);
  for (uint32_t b = 0; b < 2; ++b) {
    const auto refs = walk_part(part, b);
    // material, then per packet: GS block, colours, positions, texture coordinates, normals
    ASSERT_EQ(refs.size(), 11u);
    EXPECT_EQ(refs[0].first, part->material);
    EXPECT_EQ(refs[0].second, 7u);
    for (uint32_t s = 0; s < 2; ++s) {
      const StripDescriptor* d = model_strip(part, s, b);
      // Transfers are rounded up to 16 vertices so that they fill whole quadwords: 20 vertices
      // become 32, giving 8 quadwords of 4-byte colours and 24 of 12-byte positions.
      const uint32_t r = (d->vertex_count + 15) & ~15u;
      // Entry 0 is the material and each packet adds five refs, so packet 1 starts at refs[6].
      const auto* q = &refs[1 + 5 * s];
      EXPECT_EQ(q[0].first, w(part->strip_textures)[s]);
      EXPECT_EQ(q[0].second, 4u);
      EXPECT_EQ(q[1], std::make_pair(d->joints_or_colours, r / 4));
      EXPECT_EQ(q[2], std::make_pair(d->positions, r * 12 / 16));
      EXPECT_EQ(q[3], std::make_pair(d->texcoords, r / 4));
      EXPECT_EQ(q[4], std::make_pair(d->normals, r * 12 / 16));
    }
  }
}

TEST_F(StageModelTest, HeaderCarriesFogColourAndLights) {
  ASSERT_NE(load(fixture::stage_model_chunk(parts(1))), 0u);
  const Model* m = &scr_slot_model(0)->base;
  for (uint32_t b = 0; b < 2; ++b) {
    const uint32_t* gs = w(m->buffer[b].header_gif);
    EXPECT_EQ(gs[4], 0x404040u);
    // The third and fourth words of an A+D quadword name the GS register, here FOGCOL; the colour
    // sits in the first word.
    EXPECT_EQ(gs[6], 0x3Du);
    const uint32_t* ref = w(m->buffer[b].header_ref);
    EXPECT_EQ(ref[0], 0x30000003u);
    EXPECT_EQ(ref[1], m->buffer[b].header_gif);
    const uint32_t* next = ref + 4;
    // The next tag carries eight quadwords, the two light matrices, which are sent before the DMA
    // moves on to the end tag.
    EXPECT_EQ(next[0], 0x20000008u);
    EXPECT_EQ(next[1], m->buffer[b].end_tag);
    // The ref and next tags take 16 bytes each, so the light data begins 32 bytes in.
    EXPECT_EQ(m->buffer[b].light_colour, m->buffer[b].header_ref + 32);
    EXPECT_EQ(w(m->buffer[b].end_tag)[0] >> 28, 7u);
  }
}

// A packet beyond one GIF tag's count is sent in batches that overlap by two vertices.
TEST_F(StageModelTest, LongPacketsSplitIntoOverlappingBatches) {
  struct Case {
    uint32_t n, batches, last_first, last_count;
  } cases[] = {{4, 1, 0, 4}, {32752, 1, 0, 32752}, {32753, 2, 32736, 17}, {65535, 3, 65472, 63}};
  for (const Case& c : cases) {
    ASSERT_EQ(scr_batch_count(c.n), c.batches) << c.n;
    uint32_t covered = 0;
    for (uint32_t k = 0; k < c.batches; ++k) {
      uint32_t first = 0, count = 0;
      scr_batch(c.n, k, &first, &count);
      EXPECT_LE(count, kStageBatchMax);
      // A start on a multiple of 16 keeps the address of each array's slice quadword aligned, as
      // DMA requires.
      EXPECT_EQ(first % 16, 0u);
      if (k > 0) {
        // A strip's next triangle needs the two vertices before it, so a batch repeats the last
        // two of its predecessor.
        EXPECT_EQ(first + 2, covered) << c.n << " batch " << k;
      }
      covered = first + count;
      if (k + 1 == c.batches) {
        EXPECT_EQ(first, c.last_first);
        EXPECT_EQ(count, c.last_count);
      }
    }
    EXPECT_EQ(covered, c.n);
  }
}

TEST_F(StageModelTest, BatchedPacketChainNamesEveryBatch) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec = parts(1);
  spec.parts[0].strips = {fixture::strip_spec(32768)};
  ASSERT_NE(load(fixture::stage_model_chunk(spec)), 0u);
  const ModelPart* part = model_part(&scr_slot_model(0)->base, 0);
  const StripDescriptor* d = model_strip(part, 0, 0);
  const auto refs = walk_part(part, 0);
  // One material, one GS block, then four arrays for each of two batches; refs[2] to refs[5] are
  // batch 0, and batch 1 starts at refs[6].
  ASSERT_EQ(refs.size(), 1u + 1 + 2 * 4);
  EXPECT_EQ(refs[6].first, d->joints_or_colours + 32736 * 4);
  EXPECT_EQ(refs[7].first, d->positions + 32736 * 12);
  // Each batch's GIF tag counts its own vertices: 32738, then 32.
  const uint32_t batch0 = part->chain[0].first_strip_block + 16;
  EXPECT_EQ(w(batch0)[6] & 0x7fff, 32738u);
  EXPECT_EQ(w(batch0 + 9 * 16)[6] & 0x7fff, 32u);
  EXPECT_EQ(boxes.reports("c_scr", 1946), 2u);  // both buffers, every hit
}

TEST_F(StageModelTest, ColourBlendEndsAndSums) {
  fixture::ModelChunkSpec spec = parts(1);
  spec.parts[0].colour_sets = 2;
  spec.parts[0].strips = {fixture::strip_spec(8)};
  ASSERT_NE(load(fixture::stage_model_chunk(spec)), 0u);
  StageModel* m = scr_slot_model(0);
  const ModelPart* part = model_part(&m->base, 0);
  // This is the chunk's own descriptor, which holds the source colours; the blend reads from here
  // and writes to a buffer's copy.
  const StripDescriptor* chunk_d = emu::to_ptr<StripDescriptor>(model_part_record(part)->strips);
  uint8_t* base = emu::to_ptr<uint8_t>(chunk_d->joints_or_colours);
  uint8_t* set1 = emu::to_ptr<uint8_t>(w(chunk_d->weights_or_sets)[1]);
  for (uint32_t i = 0; i < 32; ++i) {
    base[i] = uint8_t(200 + i);
    set1[i] = uint8_t(255 - i);
  }
  uint8_t* out = emu::to_ptr<uint8_t>(model_strip(part, 0, 1)->joints_or_colours);
  // With a shared array the blend would overwrite its own source and a later blend would start
  // from wrong colours.
  ASSERT_NE(out, base);
  // Distinct alpha values reveal a blend that writes the fourth byte as well.
  for (uint32_t i = 0; i < 8; ++i) out[4 * i + 3] = uint8_t(7 * i);
  struct Case {
    float t;
    bool is_base, is_set;
  } cases[] = {
      {0.0f, true, false}, {1.0f, false, true}, {0.37f, false, false}, {0.5f, false, false}};
  for (const Case& c : cases) {
    scr_vertex_colour_blend(m, 1, c.t, 1);
    for (uint32_t i = 0; i < 8; ++i) {
      for (uint32_t ch = 0; ch < 3; ++ch) {
        const uint32_t k = 4 * i + ch;
        if (c.is_base) {
          EXPECT_EQ(out[k], base[k]) << c.t;
        }
        if (c.is_set) {
          EXPECT_EQ(out[k], set1[k]) << c.t;
        }
        // Both weights are truncated and each product is shifted before adding. At t = 0.37 the
        // weights are 94 and 161, so byte 0 gives (255 * 94 >> 8) + (200 * 161 >> 8) = 93 + 125 =
        // 218; shifting the sum instead would give 219.
        const uint32_t a = uint32_t(c.t * 256), cc = uint32_t((1 - c.t) * 256);
        EXPECT_EQ(out[k], ((set1[k] * a) >> 8) + ((base[k] * cc) >> 8)) << c.t;
      }
      EXPECT_EQ(out[4 * i + 3], 7 * i) << "alpha of vertex " << i;
    }
  }
  // Restoring copies the base back; the other buffer was never touched.
  scr_vertex_colour_blend(m, -1, 0.0f, 1);
  // All 32 bytes are compared, so restoring brings back the base alpha too, unlike blending.
  EXPECT_EQ(std::memcmp(out, base, 32), 0);
  const uint8_t* other = emu::to_ptr<uint8_t>(model_strip(part, 0, 0)->joints_or_colours);
  EXPECT_EQ(other[0], 0x80);
}

TEST_F(StageModelTest, GroupAtOrAboveCountIsRefused) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec = parts(2);
  spec.parts[0].groups = 0x1;
  spec.parts[1].groups = 0x4;
  ASSERT_NE(load(fixture::stage_model_chunk(spec)), 0u);
  StageModel* m = scr_slot_model(0);
  // The count is the highest group bit plus one: masks 0x1 and 0x4 give 3, although no part uses
  // group 1.
  EXPECT_EQ(m->group_count, 3u);
  ASSERT_NE(scr_group_params(m, 2), nullptr);
  EXPECT_EQ(scr_group_params(m, 2)->row[3].w, 1.0f);
  EXPECT_EQ(scr_group_params(m, 3), nullptr);
  Mat4 mtx{};
  scr_group_set_param(m, 3, mtx);
  // A refused index must not mark any group active; the two calls with index 3 together make one
  // report.
  EXPECT_EQ(m->active_groups, 0u);
  EXPECT_EQ(boxes.reports("c_scr", 9003), 1u);
}

// The room check rests on the sizing: every piece of the layout is counted, for each shape the
// parts can take (private copies, groups, long packets in batches).
TEST_F(StageModelTest, WorkBufferTakesWhatItsSizingCounts) {
  fixture::ModelChunkSpec plain = parts(2);
  fixture::ModelChunkSpec copies = parts(3);
  copies.parts[0].flags = 0x80;
  copies.parts[0].scroll_table = true;
  copies.parts[0].groups = 0x05;
  copies.parts[1].colour_sets = 2;
  copies.parts[1].strips = {fixture::strip_spec(40), fixture::strip_spec(33000)};
  copies.parts[2].strips = {fixture::strip_spec(7, 0, 0, 2)};
  for (const fixture::ModelChunkSpec& spec : {plain, copies}) {
    slot_count = 0;
    const fixture::Bytes chunk = fixture::stage_model_chunk(spec);
    // The chunk is placed by hand first because its size is asked for before the load.
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
    const uint64_t size = scr_model_buffer_size(kChunkAt);
    const uint32_t start = (kChunkAt + uint32_t(chunk.size()) + 15) & ~15u;
    EXPECT_EQ(load(chunk), start + size);
    // Relocated by the build, the chunk is sized the same.
    EXPECT_EQ(scr_model_buffer_size(kChunkAt), size);
  }
}

// 255 packets over one set of 1,024-vertex arrays, each copying its scrolled coordinates for
// both buffers: 2 MB of layout from a chunk of 40 KB, placed with 1 MB of main memory behind it.
TEST_F(StageModelTest, WorkBufferPastTheMemoryRegionIsRefusedUnwritten) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec = parts(1);
  spec.parts[0].flags = 0x80;
  spec.parts[0].scroll_table = true;
  spec.parts[0].strips = {fixture::strip_spec(1024)};
  spec.parts[0].id_class = 1;
  const fixture::Bytes chunk = fixture::model_chunk_shared_strips(spec, 255);
  const uint32_t size = uint32_t(chunk.size());
  // Leaves 1 MB behind the chunk, rounded down to a quadword, which is less than the layout needs.
  const uint32_t at = (emu::kMainSize - 0x100000 - size) & ~15u;
  uint8_t* behind = emu::to_ptr<uint8_t>(at + size);
  const uint32_t behind_bytes = emu::kMainSize - (at + size);
  // The pattern exposes any byte written behind the chunk before the refusal.
  std::memset(behind, 0x5A, behind_bytes);
  EXPECT_EQ(load(chunk, at), 0u);
  EXPECT_EQ(boxes.reports("c_scr", 9008), 1u);
  EXPECT_EQ(slot_count, 0);
  EXPECT_EQ(stage_slot(0)->model, 0u);
  EXPECT_TRUE(std::all_of(behind, behind + behind_bytes, [](uint8_t v) { return v == 0x5A; }));
  // Unchanged chunk bytes show that the room check comes before offsets are relocated in place.
  EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(at), chunk.data(), size), 0);  // as it was read
}

}  // namespace
