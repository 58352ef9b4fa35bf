/*
 * Checks how VertexManagerImpl turns triangle strips in emulated memory into vertex and index
 * buffers, finds them again by the addresses of their source arrays, and drops or rebuilds them as
 * chunks and devices come and go. The helpers build arrays in host vectors, copy them into
 * emulated memory at a rising cursor, and wrap the addresses in descriptors and chunks for
 * VtxAddVertexType. A lookup then yields a VtxDrawInfo: a range within a reference-counted
 * VtxBufferRecord that several strips may share. Tests read that record's buffers back and compare
 * them with the source. Since the address set is the key, a test must keep the StripAddrs it
 * placed in order to find the strip later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "box_recorder.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "emu/vertex/vertex_manager_impl.h"
#include "emu/vertex/vertex_weld.h"
#include "platform/gpu/recording_device.h"

namespace {

// One strip's source arrays as the model chunk holds them. Vertex i sits at x = i + base, so a
// prepared vertex tells which source vertex it came from.
struct StripData {
  std::vector<float> positions, normals;
  std::vector<uint16_t> texcoords;
  std::vector<uint8_t> colors;    // SCR: red, green, blue, draw code
  std::vector<uint8_t> joints;    // OBJ: two bytes, 4 x joint number
  std::vector<uint16_t> weights;  // OBJ: weights and draw code
  // Three floats make a vertex. Positions are filled for both formats, so the count holds whether
  // the strip carries colours or joints.
  uint32_t count() const { return uint32_t(positions.size() / 3); }
};

// Builds one vertex per draw code. A code of 0 closes the triangle (i-1, i-2, i) and 1 closes
// (i-2, i-1, i); the tests use 2 for a vertex that closes none. The base shifts x so that strips
// in one buffer can be told apart. Red and the first texture coordinate are i cut to 8 and 16
// bits, so on long strips x alone keeps the vertices distinct.
StripData scr_strip(const std::vector<uint8_t>& codes, float base = 0) {
  StripData s;
  for (size_t i = 0; i < codes.size(); ++i) {
    s.positions.insert(s.positions.end(), {float(i) + base, float(i % 2), 0});
    s.normals.insert(s.normals.end(), {0, 0, 1});
    s.texcoords.insert(s.texcoords.end(), {uint16_t(i), uint16_t(i % 2)});
    s.colors.insert(s.colors.end(), {uint8_t(i), 0x80, 0x40, codes[i]});
  }
  return s;
}

// Starts from the SCR form and swaps the colours for joints and weights. Leaving colors empty
// matters: place() takes that as the sign to store the joints in the fourth slot.
StripData obj_strip(const std::vector<uint8_t>& codes) {
  StripData s = scr_strip(codes);
  s.colors.clear();
  for (size_t i = 0; i < codes.size(); ++i) {
    // Joint bytes are stored times four: vertex 5 gets 4 * (5 % 3) = 8, joint 2, and its second
    // byte is joint 2 as well.
    s.joints.insert(s.joints.end(), {uint8_t(4 * (i % 3)), 8});
    // Two five-bit weights sit below the draw code. Here 10 + 21 = 31, the full sum, so a strip
    // left as built causes no weight report.
    s.weights.push_back(uint16_t(10 | (21 << 5) | (codes[i] << 10)));
  }
  return s;
}

// Emulated addresses of one strip's arrays, which together form its lookup key. The fourth is the
// colour array for SCR and the joint array for OBJ; weights stays 0 for SCR.
struct StripAddrs {
  uint32_t positions = 0, normals = 0, texcoords = 0, fourth = 0, weights = 0;
};

class VertexManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = gpu::create_recording_device(device_params());
    ASSERT_TRUE(device_);
    // The manager gets its device before any chunk, so buffers exist as soon as a chunk is added.
    // One test builds its own manager to cover the opposite order.
    vm_.VtxOnCreateDevice(device_.get());
  }

  static gpu::PresentParams device_params() {
    gpu::PresentParams params;
    params.back_buffer_width = 64;
    params.back_buffer_height = 64;
    return params;
  }

  template <typename T>
  uint32_t put(const std::vector<T>& v) {
    // An empty vector still gets an address of its own, because alloc() moves the cursor by at
    // least one step.
    const uint32_t at = alloc(uint32_t(v.size() * sizeof(T)));
    if (!v.empty()) std::memcpy(emu::to_ptr(at), v.data(), v.size() * sizeof(T));
    return at;
  }
  // Hands out 16-byte aligned blocks from a cursor that never goes back. For 36 bytes at 0x200000
  // the next block starts at 0x200030. Clearing the block makes the fields that the helpers leave
  // unwritten read as zero, whatever the memory held before.
  uint32_t alloc(uint32_t bytes) {
    const uint32_t at = cursor_;
    cursor_ = (cursor_ + std::max(bytes, 1u) + 15) & ~15u;
    std::memset(emu::to_ptr(at), 0, bytes);
    return at;
  }
  void store32(uint32_t at, uint32_t v) { std::memcpy(emu::to_ptr(at), &v, 4); }
  void store16(uint32_t at, uint16_t v) { std::memcpy(emu::to_ptr(at), &v, 2); }

  // Braced initialisers run left to right, so the arrays land in memory in member order. The range
  // release test relies on this: everything of one strip lies below the positions of the strip
  // placed next.
  StripAddrs place(const StripData& s) {
    return {put(s.positions), put(s.normals), put(s.texcoords),
            s.colors.empty() ? put(s.joints) : put(s.colors),
            s.weights.empty() ? 0 : put(s.weights)};
  }
  // Fills one strip descriptor: a 16-bit vertex count, then five 32-bit addresses from offset 4
  // on. The count is passed separately from the arrays and must match them.
  void write_descriptor(uint32_t at, uint32_t count, const StripAddrs& a) {
    store16(at, uint16_t(count));
    store32(at + 0x04, a.positions);
    store32(at + 0x08, a.normals);
    store32(at + 0x0C, a.texcoords);
    store32(at + 0x10, a.fourth);
    store32(at + 0x14, a.weights);
  }
  // Makes a descriptor outside any chunk, for calls that take a single strip. A strip is matched
  // by the addresses inside, so a fresh descriptor serves as well as the one it was registered
  // with.
  uint32_t descriptor(uint32_t count, const StripAddrs& a) {
    // Descriptors are 28 bytes apart in a table; the last four are not written here and stay zero.
    const uint32_t at = alloc(28);
    write_descriptor(at, count, a);
    return at;
  }

  // A relocated model chunk: one part record per entry, each with its strips' descriptors.
  struct Part {
    // Runs parallel to strips: chunk() reads counts[s] for each strip s, so it needs at least as
    // many entries.
    std::vector<uint32_t> counts;
    std::vector<StripAddrs> strips;
  };
  // Lays out a 0x10-byte header holding the part count, then 80-byte part records, with each strip
  // table in a block of its own. The format byte is 1 for SCR and 0 for OBJ and applies to all
  // parts of the chunk.
  uint32_t chunk(uint8_t format, const std::vector<Part>& parts) {
    const uint32_t at = alloc(0x10 + 80 * uint32_t(parts.size()));
    store16(at, uint16_t(parts.size()));
    for (size_t p = 0; p < parts.size(); ++p) {
      const uint32_t record = at + 0x10 + 80 * uint32_t(p);
      const uint32_t table = alloc(28 * uint32_t(parts[p].strips.size()));
      for (size_t s = 0; s < parts[p].strips.size(); ++s)
        write_descriptor(table + 28 * uint32_t(s), parts[p].counts[s], parts[p].strips[s]);
      emu::to_ptr(record)[0x1A] = format;
      store32(record + 0x20, table);
      // The strip count is a single byte, so a part can describe at most 255 strips.
      emu::to_ptr(record)[0x24] = uint8_t(parts[p].strips.size());
    }
    return at;
  }
  // Puts all strips into one SCR part. Pass addrs to look the strips up afterwards, or null when
  // the test never asks for them.
  uint32_t scr_chunk(const std::vector<StripData>& strips, std::vector<StripAddrs>* addrs) {
    Part part;
    for (const StripData& s : strips) {
      part.counts.push_back(s.count());
      part.strips.push_back(place(s));
    }
    if (addrs) *addrs = part.strips;
    return chunk(1, {part});
  }

  // Looks up under an SCR key, with joints and weights zero. Given an OBJ strip's addresses it
  // puts the joint array in the colour slot, which is a different key.
  const VtxDrawInfo* find_scr(const StripAddrs& a) const {
    return vm_.VtxFindBlock(a.positions, a.normals, a.texcoords, a.fourth, 0, 0);
  }
  // Looks up under an OBJ key: the colour slot is zero and the fourth address goes in as the
  // joints.
  const VtxDrawInfo* find_obj(const StripAddrs& a) const {
    return vm_.VtxFindBlock(a.positions, a.normals, a.texcoords, 0, a.fourth, a.weights);
  }

  // Copies a whole buffer out through a lock. A null buffer or a failed lock gives an empty
  // vector, so callers check the size or emptiness where that matters.
  static std::vector<uint8_t> read(gpu::VertexBuffer* b) {
    void* p = nullptr;
    if (!b || gpu::failed(b->lock(0, 0, &p, 0))) return {};
    std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + b->length());
    b->unlock();
    return out;
  }
  static std::vector<uint8_t> read(gpu::IndexBuffer* b) {
    void* p = nullptr;
    if (!b || gpu::failed(b->lock(0, 0, &p, 0))) return {};
    std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + b->length());
    b->unlock();
    return out;
  }

  // The strip's triangles as source vertex numbers (x - base), rotated to start at the
  // smallest, from the record's buffers.
  std::multiset<std::array<int, 3>> triangles(const VtxDrawInfo& info, float base = 0) {
    const std::vector<uint8_t> vb = read(info.record->vertex_buffer.get());
    const std::vector<uint8_t> ib = read(info.record->index_buffer.get());
    // The two formats differ in vertex size, so the stride comes from the record.
    const uint32_t size = info.record->format == kVtxFormatScr ? kVtxScrSize : kVtxObjSize;
    std::multiset<std::array<int, 3>> out;
    for (uint32_t t = 0; t < info.triangle_count; ++t) {
      std::array<int, 3> tri;
      for (int k = 0; k < 3; ++k) {
        uint16_t index;
        // first_index counts indices, not bytes, and an index is two bytes wide.
        std::memcpy(&index, &ib[2 * (info.first_index + 3 * t + k)], 2);
        // Indices count from the start of the shared buffer, not from the strip's first vertex,
        // and must stay within the strip's own range.
        EXPECT_GE(index, info.first_vertex);
        EXPECT_LT(index, info.first_vertex + info.vertex_count);
        float x;
        // The position comes first in both vertex layouts, so the first four bytes are x.
        std::memcpy(&x, &vb[size_t(index) * size], 4);
        tri[k] = int(x - base);
      }
      // Rotation keeps the winding, which sorting would lose: (1, 0, 2) becomes (0, 2, 1), still
      // distinct from (0, 1, 2).
      std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
      out.insert(tri);
    }
    return out;
  }

  uint32_t cursor_ = 0x200000;
  // Declared before vm_ so that it is destroyed after it; the manager's buffers come from this
  // device.
  std::unique_ptr<gpu::RecordingDevice> device_;
  VertexManagerImpl vm_;
};

// Vertex 2 has code 0 and gives (1, 0, 2), listed as {0, 2, 1}; vertex 3 has code 1 and gives (1,
// 2, 3). Swapping the first two corners on alternate vertices keeps a strip's triangles facing one
// way.
TEST_F(VertexManagerTest, DrawCodesCloseTrianglesOfAlternatingWinding) {
  std::vector<StripAddrs> a;
  vm_.VtxAddVertexType(scr_chunk({scr_strip({2, 2, 0, 1, 0, 1, 0, 1})}, &a));
  const VtxDrawInfo* info = find_scr(a[0]);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->source_count, 8u);
  EXPECT_EQ(info->triangle_count, 6u);
  EXPECT_EQ(info->vertex_count, 8u);
  EXPECT_EQ(info->first_vertex, 0u);
  EXPECT_EQ(info->first_index, 0u);
  const std::multiset<std::array<int, 3>> want = {{0, 2, 1}, {1, 2, 3}, {2, 4, 3},
                                                  {3, 4, 5}, {4, 6, 5}, {5, 6, 7}};
  EXPECT_EQ(triangles(*info), want);
}

// Vertices 0 and 1 have no two predecessors, so their codes 0 and 1 must be ignored. Code 31
// closes nothing either. That leaves vertex 2, giving (0, 1, 2), and vertex 5, giving (4, 3, 5),
// listed as {3, 5, 4}.
TEST_F(VertexManagerTest, CodesOnTheFirstTwoVerticesAndOtherCodesCloseNothing) {
  std::vector<StripAddrs> a;
  vm_.VtxAddVertexType(scr_chunk({scr_strip({0, 1, 1, 2, 31, 0})}, &a));
  const VtxDrawInfo* info = find_scr(a[0]);
  ASSERT_NE(info, nullptr);
  const std::multiset<std::array<int, 3>> want = {{0, 1, 2}, {3, 5, 4}};
  EXPECT_EQ(triangles(*info), want);
}

TEST_F(VertexManagerTest, ScrVertexCarriesColourAndTextureCoordinates) {
  std::vector<StripAddrs> a;
  StripData s = scr_strip({2, 2, 0});
  s.texcoords[0] = 0xFFFF;  // unsigned
  vm_.VtxAddVertexType(scr_chunk({s}, &a));
  const VtxDrawInfo* info = find_scr(a[0]);
  ASSERT_NE(info, nullptr);
  const std::vector<uint8_t> vb = read(info->record->vertex_buffer.get());
  ASSERT_EQ(vb.size(), 3 * kVtxScrSize);
  for (uint32_t i = 0; i < 3; ++i) {
    VtxScrVertex v;
    std::memcpy(&v, &vb[i * kVtxScrSize], sizeof v);
    // Vertices need not be stored in source order, so source vertex 0 is picked by its x.
    if (v.position[0] != 0) continue;
    // Red 0, green 0x80 and blue 0x40 end up with blue in the third byte from the bottom and red
    // in the lowest. The top byte is zero: the draw code 2 is not carried over.
    EXPECT_EQ(v.color, 0x00408000u);
    EXPECT_EQ(v.uv[0], 65535.0f);
    EXPECT_EQ(v.uv[1], 0.0f);
    EXPECT_EQ(v.normal[2], 1.0f);
  }
}

// Ties the packed words to the output: the first weight 10 becomes 10/31, and joint bytes are
// divided by four.
TEST_F(VertexManagerTest, ObjStripTakesWeightsJointsAndDrawCodeFromItsWords) {
  test::BoxRecorder boxes;
  const StripData s = obj_strip({2, 2, 0, 1});
  const StripAddrs a = place(s);
  vm_.VtxAddVertexType(chunk(0, {{{s.count()}, {a}}}));
  const VtxDrawInfo* info = find_obj(a);
  ASSERT_NE(info, nullptr);
  // The same addresses asked for in SCR form must miss, as the strip is registered under its OBJ
  // key.
  EXPECT_EQ(find_scr(a), nullptr);
  EXPECT_EQ(info->record->format, kVtxFormatObj);
  EXPECT_EQ(info->triangle_count, 2u);
  const std::vector<uint8_t> vb = read(info->record->vertex_buffer.get());
  ASSERT_EQ(vb.size(), 4 * kVtxObjSize);
  for (uint32_t i = 0; i < 4; ++i) {
    VtxObjVertex v;
    std::memcpy(&v, &vb[i * kVtxObjSize], sizeof v);
    const int source = int(v.position[0]);
    EXPECT_FLOAT_EQ(v.blend_weight, 10 * 0.032258064f);
    EXPECT_EQ(v.blend_indices[0], source % 3);
    EXPECT_EQ(v.blend_indices[1], 2);
    EXPECT_EQ(v.blend_indices[2] | v.blend_indices[3], 0);
    EXPECT_EQ(v.frame_normal[2], 1.0f);  // the tangent frame is filled
  }
  // Weights that add up to 31 and small joint numbers must cause no report at all.
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(VertexManagerTest, ObjReportsBadWeightsAndJointsOnceAndConvertsAnyway) {
  test::BoxRecorder boxes;
  StripData s = obj_strip({2, 2, 0});
  // The draw code is put back along with the weights, since replacing the word would otherwise
  // turn vertex 0's code into 0.
  s.weights[0] = uint16_t(10 | (20 << 5) | (2 << 10));  // 30 of 31
  // Byte 2 is the first joint of vertex 1, as there are two bytes per vertex.
  s.joints[2] = 4 * 50;
  const StripAddrs a = place(s);
  vm_.VtxAddVertexType(chunk(0, {{{s.count()}, {a}}}));
  // Adding the same strip again meets the same bad data, yet each report may appear just once.
  vm_.VtxAddVertexType(chunk(0, {{{s.count()}, {a}}}));
  EXPECT_NE(find_obj(a), nullptr);
  EXPECT_EQ(boxes.reports("vertex", 337), 1u);
  EXPECT_EQ(boxes.reports("vertex", 340), 1u);
}

// Two parts with three strips must share one record, with ranges that follow each other without
// gaps: vertices start at 0, 4 and 8, indices at 0, 6 and 12.
TEST_F(VertexManagerTest, StripsOfOneChunkShareBuffersWithConsecutiveRanges) {
  std::vector<StripAddrs> a;
  // The second strip repeats its vertex 1 as vertex 3, so welding drops one.
  StripData second = scr_strip({2, 2, 0, 2, 1}, 100);
  // Position, texture coordinates and colour must all match for the weld; the normals are equal
  // already.
  for (int k = 0; k < 3; ++k) second.positions[9 + k] = second.positions[3 + k];
  std::copy_n(&second.texcoords[2], 2, &second.texcoords[6]);
  // Three bytes, not four: the draw code of vertex 3 is left as it was.
  std::copy_n(&second.colors[4], 3, &second.colors[12]);
  Part one{{4, 5}, {}};
  const StripData first = scr_strip({2, 2, 0, 1});
  one.strips = {place(first), place(second)};
  Part two{{3}, {place(scr_strip({2, 2, 1}, 200))}};
  vm_.VtxAddVertexType(chunk(1, {one, two}));

  const VtxDrawInfo* i0 = find_scr(one.strips[0]);
  const VtxDrawInfo* i1 = find_scr(one.strips[1]);
  const VtxDrawInfo* i2 = find_scr(two.strips[0]);
  ASSERT_TRUE(i0 && i1 && i2);
  EXPECT_EQ(i0->record, i1->record);
  EXPECT_EQ(i1->record, i2->record);
  EXPECT_EQ(i1->source_count, 5u);
  EXPECT_EQ(i1->vertex_count, 4u);
  EXPECT_EQ(i1->first_vertex, i0->vertex_count);
  EXPECT_EQ(i1->first_index, 3 * i0->triangle_count);
  EXPECT_EQ(i2->first_vertex, i1->first_vertex + i1->vertex_count);
  EXPECT_EQ(i2->first_index, i1->first_index + 3 * i1->triangle_count);
  EXPECT_EQ(i0->record->reference_count, 3u);
  EXPECT_EQ(i0->record->vertex_count, 4u + 4u + 3u);
  EXPECT_EQ(i0->record->index_count, 3u * (2 + 2 + 1));
  EXPECT_EQ(vm_.records().size(), 1u);
  // Strip 2's triangles (1, 0, 2) and (2, 3, 4) with vertex 3 welded into vertex 1.
  const std::multiset<std::array<int, 3>> want = {{0, 2, 1}, {1, 4, 2}};
  EXPECT_EQ(triangles(*i1, 100), want);
}

// A key has one entry, so registering it again moves it to the new record. The old record's count
// falls from 1 to 0, which removes it; the new one counts two entries.
TEST_F(VertexManagerTest, SecondRegistrationOfAKeyReplacesTheFirstAndCountsItsRecordOff) {
  const StripData s = scr_strip({2, 2, 0, 1});
  const StripAddrs a = place(s);
  const StripAddrs other = place(scr_strip({2, 2, 0}, 50));
  vm_.VtxAddVertexType(chunk(1, {{{4}, {a}}}));
  // Kept as an address to compare, never read later, because the record it points to is dropped by
  // the next call.
  const VtxBufferRecord* first = find_scr(a)->record;
  vm_.VtxAddVertexType(chunk(1, {{{4, 3}, {a, other}}}));
  const VtxDrawInfo* info = find_scr(a);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->record, first);
  // The first record named nothing any more and is gone.
  ASSERT_EQ(vm_.records().size(), 1u);
  EXPECT_EQ(vm_.records()[0].get(), info->record);
  EXPECT_EQ(info->record->reference_count, 2u);
}

// The second use of the key replaces an entry of the very record being built. Counting that entry
// off must not discard the record, and the final count is 1 for two strips.
TEST_F(VertexManagerTest, KeyRepeatedWithinOneChunkKeepsItsRecordAlive) {
  const StripAddrs a = place(scr_strip({2, 2, 0, 1}));
  vm_.VtxAddVertexType(chunk(1, {{{4, 4}, {a, a}}}));
  const VtxDrawInfo* info = find_scr(a);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(vm_.records().size(), 1u);
  EXPECT_EQ(info->record, vm_.records()[0].get());
  EXPECT_EQ(info->record->reference_count, 1u);
  EXPECT_EQ(info->first_vertex, 4u);  // the second strip's range
  EXPECT_EQ(vm_.registry().size(), 1u);
}

// An entry goes when all its arrays lie in the released range. Its record goes when no entry names
// it any more, so strips that share a record can leave one at a time.
TEST_F(VertexManagerTest, ReleaseRangeDropsOnlyEntriesWhollyInside) {
  const uint32_t start = cursor_;
  const StripAddrs a = place(scr_strip({2, 2, 0}));
  const StripAddrs b = place(scr_strip({2, 2, 1}, 10));
  // Taken before the chunks and strip c are allocated, which keeps c outside the released range.
  const uint32_t end = cursor_;
  vm_.VtxAddVertexType(chunk(1, {{{3, 3}, {a, b}}}));
  const StripAddrs c = place(scr_strip({2, 2, 0}, 20));
  vm_.VtxAddVertexType(chunk(1, {{{3}, {c}}}));
  ASSERT_EQ(vm_.records().size(), 2u);

  vm_.VtxReleaseRange(a.positions, a.positions + 1);  // positions only
  EXPECT_NE(find_scr(a), nullptr);
  // Strip a was placed wholly below b, so ending at b's positions covers a alone.
  vm_.VtxReleaseRange(start, b.positions);  // all of a, none of b
  EXPECT_EQ(find_scr(a), nullptr);
  ASSERT_NE(find_scr(b), nullptr);
  EXPECT_EQ(vm_.records().size(), 2u);  // b still names the record
  EXPECT_EQ(find_scr(b)->record->reference_count, 1u);
  vm_.VtxReleaseRange(start, end);
  EXPECT_EQ(find_scr(b), nullptr);
  ASSERT_EQ(vm_.records().size(), 1u);
  EXPECT_EQ(vm_.records()[0].get(), find_scr(c)->record);
}

// The call gets a descriptor with no format byte, so both key forms have to be matched from the
// same fields. A strip placed at new addresses is unknown and must leave everything as it was.
TEST_F(VertexManagerTest, RemoveBlockDropsTheScrOrObjFormAndIgnoresUnknownStrips) {
  const StripAddrs s = place(scr_strip({2, 2, 0}));
  const StripData od = obj_strip({2, 2, 0});
  const StripAddrs o = place(od);
  vm_.VtxAddVertexType(chunk(1, {{{3}, {s}}}));
  vm_.VtxAddVertexType(chunk(0, {{{3}, {o}}}));
  vm_.VtxRemoveBlock(descriptor(3, place(scr_strip({2, 2, 0}, 9))));
  EXPECT_EQ(vm_.registry().size(), 2u);
  EXPECT_EQ(vm_.records().size(), 2u);
  vm_.VtxRemoveBlock(descriptor(3, o));
  EXPECT_EQ(find_obj(o), nullptr);
  vm_.VtxRemoveBlock(descriptor(3, s));
  EXPECT_EQ(find_scr(s), nullptr);
  EXPECT_TRUE(vm_.records().empty());
}

// Frames ask for the same strips again and again, and the answers come from a table beside the
// registry: asked before and after every kind of change (a key added that was asked for in vain,
// a key registered again, a strip removed, a range released, a reset), twice each time, the
// answer is the registry's own entry, or null where it has none.
TEST_F(VertexManagerTest, RepeatedLookupsAnswerAsTheRegistryAcrossEveryChange) {
  const uint32_t start = cursor_;
  const StripAddrs a = place(scr_strip({2, 2, 0}));
  const StripAddrs b = place(scr_strip({2, 2, 1}, 10));
  const uint32_t end = cursor_;
  const StripAddrs c = place(scr_strip({2, 2, 0, 1}, 20));
  const StripData od = obj_strip({2, 2, 0});
  const StripAddrs o = place(od);
  // Asks twice so that the second answer can come from the lookup table filled by the first.
  // Comparing pointers, not contents, catches an answer that is equal but stale. Each strip is
  // also asked for in the other format, which adds keys that must miss.
  auto same_as_registry = [&](const char* step) {
    for (int ask = 0; ask < 2; ++ask) {
      for (bool obj : {false, true})
        for (const StripAddrs& k : {a, b, c, o}) {
          const VertexKey key = obj ? VertexKey{k.positions, k.normals, k.texcoords, 0, k.fourth,
                                                k.weights}
                                    : VertexKey{k.positions, k.normals, k.texcoords, k.fourth, 0, 0};
          const auto it = vm_.registry().find(key);
          const VtxDrawInfo* want = it == vm_.registry().end() ? nullptr : &it->second;
          EXPECT_EQ(obj ? find_obj(k) : find_scr(k), want)
              << step << ", ask " << ask << ", strip at " << k.positions << (obj ? " obj" : "");
        }
    }
  };
  // Asking before anything is registered makes the later additions overwrite remembered misses.
  same_as_registry("empty");
  vm_.VtxAddVertexType(chunk(1, {{{3, 3}, {a, b}}}));
  same_as_registry("a and b added");
  vm_.VtxAddVertexType(chunk(1, {{{4}, {c}}}));
  vm_.VtxAddVertexType(chunk(0, {{{3}, {o}}}));
  same_as_registry("c and o added");
  // Copied by value, because registering a again replaces the entry. Strip b still names the old
  // record, so that record stays alive and the new one must have a different address.
  const VtxDrawInfo before = *find_scr(a);
  vm_.VtxAddVertexType(chunk(1, {{{3}, {a}}}));
  same_as_registry("a registered again");
  EXPECT_NE(find_scr(a)->record, before.record);
  vm_.VtxRemoveBlock(descriptor(3, o));
  same_as_registry("o removed");
  vm_.VtxReleaseRange(start, end);
  same_as_registry("a and b released");
  vm_.VtxAddVertexType(chunk(1, {{{3}, {b}}}));
  same_as_registry("b added again");
  vm_.VtxReset();
  same_as_registry("reset");
}

// Copies with equal contents at new addresses form new keys, so each duplicate gets an entry and a
// record of its own beside the original.
TEST_F(VertexManagerTest, DuplicateRegistersPrivateArraysOfARegisteredStrip) {
  test::BoxRecorder boxes;
  const StripData sd = scr_strip({2, 2, 0});
  const StripAddrs s = place(sd);
  vm_.VtxAddVertexType(chunk(1, {{{3}, {s}}}));
  const uint32_t d = descriptor(3, s);
  const uint32_t new_tex = put(sd.texcoords);
  const uint32_t new_rgb = put(sd.colors);

  vm_.VtxDuplicateTex(d, s.texcoords, new_tex);
  const VtxDrawInfo* tex = vm_.VtxFindBlock(s.positions, s.normals, new_tex, s.fourth, 0, 0);
  ASSERT_NE(tex, nullptr);
  EXPECT_NE(tex->record, find_scr(s)->record);
  vm_.VtxDuplicateRgbf(d, s.fourth, new_rgb);
  // This key uses the original texture coordinates: the earlier texture duplicate did not change
  // what the descriptor says.
  EXPECT_NE(vm_.VtxFindBlock(s.positions, s.normals, s.texcoords, new_rgb, 0, 0), nullptr);
  EXPECT_EQ(vm_.records().size(), 3u);

  // Unregistered old arrays: nothing happens; only the colour case is reported.
  vm_.VtxDuplicateTex(d, new_rgb, new_tex + 0x100);
  vm_.VtxDuplicateRgbf(d, new_tex, new_rgb + 0x100);
  // Repeats the failing call to show that the report is made once.
  vm_.VtxDuplicateRgbf(d, new_tex, new_rgb + 0x100);
  EXPECT_EQ(vm_.records().size(), 3u);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.reports("vertex", 1040), 1u);
}

// Entries and records outlive the device; just the buffers are dropped. The rebuilt bytes must be
// identical, and the draw info must keep the same record and ranges.
TEST_F(VertexManagerTest, DeviceDestroyedThenCreatedRebuildsIdenticalBuffers) {
  std::vector<StripAddrs> a;
  vm_.VtxAddVertexType(scr_chunk({scr_strip({2, 2, 0, 1, 0}), scr_strip({2, 2, 1}, 30)}, &a));
  const StripData od = obj_strip({2, 2, 0, 1});
  const StripAddrs o = place(od);
  vm_.VtxAddVertexType(chunk(0, {{{4}, {o}}}));
  std::vector<std::vector<uint8_t>> before;
  for (auto& r : vm_.records()) {
    before.push_back(read(r->vertex_buffer.get()));
    before.push_back(read(r->index_buffer.get()));
    ASSERT_FALSE(before.back().empty());
  }
  const VtxDrawInfo info0 = *find_scr(a[0]);

  vm_.OnDeviceDestroyed();
  for (auto& r : vm_.records()) {
    EXPECT_EQ(r->vertex_buffer, nullptr);
    EXPECT_EQ(r->index_buffer, nullptr);
  }
  auto next = gpu::create_recording_device(device_params());
  ASSERT_TRUE(next);
  vm_.OnDeviceCreated(next.get());
  // Record 0 holds 5 + 3 = 8 vertices, and its buffer must be created once for both strips.
  EXPECT_EQ(std::count(next->calls().begin(), next->calls().end(),
                       "CreateVertexBuffer " + std::to_string(before[0].size())),
            1);
  std::vector<std::vector<uint8_t>> after;
  for (auto& r : vm_.records()) {
    after.push_back(read(r->vertex_buffer.get()));
    after.push_back(read(r->index_buffer.get()));
  }
  EXPECT_EQ(after, before);
  ASSERT_NE(find_scr(a[0]), nullptr);
  EXPECT_EQ(*find_scr(a[0]), info0);
  EXPECT_NE(find_scr(a[1]), nullptr);
  EXPECT_NE(find_obj(o), nullptr);
  // Lets go of the buffers before next, a local, is destroyed ahead of the fixture's manager.
  vm_.OnDeviceDestroyed();
}

// Conversion does not wait for a device: the vertices are held in vertex_copy and the buffers are
// filled from there later. The lookup works in between, but its record has no buffers yet.
TEST_F(VertexManagerTest, ChunkRegisteredWithoutDeviceIsBuiltWhenOneIsCreated) {
  VertexManagerImpl vm;
  const StripAddrs s = place(scr_strip({2, 2, 0}));
  vm.VtxAddVertexType(chunk(1, {{{3}, {s}}}));
  const VtxDrawInfo* info = vm.VtxFindBlock(s.positions, s.normals, s.texcoords, s.fourth, 0, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->record->vertex_buffer, nullptr);
  EXPECT_EQ(info->record->vertex_copy.size(), 3 * kVtxScrSize);
  vm.OnDeviceCreated(device_.get());
  EXPECT_EQ(read(info->record->vertex_buffer.get()), info->record->vertex_copy);
}

// Indices are 16 bits wide, so one record can address 65,536 vertices, and 40,000 + 40,000 is too
// many. The second strip opens a record whose ranges start again at 0.
TEST_F(VertexManagerTest, MoreThan65536VerticesGoOnInANewRecordFromZero) {
  // Two strips of 40,000 distinct vertices: the second does not fit beside the first.
  std::vector<uint8_t> codes(40000, 2);
  // Two closing codes keep the expected list short while testing both ends of the strip.
  codes[2] = 0;
  codes[39999] = 1;
  std::vector<StripAddrs> a;
  vm_.VtxAddVertexType(scr_chunk({scr_strip(codes), scr_strip(codes, 50000)}, &a));
  ASSERT_EQ(vm_.records().size(), 2u);
  const VtxDrawInfo* i0 = find_scr(a[0]);
  const VtxDrawInfo* i1 = find_scr(a[1]);
  ASSERT_TRUE(i0 && i1);
  EXPECT_NE(i0->record, i1->record);
  EXPECT_EQ(i1->first_vertex, 0u);
  EXPECT_EQ(i1->first_index, 0u);
  EXPECT_EQ(i1->record->vertex_count, 40000u);
  EXPECT_EQ(i0->record->reference_count, 1u);
  EXPECT_EQ(i1->record->reference_count, 1u);
  const std::multiset<std::array<int, 3>> want = {{0, 2, 1}, {39997, 39998, 39999}};
  EXPECT_EQ(triangles(*i1, 50000), want);
}

// Bad data costs the strip or chunk it belongs to, not its neighbours: the good strip after the
// bad one is still registered, and it survives the failing calls that follow.
TEST_F(VertexManagerTest, DataOutsideMemoryIsReportedAndLeftOut) {
  test::BoxRecorder boxes;
  const StripAddrs good = place(scr_strip({2, 2, 0}));
  StripAddrs bad = place(scr_strip({2, 2, 0}));
  // 16 bytes are left where 36 are needed, so the start address is valid but the end is not.
  bad.positions = emu::kMainSize - 16;  // 3 vertices need 36 bytes
  vm_.VtxAddVertexType(chunk(1, {{{3, 3}, {bad, good}}}));
  EXPECT_EQ(find_scr(bad), nullptr);
  EXPECT_NE(find_scr(good), nullptr);
  EXPECT_EQ(boxes.reports("vertex", 1102), 1u);

  vm_.VtxAddVertexType(0);
  const uint32_t c = chunk(1, {{{3}, {good}}});
  store32(c + 0x10 + 0x20, emu::kMainSize - 8);  // the strip table runs past main memory
  vm_.VtxAddVertexType(c);
  EXPECT_EQ(boxes.reports("vertex", 1100), 1u);
  EXPECT_EQ(boxes.reports("vertex", 1101), 1u);
  // Leaves 4 bytes for a 28-byte descriptor.
  vm_.VtxRemoveBlock(emu::kMainSize - 4);
  EXPECT_EQ(boxes.reports("vertex", 1103), 1u);
  EXPECT_EQ(vm_.registry().size(), 1u);
}

// VtxResetAll takes no manager and works through the global pointer, so the test sets it first. It
// is cleared afterwards because vm_ dies with the fixture.
TEST_F(VertexManagerTest, ResetDropsEveryRecordAndEntry) {
  g_vertex_manager = &vm_;
  vm_.VtxAddVertexType(scr_chunk({scr_strip({2, 2, 0})}, nullptr));
  vm_.VtxAddVertexType(scr_chunk({scr_strip({2, 2, 1})}, nullptr));
  VtxResetAll();
  g_vertex_manager = nullptr;
  EXPECT_TRUE(vm_.records().empty());
  EXPECT_TRUE(vm_.registry().empty());
}

// The tag set is shared by the whole process, so the tag is removed before the expectations, and a
// failed one cannot leave it on for other tests.
TEST_F(VertexManagerTest, AddVertexTypeNamesTheFormatInItsTaggedLines) {
  DbgEnabledTags().insert("VERTEX");
  const StripAddrs o = place(obj_strip({2, 2, 0}));
  const StripAddrs s = place(scr_strip({2, 2, 0}));
  // Captures cannot overlap, so the first must be collected before the second begins.
  testing::internal::CaptureStderr();
  vm_.VtxAddVertexType(chunk(0, {{{3}, {o}}}));
  const std::string obj = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  vm_.VtxAddVertexType(chunk(1, {{{3}, {s}}}));
  const std::string scr = testing::internal::GetCapturedStderr();
  DbgEnabledTags().erase("VERTEX");
  EXPECT_NE(obj.find("Add Vertex type:OBJ"), std::string::npos);
  EXPECT_NE(scr.find("Add Vertex type:SCR"), std::string::npos);
  // Three vertices with none welded print as 3 of 3, or 100.0.
  EXPECT_NE(scr.find("same =     3/    3(100.0)"), std::string::npos);
}

}  // namespace
