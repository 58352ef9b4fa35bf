#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../emu/gs_doubles.h"
#include "base/heap.h"
#include "box_recorder.h"
#include "class/c_cloth.h"
#include "class/c_pause.h"
#include "class/c_physics_scene.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "fixtures/stage_model_builder.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/view.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kItemsAt = 0x00300000;
constexpr uint32_t kWatersAt = 0x00310000;
constexpr uint32_t kSetAt = 0x00320000;
constexpr uint32_t kChunkAt = 0x00400000;
constexpr uint32_t kSlotsAt = 0x00600000;
constexpr uint32_t kHeapAt = 0x00800000;
constexpr uint32_t kHeapBufferAt = 0x00800100;

uint8_t g_count = 0;
StageSlotTable slots() { return {emu::to_ptr<StageSlot>(kSlotsAt), &g_count}; }
HeapAllocator* test_heap() { return emu::to_ptr<HeapAllocator>(kHeapAt); }

uint32_t* w(uint32_t a) { return emu::to_ptr<uint32_t>(a); }
uint32_t addr(const void* p) { return emu::to_addr(p); }

EventClock g_clock;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    g_AreaState = AreaState{};
    ASSERT_NE(stage_scene(), nullptr);
    ASSERT_NE(view_object(), nullptr);
    scr_scene_reset();
    g_clock = EventClock{};
    static const PhysicsScene scene{nullptr, nullptr, [] { return g_clock; }, nullptr, nullptr,
                                    nullptr, nullptr};
    physics_scene_install(&scene);
  }
  void TearDown() override {
    physics_scene_install(nullptr);
    water_surface_list_set(nullptr);
    scrfx_set_heap_source(nullptr);
    stage_slots_set_source(nullptr);
  }

  // A stage model in slot 0 and a work heap of `bytes` for the set-up.
  static void stage_and_heap(uint32_t bytes) {
    g_count = 0;
    stage_slots_set_source(slots);
    fixture::ModelChunkSpec spec;
    spec.parts.resize(3);
    const fixture::Bytes b = fixture::stage_model_chunk(spec);
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), b.data(), b.size());
    ASSERT_TRUE(model_chunk_check(kChunkAt, uint32_t(b.size())));
    ASSERT_NE(scr_model_build(0, kChunkAt, 0, kChunkAt + uint32_t(b.size())), 0u);
    heap_init(test_heap(), emu::to_ptr<uint8_t>(kHeapBufferAt), bytes);
    scrfx_set_heap_source(test_heap);
  }
  // The A+D registers the chain from layer n's head sends, in order (reg, value).
  static std::vector<std::pair<uint32_t, uint64_t>> registers(uint32_t n) {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    const uint32_t stop = addr(&ot_table(0)[n + 1]);
    uint32_t a = w(addr(&ot_table(0)[n]))[1];
    for (int k = 0; k < 200 && a != stop; ++k) {
      const uint32_t* q = w(a);
      const uint32_t id = (q[0] >> 28) & 7, qwc = q[0] & 0xffff;
      if (id == 1) {
        if ((q[3] >> 24) == 0x50 && qwc > 1) {
          const uint32_t nloop = w(a + 16)[0] & 0x7fff;
          for (uint32_t i = 0; i < nloop; ++i) {
            const uint32_t* r = w(a + 32 + 16 * i);
            out.push_back({r[2], r[0] | uint64_t(r[1]) << 32});
          }
        }
        a += 16 * (qwc + 1);
      } else if (id == 2) {
        a = q[1];
      } else if (id == 5 || id == 3) {
        a += 16;  // calls and references are not followed
      } else {
        break;
      }
    }
    return out;
  }
  // The call tags' targets of the chain at layer n.
  static std::vector<uint32_t> calls(uint32_t n) {
    std::vector<uint32_t> out;
    const uint32_t stop = addr(&ot_table(0)[n + 1]);
    uint32_t a = w(addr(&ot_table(0)[n]))[1];
    for (int k = 0; k < 200 && a != stop; ++k) {
      const uint32_t* q = w(a);
      const uint32_t id = (q[0] >> 28) & 7, qwc = q[0] & 0xffff;
      if (id == 1)
        a += 16 * (qwc + 1);
      else if (id == 2)
        a = q[1];
      else if (id == 5) {
        out.push_back(q[1]);
        a += 16;
      } else if (id == 3)
        a += 16;
      else
        break;
    }
    return out;
  }
  static const TextureRecord* texture() {
    vram_init();
    vram_clut_area_define(0, 0xe70, 0x3c);
    vram_tex_area_define(8, 0x1180, 0x300, 0);
    const fixture::Bytes set = fixture::texture_set({{{4, 4}}});
    std::memcpy(emu::to_ptr<uint8_t>(kSetAt), set.data(), set.size());
    return vram_register_set(emu::to_ptr<uint8_t>(kSetAt), 8, 0x33, kVramLookUpOnly);
  }

  // Places the item types (an end item added) and hands them to the scene.
  static SceneEffectItem* items(const std::vector<uint32_t>& types) {
    auto* it = emu::to_ptr<SceneEffectItem>(kItemsAt);
    for (size_t i = 0; i <= types.size(); ++i) {
      it[i] = SceneEffectItem{};
      it[i].type = i < types.size() ? types[i] : kSceneItemEnd;
    }
    scrfx_set_stage_data(kItemsAt, stage_scene()->waters, 0);
    return it;
  }
  // One water surface of kind 1 and no second pass: a list that draws nothing but its chain.
  static void one_water() {
    auto* s = emu::to_ptr<WaterSurface>(kWatersAt);
    std::memset(static_cast<void*>(s), 0, 2 * sizeof(WaterSurface));
    s[0].kind = 1;
    scrfx_set_stage_data(stage_scene()->items, kWatersAt, 0);
  }
  // Tags from layer n's head up to the next layer's, following cnt and next tags.
  static uint32_t tags_in(uint32_t n) {
    const uint32_t stop = addr(&ot_table(0)[n + 1]);
    uint32_t a = w(addr(&ot_table(0)[n]))[1], count = 0;
    while (a != stop && count < 1000) {
      const uint32_t id = (w(a)[0] >> 28) & 7;
      ++count;
      if (id == 1)
        a += 16 * ((w(a)[0] & 0xffff) + 1);
      else if (id == 2)
        a = w(a)[1];
      else
        break;
    }
    return count;
  }
  // Whether something was linked into layer n of the current ordering table.
  static bool linked(uint32_t n) {
    return w(addr(&ot_table(0)[n]))[1] != addr(&ot_table(0)[n + 1]);
  }
};

