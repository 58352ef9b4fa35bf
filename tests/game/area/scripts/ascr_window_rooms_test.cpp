// Stage 1's window rooms 0x100 and 0x101, loaded and run as the program does: their set-ups,
// the window-light emitters and their motes, the events' controllers and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "area_harness.h"
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage1.h"
#include "game/camera/camera.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_slot.h"
#include "game/trigger/triggers.h"

namespace {

using areatest::AreaHarness;

constexpr uint32_t kEmitter = 0xff0020, kMote = 0x01ff0020, kBrightMote = 0x01ff0220;

class WindowRooms : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    for (uint32_t f : {334u, 366u, 343u, 339u, 3181u}) flag(f, false);
    for (uint8_t entry : {0, 2}) effect_data(0x20, entry);
    character(0);
  }
  void TearDown() override {
    progress().script_status = 0;
    AreaHarness::TearDown();
  }
  void enter_room(uint16_t area, uint8_t door = 0) {
    for (uint8_t kind : {0xf2, 0x14, 0x3a}) stage_object_set(5, kind);
    enter(area, door);
    load();
  }
  static uint32_t motes_of_row(uint32_t id, uint8_t row) {
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      n += e->id == id && e->parameters[1] == row;
    return n;
  }
  EffectInstance* emitter_of_row(uint8_t row) {
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == kEmitter && e->parameters[1] == row) return e;
    return nullptr;
  }
};

TEST_F(WindowRooms, Room100HasFourteenEmittersItsSoundsAndItsDrawRange) {
  flag(334);
  enter_room(0x100);
  EXPECT_EQ(effect_count(kEmitter), 14u);
  EXPECT_EQ(emitter_of_row(1), nullptr);
  // Row 0's point lies shifted into room 0x100.
  EffectInstance* e0 = emitter_of_row(0);
  ASSERT_NE(e0, nullptr);
  EXPECT_EQ(g_EffectManager.draw_range, 3600.0f);
  EXPECT_EQ(g_AreaState.emset, 1);
  ASSERT_EQ(sounds.size(), 5u);
  EXPECT_EQ(sounds[0].position, (Vec4{4478, 857, 2810, 1}));
  EXPECT_EQ(sounds[0].range, 98000.0f);
  EXPECT_EQ(sounds[1].range, 94000.0f);
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sounds[i].param, 0x1000 + i);
    EXPECT_EQ(sounds[i].flags & 0x20u, i == 4 ? 0x20u : 0u);
  }
  frame();
  ASSERT_EQ(sounds.size(), 10u);
  EXPECT_EQ(sounds[9].flags & ~1u, 4u);  // 1: the sound layer's unplaced mark
  // The same row in room 0x101 starts the shift away.
  const Vec4 at100 = e0->position;
  enter_room(0x101);
  EffectInstance* e0b = emitter_of_row(0);
  ASSERT_NE(e0b, nullptr);
  EXPECT_NEAR(at100.x - e0b->position.x, 2308.6f, 0.01f);
  EXPECT_NEAR(at100.y - e0b->position.y, 354.7f, 0.01f);
  EXPECT_NEAR(at100.z - e0b->position.z, -554.2f, 0.01f);
  EXPECT_EQ(effect_count(kEmitter), 15u);
}

