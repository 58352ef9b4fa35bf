// The joint-projected shadow: quads laid on the ground plane under a model's bones, linked into
// the ordering table and sent through the DMA channel, the VIF and the GIF.
#include "game/stage/shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/gs_doubles.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/stage/area_state.h"
#include "game/stage/view.h"

namespace {

constexpr uint32_t kChainTte = 0x145;
constexpr uint32_t kModelAt = 0x00200000;
constexpr uint32_t kWorldAt = 0x00201000;
constexpr uint32_t kTablesAt = 0x00202000;  // parents, then types 16 bytes on

class Shadow : public test::GsFixture {
 protected:
  void SetUp() override {
    GsFixture::SetUp();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    g_AreaState = AreaState{};
    // World x, z straight onto the screen around (2048, 2048), depth 1000; inside while
    // |x| and |z| stay below 1000.
    CameraScreenMatrix = Mat4{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {2048, 2048, 1000, 1}}};
    CameraDepthRow = Vec4{};
    ASSERT_NE(view_object(), nullptr);
    view_object()->matrices.clip =
        Mat4{{{0.001f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.001f, 0}, {0, 0, 0, 1}}};
    model = emu::to_ptr<Model>(kModelAt);
    *model = Model{};
    model->world = kWorldAt;
    model->parents = kTablesAt;
    model->types = kTablesAt + 16;
    subject = ShadowSubject{};
    subject.model = model;
    subject.flags = 0x40;
    subject.class_id = 1;
    subject.on_ground = 1;
    subject.plane = Vec4{0, 1, 0, 0};
  }
  void joints(std::initializer_list<Vec4> at, std::initializer_list<uint8_t> parents,
              std::initializer_list<uint8_t> types) {
    model->joint_count = uint16_t(at.size());
    Mat4* w = emu::to_ptr<Mat4>(kWorldAt);
    uint32_t i = 0;
    for (const Vec4& p : at) {
      w[i] = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {p.x, p.y, p.z, 1}}};
      ++i;
    }
    std::copy(parents.begin(), parents.end(), emu::to_ptr<uint8_t>(kTablesAt));
    std::copy(types.begin(), types.end(), emu::to_ptr<uint8_t>(kTablesAt + 16));
  }
  // Sends layer `layer` of the table and returns every vertex the GIF handed over.
  std::vector<GsVertex> draw_and_send(uint32_t layer = 6) {
    shadow_joints_draw(subject);
    const uint32_t head = emu::to_addr(&ot_table(0)[layer]);
    const uint32_t chain = emu::to_ptr<DmaTag>(head)->addr();
    if (chain == emu::to_addr(&ot_table(0)[layer + 1])) return {};
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
    c->tadr.value = chain;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, kChainTte);
    std::vector<GsVertex> v;
    for (const auto& k : render.kicks) v.insert(v.end(), k.vertices.begin(), k.vertices.end());
    return v;
  }
  bool linked(uint32_t layer) const {
    const uint32_t head = emu::to_addr(&ot_table(0)[layer]);
    return emu::to_ptr<DmaTag>(head)->addr() != emu::to_addr(&ot_table(0)[layer + 1]);
  }
  static float sx(float x) { return (x + 2048.0f) * 16.0f; }

  Model* model = nullptr;
  ShadowSubject subject{};
};

// Two joints 100 apart along z, 50 above flat ground: the light's slant moves both by
// (-12.5, 0, -12.5); width w = (144 - 50) / 144, half-width 48 - 32 w, extension 56 - 32 w.
TEST_F(Shadow, BoneQuadLiesOnTheGroundUnderTheShiftedJoints) {
  joints({{100, 50, 200, 1}, {100, 50, 300, 1}}, {255, 0}, {0, 0});
  const std::vector<GsVertex> v = draw_and_send();
  ASSERT_EQ(v.size(), 4u);
  const float w = (144.0f - 50.0f) / 144.0f;
  const float half = 48.0f - 32.0f * w, ext = 56.0f - 32.0f * w;
  const float x[4] = {87.5f + half, 87.5f - half, 87.5f + half, 87.5f - half};
  const float z[4] = {187.5f - ext, 187.5f - ext, 287.5f + ext, 287.5f + ext};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(v[k].x, sx(x[k]), 1.0) << k;
    EXPECT_NEAR(v[k].y, sx(z[k]), 1.0) << k;
    EXPECT_EQ(v[k].rgba >> 24, uint32_t(int(16 * w * 100 / 16))) << k;  // alpha w * L / 16
    EXPECT_EQ(v[k].rgba & 0xffffff, 0u);
  }
  EXPECT_NEAR(test::as_float(v[0].s), 0.75f, 1e-3);
  EXPECT_NEAR(test::as_float(v[3].t), 0.625f, 1e-3);
  // The packet leaves the usual test and depth writes behind.
  EXPECT_EQ(EmuGsRegisters().test[0].raw, 0x517fdu);
}

