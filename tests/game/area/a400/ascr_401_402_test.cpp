// Stage 4's areas 0x401 and 0x402, loaded and run as the program does: the entry, the visitor
// of flag 279, the exits by flags 305 and 458, the item-389 tests, and the light patterns over
// a stage model of a few vertices, with the game heap full as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../stage3_fixture.h"
#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "fixtures/stage_model_builder.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_400.h"
#include "game/area/ascr_light_pattern.h"
#include "game/area/ascr_stage4.h"
#include "game/event/event_controllers.h"
#include "game/flow/heap.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/object/object_manager.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_services.h"
#include "game/stage/stage_slot.h"
#include "game/state/area_modes.h"
#include "game/state/game_state.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"

namespace {

constexpr uint32_t kFlags[] = {279, 305, 458, 463, 1281, 2563, 3072, 3073, 3074, 3075, 3076};
constexpr Vec4 kPoint0{750, 225, 230, 1};  // 0x401's first pattern

class Stage4Shrine : public areatest::Stage3Area {
 protected:
  void SetUp() override {
    Stage3Area::SetUp();
    for (uint32_t f : kFlags) flag(f, false);
  }
  void TearDown() override {
    for (uint32_t f : kFlags) flag(f, false);
    for (void* p : filler_) heap_free(game_heap(), p);
    const StageSlotTable t = stage_slots();
    if (built_ && t.slots) {
      t.slots[0].model = 0;
      *t.count = 0;
    }
    game_set_mode(0);
    Stage3Area::TearDown();
  }
  void enter_area(uint16_t area, uint8_t door = 0) {
    enter(area, door);
    load();
  }
  // Slot 0 built from a colour-set chunk of these parts, as the area file would build it.
  void build_stage_model(const fixture::ModelChunkSpec& spec) {
    const fixture::Bytes b = fixture::stage_model_chunk(spec);
    const uint64_t room = b.size() + 0x40000;
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(room, 16));
    ASSERT_NE(at, nullptr);
    std::memcpy(at, b.data(), b.size());
    const uint32_t chunk = emu::to_addr(at);
    ASSERT_TRUE(model_chunk_check(chunk, uint32_t(b.size())));
    ASSERT_NE(scr_model_build(0, chunk, 0, chunk + uint32_t(b.size())), 0u);
    built_ = true;
  }
  // The area's set-up once more, now that its stage model stands.
  void set_up_again() {
    g_AreaState.step = 0;
    frame();
  }
  // Takes every block the game heap has to give.
  void fill_game_heap() {
    for (uint32_t size = 1u << 24; size >= 16;) {
      if (void* p = heap_alloc(game_heap(), size, 16))
        filler_.push_back(p);
      else
        size /= 2;
    }
  }
  static ModelPart* part(uint32_t i) { return model_part(&scr_slot_model(0)->base, i); }
  // The exit the region leads to: the first exit record there whose test passes.
  static std::pair<uint16_t, uint16_t> exit_at(uint16_t condition) {
    for (const TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get()) {
      const TriggerRecord* r = n->record.get();
      if (r && r->type == 1 && r->condition == condition && trigger_accepts(r))
        return {r->param[0], r->param[1]};
    }
    return {0, 0};
  }

  std::vector<void*> filler_;
  bool built_ = false;
};

// A strip of vertices at these (x, y, z).
fixture::ModelPartSpec part_at(uint8_t groups, std::vector<float> xyz) {
  fixture::ModelPartSpec p;
  p.groups = groups;
  p.id_class = 1;
  p.strips[0].vertices = uint16_t(xyz.size() / 3);
  p.strips[0].positions = std::move(xyz);
  return p;
}

TEST_F(Stage4Shrine, Area401EntersAtItsOneEntryAndTheVisitorWaitsWithFlag279) {
  for (bool visitor : {false, true}) {
    SCOPED_TRACE(visitor);
    flag(279, visitor);
    stage_object_set(3, 2);  // the visitor and the part it wears
    stage_object_set(4, 32);
    enter_area(0x401);
    EXPECT_EQ(player_position().x, 630.0f);
    EXPECT_EQ(player_position().y, 100.0f);
    EXPECT_EQ(player_position().z, 1650.0f);
    EXPECT_EQ(player_yaw(), 0x800);
    EXPECT_EQ(triggers().size(), 12u);
    GameObject* v = obj_find_numbered(3, 2, 0, 19);
    ASSERT_EQ(v != nullptr, visitor);
    if (!v) continue;
    EXPECT_EQ(v->position, (Vec4{473.57f, 0, 1665.25f, 1}));
    EXPECT_EQ(v->angles.y, 0);
    obj_end_class(3);
    obj_remove_marked_all();
  }
}