// The room's placed effects make the load pre-roll them: every emitter has made its motes and
// every mote has set itself up before the room is first shown.
TEST_F(WindowRooms, AnEmitterMakesItsRowsMotesOnceInsideItsBeam) {
  enter_room(0x101);
  EffectInstance* e = emitter_of_row(8);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->parameters[0], 8);
  EXPECT_EQ(e->parameters[2], 3);
  EXPECT_EQ(motes_of_row(kMote, 8), 28u);
  EXPECT_EQ(motes_of_row(kBrightMote, 8), 1u);
  ascr_window_light_update(e);
  frame();
  EXPECT_EQ(motes_of_row(kMote, 8) + motes_of_row(kBrightMote, 8), 29u);
  // Every mote lies within the beam's box, lifted by 10 to 12.
  const Vec4 s = e->position, a = e->velocity, b = e->acceleration;
  for (EffectInstance* m = g_EffectManager.active_head.get(); m; m = m->next.get()) {
    if ((m->id != kMote && m->id != kBrightMote) || m->parameters[1] != 8) continue;
    const float fb = (m->position.x - s.x) / b.x;
    const float fa = (m->position.z - s.z) / a.z;
    EXPECT_GE(fb, 0.0f);
    EXPECT_LE(fb, 1.0f);
    EXPECT_GE(fa, 0.0f);
    EXPECT_LE(fa, 1.0f);
    const float lift = m->position.y - (s.y + fa * a.y);
    EXPECT_GE(lift, 9.999f);
    EXPECT_LE(lift, 12.001f);
  }
}

TEST_F(WindowRooms, AMoteSetsItselfUpOnceByItsType) {
  enter_room(0x101);
  // The pre-roll has set up the load's motes: the test makes its own emitters, unrun.
  effect_end_category(1);
  ascr_window_lights_spawn(false);
  EffectInstance* e = emitter_of_row(11);  // group 4, counts 2 0 1 0 1 0
  ASSERT_NE(e, nullptr);
  ascr_window_light_update(e);
  ASSERT_EQ(motes_of_row(kMote, 11) + motes_of_row(kBrightMote, 11), 4u);
  for (EffectInstance* m = g_EffectManager.active_head.get(); m; m = m->next.get()) {
    if ((m->id != kMote && m->id != kBrightMote) || m->parameters[1] != 11) continue;
    ascr_window_light_update(m);
    const uint8_t type = m->parameters[4], child = m->parameters[5];
    SCOPED_TRACE(int(type));
    const bool bright = type >= 4;
    EXPECT_EQ(m->id, bright ? kBrightMote : kMote);
    EXPECT_EQ(m->flags, 7);
    EXPECT_EQ(m->depth_bias, -30);
    EXPECT_EQ(m->colour & 0xffffff, 0x7f7f87u);
    const uint32_t alpha = m->colour >> 24;
    EXPECT_EQ(alpha & ~7u, bright ? 0x48u : 0x30u);
    EXPECT_EQ(m->scale & ~0x3fu, bright ? 0x280u : 0x200u);
    EXPECT_EQ(m->rotation, bright ? 11 & 1 : child & 1);
    EXPECT_EQ(m->state[0], 1);
    const uint16_t scale = m->scale;
    ascr_window_light_update(m);
    EXPECT_EQ(m->scale, scale);
  }
}

TEST_F(WindowRooms, Room101WithBothChestFlagsPlacesOnlyTheOpenedChest) {
  flag(334);
  flag(366);
  character(1);
  stage_object_set(5, 0x1e);
  enter_room(0x101);
  const auto rows = objects();
  const auto keys = object_keys();
  uint32_t chests = 0, hooks = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind == 0x1e) ++hooks;
    if (rows[i].kind == 0x14 && rows[i].position.x == 650.0f) {
      ++chests;
      EXPECT_EQ(keys[i], (std::array<uint16_t, 6>{2445, 3074, 352, 1, 0, 0}));
    }
  }
  EXPECT_EQ(chests, 1u);
  EXPECT_EQ(hooks, 0u);
}

TEST_F(WindowRooms, Room101TriggersNameTheirAcceptances) {
  enter_room(0x101);
  const auto t = triggers();
  ASSERT_EQ(t.size(), 14u);
  EXPECT_EQ(t[5], (areatest::TriggerRow{0, 0, 0, 0, kAccept101E101a}));
  EXPECT_EQ(t[12], (areatest::TriggerRow{1, 0xb70, 0, 0, kAccept101ExitB70}));
  EXPECT_EQ(t[13], (areatest::TriggerRow{1, 0xb90, 0, 0, kAccept101ExitB90}));
}

