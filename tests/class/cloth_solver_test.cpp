#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"
#include "cloth_fixture.h"

namespace {

using test::ClothScene;
using test::ClothTest;

constexpr uint32_t kPlaying = kClothStateBEventPlaying;

TEST_F(ClothTest, SolverSelectionByClassKindAreaAndEvent) {
  struct Case {
    uint8_t cls, kind;
    uint16_t area;
    bool playing;
    uint8_t number;
    uint16_t frame;
    ClothSolver solver;
  };
  using S = ClothSolver;
  const Case cases[] = {
      {0, 0, 0x201, true, 3, 0, S::B},    {0, 1, 0x201, true, 3, 3249, S::G},
      {0, 1, 0x201, true, 3, 3250, S::F}, {0, 1, 0x201, true, 2, 0, S::F},
      {0, 1, 0x201, false, 3, 0, S::F},   {0, 2, 0x105, false, 0, 0, S::F},
      {0, 2, 0xC03, false, 0, 0, S::A},   {0, 2, 0x70D, false, 0, 0, S::A},
      {0, 2, 0x910, false, 0, 0, S::A},   {1, 0, 0, false, 0, 0, S::B},
      {1, 5, 0, false, 0, 0, S::A},       {2, 23, 0, false, 0, 0, S::C},
      {2, 24, 0, false, 0, 0, S::C},      {2, 25, 0, false, 0, 0, S::D},
      {2, 26, 0, false, 0, 0, S::E},      {2, 43, 0, false, 0, 0, S::H},
      {2, 44, 0, false, 0, 0, S::A},      {3, 10, 0, false, 0, 0, S::D},
      {3, 6, 0, false, 0, 0, S::H},       {3, 29, 0x201, true, 3, 100, S::G},
      {3, 29, 0xC03, false, 0, 0, S::A},  {3, 29, 0x70D, false, 0, 0, S::F},
      {3, 29, 0x910, false, 0, 0, S::F},  {3, 29, 0x300, false, 0, 0, S::F},
      {3, 28, 0, false, 0, 0, S::None},   {4, 9, 0, false, 0, 0, S::A},
      {5, 191, 0, false, 0, 0, S::J},     {5, 194, 0, false, 0, 0, S::K},
      {5, 190, 0, false, 0, 0, S::A},     {6, 20, 0, false, 0, 0, S::I},
      {6, 21, 0, false, 0, 0, S::A},      {7, 20, 0, false, 0, 0, S::A},
  };
  for (const Case& c : cases) {
    ClothScene::area = c.area;
    ClothScene::event = EventClock{0, c.number, c.frame};
    g_System.state_b = c.playing ? kPlaying : 0;
    EXPECT_EQ(cloth_select_solver(c.cls, c.kind), c.solver)
        << int(c.cls) << "/" << int(c.kind) << " area " << std::hex << c.area;
  }
}

TEST_F(ClothTest, AClassThreeKindWithoutSolverKeepsItsInitialState) {
  Model* m = build(grid_layout(3, 3));
  setup(m, 3, 28);
  ClothGrid* g = grid(m);
  cloth_write_vertices(g);
  const Vec4 before = nodes(g->positions[0])[8];
  const uint32_t front = g->positions[0];
  for (int k = 0; k < 5; ++k) cloth_write_vertices(g);
  EXPECT_EQ(g->positions[0], front);
  EXPECT_EQ(nodes(g->positions[0])[8], before);
}

// The player's garment under the wind and gravity: a one-row grid stays on the skin, a two-row
// grid keeps its top row on the skin and its second row hanging below it.
TEST_F(ClothTest, ShortGridsUnderThePlayersGarmentSolver) {
  scene_sway.output_a = Vec4{0.5f, 0, 0.3f, 0};
  for (int rows : {1, 2}) {
    SCOPED_TRACE(rows);
    SetUp();
    scene_sway.output_a = Vec4{0.5f, 0, 0.3f, 0};
    Model* m = build(grid_layout(4, rows));
    setup(m, 0, 0);
    ClothGrid* g = grid(m);
    skinning(m)[0].row[3] = Vec4{3, 40, -2, 1};
    for (int k = 0; k < 30; ++k) cloth_write_vertices(g);
    ASSERT_TRUE(all_finite(g));
    const Vec4* p = nodes(g->positions[0]);
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(p[c].x, 10.0f * float(c) + 3.0f, 1e-4f) << c;
      EXPECT_NEAR(p[c].y, 10.0f * float(rows - 1) + 40.0f, 1e-4f) << c;
      EXPECT_NEAR(p[c].z, -2.0f, 1e-4f) << c;
    }
    for (int c = 0; rows == 2 && c < 4; ++c) {
      EXPECT_LT(p[4 + c].y, p[c].y) << c;
      EXPECT_GT(p[4 + c].y, p[c].y - 20.0f) << c;
    }
  }
}