TEST_F(SceneTest, PassQueriesAnswerByTheLastCasterItem) {
  struct Case {
    std::vector<uint32_t> types;
    uint32_t off, a, b;
  } cases[] = {
      {{1, 1}, 0, 0, 0},     {{3}, 0, 4, 0},           {{4, 5}, 0, 4, 0},  {{5, 6}, 0, 2, 0},
      {{7, 10, 2}, 0, 0, 2}, {{9, 3, 8, 11}, 0, 4, 2}, {{6, 10}, 1, 0, 0},  // cast shadows off
      {{}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    items(c.types);
    scrfx_cast_shadows_off(c.off);
    EXPECT_EQ(scrfx_pass_a_mode(), c.a) << c.types.size();
    EXPECT_EQ(scrfx_pass_b_mode(), c.b) << c.types.size();
  }
  scrfx_set_stage_data(0, 0, 0);
  EXPECT_EQ(scrfx_pass_a_mode(), 0u);
}

TEST_F(SceneTest, ResetClearsTheStageDataAndGivesAreaOfTheBuiltInList) {
  items({3, 7});
  one_water();
  scrfx_cast_shadows_off(1);
  scrfx_select_variant(0x1ff);
  EXPECT_EQ(stage_scene()->variant, 0xffu);
  stage_scene()->band = 1;
  cloth_set_wind_strength(3.0f);
  scr_scene_reset();
  StageScene* s = stage_scene();
  EXPECT_EQ(s->items, 0u);
  EXPECT_EQ(s->waters, 0u);
  EXPECT_EQ(water_surface_list(), nullptr);
  EXPECT_EQ(s->band, 0);
  EXPECT_EQ(s->cast_shadows_off, 0u);
  EXPECT_EQ(s->variant, 235u);
  EXPECT_EQ(cloth_wind_strength(), 1.0f);

  g_AreaState.area = 0x00f;
  scr_scene_reset();
  ASSERT_NE(s->items, 0u);
  const auto* it = emu::to_ptr<const SceneEffectItem>(s->items);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(it[i].type, i == 0 ? 4u : 8u);
    EXPECT_EQ(it[i].key, 1u);
    EXPECT_EQ(it[i].pos[0], 384.0f);
    EXPECT_EQ(it[i].pos[1], 768.0f);
    EXPECT_EQ(it[i].pos[2], 384.0f);
    EXPECT_EQ(it[i].fov, 1.0f);
    EXPECT_EQ(it[i].colour, 0x60808080u);
  }
  EXPECT_EQ(it[2].type, kSceneItemEnd);
  EXPECT_EQ(scrfx_pass_a_mode(), 2u);
  EXPECT_EQ(scrfx_pass_b_mode(), 2u);
}