// The room's save point (view 1) and its message 259 (view 2), each run by the trigger runner
// with only its own region around the player in the area's condition table: view 1 is the room's
// view record; view 2 lies past the record, so the camera stays where it was.
TEST_F(WindowRooms, Room101SavePointShowsTheRoomsViewAndViewTwoShowsNone) {
  struct Case {
    uint16_t condition;  // the trigger's region
    bool view_shown;
  } cases[] = {{3, true}, {4, false}};
  constexpr uint32_t kCount = 5;
  constexpr float kHalf = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    // The runner waits while an event, an in-area mode or a warp runs: none left by earlier tests.
    if (game_record().mode != 0) game_end_mode();
    state_word_a() = 0;
    enter_room(0x101);
    ASSERT_EQ(game_mode_idle(), 1);
    // As a load with the area file's condition chunk: the list emptied, the chunk, the room's
    // list again, bound to it.
    ASSERT_TRUE(g_MapTriggers.first);
    const uint32_t records = g_MapTriggers.first->record.addr;
    trigger_list_register(&g_MapTriggers, 0);
    auto* table = emu::console_static<TriggerCondition>(kCount);
    std::memset(table, 0, kCount * sizeof(TriggerCondition));
    const Vec4 at = player_position();
    TriggerCondition& region = table[c.condition];
    region.enabled = 1;
    region.kind = 1;
    region.height = at.y;
    const float corners[4][2] = {{at.x - kHalf, at.z - kHalf},
                                 {at.x + kHalf, at.z - kHalf},
                                 {at.x + kHalf, at.z + kHalf},
                                 {at.x - kHalf, at.z + kHalf}};
    std::memcpy(region.corners, corners, sizeof corners);
    trigger_conditions_set(&g_MapTriggers, emu::to_addr(table),
                           kCount * uint32_t(sizeof(TriggerCondition)));
    trigger_list_register(&g_MapTriggers, records);

    Camera* camera = cam_game_camera();
    ASSERT_NE(camera, nullptr);
    camera->eye = Vec4{1, 2, 3, 1};
    camera->focal_length = 224;
    EXPECT_EQ(trigger_list_run(&g_MapTriggers), 1);
    EXPECT_EQ(g_MapTriggers.view_shown, c.view_shown ? 1 : 0);
    if (c.view_shown) {
      const Camera& v = *camera;
      EXPECT_EQ((std::vector<float>{v.eye.x, v.eye.y, v.eye.z, v.focal_length}),
                (std::vector<float>{2215.28f, 630.45f, 1978.9f, 430.3f}));
      EXPECT_EQ((std::vector<int>{v.pitch, v.yaw, v.roll}), (std::vector<int>{3783, 3811, 0}));
    } else {
      EXPECT_EQ(camera->eye.x, 1);
      EXPECT_EQ(camera->focal_length, 224);
    }
    // Whatever the trigger opened ends, as the mode it asked for would end it.
    moji_msg_close(0);
    game_flag_clear(3);
    game_end_mode();
    trigger_list_register(&g_MapTriggers, 0);
    trigger_conditions_set(&g_MapTriggers, 0, 0);
  }
}

TEST_F(WindowRooms, TheWayOutTo0xB90IsCharacter1sAndClearsTheWayFlags) {
  for (uint32_t n = 1169; n <= 1182; ++n) flag(n);
  flag(3181);
  character(0);
  EXPECT_EQ(ascr_101_accept_exit_b90(), 0);
  EXPECT_TRUE(game_flag_test(1169));
  character(1);
  EXPECT_EQ(ascr_101_accept_exit_b70(), 0);
  EXPECT_EQ(ascr_101_accept_exit_b90(), 1);
  for (uint32_t n = 1169; n <= 1182; ++n) EXPECT_FALSE(game_flag_test(n)) << n;
  flag(1170);
  flag(3181, false);
  EXPECT_EQ(ascr_101_accept_exit_b90(), 0);
  EXPECT_TRUE(game_flag_test(1170));
}

