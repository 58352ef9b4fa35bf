// Projectors: the matrices as numbers, the frustum test, the casters' field of view, the
// uploads and caster-target packets sent through the DMA channel, the VIF and the GIF, and the
// receiver models' choice of parts.
#include "game/stage/projector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "emu/gs_doubles.h"
#include "emu/memory/console_memory.h"
#include "fixtures/stage_model_builder.h"
#include "game/stage/area_state.h"
#include "game/stage/projector_gs.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kChainTte = 0x145;
constexpr uint32_t kChainAt = 0x00180000;
constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kReceiverAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00310000;

Vec4 apply(const Mat4& m, const Vec4& p) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, p);
  return out;
}

class Projector : public test::GsFixture {
 protected:
  void SetUp() override {
    GsFixture::SetUp();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    g_AreaState = AreaState{};
    Vu0ClipPlaneMatrix = Mat4{};  // every sphere inside the camera's planes
  }
  static void send(uint32_t start) {
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
    c->tadr.value = start;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, kChainTte);
  }
  // Calls each packet from a chain of its own, then ends.
  static void run(std::initializer_list<uint32_t> packets) {
    PacketBuilder b;
    PktInit(&b, emu::to_ptr<void>(kChainAt));
    for (uint32_t p : packets) stagegs::call(&b, p);
    stagegs::end(&b);
    send(kChainAt);
  }
  static float vu_float(uint32_t qw, int i) {
    float f;
    std::memcpy(&f, &EmuVu1().data[qw][i], 4);
    return f;
  }
};

// A projector straight above its target: the position moves by 1 in x, the matrix stays
// orthonormal and the target lies on the axis at its distance.
TEST_F(Projector, LookAtStraightDownIsStillAFrame) {
  Mat4 l;
  projector_look_at(l, {0, 500, 0, 1}, {0, 0, 0, 1});
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) ASSERT_TRUE(std::isfinite((&l.row[i].x)[j]));
  const Vec4 t = apply(l, {0, 0, 0, 1});
  EXPECT_NEAR(t.x, 0.0f, 1e-3);
  EXPECT_NEAR(t.y, 0.0f, 1e-3);
  EXPECT_NEAR(t.z, std::sqrt(500.0f * 500 + 1), 1e-2);
  // A point 100 along the side axis stays at depth 0 relative to the position's plane.
  const Vec4 p = apply(l, {1, 500, 100, 1});
  EXPECT_NEAR(std::fabs(p.x) + std::fabs(p.y), 100.0f, 1e-2);
  EXPECT_NEAR(p.z, 0.0f, 1e-2);
}

TEST_F(Projector, PerspectiveWithOffsetsCentresTheTexture) {
  Mat4 p;
  projector_perspective(p, 1.5707964f, 1.0f, 1.0f, 500.0f, -64.0f, -64.0f, 256.0f, 256.0f);
  EXPECT_NEAR(p.row[0].x, 1.0f, 1e-5);
  EXPECT_NEAR(p.row[2].x, 0.5f, 1e-5);
  EXPECT_NEAR(p.row[1].y, 1.0f, 1e-5);
  EXPECT_NEAR(p.row[2].y, 0.5f, 1e-5);
  EXPECT_NEAR(p.row[2].z, 500.0f / 499.0f, 1e-5);
  EXPECT_EQ(p.row[2].w, 1.0f);
  EXPECT_NEAR(p.row[3].z, -500.0f / 499.0f, 1e-5);
  EXPECT_EQ(p.row[0].y, 0.0f);
  EXPECT_EQ(p.row[3].w, 0.0f);
  // A point on the axis lands in the middle of the texture; one at the edge of the view at u 1.
  const Vec4 c = apply(p, {0, 0, 200, 1});
  EXPECT_NEAR(c.x / c.w, 0.5f, 1e-5);
  EXPECT_NEAR(c.y / c.w, 0.5f, 1e-5);
  const Vec4 e = apply(p, {200, 0, 200, 1});
  EXPECT_NEAR(e.x / e.w, 1.5f, 1e-5);
}

