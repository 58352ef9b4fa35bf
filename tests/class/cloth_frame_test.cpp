/*
 * Steps cloth grids frame by frame and checks when they initialise, stop, reach the frame buffer
 * and take over a stored state. The step calls update the node arrays from the skin, and the emit
 * calls copy the front positions into the strip of the current buffer. Both depend on global state
 * (system bits, pause sources, event clock), so tests that loop over cases run SetUp again for
 * each one. A grid with state A 0 and state B 1 waits for initialisation; 1 and 0 mean that it has
 * been initialised.
 */
#include <gtest/gtest.h>

#include <vector>

#include "class/c_cloth.h"
#include "class/c_pause.h"
#include "cloth_fixture.h"

namespace {

using test::ClothScene;
using test::ClothTest;

constexpr uint32_t kPlaying = kClothStateBEventPlaying;
constexpr uint32_t kCut = kClothStateBCameraCut;

// Every skinned vertex rises by dy (joint 0 carries every vertex of the fixture).
void lift_skin(Model* m, float dy) { ClothTest::skinning(m)[0].row[3].y += dy; }

// Positions are three packed floats per vertex, without a fourth lane, so vertex 5 starts at float
// 15.
const float* vertex(const StripDescriptor* d, uint32_t i) {
  return emu::to_ptr<const float>(d->positions) + 3 * i;
}

// Class 1 kind 1 holds every node on the skin (with the output one step behind).
TEST_F(ClothTest, FirstFrameOutsideAnEventInitialisesFromTheSkin) {
  Model* m = build(grid_layout(3, 2));
  setup(m, 1, 1);
  ClothGrid* g = grid(m);
  // The skin moves before the first step, so nodes left at the layout's own height would show that
  // the start state did not come from the skin.
  lift_skin(m, 100.0f);
  cloth_write_vertices(g);
  EXPECT_EQ(g->state_a, 1u);
  EXPECT_EQ(g->state_b, 0u);
  const Vec4* p = nodes(g->positions[0]);
  const std::vector<float> layout = grid_layout(3, 2);
  for (uint32_t i = 0; i < 6; ++i) {
    // Node i compares directly with vertex i because grid_layout puts row 0 at the top, as the
    // grid does. Node 1, for example, must be at (10, 110).
    EXPECT_FLOAT_EQ(p[i].x, layout[3 * i]) << i;
    EXPECT_FLOAT_EQ(p[i].y, layout[3 * i + 1] + 100.0f) << i;
    EXPECT_FLOAT_EQ(p[i].w, 1.0f) << i;
  }
  // The normals of a flat layout in the xy plane point along z.
  EXPECT_NEAR(std::fabs(nodes(g->normals[0])[4].z), 1.0f, 1e-6f);
}

TEST_F(ClothTest, AGridCreatedDuringAnEventWaitsForTheEventsEnd) {
  Model* m = build(grid_layout(3, 2));
  setup(m, 1, 1);
  ClothGrid* g = grid(m);
  g_System.state_b = kPlaying;
  cloth_write_vertices(g);
  // The second step shows that the wait lasts as long as the event bit is set, not just for one
  // step.
  cloth_write_vertices(g);
  EXPECT_EQ(g->state_a, 0u);
  EXPECT_EQ(g->state_b, 1u);
  g_System.state_b = 0;
  cloth_write_vertices(g);
  EXPECT_EQ(g->state_a, 1u);
  EXPECT_EQ(g->state_b, 0u);
}

TEST_F(ClothTest, OutputCountComesFromFrameBufferZero) {
  Model* m = build(grid_layout(3, 2));
  setup(m, 1, 1);
  ClothGrid* g = grid(m);
  lift_skin(m, 50.0f);
  cloth_write_vertices(g);
  // The other buffer's descriptor claims fewer vertices; all six are written all the same.
  StripDescriptor* other = const_cast<StripDescriptor*>(geometry(m, 1));
  // With one descriptor shared by both buffers, the checks below could not tell which buffer was
  // written.
  ASSERT_NE(other, geometry(m, 0));
  other->vertex_count = 2;
  // The buffer index chooses the strip that the emit writes.
  g_System.buffer_index = 1;
  cloth_emit_part(g);
  const Vec4* p = nodes(g->positions[0]);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(vertex(other, i)[0], p[i].x) << i;
    EXPECT_EQ(vertex(other, i)[1], p[i].y) << i;
  }
  // Vertex 5 is in the bottom row: its y is still 0 in buffer 0, which received no emit, and 50 in
  // the grid.
  EXPECT_NE(vertex(geometry(m, 0), 5)[1], p[5].y);
}