// A node two columns right of a stretched one feels it only from the left: the right-hand
// reach stops one column earlier.
TEST_F(ClothTest, RightHandBoundsStopOneColumnEarlier) {
  Model* m = build(grid_layout(5, 1));
  setup(m, 1, 1);
  cloth::View v = cloth::view_of(grid(m));
  for (int c = 0; c < 5; ++c) {
    v.P[c] = Vec4{10.0f * float(c), 0, 0, 1};
    v.V[c] = Vec4{};
  }
  cloth::Term bend[4];
  cloth::bend_terms(bend, 10.0f, 10.0f, 1.0f);  // rest 20: the layout is at rest
  struct Case {
    int moved;
    float dx;
    int node;
    bool feels;
  };
  const Case cases[] = {{4, 5.0f, 2, false}, {0, -5.0f, 2, true}, {3, 5.0f, 1, true}};
  for (const Case& c : cases) {
    v.P[c.moved].x += c.dx;
    cloth::forces(v, 1.0f, 0.0f, Vec4{}, bend, 4);
    EXPECT_EQ(v.bV[c.node].x != 0.0f, c.feels) << c.moved << " -> " << c.node;
    v.P[c.moved].x -= c.dx;
  }
  // Rows the same: in five rows, row 2 reaches row 0 but not row 4.
  v.R = 5;
  EXPECT_TRUE(cloth::term_fits(v, bend[2], 0, 2));
  EXPECT_FALSE(cloth::term_fits(v, bend[3], 0, 2));
  EXPECT_TRUE(cloth::term_fits(v, bend[3], 0, 1));
}

TEST_F(ClothTest, InTheFloorAreaTheHangingNeverGoesBelowNine) {
  for (uint16_t area : {uint16_t(0x80B), uint16_t(0x100)}) {
    SetUp();
    ClothScene::area = area;
    // Columns 20 apart, rows 5 apart from y = 35 down to 10: the rests (0.8 x 23) let the
    // lower rows fall well below the floor.
    std::vector<float> layout;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c)
        layout.insert(layout.end(), {20.0f * c, 10.0f + 5.0f * (5 - r), 0});
    Model* m = build(layout);
    setup(m, 2, 25);
    ClothGrid* g = grid(m);
    // The solver keeps its new state in the back arrays.
    float lowest = 1e9f;
    for (int k = 0; k < 60; ++k) {
      cloth_write_vertices(g);
      for (uint32_t i = 0; i < 18; ++i) lowest = std::fmin(lowest, nodes(g->positions[1])[i].y);
    }
    ASSERT_TRUE(all_finite(g));
    if (area == 0x80B)
      EXPECT_GE(lowest, 9.0f);
    else
      EXPECT_LT(lowest, 9.0f);
  }
}

// One owner for each solver, with the area that selects it.
struct Owner {
  const char* solver;
  uint8_t cls, kind;
  uint16_t area;
};
constexpr Owner kOwners[] = {{"a", 1, 1, 0},      {"b", 0, 0, 0},  {"c", 2, 23, 0},
                             {"d", 2, 25, 0x208}, {"e", 2, 26, 0}, {"f", 0, 1, 0},
                             {"g", 0, 1, 0x201},  {"h", 2, 43, 0}, {"i", 6, 20, 0},
                             {"j", 5, 191, 0},    {"k", 5, 194, 0}};