// The screen chain is linked at layer 13 even when it holds only its end tag; nothing is drawn
// while state word C bit 0x2000000 or state word A bit 0x4 is set.
TEST_F(SceneTest, ScreenChainLinkedEvenEmptyUnlessTheSceneIsOff) {
  scrfx_draw();
  EXPECT_TRUE(linked(13));
  for (int k = 0; k < 2; ++k) {
    ot_begin_frame(0);
    sys_state_c() = k == 0 ? 0x2000000u : 0;
    state_word_a() = k == 1 ? 0x4u : 0;
    scrfx_draw();
    EXPECT_FALSE(linked(13)) << k;
  }
}

TEST_F(SceneTest, WaterLayerByAreaAndStateWords) {
  struct Case {
    uint16_t area;
    uint32_t c, a;
    int layer;  // -1: no water chain
  } cases[] = {
      {0x100, 0, 0, 10},         {0x100, 0x1000000, 0, 13}, {0x110, 0x1000000, 0, 6},
      {0x711, 0, 0x40000000, 6}, {0x711, 0, 0, 10},         {0x100, 0x20000, 0, -1},
      {0x711, 0x1000000, 0, 13},
  };
  for (const Case& c : cases) {
    scr_scene_reset();
    one_water();
    g_AreaState.area = c.area;
    sys_state_c() = c.c;
    state_word_a() = c.a;
    ot_begin_frame(0);
    scrfx_draw();
    for (int n : {6, 10}) EXPECT_EQ(linked(uint32_t(n)), n == c.layer) << c.area << " " << n;
    // Layer 13 always carries the screen chain (one tag here); the water's follows it.
    EXPECT_EQ(tags_in(13) > 1, c.layer == 13) << c.area;
  }
}

// Area 0x203 sets its first two items by the event and its frame.
TEST_F(SceneTest, Area203SwitchesItsItemsByEventAndFrame) {
  struct Case {
    bool event;
    uint8_t list, number;
    uint16_t frame;
    uint32_t first, second;
  } cases[] = {
      {false, 0, 0, 0, 1, 1},   {true, 0, 0, 2579, 3, 1}, {true, 0, 0, 2580, 3, 7},
      {true, 0, 0, 3030, 3, 7}, {true, 0, 0, 3031, 3, 1}, {true, 1, 0, 2600, 9, 9},
      {true, 0, 1, 2600, 9, 9},
  };
  g_AreaState.area = 0x203;
  for (const Case& c : cases) {
    SceneEffectItem* it = items({9, 9});
    state_word_a() = c.event ? 0x40000000u : 0;
    g_clock = EventClock{c.list, c.number, c.frame};
    scrfx_draw();
    EXPECT_EQ(it[0].type, c.first) << c.frame;
    EXPECT_EQ(it[1].type, c.second) << c.frame;
    EXPECT_EQ(it[2].type, kSceneItemEnd);
  }
  // A list of one item keeps its end item.
  SceneEffectItem* one = items({9});
  state_word_a() = 0;
  scrfx_draw();
  EXPECT_EQ(one[0].type, 9u);
  EXPECT_EQ(one[1].type, kSceneItemEnd);
}

