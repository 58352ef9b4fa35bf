// The cast-shadow items: which casters draw into the caster target, between which target
// packets, and the chain run through the DMA and VIF interpreters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/gs_doubles.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "fixtures/fixtures.h"
#include "fixtures/stage_model_builder.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/scene_casters.h"
#include "game/stage/shadow.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kItemsAt = 0x00300000;
constexpr uint32_t kChunkAt = 0x00400000;
constexpr uint32_t kCastersAt = 0x00480000;  // 0x10000 a caster model
constexpr uint32_t kSlotsAt = 0x00600000;
// The allocator object sits at this address and its buffer starts 0x100 bytes behind it, so the
// object has to fit in that gap.
constexpr uint32_t kHeapAt = 0x00800000;
constexpr uint32_t kHeapBufferAt = 0x00800100;

uint32_t* w(uint32_t a) { return emu::to_ptr<uint32_t>(a); }
uint32_t addr(const void* p) { return emu::to_addr(p); }

// slots() hands this out by address, so it has static storage, and SetUp zeroes it before each
// stage model is built.
uint8_t g_count = 0;
StageSlotTable slots() { return {emu::to_ptr<StageSlot>(kSlotsAt), &g_count}; }
HeapAllocator* test_heap() { return emu::to_ptr<HeapAllocator>(kHeapAt); }