// Whether a global setting changes what a solver makes of the same grid in four frames.
class ClothSettingTest : public ClothTest {
 protected:
  template <typename F>
  bool changes(const Owner& o, F set_run) {
    std::vector<Vec4> out[2];
    for (int run = 0; run < 2; ++run) {
      SetUp();
      ClothScene::area = o.area;
      ClothScene::event = EventClock{0, 3, 10};
      g_System.state_b = o.area == 0x201 ? kPlaying : 0;
      scene_sway.output_a = Vec4{0.4f, 0, 0.3f, 0};
      set_run(run);
      Model* m = build(grid_layout(3, 5));
      setup(m, o.cls, o.kind);
      ClothGrid* g = grid(m);
      g->state_b = 0;
      for (int k = 0; k < 4; ++k) cloth_write_vertices(g);
      const Vec4* p = nodes(g->positions[0]);
      out[run].assign(p, p + 15);
    }
    return out[0] != out[1];
  }
};

TEST_F(ClothSettingTest, SecondWindFactorChangesOnlySolverI) {
  for (const Owner& o : kOwners) {
    const bool changed =
        changes(o, [](int run) { cloth_set_wind_factor2(run == 0 ? 1.0f : 3.0f); });
    EXPECT_EQ(changed, std::string(o.solver) == "i") << o.solver;
  }
}

// The skin-bound solvers and the event-bound one, which leans on the body instead, ignore it.
TEST_F(ClothSettingTest, WindStrengthMovesAllButTheSkinAndEventSolvers) {
  for (const Owner& o : kOwners) {
    const bool changed =
        changes(o, [](int run) { cloth_set_wind_strength(run == 0 ? 1.0f : 0.0f); });
    const std::string s = o.solver;
    EXPECT_EQ(changed, s != "a" && s != "c" && s != "g") << s;
  }
}

// Solver G leans the cloth along joint 0's z row; a model without joints has no such row, whatever
// its world pointer names, and leans like one without world matrices.
TEST_F(ClothTest, SolverGLeansAlongJointZeroOfTheModelOnly) {
  const Owner& g_owner = kOwners[6];
  ASSERT_STREQ(g_owner.solver, "g");
  auto lean = [&](void (*change)(Model*)) {
    SetUp();
    ClothScene::area = g_owner.area;
    ClothScene::event = EventClock{0, 3, 10};
    g_System.state_b = kPlaying;
    Model* m = build(grid_layout(3, 5));
    setup(m, g_owner.cls, g_owner.kind);
    emu::to_ptr<Mat4>(m->world)->row[2] = Vec4{0, 0, 50, 0};
    change(m);
    ClothGrid* g = grid(m);
    g->state_b = 0;
    for (int k = 0; k < 4; ++k) cloth_write_vertices(g);
    const Vec4* p = nodes(g->positions[0]);
    return std::vector<Vec4>(p, p + 15);
  };
  const auto along_joint = lean([](Model*) {});
  const auto no_joints = lean([](Model* m) { m->joint_count = 0; });
  const auto neither = lean([](Model* m) { m->joint_count = 0, m->world = 0; });
  EXPECT_NE(along_joint, neither);
  EXPECT_EQ(no_joints, neither);
}

// Every node on one spot (and on the spheres' centres): no correction may divide by the zero
// length, so every array stays finite.
TEST_F(ClothTest, NodesOnOneSpotStayFiniteUnderEverySolver) {
  for (const Owner& o : kOwners) {
    SCOPED_TRACE(o.solver);
    SetUp();
    ClothScene::area = o.area;
    ClothScene::event = EventClock{0, 3, 10};
    g_System.state_b = o.area == 0x201 ? kPlaying : 0;
    Model* m = build(grid_layout(4, 5));
    setup(m, o.cls, o.kind);
    // One sphere on joint 0 around the origin, where the zeroed skin puts every node.
    uint32_t* block = emu::to_ptr<uint32_t>(kScratchAt);
    block[1] = 16;
    block[2] = 16 + 48;
    ClothSphere* sp = emu::to_ptr<ClothSphere>(kScratchAt + 16);
    *sp = ClothSphere{};
    sp->radius = 5.0f;
    set_->params = kScratchAt;
    ClothGrid* g = grid(m);
    g->state_b = 0;
    skinning(m)[0] = Mat4{};
    skinning(m)[1] = Mat4{};
    for (int k = 0; k < 5; ++k) cloth_write_vertices(g);
    EXPECT_TRUE(all_finite(g));
  }
}