// The type-2 record lands in VU1 quadwords 1000-1004: a light pool straight under the projector
// maps the point below it to the texture's centre; the colour words are the item's bytes.
TEST_F(Projector, TypeTwoRecordIsUploadedAndMapsTheTargetToTheCentre) {
  cam_game_camera()->focal_length = 400.0f;
  ProjectorPass pass{};
  ASSERT_TRUE(projector_setup(&pass, {100, 600, 100, 1}, {100, 0, 100, 1}, 1.0f, 0x60403020));
  run({pass.packet[0], pass.packet[1]});
  Mat4 m;
  for (int r = 0; r < 4; ++r)
    m.row[r] = Vec4{vu_float(1000 + r, 0), vu_float(1000 + r, 1), vu_float(1000 + r, 2),
                    vu_float(1000 + r, 3)};
  const Vec4 t = apply(m, {100, 0, 100, 1});
  EXPECT_NEAR(t.x / t.w, 0.5f, 1e-3);
  EXPECT_NEAR(t.y / t.w, 0.5f, 1e-3);
  EXPECT_EQ(EmuVu1().data[1004][0], 0x20u);
  EXPECT_EQ(EmuVu1().data[1004][3], 0x60u);
  // The target is inside the frustum; a sphere far to the side is not, one across the edge is.
  EXPECT_EQ(projector_sphere_outside(pass.clip, {100, 0, 100, 10}), 0);
  EXPECT_EQ(projector_sphere_outside(pass.clip, {5000, 0, 100, 10}), 1);
  EXPECT_EQ(projector_sphere_outside(pass.clip, {5000, 0, 100, 5000}), 0);
  EXPECT_EQ(projector_sphere_outside(pass.clip, {100, 1000, 100, 10}), 1);  // behind it
}

TEST_F(Projector, CasterColourIsScaledAndTheScreenMatrixUploaded) {
  ProjectorPass pass{};
  ASSERT_TRUE(
      projector_caster_setup(&pass, {0, 800, 300, 1}, {0, 0, 0, 1}, 60.0f, 0.5f, 0x60808080));
  run({pass.packet[0], pass.packet[1]});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(EmuVu1().data[1004][i], 64u);
  EXPECT_EQ(EmuVu1().data[1004][3], 48u);
  // The caster screen matrix puts the target at the target's centre (2048, 1996).
  Mat4 s;
  for (int r = 0; r < 4; ++r)
    s.row[r] = Vec4{vu_float(1012 + r, 0), vu_float(1012 + r, 1), vu_float(1012 + r, 2),
                    vu_float(1012 + r, 3)};
  const Vec4 t = apply(s, {0, 0, 0, 1});
  EXPECT_NEAR(t.x / t.w, 2048.0f, 0.05);
  EXPECT_NEAR(t.y / t.w, 1996.0f, 0.05);
  EXPECT_EQ(projector_sphere_outside(pass.clip, {0, 0, 0, 1}), 0);
}

TEST_F(Projector, CasterFieldOfViewByClassKindAndArea) {
  struct Case {
    uint16_t area;
    uint32_t cls, kind;
    float fov;
  };
  const Case cases[] = {
      {0x100, 0, 0, 60},    {0x014, 0, 0, 90},   {0x309, 0, 0, 120}, {0x302, 1, 0, 90},
      {0x309, 2, 6, 100},   {0x100, 2, 16, 110}, {0x100, 2, 48, 96}, {0x309, 2, 7, 120},
      {0x014, 5, 206, 110}, {0x100, 5, 206, 30}, {0x100, 6, 0, 110}, {0x100, 6, 206, 30},
      {0x302, 6, 3, 90},    {0x100, 7, 6, 60},   {0x014, 3, 0, 60},
  };
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    EXPECT_EQ(projector_caster_fov(c.cls, c.kind), c.fov)
        << std::hex << c.area << " " << c.cls << " " << c.kind;
  }
}