TEST_F(SceneTest, Area001ForcesItsStateBitsEveryFrame) {
  g_AreaState.area = 0x001;
  sys_state_c() = 0x40000 | 0x1;
  scrfx_cast_shadows_off(1);
  scrfx_draw();
  EXPECT_EQ(sys_state_c(), 0x200000u | 0x1);
  EXPECT_EQ(stage_scene()->cast_shadows_off, 0u);
}

// A projected texture: the projector's packets, then TEX0, FRAME, CLAMP, the blend of its
// mode and TEST, the receivers' parts and TEST restored, at layer 10.
TEST_F(SceneTest, ProjectedTextureItemSetsItsRegisters) {
  const TextureRecord* t = texture();
  ASSERT_NE(t, nullptr);
  struct Case {
    uint32_t word;
    bool alpha;
    uint64_t alpha_value, clamp;
  } cases[] = {
      {8, true, 0x48, 5},
      {8 | 1 << 8, true, 0x44, 5},
      {8 | 2 << 8, false, 0, 5},
      // clamp u start 1, v start 2, u size 3, v size 1 (32-texel units)
      {8 | 0x1321u << 16, true, 0x48, 2 | 2 << 2 | 32 << 4 | 128 << 14 | 64ull << 24 | 96ull << 34},
  };
  for (const Case& c : cases) {
    ot_begin_frame(0);
    SceneEffectItem* it = items({2});
    it[0].texture = c.word;
    it[0].texture_id = 0x33;
    it[0].fov = 1.0f;
    it[0].pos[1] = 500.0f;
    it[0].colour = 0x80ffffff;
    scrfx_draw();
    const auto regs = registers(10);
    std::vector<std::pair<uint32_t, uint64_t>> want = {
        {0x06, vram_tex_regs(t, 0, 0)}, {0x4c, 0xff00000000080000ull}, {0x08, c.clamp}};
    if (c.alpha) want.push_back({0x42, c.alpha_value});
    want.push_back({0x47, 0x50000});
    want.push_back({0x47, 0x517fd});
    EXPECT_EQ(regs, want) << std::hex << c.word;
    EXPECT_EQ(calls(10).size(), 2u);  // the projector's two packets; no receivers
  }
}

TEST_F(SceneTest, ProjectedItemOffOrWithoutTextureDrawsNothing) {
  test::BoxRecorder boxes;
  texture();
  SceneEffectItem* it = items({2, 1});
  it[0].texture = 8;
  it[0].texture_id = 0x33;
  it[0].colour = 0x00ffffff;  // A = 0
  scrfx_draw();
  EXPECT_FALSE(linked(10));
  it[0].colour = 0x80ffffff;
  it[0].texture_id = 0x34;  // not registered
  scrfx_draw();
  EXPECT_FALSE(linked(10));
  EXPECT_EQ(boxes.reports("class\\c_scrfx", 2948), 1u);
}