// ---- E101C_EFFECT_CONTROL

std::vector<uint32_t> made(uint32_t first_id_family) {
  std::vector<uint32_t> ids;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (((e->id >> 16) & 0xff) == first_id_family) ids.push_back(e->id);
  return ids;
}

TEST_F(WindowRooms, TheEffectSequenceRunsItsFiveStepsOnTheirFrames) {
  for (uint32_t id : {0x0e1f0000u, 0x0b1f0002u, 0x151f0030u, 0x041f0030u, 0x0d1f0002u, 0x0c1f0005u})
    effect_data(uint8_t(id), uint8_t(id >> 8));
  enter_room(0x101);
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  std::vector<std::pair<uint16_t, uint8_t>> steps;
  for (uint16_t f = 0; f <= 300; ++f) {
    p.event_frame = f;
    const uint8_t before = s.step;
    E101C_EFFECT_CONTROL(&s);
    if (s.step != before) steps.push_back({f, s.step});
  }
  EXPECT_EQ(steps, (std::vector<std::pair<uint16_t, uint8_t>>{
                       {110, 1}, {140, 2}, {170, 3}, {290, 4}, {294, 5}}));
  const auto ids = made(0x1f);
  ASSERT_EQ(ids.size(), 11u);
  EXPECT_EQ(ids.front(), 0x0e1f0000u);
  EXPECT_EQ(ids.back(), 0x0c1f0005u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x041f0030u), 6);
  // The first one as set.
  EffectInstance* first = nullptr;
  EffectInstance* last = nullptr;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id == 0x0e1f0000u) first = e;
    if (e->id == 0x0c1f0005u) last = e;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->category, 2u);
  EXPECT_EQ(first->position.x, 1600.0f);
  uint16_t half;
  float f4;
  std::memcpy(&half, first->parameters + 2, 2);
  std::memcpy(&f4, first->parameters + 4, 4);
  EXPECT_EQ(half, 32);
  EXPECT_EQ(f4, 160.0f);
  EXPECT_EQ(first->parameters[17], 16);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->owner.get(), &game_player());
  std::memcpy(&half, last->parameters + 10, 2);
  EXPECT_EQ(half, 106);
}

TEST_F(WindowRooms, RefusedEffectsStillAdvanceTheSequenceOneStepAFrame) {
  for (uint32_t id : {0x0e1f0000u, 0x0b1f0002u, 0x151f0030u, 0x041f0030u, 0x0d1f0002u, 0x0c1f0005u})
    effect_data(uint8_t(id), uint8_t(id >> 8));
  enter_room(0x101);
  // A full pool: every creation is refused.
  while (effect_create(kMote, 1)) {
  }
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  for (uint16_t f = 300; f < 305; ++f) {
    p.event_frame = f;
    E101C_EFFECT_CONTROL(&s);
    EXPECT_EQ(s.step, f - 299) << f;
  }
  EXPECT_TRUE(made(0x1f).empty());
}

// ---- E101A_BREN_CONTROL

TEST_F(WindowRooms, WithoutTheCharacterTheChainIsNeitherHookedNorRetracted) {
  enter_room(0x101);
  ProgressRecord& p = progress();
  for (uint32_t& slot : p.actor_slots) slot = 0;
  ControllerState s{1, 0, 0};
  for (uint16_t f : {uint16_t(10), uint16_t(1500), uint16_t(1805)}) {
    p.event_frame = f;
    E101A_BREN_CONTROL(&s);
    EXPECT_EQ(s.word, 0) << f;
  }
  EXPECT_EQ(s.active, 1);
  // The end spawns the after-chain shield and ends the controller.
  stage_object_set(5, 0x58);
  const size_t before = objects().size();
  p.script_status = 3;
  E101A_BREN_CONTROL(&s);
  EXPECT_EQ(objects().size(), before + 1);
  EXPECT_EQ(objects().back().position.x, 1920.0f);
  EXPECT_EQ(s.active, 0);
}

