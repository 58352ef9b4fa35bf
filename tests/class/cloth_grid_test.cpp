/*
 * Checks how a part's flat vertex layout becomes a cloth grid: its columns, rows and spacing, the
 * maps between vertices and nodes, and the memory all this takes. Measuring and set-up have to
 * agree, since set-up places the grids directly behind the 16-byte set and returns the end
 * address. Layouts that give no usable grid must measure 0 bytes and leave the part's grid address
 * at 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "class/c_cloth.h"
#include "cloth_fixture.h"

namespace {

using test::ClothTest;

const uint32_t* words(uint32_t addr) { return emu::to_ptr<const uint32_t>(addr); }

TEST_F(ClothTest, LayoutGivesColumnsRowsAndMaps) {
  struct Case {
    const char* what;
    std::vector<float> positions;
    uint32_t columns, rows;
    float spacing;
    std::vector<uint32_t> vertex_map;
    std::vector<std::pair<uint32_t, uint32_t>> node_map;  // node, vertex
  };
  // In the last case vertex 4 at (1, 1) falls on the same node as vertex 0, the lower left one,
  // node 2. Both vertices map to it, but the node can name only one of them.
  const Case cases[] = {
      {"3 x 2, row 0 at the top",
       grid_layout(3, 2),
       3,
       2,
       11.5f,
       {0, 1, 2, 3, 4, 5},
       {{0, 0}, {2, 2}, {3, 3}, {5, 5}}},
      {"x all within 4 of the minimum: one column",
       {0, 0, 0, 3, 10, 0, 1, 20, 0},
       1,
       3,
       16777216.0f * 1.15f,
       {2, 1, 0},
       {{0, 2}, {2, 0}}},
      {"two vertices on one node: the node map keeps the later",
       {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0, 1, 1, 0},
       2,
       2,
       11.5f,
       {2, 3, 0, 1, 2},
       {{0, 2}, {1, 3}, {2, 4}, {3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Model* m = build(c.positions);
    setup(m, 1, 1);
    const ClothGrid* g = grid(m);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->columns, c.columns);
    EXPECT_EQ(g->rows, c.rows);
    // The spacing is 1.15 times the distance between columns, so 10 gives 11.5. A single column
    // has no such distance and ends with the huge value, although its rows are 10 apart.
    EXPECT_FLOAT_EQ(g->spacing, c.spacing);
    const uint32_t* vmap = words(g->vertex_map);
    for (size_t i = 0; i < c.vertex_map.size(); ++i) EXPECT_EQ(vmap[i], c.vertex_map[i]) << i;
    for (auto [node, vertex] : c.node_map) EXPECT_EQ(words(g->node_map)[node], vertex) << node;
    EXPECT_EQ(g->state_a, 0u);
    EXPECT_EQ(g->state_b, 1u);
  }
}

TEST_F(ClothTest, SetupUsesTheMeasuredBytesInTheirOrder) {
  Model* m = build(grid_layout(3, 3));
  const int32_t bytes = cloth_measure_parts(m);
  setup(m, 2, 7, 3);
  // A caller that reserves the measured bytes relies on this equality; if set-up used more, it
  // would write past them.
  EXPECT_EQ(int32_t(set_end_ - (kSetAt + 16)), bytes);
  EXPECT_EQ(model_part(m, 0)->cloth_grid, 0u);
  const ClothGrid* g = grid(m);
  ASSERT_EQ(emu::to_addr(g), kSetAt + 16);
  EXPECT_EQ(g->cloth_index, 0u);
  EXPECT_EQ(g->set, kSetAt);
  EXPECT_EQ(g->part_index, 1u);
  EXPECT_EQ(set_->cls, 2);
  EXPECT_EQ(set_->kind, 7);
  EXPECT_EQ(set_->variant, 3);
  EXPECT_EQ(set_->params, 0u);
  // Record, vertex map, node map, then six 16-aligned node arrays.
  const uint32_t n = 9, nodes = 9;
  EXPECT_EQ(g->vertex_map, kSetAt + 16 + 92);
  EXPECT_EQ(g->node_map, g->vertex_map + 4 * n);
  // For nine nodes the maps end 16 + 92 + 36 + 36 = 180 bytes into the set, which rounds up to
  // 192. Six arrays of 144 bytes then end at 1056.
  const uint32_t arrays = (g->node_map + 4 * nodes + 15) & ~15u;
  const uint32_t order[6] = {g->positions[0], g->velocities[0], g->normals[0],
                             g->positions[1], g->velocities[1], g->normals[1]};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(order[k], arrays + 16 * nodes * k) << k;
  EXPECT_EQ(set_end_, arrays + 6 * 16 * nodes);
  // The layout's morph weight is back at 0.
  EXPECT_EQ(emu::to_ptr<float>(model_part(m, 1)->morph_weights)[0], 0.0f);
}

TEST_F(ClothTest, NoClothPartOrNoVerticesGivesNoGrid) {
  fixture::ModelChunkSpec spec;
  Model* plain = emu::to_ptr<Model>(kModelAt);
  {
    const fixture::Bytes bytes = fixture::model_chunk(spec);
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), bytes.data(), bytes.size());
    *plain = Model{};
    model_init(plain, kChunkAt, nullptr, kBufferAt, 0);
  }
  EXPECT_EQ(cloth_measure_parts(plain), 0);

  // This part does carry the cloth flag, but its strip has no vertices.
  Model* empty = build({});
  EXPECT_EQ(cloth_measure_parts(empty), 0);
  setup(empty, 1, 1);
  EXPECT_EQ(model_part(empty, 1)->cloth_grid, 0u);
  EXPECT_EQ(set_end_, kSetAt + 16);
}

// Damaged positions: two vertices 2^30 apart with a cell of 8 ask for a grid of some 10^16
// nodes, whose byte count wraps 32 bits. Such a cloth gets no grid, and its set-up writes nothing
// past the set, instead of a node map sized by the wrapped count.
TEST_F(ClothTest, AGridNoMemoryCouldHoldIsNoGrid) {
  // The vertex at (8, 8) sets the cell, so each side has 2^30 / 8 = 2^27 cells and the grid about
  // 2^54 nodes.
  Model* far = build({0, 0, 0, 8, 8, 0, 1073741824.0f, 1073741824.0f, 0});
  EXPECT_EQ(cloth_measure_parts(far), 0);
  setup(far, 1, 1);
  EXPECT_EQ(model_part(far, 1)->cloth_grid, 0u);
  EXPECT_EQ(set_end_, kSetAt + 16);
}

}  // namespace