// Begin packet A, then end packet C: the target is cleared to grey, softened, and the stage is
// drawn again reading it, with the frame buffer's view matrices in VU1 1008 and 1012.
TEST_F(Projector, CasterTargetPacketsClearSoftenAndReadBack) {
  ASSERT_NE(view_object(), nullptr);
  ViewPacket* vp = &view_object()->packets[1];
  vp->clip.row[0].x = 3.0f;
  vp->world_to_screen.row[3].y = 7.0f;
  const uint32_t views[2] = {emu::to_addr(&view_object()->packets[0]), emu::to_addr(vp)};
  CasterTargetPackets t{};
  const uint32_t end = caster_target_packets_build(&t, 0x00400004, views);
  EXPECT_GT(end, t.end_d[1]);
  EXPECT_EQ(t.begin_a[0] % 16, 0u);
  run({t.begin_a[1]});
  ASSERT_EQ(render.kicks.size(), 1u);
  ASSERT_EQ(render.kicks[0].vertices.size(), 2u);
  EXPECT_EQ(render.kicks[0].vertices[1].x, 0x8800);
  EXPECT_EQ(render.kicks[0].vertices[1].y, 0x8700);
  EXPECT_EQ(render.kicks[0].current_rgba, 0x808080u);
  EXPECT_EQ(EmuGsRegisters().scissor[0], stagegs::scissor(1, 254, 1, 222));
  EXPECT_EQ(EmuGsRegisters().test[0].raw, 0x33002u);
  run({t.begin_b[1]});
  EXPECT_EQ(EmuGsRegisters().test[0].raw, 0x33000u);

  run({t.end_c[1]});
  EXPECT_EQ(EmuGsRegisters().frame[0].raw, 0xff00000000080008ull);
  EXPECT_EQ(EmuGsRegisters().tex0[0].raw, 0x620010400ull);
  EXPECT_EQ(EmuGsRegisters().alpha[0].raw, 0x46u);
  EXPECT_EQ(vu_float(1008, 0), 3.0f);
  EXPECT_EQ(vu_float(1015, 1), 7.0f);
  run({t.end_d[0]});
  EXPECT_EQ(EmuGsRegisters().frame[0].raw, 0xff00000000080000ull);
  EXPECT_EQ(EmuGsRegisters().test[0].raw, 0x517fdu);
}

// Receivers over a three-part stage model.
class Receiver : public Projector {
 protected:
  void SetUp() override {
    Projector::SetUp();
    fixture::ModelChunkSpec spec;
    spec.parts.resize(3);
    spec.parts[2].flags = 0x800;
    const fixture::Bytes b = fixture::stage_model_chunk(spec);
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), b.data(), b.size());
    ASSERT_TRUE(model_chunk_check(kChunkAt, uint32_t(b.size())));
    twin = emu::to_ptr<Model>(0x002f0000);
    *twin = Model{};
    twin->part_count = 3;
    twin->parts = 0x002f1000;
    std::memset(emu::to_ptr<uint8_t>(twin->parts), 0, 3 * sizeof(ModelPart));
    r = emu::to_ptr<SceneReceiverModel>(kReceiverAt);
    restricted = 0;
    end = receiver_construct(r, twin, kChunkAt, nullptr, kBufferAt, &restricted);
    // Part i's sphere at x = 1000 i, radius 10.
    for (uint32_t i = 0; i < 3; ++i) {
      auto* rec = const_cast<ModelPartRecord*>(model_part_record(model_part(&r->base, i)));
      rec->centre[0] = 1000.0f * float(i);
      rec->centre[1] = rec->centre[2] = 0.0f;
      rec->radius = 10.0f;
    }
    // A pass whose frustum holds everything: every plane's value stays far below the radius.
    pass.clip = Mat4{};
    pass.clip.row[3] = Vec4{-100000, -100000, -100000, -100000};
  }
  // The parts the draw links, by their chains' starts.
  std::vector<uint32_t> drawn(const ReceiverDrawContext& ctx) {
    PacketBuilder b;
    PktInit(&b, emu::to_ptr<void>(kChainAt));
    receiver_draw(r, &b, ctx);
    PktCloseDmaTag(&b);
    std::vector<uint32_t> parts;
    for (const uint32_t* w = b.base; w < b.write; w += 4) {
      EXPECT_EQ(DmaTag{uint64_t(w[0]) | uint64_t(w[1]) << 32}.id(), DmaTagId::Call);
      for (uint32_t i = 0; i < 3; ++i)
        if (w[1] == model_part(&r->base, i)->chain[g_System.buffer_index & 1].chain_start)
          parts.push_back(i);
    }
    return parts;
  }
  static int32_t g_answer[3];
  static int32_t answer(uint32_t, uint32_t, uint32_t part) { return g_answer[part]; }

  Model* twin = nullptr;
  SceneReceiverModel* r = nullptr;
  uint32_t restricted = 0, end = 0;
  ProjectorPass pass{};
};
int32_t Receiver::g_answer[3];

TEST_F(Receiver, ConstructionBuildsAChainPerPartAndNotesTheRestriction) {
  EXPECT_EQ(r->enabled, 1u);
  EXPECT_EQ(restricted, 1u);
  EXPECT_GT(end, kBufferAt);
  for (uint32_t fb = 0; fb < 2; ++fb)
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t c = model_part(&r->base, i)->chain[fb].chain_start;
      EXPECT_GE(c, kBufferAt);
      EXPECT_LT(c, end);
      // The material reference: seven quadwords behind FLUSHE, DIRECT 4.
      const uint32_t* w = emu::to_ptr<uint32_t>(c);
      EXPECT_EQ(w[0], 0x30000007u);
      EXPECT_EQ(w[1], model_part(&r->base, i)->material);
      EXPECT_EQ(w[3], 0x50000004u);
    }
  receiver_disable(r);
  EXPECT_TRUE(drawn({&pass, 0, nullptr, 0}).empty());
}