TEST_F(Stage4Shrine, TheExitRegionLeadsByTheStoryFlag) {
  struct Case {
    uint16_t area;
    uint32_t flag;
    bool set;
    std::pair<uint16_t, uint16_t> to;
  } cases[] = {{0x401, 305, true, {0x400, 1}},
               {0x401, 305, false, {0x410, 1}},
               {0x402, 458, true, {0x403, 0}},
               {0x402, 458, false, {0x413, 0}}};
  const uint16_t region[] = {2, 3};  // the shared region of 0x401, of 0x402
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area << " " << std::dec << c.set);
    flag(c.flag, c.set);
    enter_area(c.area);
    EXPECT_EQ(exit_at(region[c.area - 0x401]), c.to);
  }
}

TEST_F(Stage4Shrine, Area402TestsTheItemAndItsEventFlags) {
  enter_area(0x402, 3);
  EXPECT_EQ(player_position().y, 500.0f);
  EXPECT_EQ(triggers().size(), 25u);
  character(0);
  item_remove(0, 389);
  EXPECT_EQ(ascr_402_accept_item_check(), 0);
  EXPECT_EQ(ascr_402_accept_item_missing(), 1);
  item_add(0, 389, 1);
  EXPECT_EQ(ascr_402_accept_item_check(), 1);
  EXPECT_EQ(ascr_402_accept_item_missing(), 0);
  flag(2563);
  EXPECT_EQ(ascr_402_accept_item_check(), 0);
  EXPECT_EQ(ascr_402_accept_t402a(), 1);
  flag(463);
  EXPECT_EQ(ascr_402_accept_t402a(), 0);
  EXPECT_EQ(ascr_402_accept_t402b(), 0);
  flag(3076);
  EXPECT_EQ(ascr_402_accept_t402b(), 1);
  flag(458);
  EXPECT_EQ(ascr_402_accept_t402b(), 0);
  item_remove(0, 389);
}

TEST_F(Stage4Shrine, TheSceneFilterPassesPart20OfEitherModel) {
  struct Case {
    uint32_t key, model, part;
    int32_t answer;
  } cases[] = {{0, 0, 20, 1}, {0, 1, 20, 1}, {0, 0, 19, 0}, {0, 1, 1, 0}, {2, 0, 20, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ascr_401_scene_filter(c.key, c.model, c.part), c.answer)
        << c.key << " " << c.model << " " << c.part;
}

TEST_F(Stage4Shrine, TheArctangentTableAndTheAnglesRoundThePoint) {
  AscrAtanTable t;
  ascr_atan_table_fill(t);
  EXPECT_EQ(t.angle[0], 0);
  EXPECT_EQ(t.angle[128], int32_t(std::atan(0.5f) * 651.9178f));
  EXPECT_EQ(t.angle[255], 510);
  struct Case {
    float dx, dz;
    int32_t angle;
  } cases[] = {
      {0, 0, 1024},  // on the point: index 0, then the rule for |dz| <= |dx|
      {0, 10, 0},     {10, 0, 1024},    {0, -10, 2048},
      {-10, 0, 3072}, {-10, -10, 2562},  // 4096 - (2048 - (1024 - 510))
  };
  for (const Case& c : cases)
    EXPECT_EQ(ascr_light_pattern_angle(t, c.dx, c.dz), c.angle) << c.dx << " " << c.dz;
}

TEST_F(Stage4Shrine, Area401PatternCoversItsPartsOncePreparedEvenOverTheirOwnPoint) {
  enter_area(0x401);
  fixture::ModelChunkSpec spec;
  spec.parts = {part_at(0x1, {750, 225, 230, 760, 225, 230, 750, 25, 240, 740, 425, 220}),
                part_at(0x2, {750, 225, 230, 760, 225, 230, 750, 25, 240, 740, 425, 220}),
                part_at(0x4, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0})};
  spec.parts[0].id_class = 1;
  build_stage_model(spec);
  const StripDescriptor own = *model_strip(part(1), 0, 0);
  set_up_again();
  EXPECT_EQ(g_AreaState.step, 1);
  // Group 0 keeps its drawing; the others are drawn by the patterns alone.
  EXPECT_EQ(scr_vertex_block(part(0), 0), nullptr);
  EXPECT_FALSE(part(0)->flags & kPartHidden);
  for (uint32_t i : {1u, 2u}) {
    EXPECT_TRUE(part(i)->flags & kPartHidden) << i;
    EXPECT_TRUE(part(i)->flags & kPartAlphaBlend) << i;
    ASSERT_NE(scr_vertex_block(part(i), 0), nullptr) << i;
  }
  StripDescriptor* d = scr_vertex_block(part(1), 0);
  EXPECT_EQ(d->positions, own.positions);
  EXPECT_NE(d->texcoords, own.texcoords);

  g_System.frame_count = 0;
  ascr_401_level = 0x80;
  frame();
  const auto* uv = emu::to_ptr<const uint16_t>(d->texcoords);
  const auto* rgba = emu::to_ptr<const uint8_t>(d->joints_or_colours);
  const uint16_t u[] = {1024 + 4096, 1024 + 4096, 0 + 4096, 2562 + 4096};
  const uint16_t v[] = {2048, 2048, 0, 6144};
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(uv[2 * k], u[k]) << k;
    EXPECT_EQ(uv[2 * k + 1], v[k]) << k;
    EXPECT_EQ(rgba[4 * k], 8);
    EXPECT_EQ(rgba[4 * k + 2], 6);
  }
  // The phase moves the coordinates round; the chunk's own never change.
  g_System.frame_count = 10;
  frame();
  EXPECT_EQ(uv[0], uint16_t(1024 + 240 + 4096));
  const auto* chunk_uv = emu::to_ptr<const uint16_t>(own.texcoords);
  EXPECT_EQ(chunk_uv[0], 0);
  EXPECT_EQ(chunk_uv[2], 16);
}