// The garment solver's far diagonal pulls with stiffness 0.4: moving node (0, 0) 3 further away
// along the diagonal changes the force on node (2, 2), whose only spring to it that is, by
// 0.4 x 3 along the diagonal, whatever the rest length.
TEST_F(ClothTest, GarmentFarDiagonalStiffness) {
  Model* m = build(grid_layout(5, 5));
  setup(m, 1, 1);
  cloth::View v = cloth::view_of(grid(m));
  cloth::Term springs[cloth::kSolverBSprings];
  cloth::solver_b_springs(v.s, springs);
  const float h = 0.9f * v.s, vr = 0.8f * v.s;
  auto force_on_centre = [&](float shift) {
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) {
        v.P[v.at(c, r)] = Vec4{h * float(c), -vr * float(r), 0, 1};
        v.V[v.at(c, r)] = Vec4{};
      }
    const float len = std::sqrt(h * h + vr * vr);
    v.P[0].x -= shift * h / len;
    v.P[0].y += shift * vr / len;
    cloth::forces(v, 1.0f, 0.0f, Vec4{}, springs, cloth::kSolverBSprings);
    return v.bV[v.at(2, 2)];
  };
  const Vec4 a = force_on_centre(0), b = force_on_centre(3);
  const float len = std::sqrt(h * h + vr * vr);
  EXPECT_NEAR(b.x - a.x, -0.4f * 3 * h / len, 1e-4f);
  EXPECT_NEAR(b.y - a.y, 0.4f * 3 * vr / len, 1e-4f);
}

// A grid stepped without its initialisation (an event can hold it off for a long time) keeps the
// fourth lanes its arrays had where the skin holds only the top rows: even ones, or one that
// differs from the rest by a hair. A long run must keep every lane finite.
TEST_F(ClothTest, AGridWithoutInitialisationStaysFiniteThroughALongRun) {
  constexpr int kSteps = 20000;
  struct Lanes {
    const char* what;
    float (*w)(uint32_t node);
  } lanes[] = {
      {"every w 0.5", [](uint32_t) { return 0.5f; }},
      {"one w 1e-6 off 1", [](uint32_t i) { return i == 40 ? 1.0f + 1e-6f : 1.0f; }},
  };
  for (const Lanes& l : lanes)
    for (const Owner& o : kOwners) {
      SCOPED_TRACE(testing::Message() << o.solver << ", " << l.what);
      SetUp();
      ClothScene::area = o.area;
      ClothScene::event = EventClock{0, 3, 10};
      g_System.state_b = o.area == 0x201 ? kPlaying : 0;
      scene_sway.output_a = Vec4{0.4f, 0, 0.3f, 0.2f};
      Model* m = build(grid_layout(8, 12));
      setup(m, o.cls, o.kind);
      ClothGrid* g = grid(m);
      g->state_a = 1;
      g->state_b = 0;
      for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t i = 0; i < g->columns * g->rows; ++i) {
          nodes(g->positions[k])[i].w = l.w(i);
          nodes(g->velocities[k])[i].w = l.w(i);
        }
      for (int step = 1; step <= kSteps; ++step) {
        cloth_write_vertices(g);
        if (step % 1000 == 0 && !all_finite(g)) {
          ADD_FAILURE() << "not finite by step " << step;
          break;
        }
      }
    }
}

TEST_F(ClothTest, SphereRangesOfTheParameterBlock) {
  struct Case {
    const char* what;
    uint32_t start, end;
    bool written;
  };
  const Case cases[] = {
      {"one sphere", 16, 64, true}, {"end before start", 64, 16, false}, {"empty", 16, 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Model* m = build(grid_layout(3, 3));
    setup(m, 0, 1);  // solver F
    uint32_t* block = emu::to_ptr<uint32_t>(kScratchAt);
    block[1] = c.start;
    block[2] = c.end;
    ClothSphere* sp = emu::to_ptr<ClothSphere>(kScratchAt + 16);
    *sp = ClothSphere{};
    sp->joint = 1;
    sp->centre[0] = 1, sp->centre[1] = 2, sp->centre[2] = 3;
    sp->radius = 4;
    set_->params = kScratchAt;
    skinning(m)[1].row[3] = Vec4{10, 20, 30, 1};
    cloth_write_vertices(grid(m));
    EXPECT_EQ(sp->world[0] == 11.0f && sp->world[1] == 22.0f && sp->world[2] == 33.0f &&
                  sp->world[3] == 1.0f,
              c.written);
    EXPECT_TRUE(all_finite(grid(m)));
  }
}

}  // namespace