TEST_F(ClothTest, NoOutputFramesLeaveTheArraysWhileTheSimulationRuns) {
  struct Case {
    const char* what;
    uint32_t state_a;
    uint8_t skip;
  };
  const Case cases[] = {{"frame skipped", 0, 1}, {"state A bit 0x20000", 0x20000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Model* m = build(grid_layout(3, 2));
    setup(m, 1, 1);
    ClothGrid* g = grid(m);
    cloth_write_vertices(g);
    cloth_emit_part(g);
    const float before = vertex(geometry(m, 0), 4)[1];
    lift_skin(m, 30.0f);
    g_System.state_a = c.state_a;
    test::g_test_skip_draw = c.skip;
    // The output runs one step behind the skin, so a second step is needed to bring the lift of 30
    // into the front array.
    cloth_write_vertices(g);
    cloth_write_vertices(g);
    cloth_emit_part(g);
    EXPECT_FLOAT_EQ(nodes(g->positions[0])[4].y, before + 30.0f);
    EXPECT_EQ(vertex(geometry(m, 0), 4)[1], before);
    g_System.state_a = 0;
    test::g_test_skip_draw = false;
    // No step runs in between, so this emit must deliver the positions held back before. That
    // proves only the copy was left out.
    cloth_emit_part(g);
    EXPECT_FLOAT_EQ(vertex(geometry(m, 0), 4)[1], before + 30.0f);
  }
}

// Whether a step ran shows in the exchanged front array (both owners' solvers exchange once a
// step).
TEST_F(ClothTest, EachClassStopsOnItsOwnFreezeBit) {
  struct Case {
    uint8_t cls, kind;
    uint32_t bit;
  };
  // The bits are not unique to a class: 5 and 6 share 0x00200000, 7 and 9 share 0x02000000.
  const Case cases[] = {{0, 0, 0x08000000}, {1, 1, 0x00400000}, {2, 1, 0x04000000},
                        {3, 6, 0x00800000}, {4, 0, 0x00100000}, {5, 1, 0x00200000},
                        {6, 1, 0x00200000}, {7, 0, 0x02000000}, {9, 3, 0x02000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.cls));
    SetUp();
    Model* m = build(grid_layout(3, 2));
    setup(m, c.cls, c.kind);
    ClothGrid* g = grid(m);
    cloth_write_vertices(g);
    // The arrays swap places once a step, so take this address again before each single step;
    // after two steps it would be back at the old value and look like no step at all.
    uint32_t front = g->positions[0];
    pause_source_clear(kPauseM, ~0u);
    // Every bit except the class's own is set, so for class 1 the mask is 0xFFBFFFFF and the grid
    // must still step.
    pause_source_set(kPauseM, ~c.bit);
    cloth_write_vertices(g);
    EXPECT_NE(g->positions[0], front) << "another class's bit stops it";
    front = g->positions[0];
    // Without this clear the bits set above would remain, and a stop could no longer be put down
    // to the class's own bit.
    pause_source_clear(kPauseM, ~0u);
    pause_source_set(kPauseM, c.bit);
    cloth_write_vertices(g);
    EXPECT_EQ(g->positions[0], front) << "its own bit does not stop it";
  }
}