// The objects the reader double answers with: object 0 is the player.
struct Fake {
  Model* model = nullptr;
  MeshShadow shadow{1.0f, 0, 1, 0, 1};
  bool has_shadow = true;
  // The cases below show the two bits that matter here: without 0x40 the object casts nothing, and
  // 0x100 also rules it out.
  uint16_t flags = 0x42;
  uint8_t cls = 0, kind = 0, live = 1;
  // Indices into g_fakes by child slot, with -1 for an empty slot.
  int children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
// An object's index here is also its identity in the expected lists. fill() gives out addresses of
// the elements, so adding a caster, which may move them, must not happen while a SceneCaster is
// still in use.
std::vector<Fake> g_fakes;

// The flags and shadow go out as pointers into the fake itself, so what the draw writes through
// them can be checked afterwards. The last member carries the fake, from which the child lookup
// recovers it.
void fill(Fake& f, SceneCaster* c) {
  *c = SceneCaster{f.model, f.has_shadow ? &f.shadow : nullptr, &f.flags, f.cls, f.kind, f.live, 0,
                   &f};
}
// Three callbacks: the player, the walk over one class, and one child slot of an owner. An empty
// g_fakes means there is no player, so the first returns false and leaves the output untouched.
const SceneCasterReader kReader{[](SceneCaster* out) {
                                  if (g_fakes.empty()) return false;
                                  fill(g_fakes[0], out);
                                  return true;
                                },
                                [](uint32_t cls, SceneCasterVisit visit, void* user) {
                                  // Starting at 1 keeps object 0, the player, out of the class
                                  // walks whatever its class.
                                  for (size_t i = 1; i < g_fakes.size(); ++i) {
                                    // Child parts (class 4) are not in the lists walked here; class
                                    // 6 shares class 5's.
                                    const uint8_t c = g_fakes[i].cls == 6 ? 5 : g_fakes[i].cls;
                                    if (c != cls) continue;
                                    SceneCaster sc;
                                    fill(g_fakes[i], &sc);
                                    visit(sc, user);
                                  }
                                },
                                [](const SceneCaster& owner, uint32_t slot, SceneCaster* out) {
                                  // The slot is used unchecked as an index into eight entries, so
                                  // it must be below 8.
                                  const int n = static_cast<Fake*>(owner.object)->children[slot];
                                  if (n < 0) return false;
                                  fill(g_fakes[size_t(n)], out);
                                  return true;
                                }};

class SceneCasters : public test::GsFixture {
 protected:
  // The order matters: the system blocks and frame table come first, then the reader, the stage
  // model, the heap and an item list, and scrfx_setup() last, since it works from them. The
  // closing asserts stop a test early if no caster target room or no enabled receiver came out of
  // it.
  void SetUp() override {
    GsFixture::SetUp();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    EmuInitMicroProgramTags();
    sys_arena_select();
    ot_begin_frame(0);
    g_AreaState = AreaState{};
    Vu0ClipPlaneMatrix = Mat4{};  // every sphere inside the camera's planes
    ASSERT_NE(stage_scene(), nullptr);
    ASSERT_NE(view_object(), nullptr);
    scr_scene_reset();
    g_fakes.clear();
    scene_set_caster_reader(&kReader);
    // One stage model of three parts and room for its receiver and the caster targets.
    g_count = 0;
    stage_slots_set_source(slots);
    fixture::ModelChunkSpec spec;
    spec.parts.resize(3);
    const fixture::Bytes b = fixture::stage_model_chunk(spec);
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), b.data(), b.size());
    ASSERT_TRUE(model_chunk_check(kChunkAt, uint32_t(b.size())));
    ASSERT_NE(scr_model_build(0, kChunkAt, 0, kChunkAt + uint32_t(b.size())), 0u);
    heap_init(test_heap(), emu::to_ptr<uint8_t>(kHeapBufferAt), 0x100000);
    scrfx_set_heap_source(test_heap);
    items({3});
    scrfx_setup();
    ASSERT_EQ(stage_scene()->caster_room, 1);
    ASSERT_EQ(stage_scene()->receivers[0].enabled, 1u);
  }
  // These sources are registered outside the fixture and would otherwise stay in place after the
  // test, so they are taken back before the base class tears down.
  void TearDown() override {
    scene_set_caster_reader(nullptr);
    scrfx_set_heap_source(nullptr);
    stage_slots_set_source(nullptr);
    GsFixture::TearDown();
  }

  // Writes one item per type plus a closing kSceneItemEnd entry, hence the <= in the loop. The
  // list is registered by address and read when drawing, so a test may still change the returned
  // items before scrfx_draw().
  static SceneEffectItem* items(const std::vector<uint32_t>& types) {
    auto* it = emu::to_ptr<SceneEffectItem>(kItemsAt);
    for (size_t i = 0; i <= types.size(); ++i) {
      it[i] = SceneEffectItem{};
      it[i].type = i < types.size() ? types[i] : kSceneItemEnd;
      it[i].pos[1] = 800.0f;
      it[i].fov = 1000.0f;
      it[i].colour = 0x80808080;
    }
    scrfx_set_stage_data(kItemsAt, 0, 0);
    return it;
  }
  // A caster with a one-part model at (x, 0, z); its index.
  static int caster(uint8_t cls, uint8_t kind, float x = 0, float z = 0) {
    // The block is picked by the count before the push, so each caster gets its own: chunk at +0,
    // Model at +0x4000, its buffers from +0x4400. The chunk must stay below 0x4000 bytes, and 24
    // casters fit before kSlotsAt.
    const uint32_t base = kCastersAt + uint32_t(g_fakes.size()) * 0x10000;
    fixture::ModelChunkSpec spec;
    spec.parts[0].strips = {fixture::strip_spec(8)};
    const fixture::Bytes bytes = fixture::model_chunk(spec);
    std::memcpy(emu::to_ptr<uint8_t>(base), bytes.data(), bytes.size());
    Model* m = emu::to_ptr<Model>(base + 0x4000);
    *m = Model{};
    model_init(m, base, nullptr, base + 0x4400, 0);
    model_select_frame_buffer(m);
    m->root.row[3] = Vec4{x, 0, z, 1};
    Fake f;
    f.model = m;
    f.cls = cls;
    f.kind = kind;
    g_fakes.push_back(f);
    return int(g_fakes.size()) - 1;
  }
  // The call targets of layer 10's chains, following next tags and stepping over the rest.
  static std::vector<uint32_t> calls() {
    std::vector<uint32_t> out;
    // Each layer's chain leads on to the next table entry, so reaching entry 11 means layer 10 is
    // finished.
    const uint32_t stop = addr(&ot_table(0)[11]);
    uint32_t a = w(addr(&ot_table(0)[10]))[1];
    // The step limit ends the walk if a broken chain loops without reaching the stop address.
    for (int k = 0; k < 2000 && a != stop; ++k) {
      const uint32_t id = (w(a)[0] >> 28) & 7, qwc = w(a)[0] & 0xffff;
      if (id == 1) {
        // The data follows the tag inline, so a count of 2 puts the next tag 48 bytes on: the tag
        // itself and two quadwords.
        a += 16 * (qwc + 1);
      } else if (id == 2) {
        a = w(a)[1];
      } else if (id == 3 || id == 5) {
        if (id == 5) out.push_back(w(a)[1]);
        // A ref's data lies elsewhere and a call is taken to carry none inline, so the next tag is
        // directly behind. The called chain is recorded but not entered.
        a += 16;
      } else {
        ADD_FAILURE() << "tag " << id << " at " << std::hex << a;
        break;
      }
    }
    return out;
  }
  // Which casters' strips the chain calls, in order (by index into g_fakes).
  static std::vector<int> cast(const std::vector<uint32_t>& c) {
    std::vector<int> out;
    // Each caster has one part, so the address in that part's call tag for frame buffer 0
    // identifies it. Targets that match no caster, such as the target packets and receiver parts,
    // are passed over, and a caster called twice would be listed twice.
    for (uint32_t t : c)
      for (size_t i = 0; i < g_fakes.size(); ++i)
        if (t == w(model_part(g_fakes[i].model, 0)->chain[0].call_tag)[1]) out.push_back(int(i));
    return out;
  }
  static size_t count(const std::vector<uint32_t>& c, uint32_t target) {
    size_t n = 0;
    for (uint32_t t : c) n += t == target;
    return n;
  }
};