// The set-up lays a receiver per stage model and the caster targets into the work heap; the
// projected item then calls the receiver's visible parts.
TEST_F(SceneTest, SetupLaysReceiversAndCasterTargetsWhenThereIsRoom) {
  stage_and_heap(0x100000);
  items({2});
  scrfx_setup();
  StageScene* s = stage_scene();
  EXPECT_EQ(s->receivers[0].enabled, 1u);
  EXPECT_EQ(s->receivers[1].enabled, 0u);  // no second stage model
  EXPECT_EQ(s->caster_room, 1);
  EXPECT_NE(s->casters.begin_a[0], 0u);
  // The rest of the block went back: the heap can give most of itself again.
  EXPECT_GT(heap_largest_free(test_heap()), 0x80000u);

  const TextureRecord* t = texture();
  ASSERT_NE(t, nullptr);
  auto* it = emu::to_ptr<SceneEffectItem>(s->items);
  it[0].texture = 8;
  it[0].texture_id = 0x33;
  it[0].fov = 1.0f;
  it[0].pos[1] = 500.0f;
  it[0].colour = 0x80ffffff;
  // A callback that draws every part untested, but the one whose stage-model twin is hidden.
  s->callback = scrfx_callback_register([](uint32_t, uint32_t, uint32_t) { return int32_t(2); });
  model_part(&scr_slot_model(0)->base, 1)->flags |= kPartHidden;
  ot_begin_frame(0);
  scrfx_draw();
  const std::vector<uint32_t> c = calls(10);
  ASSERT_EQ(c.size(), 4u);  // the projector's two packets, then parts 0 and 2
  const Model* r = &s->receivers[0].base;
  const uint32_t fb = g_System.buffer_index & 1;
  EXPECT_EQ(c[2], model_part(r, 0)->chain[fb].chain_start);
  EXPECT_EQ(c[3], model_part(r, 2)->chain[fb].chain_start);

  // Drawn, the parts run the projective-texture program, whatever the program before them was
  // (here an object model's).
  test::RecordingRenderManager render;
  g_render_manager = &render;
  const uint32_t object_program[] = {VifCode::make(VifCmd::Mpg, 12).raw};
  std::memcpy(w(kItemsAt + 0x8000), object_program, sizeof object_program);
  EmuVif1Process(kItemsAt + 0x8000, 1, 0, 0);
  sys_ot_send(0);
  g_render_manager = nullptr;
  std::vector<std::string> programs;
  for (const std::string& e : render.events)
    if (e.rfind("mscnt", 0) == 0) programs.push_back(e);
  EXPECT_EQ(programs, std::vector<std::string>(2, "mscnt 11"));
}

TEST_F(SceneTest, SetupWithoutRoomOrItemsLeavesReceiversDisabled) {
  test::BoxRecorder boxes;
  struct Case {
    uint32_t heap;
    uint16_t area;
    bool items;
    uint32_t receiver;
    uint8_t casters;
  } cases[] = {
      {0x100000, 0x100, false, 0, 1},  // no item list at set-up
      {0x100000, 0x504, true, 0, 1},   // an area without receivers
      {0x100000, 0x910, true, 1, 1},   // stage model 1 only is left out there
      {0x1000, 0x100, true, 1, 0},     // room for the receiver only
      {0x800, 0x100, true, 0, 0},      // room for neither
  };
  for (const Case& c : cases) {
    scr_scene_reset();
    g_AreaState.area = c.area;
    stage_and_heap(c.heap);
    if (c.items) items({3});
    scrfx_setup();
    EXPECT_EQ(stage_scene()->receivers[0].enabled, c.receiver) << c.heap << " " << c.area;
    EXPECT_EQ(stage_scene()->caster_room, c.casters) << c.heap << " " << c.area;
  }
  EXPECT_EQ(boxes.reports("c_scrfx", 9204), 1u);
}

// The screen chain: live drops between their begin and end packets with the display restored,
// then with the band flag the scan lines and the band.
TEST_F(SceneTest, ScreenChainCallsDropsAndScanLines) {
  g_System.resident_top = 0x01000000;
  stage_and_heap(0x100000);
  scrfx_setup();
  StageScene* s = stage_scene();
  const uint32_t b = g_System.buffer_index & 1;
  ASSERT_NE(s->screen.scan_lines[b], 0u);
  s->band = 1;
  scrfx_drops_reset();
  ot_begin_frame(0);
  scrfx_draw();
  EXPECT_EQ(calls(13), std::vector<uint32_t>{s->screen.scan_lines[b]});

  ASSERT_NE(scrfx_drop_add(100, 100, 20), nullptr);
  s->band = 0;
  ot_begin_frame(0);
  scrfx_draw();
  EXPECT_EQ(calls(13), (std::vector<uint32_t>{s->screen.drop_begin[b], s->screen.drop_end[b]}));
  const auto regs = registers(13);
  ASSERT_GE(regs.size(), 2u);
  EXPECT_EQ(regs[regs.size() - 2], (std::pair<uint32_t, uint64_t>{0x18, 0x790000007000ull}));
  EXPECT_EQ(regs.back(), (std::pair<uint32_t, uint64_t>{0x4c, 0xff00000000080000ull}));
}