TEST_F(Shadow, HeightFadesTheFarEndAndSteepGroundIsNotShifted) {
  // Joint 1 at 144 above the ground: its end has width 0 and alpha 0.
  joints({{0, 0, 0, 1}, {0, 144, 100, 1}}, {255, 0}, {0, 0});
  std::vector<GsVertex> v = draw_and_send();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].rgba >> 24, 0u);  // c0, c1 take joint i's alpha: its width is 0
  // The root joint stayed in place (height 0); joint 1 moved by -0.25 * 144 in x and z, so the
  // bone is v = (-36, 144, 64) and c2, c3 take the grounded parent's alpha L = |v|.
  const float len = std::sqrt(36.0f * 36 + 144 * 144 + 64 * 64);
  EXPECT_EQ(v[2].rgba >> 24, uint32_t(int(len)));
  const float side_x = -64.0f / std::sqrt(64.0f * 64 + 36 * 36);
  EXPECT_NEAR(v[2].x, sx(-36.0f - 36.0f * 56.0f / len - 48.0f * side_x), 1.0);

  // q = 1 / b = 0.5: heights grow by 64 and the joints stay where they are.
  render.kicks.clear();
  ot_begin_frame(0);
  subject.plane = Vec4{0, 2, 0, 0};
  joints({{0, 0, 0, 1}, {0, 0, 100, 1}}, {255, 0}, {0, 0});
  v = draw_and_send();
  ASSERT_EQ(v.size(), 4u);
  const float w = (144.0f - 64.0f) / 144.0f;
  EXPECT_NEAR(v[0].x, sx(48.0f - 32.0f * w), 1.0);
  EXPECT_EQ(v[0].rgba >> 24, uint32_t(int(16 * w * 100 / 16)));
}

// Ground rising along -z with unit normal (0, 0.8, 0.6), in the motion controller's form
// (nx, 1 / ny, nz, d): q = 0.8 is steep, so both heights grow by 64 and nothing is shifted; each
// corner drops onto the slope, y = -0.75 z. The screen here shows y, so a wrong drop shows.
TEST_F(Shadow, OnASteepSlopeTheCornersDropOntoTheSlope) {
  CameraScreenMatrix.row[1] = Vec4{0, 1, 0, 0};  // screen y = z + y
  subject.plane = Vec4{0, 1.25f, 0.6f, 0};
  // Heights 0.8 y + 0.6 z: 8 for both joints, 72 with the steep-ground rise.
  joints({{0, 10, 0, 1}, {0, -65, 100, 1}}, {255, 0}, {0, 0});
  const std::vector<GsVertex> v = draw_and_send();
  ASSERT_EQ(v.size(), 4u);
  // w = (144 - 72) / 144 = 0.5: half-width 32, extension 40 / 125 of the bone (0, -75, 100).
  const float x[4] = {32, -32, 32, -32};
  const float z[4] = {-32, -32, 132, 132};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(v[k].x, sx(x[k]), 1.0) << k;
    EXPECT_NEAR(v[k].y, sx(z[k] - 0.75f * z[k]), 1.0) << k;
    EXPECT_EQ(v[k].rgba >> 24, uint32_t(int(16 * 0.5f * 125 / 16))) << k;
  }
}

TEST_F(Shadow, RootJointDrawsAlongZAndPointJointsASquare) {
  // Joint 1 has no parent: the bone runs (0, 0, 768) from itself. Joint 2 is a type-8 point.
  joints({{0, 0, 0, 1}, {0, 0, 0, 1}, {200, 0, 0, 1}}, {255, 255, 0}, {0, 0, 8});
  const std::vector<GsVertex> v = draw_and_send();
  ASSERT_EQ(v.size(), 8u);
  const float ext = 56.0f - 32.0f;  // height 0, width 1
  EXPECT_NEAR(v[0].y, sx(-ext), 1.0);
  EXPECT_NEAR(v[2].y, sx(ext), 1.0);
  EXPECT_EQ(v[0].rgba >> 24, uint32_t(768 & 0xff));  // low byte of 16 * 768 / 16
  EXPECT_NEAR(v[4].x, sx(216.0f), 1.0);
  EXPECT_NEAR(v[5].x, sx(184.0f), 1.0);
  EXPECT_EQ(v[4].rgba >> 24, 16u);
}