TEST_F(ClothTest, HiddenModelsAndPartsAreNeitherSteppedNorCopied) {
  Model* m = build(grid_layout(3, 2));
  setup(m, 1, 1);
  ClothGrid* g = grid(m);
  cloth_write_all(set_);
  uint32_t front = g->positions[0];
  m->flags |= 0x1;
  cloth_write_all(set_);
  EXPECT_EQ(g->positions[0], front);
  // The model is shown again before the part is hidden, so that each flag is tested alone.
  m->flags &= ~0x1u;
  model_part(m, 1)->flags |= kPartHidden;
  cloth_write_all(set_);
  EXPECT_EQ(g->positions[0], front);
  lift_skin(m, 10.0f);
  model_part(m, 1)->flags &= ~kPartHidden;
  cloth_write_all(set_);
  cloth_write_all(set_);
  const float shown = nodes(g->positions[0])[0].y;
  // Hiding the part only after the steps tests the emit by itself: the grid is at y 20 while
  // buffer 0 still holds 10.
  model_part(m, 1)->flags |= kPartHidden;
  cloth_emit_all(set_);
  EXPECT_NE(vertex(geometry(m, 0), 0)[1], shown);
  model_part(m, 1)->flags &= ~kPartHidden;
  cloth_emit_all(set_);
  EXPECT_EQ(vertex(geometry(m, 0), 0)[1], shown);
}

TEST_F(ClothTest, ResetsAndReadiness) {
  Model* m = build(grid_layout(3, 2));
  setup(m, 1, 1);
  ClothGrid* g = grid(m);
  g_System.state_b = kPlaying;
  // Marking the grid ready sets state A even though the playing event would hold back a normal
  // initialisation.
  cloth_mark_all_ready(set_);
  EXPECT_EQ(g->state_a, 1u);
  // With 0 the grid only goes back to waiting, and the event keeps it there.
  cloth_reset_all(set_, 0);
  EXPECT_EQ(g->state_a, 0u);
  EXPECT_EQ(g->state_b, 1u);
  // A full reset initialises at once, even while the event plays.
  lift_skin(m, 70.0f);
  cloth_reset_all(set_, 1);
  EXPECT_EQ(g->state_a, 1u);
  EXPECT_EQ(g->state_b, 0u);
  EXPECT_FLOAT_EQ(nodes(g->positions[0])[0].y, 10.0f + 70.0f);
}

// A settle record in console memory: the default group (id byte 1 = 0, list 16 bytes in) of the
// event key list 0, number 2.
class ClothSettleTest : public ClothTest {
 protected:
  // Writes the record at chunk + 16 and its payload at chunk + 32: all positions first, then all
  // velocities. The size is only what the record claims; the payload is written in full for
  // nodes_count nodes, so a test can announce too few bytes. Each call uses the same scratch
  // address and overwrites the previous record.
  uint32_t add_record(uint16_t frame, uint8_t cls, uint8_t kind, uint8_t index, uint32_t size,
                      uint32_t nodes_count) {
    const uint32_t chunk = kScratchAt;
    SettleRecord r{};
    r.frame = frame;
    r.kind = kSettleClothState;
    r.size = size;
    r.cls = cls;
    r.obj_kind = kind;
    r.count = index;
    std::memcpy(emu::to_ptr<uint8_t>(chunk + 16), &r, sizeof r);
    Vec4* payload = emu::to_ptr<Vec4>(chunk + 32);
    for (uint32_t i = 0; i < nodes_count; ++i) {
      payload[i] = Vec4{1, 2, 3, 1};
      payload[nodes_count + i] = Vec4{4, 5, 6, 0};
    }
    settle_store_add(chunk, 32 + size, 0, 0x02, 0);
    return chunk;
  }
};