// Draw mode 4: the target cleared, the mirrored matrices of the other buffer's view packet, the
// eight slots that the stage's opaque parts fill, the current buffer's matrices restored, then
// the grid drawn with the target as its texture.
TEST_F(SceneTest, MirrorPassUploadsMirroredMatricesAndDrawsTheStageIntoItsSlots) {
  g_AreaState.area = 0x00f;
  scr_scene_reset();
  stage_and_heap(0x100000);
  water_set_heap_source(test_heap);
  auto* surface = emu::to_ptr<WaterSurface>(kWatersAt);
  std::memset(static_cast<void*>(surface), 0, 2 * sizeof(WaterSurface));
  surface->kind = 1;
  surface->draw_mode = 4;
  surface->min[0] = 0, surface->min[1] = 100, surface->min[2] = 0;
  surface->max[0] = 400, surface->max[1] = 100, surface->max[2] = 400;
  surface->columns = 4;
  surface->rows = 4;
  scrfx_set_stage_data(stage_scene()->items, kWatersAt, 0);
  scrfx_setup();
  water_set_heap_source(nullptr);
  ASSERT_TRUE(water_grid_ready(surface));
  ViewObject* view = view_object();
  Vu0IdentityMatrix(view->packets[1].clip);
  Vu0IdentityMatrix(view->packets[1].world_to_screen);
  view->packets[0].clip.row[0].x = 7.0f;  // the current buffer's, restored after the slots
  Vu0ClipPlaneMatrix = Mat4{};
  ot_begin_frame(0);
  scrfx_draw();

  // The unpacks to VU1 1008 and 1012: mirrored first, then the current buffer's.
  std::vector<uint32_t> clip_uploads, slot_heads;
  const uint32_t stop = addr(&ot_table(0)[11]);
  uint32_t a = w(addr(&ot_table(0)[10]))[1];
  for (int k = 0; k < 400 && a != stop; ++k) {
    const uint32_t* q = w(a);
    const uint32_t id = (q[0] >> 28) & 7, qwc = q[0] & 0xffff;
    if (id == 1 && q[3] == 0x6c0403f0u) clip_uploads.push_back(a + 16);
    if (id == 2 && q[1] != a + 16 && slot_heads.empty() && !clip_uploads.empty())
      slot_heads.push_back(q[1]);
    if (id == 1)
      a += 16 * (qwc + 1);
    else if (id == 2 || id == 3)
      a = id == 2 ? q[1] : a + 16;
    else if (id == 5)
      a += 16;
    else
      break;
  }
  ASSERT_EQ(clip_uploads.size(), 2u);
  const auto* mirrored = emu::to_ptr<const Mat4>(clip_uploads[0]);
  EXPECT_EQ(mirrored->row[1].y, -1.0f);
  EXPECT_EQ(mirrored->row[3].y, 200.0f);  // twice the water level
  EXPECT_EQ(emu::to_ptr<const Mat4>(clip_uploads[1])->row[0].x, 7.0f);
  // A slot leads off to the stage pass: its header sends the FOGCOL/CLAMP packet first.
  ASSERT_EQ(slot_heads.size(), 1u);
  EXPECT_EQ(w(slot_heads[0])[0], 0x30000003u);
  EXPECT_EQ(w(slot_heads[0])[1], scr_slot_model(0)->base.buffer[0].header_gif);
  // The target's clear and the texture of the grid's draw.
  bool target = false, tex0 = false;
  for (const auto& r : registers(10)) {
    target |= r.first == 0x4c && r.second == 0x0a040010u;
    tex0 |= r.first == 0x06 && r.second == 0x1e0a10200ull;
  }
  EXPECT_TRUE(target);
  EXPECT_TRUE(tex0);
  const std::vector<uint32_t> c = calls(10);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back(), water_grid_packets(surface, 0).end);
}

}  // namespace