TEST_F(Shadow, AQuadWithACornerOutsideTheClipVolumeIsDroppedWhole) {
  joints({{0, 0, 0, 1}, {0, 0, 100, 1}, {990, 0, 0, 1}}, {255, 0, 0}, {0, 0, 0});
  const std::vector<GsVertex> v = draw_and_send();
  EXPECT_EQ(v.size(), 4u);  // the bone to x = 990 reaches past 1000
}

// The packet holds every quad it may write: the frame's next packet, taken from the arena right
// after it and filled before the table is sent, leaves the shadow's closing writes and end tag
// whole.
TEST_F(Shadow, APacketTakenAfterTheShadowLeavesItWhole) {
  joints({{0, 0, 0, 1}, {0, 0, 100, 1}, {0, 0, 200, 1}, {100, 0, 200, 1}}, {255, 0, 1, 2},
         {0, 0, 0, 0});
  shadow_joints_draw(subject);
  auto* next = static_cast<uint8_t*>(sys_packet_alloc(256));
  ASSERT_NE(next, nullptr);
  std::memset(next, 0xff, 256);
  const uint32_t chain = ot_table(0)[6].addr();
  const uint32_t end = emu::to_ptr<DmaTag>(chain)->addr();
  EXPECT_GE(emu::to_addr(next), end + 16);
  EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
  c->tadr.value = chain;
  c->qwc.value = 0;
  EmuDmaWriteChcr(c, kChainTte);
  size_t vertices = 0;
  for (const auto& k : render.kicks) vertices += k.vertices.size();
  EXPECT_EQ(vertices, 12u);
  EXPECT_EQ(EmuGsRegisters().test[0].raw, 0x517fdu);
}

TEST_F(Shadow, NothingIsDrawnWithoutWhatTheShadowNeeds) {
  joints({{0, 0, 0, 1}, {0, 0, 100, 1}}, {255, 0}, {0, 0});
  struct Case {
    const char* what;
    void (*change)(ShadowSubject&, Model&);
  };
  const Case cases[] = {
      {"no cast flag", [](ShadowSubject& s, Model&) { s.flags = 0; }},
      {"no ground", [](ShadowSubject& s, Model&) { s.on_ground = 0; }},
      {"hidden model", [](ShadowSubject&, Model& m) { m.flags = 0x1; }},
      {"model flag 8", [](ShadowSubject&, Model& m) { m.flags = 0x8; }},
      {"no model", [](ShadowSubject& s, Model&) { s.model = nullptr; }},
      {"shadows off", [](ShadowSubject&, Model&) { g_System.state_a = 0x10000000; }},
      {"vertical ground plane",
       [](ShadowSubject& s, Model&) {
         s.plane = Vec4{1, 0, 0, 0};
       }},
      {"area 0x802, q below 0.8",
       [](ShadowSubject& s, Model&) {
         g_AreaState.area = 0x802;
         s.plane = Vec4{0, 1.5f, 0, 0};
       }},
  };
  for (const Case& c : cases) {
    ShadowSubject s = subject;
    Model saved = *model;
    c.change(s, *model);
    const uint32_t cursor = g_System.packet_cursor;
    shadow_joints_draw(s);
    EXPECT_FALSE(linked(6)) << c.what;
    EXPECT_EQ(g_System.packet_cursor, cursor) << c.what;
    *model = saved;
    g_System.state_a = 0;
    g_AreaState.area = 0;
  }
  // In areas 0x050 and 0x500 the shadow goes to layer 11.
  g_AreaState.area = 0x500;
  shadow_joints_draw(subject);
  EXPECT_FALSE(linked(6));
  EXPECT_TRUE(linked(11));
}

// The record's step reaches the drawing only in mode 1, through the object layer's reader.
ShadowSubject g_read;
bool read_subject(const GameObject*, ShadowSubject* out) {
  *out = g_read;
  return true;
}