// The player's chain through the interpreters: its strips reach VU1 between the target packets,
// then the receiver's parts; nothing while its model is hidden.
TEST_F(SceneCasters, PlayerCastsItsStripsIntoTheTargetThenTheReceiversDraw) {
  caster(0, 0);
  scrfx_draw();
  const std::vector<uint32_t> c = calls();
  const CasterTargetPackets& t = stage_scene()->casters;
  EXPECT_EQ(count(c, t.begin_a[0]), 1u);
  EXPECT_EQ(count(c, t.end_c[0]), 1u);
  EXPECT_EQ(cast(c), std::vector<int>{0});
  test::Writer(kBuf).w32(0x03000288);
  EmuVif1Process(kBuf, 1, 0, 0);
  sys_ot_send(0);
  // Asserted rather than expected because captures[0] is read next.
  ASSERT_GE(render.captures.size(), 2u);
  const StripDescriptor* d = model_strip(model_part(g_fakes[0].model, 0), 0, 0);
  EXPECT_EQ(render.captures[0].at1_v3, d->positions);
  // One capture for the caster's single strip and one for each receiver part: 1 + 3 = 4 with the
  // three-part stage model.
  EXPECT_EQ(render.captures.size(), 1u + stage_scene()->receivers[0].base.part_count);

  // Restarting the frame empties the table, so calls left from the first draw cannot hide a
  // failure below.
  ot_begin_frame(0);
  g_fakes[0].model->flags |= kModelFlagHidden;
  scrfx_draw();
  // The whole layer must be empty: with no caster to draw, the target packets and the receiver's
  // parts are left out too.
  EXPECT_TRUE(calls().empty());
}