TEST_F(Stage4Shrine, NoPatternRunsWhileAnInAreaModeRuns) {
  enter_area(0x401);
  fixture::ModelChunkSpec spec;
  spec.parts = {part_at(0x2, {760, 225, 230})};
  build_stage_model(spec);
  set_up_again();
  StripDescriptor* d = scr_vertex_block(part(0), 0);
  ASSERT_NE(d, nullptr);
  auto* uv = emu::to_ptr<uint16_t>(d->texcoords);
  uv[0] = 7;
  game_set_mode(kModePauseMenu);
  frame();
  EXPECT_EQ(uv[0], 7);
  game_set_mode(0);
  frame();
  EXPECT_NE(uv[0], 7);
}

// The in-area frame itself: area 0x400's callback, added by the script while the options screen
// holds the frame, never runs; once the screen is gone the next frame adds it anew and runs it.
TEST_F(Stage4Shrine, ACallbackAddedWhileAnInAreaModeRunsDoesNotRun) {
  enter_area(0x400);
  game_player().position.x = 7000;
  ASSERT_EQ(ascr_400_side, kAscr400NoSide);
  ASSERT_EQ(game_request_mode(kModeOptions), 1);
  options_menu_open(0);
  game_area_main();
  EXPECT_EQ(game_record().callbacks.count, 1u);
  EXPECT_EQ(ascr_400_side, kAscr400NoSide);
  game_end_mode();
  game_area_main();
  EXPECT_EQ(game_record().callbacks.count, 0u);  // run and counted down
  EXPECT_EQ(ascr_400_side, 0);
}

TEST_F(Stage4Shrine, WithTheGameHeapFullTheAreaStartsAndItsPartsKeepTheirDrawing) {
  enter_area(0x402);
  fixture::ModelChunkSpec spec;
  spec.parts = {part_at(0x2, {3278, 329, 1016, 3300, 329, 1016})};
  build_stage_model(spec);
  const uint32_t own = emu::to_addr(model_strip(part(0), 0, 0));
  fill_game_heap();
  testing::internal::CaptureStderr();
  set_up_again();
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("ascr_light_pattern"), std::string::npos);
  EXPECT_EQ(g_AreaState.step, 1);
  EXPECT_EQ(player_position().z, 2534.0f);
  EXPECT_FALSE(part(0)->flags & kPartHidden);
  EXPECT_EQ(scr_vertex_block(part(0), 0), nullptr);
  EXPECT_EQ(emu::to_addr(model_strip(part(0), 0, 1)), own);
  frame(2);  // the patterns leave the part alone
  EXPECT_EQ(emu::to_addr(model_strip(part(0), 0, 0)), own);
  EXPECT_EQ(emu::to_ptr<const uint16_t>(model_strip(part(0), 0, 0)->texcoords)[0], 0);
}

}  // namespace