TEST_F(Shadow, OnlyModeOneDrawsAndNullTakesTheDefaultObject) {
  joints({{0, 0, 0, 1}, {0, 0, 100, 1}}, {255, 0}, {0, 0});
  shadow_set_subject_reader(read_subject);
  ShadowRecord* r = emu::to_ptr<ShadowRecord>(0x00203000);
  *r = ShadowRecord{};
  g_read = subject;
  g_read.records = r;
  auto* object = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(0x00204000));
  for (uint32_t mode : {kShadowOff, kShadowMesh}) {
    shadow_set_mode(r, mode);
    shadow_update(object);
    EXPECT_FALSE(linked(6)) << mode;
  }
  shadow_set_mode(r, kShadowJoints);
  shadow_record_update(r, nullptr);  // no default object yet
  EXPECT_FALSE(linked(6));
  r->default_object = 0x00204000;
  shadow_record_update(r, nullptr);
  EXPECT_TRUE(linked(6));
  ot_begin_frame(0);
  shadow_off(r);
  shadow_update(object);
  EXPECT_FALSE(linked(6));
  shadow_set_subject_reader(nullptr);
}

TEST_F(Shadow, AttachingAMeshScalesItsVerticesOnce) {
  // Two groups: one vertex, then two.
  uint32_t* m = emu::to_ptr<uint32_t>(0x00205000);
  m[0] = 2;
  m[1] = 16;
  m[2] = 48;
  float* g0 = emu::to_ptr<float>(0x00205000 + 16 + 16);
  float* g1 = emu::to_ptr<float>(0x00205000 + 48 + 16);
  emu::to_ptr<uint32_t>(0x00205000 + 16)[0] = 1;
  emu::to_ptr<uint32_t>(0x00205000 + 48)[0] = 2;
  const float a[4] = {10, 20, 30, 7}, b[8] = {1, 2, 3, 9, -40, 50, 60, 9};
  std::copy(a, a + 4, g0);
  std::copy(b, b + 8, g1);
  ShadowRecord r{};
  r.mode = kShadowJoints;
  auto* owner = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(0x00204000));
  EXPECT_EQ(shadow_attach_mesh(&r, nullptr, 0x00205000, nullptr), nullptr);
  EXPECT_EQ(r.mode, kShadowOff);  // without an owner the mesh is not attached
  EXPECT_FLOAT_EQ(g0[0], 10.0f);
  EXPECT_EQ(shadow_attach_mesh(&r, owner, 0x00205000, owner), owner);
  EXPECT_EQ(r.mode, kShadowMesh);
  EXPECT_EQ(r.mesh, 0x00205000u);
  EXPECT_EQ(r.default_object, 0x00204000u);
  EXPECT_FLOAT_EQ(g0[2], 3.0f);
  EXPECT_FLOAT_EQ(g0[3], 7.0f);  // w is left alone
  EXPECT_FLOAT_EQ(g1[4], -4.0f);
  EXPECT_FLOAT_EQ(g1[6], 6.0f);
}

}  // namespace

namespace {

// The mesh shadow record of a model: parts of group 2 move to the translucent pass.
TEST(ShadowMesh, GroupTwoPartsGoToTheTranslucentPass) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  ASSERT_TRUE(sys_static_blocks_init());
  struct Case {
    std::vector<uint8_t> groups;
    uint32_t translucent_parts;
  };
  for (const Case& c : {Case{{1, 2, 3}, 1}, Case{{1, 4}, 0}}) {
    fixture::ModelChunkSpec spec;
    spec.parts.resize(c.groups.size());
    for (size_t i = 0; i < c.groups.size(); ++i) spec.parts[i].groups = c.groups[i];
    const fixture::Bytes b = fixture::model_chunk(spec);
    std::memcpy(emu::to_ptr<uint8_t>(kModelAt + 0x10000), b.data(), b.size());
    Model* m = emu::to_ptr<Model>(kModelAt);
    *m = Model{};
    model_init(m, kModelAt + 0x10000, nullptr, kModelAt + 0x20000, 0);
    MeshShadow rec{};
    rec.enabled = 7;
    shadow_mesh_init(&rec, m, nullptr, 0);
    EXPECT_EQ(rec.strength, 1.0f);
    EXPECT_EQ(rec.model, kModelAt);
    EXPECT_EQ(rec.one, 1u);
    EXPECT_EQ(rec.enabled, 0u);
    EXPECT_EQ(rec.translucent_parts, c.translucent_parts);
    for (size_t i = 0; i < c.groups.size(); ++i)
      EXPECT_EQ((model_part(m, uint32_t(i))->flags & kPartMaskTranslucent) != 0,
                (c.groups[i] & 2) != 0)
          << i;
  }
}

}  // namespace