// An area's filter tells the two stage models apart: it sees the model its receiver shadows.
TEST_F(Receiver, TheCallbackSeesTheStageModelOfItsReceiver) {
  auto second_model_only = [](uint32_t, uint32_t model, uint32_t) {
    return model == 1 ? int32_t(2) : int32_t(0);
  };
  EXPECT_TRUE(drawn({&pass, 0, second_model_only, 1, 0}).empty());
  EXPECT_EQ(drawn({&pass, 0, second_model_only, 1, 1}), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(Receiver, PartsFollowTheCallbackTheRestrictionAndBothFrustums) {
  struct Case {
    const char* what;
    int32_t answers[3];
    bool callback;
    uint32_t restricted;
    std::vector<uint32_t> parts;
  };
  const Case cases[] = {
      {"no callback, unrestricted", {0, 0, 0}, false, 0, {0, 1, 2}},
      {"no callback, restricted", {0, 0, 0}, false, 1, {2}},
      {"-1 is as without", {-1, -1, -1}, true, 1, {2}},
      {"1 overrides the restriction", {1, 0, -1}, true, 1, {0, 2}},
      {"0 skips", {0, 0, 0}, true, 0, {}},
  };
  for (const Case& c : cases) {
    std::copy(c.answers, c.answers + 3, g_answer);
    EXPECT_EQ(drawn({&pass, c.restricted, c.callback ? answer : nullptr, 1}), c.parts) << c.what;
  }
  // A projector frustum that holds only x < 500: parts 1 and 2 are culled, unless the callback
  // answers "draw untested".
  pass.clip = Mat4{};
  pass.clip.row[0].x = 1.0f;
  pass.clip.row[3] = Vec4{-500, -1000, -1000, -1000};
  EXPECT_EQ(drawn({&pass, 0, nullptr, 0}), (std::vector<uint32_t>{0}));
  g_answer[0] = g_answer[1] = 1;
  g_answer[2] = 2;
  EXPECT_EQ(drawn({&pass, 0, answer, 0}), (std::vector<uint32_t>{0, 2}));
}

TEST_F(Receiver, HiddenPartsOrHiddenTwinsAreNeverDrawn) {
  model_part(twin, 1)->flags |= kPartHidden;
  model_part(&r->base, 2)->flags |= kPartHidden;
  g_answer[0] = g_answer[1] = g_answer[2] = 2;  // "draw untested" for every part
  EXPECT_EQ(drawn({&pass, 0, answer, 0}), (std::vector<uint32_t>{0}));
  g_System.buffer_index = 1;
  EXPECT_EQ(drawn({&pass, 0, nullptr, 0}), (std::vector<uint32_t>{0}));
}

}  // namespace

namespace {

// A part chain sent as the pass sends it: the inert material reaches the GS, the part's texture
// never does, and its vertices are unpacked to VU1 for the pass's micro program.
TEST_F(Receiver, APartChainKeepsThePassTextureAndUnpacksTheVertices) {
  EmuGsRegisters().tex0[0] = GsTex0{0x1234};
  PacketBuilder b;
  PktInit(&b, emu::to_ptr<void>(kChainAt));
  PktOpenDmaCall(&b, model_part(&r->base, 0)->chain[0].chain_start, 0);
  stagegs::end(&b);
  send(kChainAt);
  EXPECT_EQ(EmuGsRegisters().prim.raw, 0x5cu);
  EXPECT_EQ(EmuGsRegisters().tex0[0].raw, 0x1234u);
  EXPECT_EQ(EmuGsRegisters().test[0].raw, 0u);  // the test value went to the argument register
  // The batch's GIF tag at VU1 0: four vertices, EOP, three registers ST, RGBAQ, XYZF2.
  EXPECT_EQ(EmuVu1().data[0][0] & 0xffff, 0x8004u);
  EXPECT_EQ(EmuVu1().data[0][2], 0x412u);
  EXPECT_NE(std::find(render.events.begin(), render.events.end(), "mscnt 0"), render.events.end());
}

}  // namespace