TEST_F(WindowRooms, TheCharacterHangsItsChainPartAndLaterTakesThePlayersChain) {
  enter_room(0x101);
  // The character (class 3, kind 6) in slot 3 with its chain part, whose three model parts
  // are hidden.
  const areatest::EventActorWithPart bren = areatest::event_actor_with_part(3, 3, 6, 0xbc, 3);
  PartObject* part = bren.part;
  ModelPart* parts = bren.parts;
  areatest::event_actor_give_joints(bren, 18);
  ProgressRecord& p = progress();
  ControllerState s{1, 0, 0};
  p.event_frame = 9;
  E101A_BREN_CONTROL(&s);
  EXPECT_EQ(areatest::event_actor_part_bone(bren), -1);
  p.event_frame = 10;
  E101A_BREN_CONTROL(&s);
  EXPECT_EQ(part->owner.get(), bren.actor);
  EXPECT_EQ(areatest::event_actor_part_bone(bren), 17);  // in the hand
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(parts[i].flags & kPartHidden, 0u) << i;
  p.event_frame = 1500;
  E101A_BREN_CONTROL(&s);
  EXPECT_EQ(s.word, 1);
  p.event_frame = 1805;
  E101A_BREN_CONTROL(&s);
  EXPECT_EQ(s.word, 0);
  p.actor_slots[3] = 0;
}

TEST_F(WindowRooms, E101aMarksTheFirstStageModelAndWaitsForItsFlags) {
  // One stage model of two parts in the first slot.
  const StageSlotTable t = stage_slots();
  ASSERT_NE(t.slots, nullptr);
  const uint8_t saved_count = *t.count;
  const uint32_t bytes = sizeof(StageModel) + 2 * sizeof(ModelPart);
  auto* block = static_cast<uint8_t*>(emu::console_static_bytes(bytes, 16));
  std::memset(block, 0, bytes);
  auto* stage = reinterpret_cast<StageModel*>(block);
  auto* parts = reinterpret_cast<ModelPart*>(block + sizeof(StageModel));
  stage->base.part_count = 2;
  stage->base.parts = emu::to_addr(parts);
  t.slots[0].model = emu::to_addr(stage);
  *t.count = 1;
  EXPECT_EQ(ascr_101_accept_e101a(), 0);
  EXPECT_EQ(parts[0].flags, 0u);
  flag(334);
  EXPECT_EQ(ascr_101_accept_e101a(), 1);
  EXPECT_EQ(parts[0].flags, 0x40u);
  EXPECT_EQ(parts[1].flags, 0u);
  flag(343);
  EXPECT_EQ(ascr_101_accept_e101a(), 0);
  t.slots[0].model = 0;
  *t.count = saved_count;
}

// Room 0x101's beams come from the windows of its two long walls, eight on the near wall and
// seven on the far one, 180 apart and high up; each falls 560 to the floor, 90 along the wall
// and 420 into the room.
TEST_F(WindowRooms, Room101sBeamsFallFromItsWindowsIntoTheRoom) {
  enter_room(0x101);
  for (uint8_t row = 0; row < 15; ++row) {
    SCOPED_TRACE(int(row));
    const EffectInstance* e = emitter_of_row(row);
    ASSERT_NE(e, nullptr);
    const bool near = row < 8;
    const float x = 700.0f + 180.0f * (near ? row : row - 8);
    EXPECT_EQ(e->position, (Vec4{x, 980, near ? 1100.0f : 2900.0f, 1}));
    EXPECT_EQ(e->velocity, (Vec4{0, -560, near ? 420.0f : -420.0f, 0}));
    EXPECT_EQ(e->acceleration, (Vec4{90, 0, 0, 0}));
  }
}

}  // namespace