TEST_F(ClothSettleTest, ACameraCutTakesTheRecordOfTheCurrentFrame) {
  struct Case {
    const char* what;
    uint8_t cls, kind;
    uint16_t frame;
    uint8_t index;
    int32_t short_by;
    bool taken;
  };
  // Each refused case differs from an accepted one in a single respect, so the refusal can be
  // traced to that field.
  const Case cases[] = {
      {"matching", 2, 25, 40, 0, 0, true},
      {"next frame", 2, 25, 41, 0, 0, false},
      {"other cloth index", 2, 25, 40, 1, 0, false},
      {"payload shorter than the grid", 2, 25, 40, 0, 16, false},
      {"class 0 kind 4 reads the default group", 0, 4, 40, 0, 0, true},
      {"class 0 kind 0 reads group A", 0, 0, 40, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Model* m = build(grid_layout(3, 2));
    setup(m, c.cls, c.kind);
    ClothGrid* g = grid(m);
    // Six nodes need 2 x 6 x 16 = 192 bytes; the short case claims 176, one vector too few.
    add_record(c.frame, c.cls, c.kind, c.index, 2 * 6 * 16 - c.short_by, 6);
    ClothScene::event = EventClock{0, 2, 40};
    g_System.state_b = kPlaying | kCut;
    cloth_emit_part(g);
    // Both copies must hold the record, or the next exchange would bring the old state to the
    // front.
    for (uint32_t k = 0; k < 2; ++k) {
      const Vec4 p = nodes(g->positions[k])[5], v = nodes(g->velocities[k])[5];
      EXPECT_EQ(p == (Vec4{1, 2, 3, 1}), c.taken) << k;
      EXPECT_EQ(v == (Vec4{4, 5, 6, 0}), c.taken) << k;
    }
  }
}

TEST_F(ClothSettleTest, NoSettleWithoutBothBits) {
  for (uint32_t bits : {kPlaying, kCut}) {
    SetUp();
    Model* m = build(grid_layout(3, 2));
    setup(m, 2, 25);
    // This record matches in class, kind, index, frame and size, so only the absent state bit can
    // keep it from being taken.
    add_record(40, 2, 25, 0, 2 * 6 * 16, 6);
    ClothScene::event = EventClock{0, 2, 40};
    g_System.state_b = bits;
    cloth_emit_part(grid(m));
    EXPECT_FALSE(nodes(grid(m)->positions[0])[5] == (Vec4{1, 2, 3, 1})) << bits;
  }
}

}  // namespace

namespace {

// Vertex 1 hangs from joints 0 and 1 with weights 21 and 10 (of 31); the skin moves joint 0 by
// 31 along x and joint 1 by 62 along y.
TEST_F(ClothTest, SkinnedPositionsWeighTheTwoJoints) {
  fixture::ModelChunkSpec spec;
  spec.joints = {fixture::ModelJointSpec{255, 2, 0, 0, 0}, fixture::ModelJointSpec{0, 2, 0, 5, 0}};
  fixture::ModelStripSpec strip;
  strip.vertices = 2;
  strip.positions = {0, 0, 0, 10, 0, 0};
  strip.morph_targets = 1;
  strip.joint_pairs = {0, 0, 0, 4};
  // Each weight word packs two 5-bit weights, the first in the low bits: 21 | (10 << 5) is 341.
  // Vertex 0 gives its full 31 to joint 0.
  strip.weights = {31, 21 | (10 << 5)};
  spec.parts[0].strips = {strip};
  spec.parts[0].flags = kClothPartRecordFlag;
  // The cloth is part 0 here and needs its own joint pairs and weights, so the model is set up by
  // hand instead of through build.
  const fixture::Bytes bytes = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), bytes.data(), bytes.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kBufferAt, 0);
  setup(m, 1, 1);
  skinning(m)[0].row[3] = Vec4{31, 0, 0, 1};
  skinning(m)[1].row[3] = Vec4{0, 62, 0, 1};
  cloth_write_vertices(grid(m, 0));
  const Vec4 p = nodes(grid(m, 0)->positions[0])[1];
  // Joint 0 adds 31 x 21 / 31 = 21 to x, and joint 1 adds 62 x 10 / 31 = 20 to y.
  EXPECT_FLOAT_EQ(p.x, 10.0f + 21.0f);
  EXPECT_FLOAT_EQ(p.y, 20.0f);
  EXPECT_FLOAT_EQ(p.w, 1.0f);

  // The blended form: one matrix of the two, weighted by the first weight alone.
  Vec4 out;
  cloth_skin_blend(out, Vec4{10, 0, 0, 0}, skinning(m)[0], skinning(m)[1], 21 | (10 << 5));
  EXPECT_FLOAT_EQ(out.x, p.x);
  EXPECT_FLOAT_EQ(out.y, p.y);
  // A first weight of 31 leaves nothing for joint 1, whatever the second says: x is 10 + 31 and y
  // stays 0 instead of 62.
  cloth_skin_blend(out, Vec4{10, 0, 0, 0}, skinning(m)[0], skinning(m)[1], 31 | (31 << 5));
  EXPECT_FLOAT_EQ(out.x, 41.0f);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
}

}  // namespace