TEST_F(SceneCasters, PlayerItemsDrawOnlyForACasterInReach) {
  // Each row that is not drawn differs in one input from a row that is, so a failure points at a
  // single condition. second_kind selects which pair of target packets is expected, B and D or A
  // and C.
  const struct Case {
    const char* what;
    uint32_t type;
    float light_y;
    uint16_t flags;
    uint32_t model_flags, state_b, off;
    bool second_kind, drawn;
  } cases[] = {
      {"type 3", 3, 800, 0x42, 0, 0, 0, false, true},
      {"type 4 uses B and D", 4, 800, 0x42, 0, 0, 0, true, true},
      {"type 5 in range", 5, 800, 0x42, 0, 0, 0, false, true},
      {"type 6 in range", 6, 800, 0x42, 0, 0, 0, true, true},
      // 1000 x 1.4 = 1400; the light stands 250 above the item's point.
      {"type 5 beyond range x 1.4", 5, 1200, 0x42, 0, 0, 0, false, false},
      {"no shadow flag", 3, 800, 0x02, 0, 0, 0, false, false},
      {"own joint shadow", 3, 800, 0x142, 0, 0, 0, false, false},
      {"model not drawn", 3, 800, 0x42, 0x8, 0, 0, false, false},
      {"drawing frozen", 3, 800, 0x42, 0, 0x800, 0, false, false},
      {"cast shadows off", 3, 800, 0x42, 0, 0, 1, false, false},
  };
  caster(0, 0);
  const CasterTargetPackets& t = stage_scene()->casters;
  for (const Case& k : cases) {
    ot_begin_frame(0);
    SceneEffectItem* it = items({k.type});
    // The player stands at the origin, so for type 5 a height of 800 gives 800 + 250 = 1050,
    // within 1400, while 1200 gives 1450, beyond it.
    it[0].pos[1] = k.light_y;
    // Every input is set again for each row, so nothing carries over from the row before.
    g_fakes[0].flags = k.flags;
    g_fakes[0].model->flags = k.model_flags;
    g_System.freeze[0] = k.state_b;
    scrfx_cast_shadows_off(k.off);
    scrfx_draw();
    const std::vector<uint32_t> c = calls();
    EXPECT_EQ(!c.empty(), k.drawn) << k.what;
    if (!k.drawn) continue;
    EXPECT_EQ(count(c, k.second_kind ? t.begin_b[0] : t.begin_a[0]), 1u) << k.what;
    EXPECT_EQ(count(c, k.second_kind ? t.end_d[0] : t.end_c[0]), 1u) << k.what;
  }
}

// Object casters go class 2, 3, 5 (with 6), 1; a class is skipped by its state-word-B bit; an
// object needs an enabled record, which area 0x014 gives every object that has one.
TEST_F(SceneCasters, ObjectsCastByClassListWithTheirChildParts) {
  // The casters are created in a different order from the one expected, so the result shows the
  // class order and not the order of creation.
  caster(0, 0);                 // the player: not an object caster
  const int c1 = caster(1, 0);  // companion
  const int c5 = caster(6, 9);
  const int c2 = caster(2, 6);
  const int c3 = caster(3, 1);
  const int off = caster(2, 7);
  g_fakes[size_t(off)].shadow.enabled = 0;
  const int part = caster(4, 40);
  // The child is reached through its owner's slot 3, which is why it is expected directly after c2
  // and before the next class.
  g_fakes[size_t(c2)].children[3] = part;
  items({7});
  scrfx_draw();
  EXPECT_EQ(cast(calls()), (std::vector<int>{c2, part, c3, c5, c1}));

  ot_begin_frame(0);
  // With class 2 skipped, c2 is not visited, and its child part goes with it.
  g_System.freeze[0] = 0x400 | 0x10;  // no class 2, no child parts
  scrfx_draw();
  EXPECT_EQ(cast(calls()), (std::vector<int>{c3, c5, c1}));

  ot_begin_frame(0);
  g_System.freeze[0] = 0;
  // A child that is not live is left out although its owner still casts.
  g_fakes[size_t(part)].live = 0;
  g_fakes[size_t(off)].flags = 0x02;
  // In this area the object that was left out before now casts, despite its cleared enabled field
  // and missing 0x40 flag. It follows c2 because both are class 2 and the reader visits them in
  // index order.
  g_AreaState.area = 0x014;
  scrfx_draw();
  EXPECT_EQ(cast(calls()), (std::vector<int>{c2, off, c3, c5, c1}));
  // The draw writes both values back through the pointers fill() supplied, so the change shows in
  // the fake itself.
  EXPECT_EQ(g_fakes[size_t(off)].shadow.enabled, 1u);
  EXPECT_EQ(g_fakes[size_t(off)].flags & 0x40, 0x40);
}

}  // namespace
