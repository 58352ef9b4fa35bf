// Stage 8's areas loaded as the program loads them, for what the other suite leaves: 0x801 by
// flag 318 and its event's camera and effects, 0x803's view and triggers, 0x805 by its entry,
// 0x806's layer by camera zone, 0x807's triggers, 0x808's event set-up without the costume's
// texture, 0x80B's bloom glow fades, and 0x80C's follow set, emitter, pacing layer and skip frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "class/c_motion.h"
#include "class/c_vram.h"
#include "emu/dma/dma_channel.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage8.h"
#include "game/area_control/area_control.h"
#include "game/area_control/area_mode_view.h"
#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_data.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/loader/link_file.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"
#include "stage8_fixture.h"

namespace {

using areatest::ObjectRow;
using areatest::TriggerRow;

// Ids of the family-3 sprites the areas place (kind 16) and their events make (kind 32), and of
// the children the follow sets make (family 0xff; kind 0 sprite, 1 emitter, 2 quad).
constexpr uint32_t kPlacedSprite = 0x10030004, kEventSprite = 0x20030004;
constexpr uint32_t kFollower = 0x03ff0000;
constexpr uint32_t kFollowSprite = 0x00ff0004, kFollowEmitter = 0x01ff0004;
constexpr uint32_t kFollowQuad = 0x02ff0004;

class Stage8Rooms : public areatest::Stage8 {
 protected:
  void SetUp() override {
    Stage8::SetUp();
    effect_data(0, 0);  // the follow sets' finder
  }
  void TearDown() override {
    screfc_reset();
    game_player().position = Vec4{0, 0, 0, 1};
    Stage8::TearDown();
  }
  // The area's camera data, two sets of one entry of zone value 0, bound in the load.
  void camera_data_in_load() {
    while_loading([] { camera_zone(0, 2); });
  }
  static uint32_t camera_set() {
    const CameraController& c = game_record().camera_controller;
    for (uint32_t n = 0; n < 2; ++n)
      if (c.current_set.get() == cam_data_set(c.data.get(), n)) return n;
    return ~0u;
  }
  // Each registered trigger's type and first two parameter words, in list order.
  using Head = std::array<int32_t, 3>;
  std::vector<Head> trigger_heads() const {
    std::vector<Head> out;
    for (const TriggerRow& t : triggers()) out.push_back({t.type, t.first, t.second});
    return out;
  }
  // Whether each registered trigger's acceptance test passes now, in list order.
  static std::vector<bool> accepted() {
    std::vector<bool> out;
    for (const TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get())
      if (const TriggerRecord* r = n->record.get()) out.push_back(trigger_accepts(r));
    return out;
  }
  static uint32_t live_effects() {
    uint32_t n = 0;
    for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++n;
    return n;
  }
  // Every event controller off, so that only those a case switches on run.
  static void controllers_off() {
    for (ControllerState& c : progress().controllers) c.active = 0;
  }
  static uint32_t requests_of(uint32_t id) {
    uint32_t n = 0;
    const SoundManager& m = sound_manager();
    for (uint32_t i = 0; i < m.request_count; ++i) n += m.requests[i].id == id;
    return n;
  }
};

// ---- 0x801

TEST_F(Stage8Rooms, Area801DressesTheHallByFlag318) {
  camera_data_in_load();
  while_loading([] {
    for (int32_t kind : {9, 9, 15}) ASSERT_NE(screfc_add_module(kind, 1), nullptr);
  });
  struct Case {
    bool lit;
    uint32_t placed;  // list A 127, list B 128
    float first_y;
    float range;
    uint8_t glare;  // every BLOOM GLARE module's enabled byte
    uint32_t set;
  } cases[] = {{false, 127, 760, 1000, 0, 1}, {true, 128, 780, 2000, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lit);
    flag(318, c.lit);
    enter(0x801);
    load();
    EXPECT_EQ(effect_count(kPlacedSprite), c.placed);
    const EffectInstance* first = first_effect(kPlacedSprite);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position.y, c.first_y);
    EXPECT_EQ(g_EffectManager.draw_range, c.range);
    uint32_t glares = 0;
    for (ScreenEffectModule* m = screfc_find_module(9, nullptr); m;
         m = screfc_find_module(9, m), ++glares)
      EXPECT_EQ(m->enable, c.glare);
    EXPECT_EQ(glares, 2u);
    EXPECT_EQ(screfc_find_module(15, nullptr)->enable, 1);
    EXPECT_EQ(camera_set(), c.set);
  }
}

TEST_F(Stage8Rooms, T801aCutsOnceAndPlaysItsEffectsOneStepACall) {
  enter(0x801);
  load();
  in_event(1, 0, 1);
  run_controller(0, 1, 1);
  const Camera* cam = cam_game_camera();
  EXPECT_EQ(cam->eye, (Vec4{5483.28f, 846.26f, 3463.97f, 1.0f}));
  EXPECT_EQ(cam->target, (Vec4{5763.1f, 941.28f, 3781.39f, 1.0f}));
  EXPECT_EQ(cam->focal_length, 532.3f);
  EXPECT_EQ(cam->mode, 0);
  cam_game_camera()->eye.x = 0;
  run_controller(0, 2, 2);
  run_controller(0, 3, 3);  // switched on again, still once only
  EXPECT_EQ(cam->eye.x, 5483.28f);

  struct Case {
    uint16_t frame;
    uint32_t made;  // event sprites after the frame
  } cases[] = {{35, 0}, {36, 1}, {53, 1}, {54, 2}, {85, 2}, {86, 3}, {119, 3}, {120, 7}, {400, 7}};
  evop_controller_on(1);
  for (const Case& c : cases) {
    in_event(1, 0, c.frame);
    controllers_run();
    EXPECT_EQ(effect_count(kEventSprite), c.made) << c.frame;
  }
  // Skipped: the frame is past every step, and each call takes only the step it stands on.
  const uint32_t before = effect_count(kEventSprite);
  evop_controller_on(1);
  for (uint32_t made : {1u, 2u, 3u, 7u, 7u}) {
    in_event(1, 0, 900, 3);
    controllers_run();
    EXPECT_EQ(effect_count(kEventSprite) - before, made);
  }
}

// ---- 0x803 and 0x807

TEST_F(Stage8Rooms, Area803SetsItsViewAndTriggers) {
  area_mode_view_set(0);
  enter(0x803);
  load();
  const TriggerView* v = area_mode_view();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::vector<float>(v->eye, v->eye + 3), (std::vector<float>{854.5f, 255.15f, 746.03f}));
  EXPECT_EQ(v->pitch, 0);
  EXPECT_EQ(v->yaw, 1024);
  EXPECT_EQ(v->roll, 0);
  EXPECT_EQ(v->focal, 430.3f);
  // Exits to 0x802 doors 1 and 2, the pick-up of item 2344, two fade-outs, message 1, and the
  // slot records.
  EXPECT_EQ(trigger_heads(), (std::vector<Head>{{1, 0x802, 1},
                                                {1, 0x802, 2},
                                                {3, 2344, 0},
                                                {11, 0, 0},
                                                {11, 1, 0},
                                                {2, 1, 0},
                                                {13, 0, 0},
                                                {13, 1, 0},
                                                {13, 0, 0},
                                                {13, 1, 0}}));
  // The fade-outs wait for flag 1240.
  for (bool set : {false, true}) {
    flag(1240, set);
    const std::vector<bool> a = accepted();
    EXPECT_EQ(a[3], set);
    EXPECT_EQ(a[4], set);
    EXPECT_TRUE(a[0] && a[2] && a[5]);
  }
  flag(1240, false);
}

TEST_F(Stage8Rooms, Area807OpensTowards809WithFlag2588) {
  camera_data_in_load();
  for (bool lit : {false, true}) {
    SCOPED_TRACE(lit);
    flag(318, lit);
    enter(0x807);
    load();
    EXPECT_EQ(camera_set(), lit ? 0u : 1u);
  }
  EXPECT_EQ(trigger_heads(), (std::vector<Head>{{1, 0x808, 0},
                                                {1, 0x806, 1},
                                                {1, 0x809, 0},
                                                {2, 0, 0},
                                                {2, 1, 0},
                                                {8, 0, 417},
                                                {13, 0, 0},
                                                {13, 1, 0},
                                                {13, 1, 0},
                                                {13, 2, 0}}));
  struct Case {
    bool open;
    uint8_t playing;
    int32_t holder;  // the character holding item 417, -1 none
    bool exit, message, item_check;
  } cases[] = {
      {false, 0, -1, false, true, false}, {false, 0, 0, false, true, true},
      {false, 2, 0, false, true, false},  // only while character 0 is played
      {false, 0, 2, false, true, false},  // and holds it himself
      {true, 0, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << int(c.playing) << c.holder);
    flag(2588, c.open);
    character(c.playing);
    item_remove(0, 417);
    item_remove(2, 417);
    if (c.holder >= 0) item_add(c.holder, 417, 1);
    sound_manager().request_count = 0;
    const std::vector<bool> a = accepted();
    EXPECT_EQ(a[2], c.exit);
    EXPECT_EQ(a[3], c.message);
    EXPECT_EQ(a[4], c.message);
    EXPECT_EQ(a[5], c.item_check);
    EXPECT_EQ(requests_of(0x6080f), c.message ? 2u : 0u);  // each message's test plays it
  }
  item_remove(0, 417);
  item_remove(2, 417);
}

// ---- 0x805

TEST_F(Stage8Rooms, Area805BuildsTheEndOfItsEntry) {
  stage_object_set(5, 159);
  struct Case {
    uint8_t entry;
    Vec4 object, sound;
    uint8_t layer;  // after a frame in camera zone 1; 0x55 untouched
    float range;
  } cases[] = {
      {0, {2518, 2377, 2500, 1}, {2520, 2811, 2557, 1}, 0xfd, 0},
      {1, {4068, 2377, 19410, 1}, {4050, 2811, 19600, 1}, 0x55, 800},
      {3, {2518, 2377, 2500, 1}, {2520, 2811, 2557, 1}, 0xfd, 0},
  };
  while_loading([] { g_EffectManager.draw_range = 0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.entry));
    enter(0x805, c.entry);
    load();
    EXPECT_EQ(objects(), (std::vector<ObjectRow>{{5, 159, 0, 0, c.object}}));
    const areatest::SoundRow* placed = nullptr;
    for (const areatest::SoundRow& s : sounds)
      if (s.id == 0x1906080f) placed = &s;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->param, 0x8051u);
    EXPECT_EQ(placed->position, c.sound);
    EXPECT_EQ(placed->flags, 0u);
    EXPECT_EQ(placed->range, 98000.0f);
    EXPECT_EQ(g_EffectManager.draw_range, c.range);
    EXPECT_EQ(effect_count(kFollowSprite), 2u);  // the end's object found in the load
    camera_zone(1);
    g_EffectManager.layer_switch = 0x55;
    frame();
    EXPECT_EQ(g_EffectManager.layer_switch, c.layer);
  }
}

// The load's warm-up steps already let the area's own finder make its pair; a finder made while
// the object is away keeps trying.
TEST_F(Stage8Rooms, Area805FollowersWaitForTheirObject) {
  stage_object_set(5, 159);
  enter(0x805, 1);
  load();
  GameObject* owner = obj_find_numbered(5, 159, 0, 0);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(effect_count(kFollower), 0u);
  ASSERT_EQ(effect_count(kFollowSprite), 2u);
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != kFollowSprite) continue;
    EXPECT_EQ(e->owner.get(), owner);
    EXPECT_EQ(e->velocity, (Vec4{-20.5f, 177, 269.5f, 1.0f}));
    EXPECT_EQ(e->category, 0x100001u);
  }
  owner->flags |= kObjTakenAway;
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_EQ(effect_count(kFollowSprite), 0u);
  owner->flags &= uint16_t(~kObjTakenAway);

  owner->number = 1;  // not the one the finder looks for
  EffectInstance* finder = effect_create(kFollower, 0x100001);
  ASSERT_NE(finder, nullptr);
  finder->update = effect_routine_id(ascr_805_follow_update);
  for (int f = 0; f < 3; ++f) {
    effect_update_all(0);
    EXPECT_EQ(effect_count(kFollower), 1u) << f;
    EXPECT_EQ(effect_count(kFollowSprite), 0u) << f;
  }
  owner->number = 0;
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_EQ(effect_count(kFollower), 0u);
  EXPECT_EQ(effect_count(kFollowSprite), 2u);
}

TEST_F(Stage8Rooms, Area805ShowsTheGroupsOfThePlayersEnd) {
  stage_models();
  enter(0x805, 1);
  load();
  struct Case {
    float z;
    bool group1, group2;
  } cases[] = {{3999, false, true}, {4000, true, false}, {19000, true, false}, {0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    game_player().position.z = c.z;
    frame();
    run_callbacks();
    expect_groups(c.group1, c.group2);
  }
}

// ---- 0x806

TEST_F(Stage8Rooms, Area806SwitchesTheLayerOnAZoneChange) {
  enter(0x806);
  load();
  camera_zone(0);
  struct Case {
    uint8_t zone;
    uint8_t layer;  // 0x55: not switched
  } cases[] = {{0, 0xfe}, {0, 0x55}, {1, 0xfd}, {1, 0x55}, {2, 0x55}, {1, 0xfd}, {0, 0xfe}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.zone));
    zone_value(c.zone);
    g_EffectManager.layer_switch = 0x55;
    frame();
    EXPECT_EQ(g_EffectManager.layer_switch, c.layer);
  }
}

// ---- 0x808

TEST_F(Stage8Rooms, Area808RequestsThePlayerFileWithoutTheCostumesTexture) {
  flag(316);  // after 'E' event 0, before event 1 and the lit hall: both model requests
  ASSERT_EQ(vram_find_texture(1, 0x1c03), nullptr);
  constexpr uint32_t kEarlier = 0x00123450;
  g_Resource.costume_object = kEarlier;
  enter(0x808);
  load();  // the set-up's waits for the loader end
  EXPECT_EQ(g_Resource.costume_object, 0u);
  EXPECT_EQ(progress().mask_a, 0x6u);
  // The costume chunk of that file then finds no texture to change: nothing is sent to the GS.
  const fixture::Bytes set = fixture::texture_set({{{7, 7, 19, 0, 1}}});
  auto* at = static_cast<uint8_t*>(emu::console_static_bytes(uint32_t(set.size()), 16));
  ASSERT_NE(at, nullptr);
  std::memcpy(at, set.data(), set.size());
  ResourceChunkHeader h{};
  h.type = 144;
  h.id[0] = 28;
  h.size = uint32_t(set.size());
  EmuDmaChannel* gif = EmuGetDmaChannel(kEmuDmaGif);
  const uint32_t madr = gif->madr.value;
  res_register_chunk(emu::to_addr(at), &h, 4);
  EXPECT_EQ(gif->madr.value, madr);
  EXPECT_EQ(triggers().size(), 12u);
}

// ---- 0x80B

TEST_F(Stage8Rooms, Area80bFadesTheBloomGlow) {
  enter(0x80b);
  load();
  ScreenEffectModule* glow = screfc_add_module(15, 1);
  ASSERT_NE(glow, nullptr);
  constexpr uint32_t kColour = 0x00a1b2c3;
  struct Case {
    uint32_t controller;
    uint16_t frame;
    uint8_t alpha, step;
  } cases[] = {
      {0, 1, 0, 1},     {0, 2759, 0, 1},  {0, 2760, 0, 1}, {0, 2830, 16, 1},
      {0, 2899, 31, 1}, {0, 2900, 32, 2}, {1, 1, 32, 1},   {1, 3534, 32, 1},
      {1, 3535, 32, 1}, {1, 3600, 13, 1}, {1, 3649, 0, 1}, {1, 3650, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.controller << " " << c.frame);
    controllers_off();
    glow->put<uint32_t>(16, 0x77000000u | kColour);
    in_event(0, 1, 1);
    run_controller(c.controller, 1, c.frame);
    EXPECT_EQ(glow->at<uint32_t>(16), uint32_t(c.alpha) << 24 | kColour);
    EXPECT_EQ(progress().controllers[c.controller].step, c.step);
  }
  // Skipped: the alpha the fade ends on, nothing else.
  for (uint32_t n : {0u, 1u}) {
    glow->put<uint32_t>(16, 0x77000000u | kColour);
    in_event(0, 1, 10, 3);
    controllers_off();
    evop_controller_on(n);
    controllers_run();
    EXPECT_EQ(glow->at<uint32_t>(16) >> 24, n == 0 ? 32u : 0u);
    EXPECT_EQ(progress().controllers[n].step, 0);
  }
}

TEST_F(Stage8Rooms, Area80bFadesWithoutABloomGlowChangeNothing) {
  enter(0x80b);
  load();
  ASSERT_EQ(screfc_find_module(15, nullptr), nullptr);
  for (uint32_t n : {0u, 1u}) {
    controllers_off();
    in_event(0, 1, 1);
    run_controller(n, 1, 3700);
    EXPECT_EQ(progress().controllers[n].step, 1) << n;
  }
  // A glow that comes before the fade out is left as it stands until the fade's first frame.
  controllers_off();
  in_event(0, 1, 1);
  run_controller(1, 1, 3000);
  ScreenEffectModule* glow = screfc_add_module(15, 1);
  ASSERT_NE(glow, nullptr);
  glow->put<uint32_t>(16, 0x77000000u);
  in_event(0, 1, 3001);
  controllers_run();
  EXPECT_EQ(glow->at<uint32_t>(16) >> 24, 0x77u);
  in_event(0, 1, 3535);
  controllers_run();
  EXPECT_EQ(glow->at<uint32_t>(16) >> 24, 32u);
}

// ---- 0x80C

class Area80c : public Stage8Rooms {
 protected:
  void SetUp() override {
    Stage8Rooms::SetUp();
    stage_object_set(5, 159);
    enter(0x80c);
    load();
  }
  // The far end's object, placed as the area that owns it would place it.
  static GameObject* far_object(Vec4 at) {
    static const AreaObjectRecord kRecords[] = {{0, 5, 159, 0, 0, 1, {}, 0, 0, 0, 0}, {-1}};
    auto* records = static_cast<AreaObjectRecord*>(emu::console_static_bytes(sizeof kRecords, 16));
    std::memcpy(records, kRecords, sizeof kRecords);
    records[0].x = at.x;
    records[0].y = at.y;
    records[0].z = at.z;
    area_spawn_objects(records);
    return obj_find_numbered(5, 159, 0, 0);
  }
};

TEST_F(Area80c, FollowSetKeepsItsOffsetsFromTheReferencePoint) {
  effect_update_all(0);
  EXPECT_EQ(effect_count(kFollower), 1u);  // no object yet: it tries again
  EXPECT_EQ(effect_count(kFollowSprite), 0u);
  GameObject* owner = far_object({4000, 2400, 25000, 1});
  ASSERT_NE(owner, nullptr);
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_EQ(effect_count(kFollower), 0u);
  EXPECT_EQ(effect_count(kFollowSprite), 1u);
  EXPECT_EQ(effect_count(kFollowEmitter), 28u);
  EXPECT_EQ(effect_count(kFollowQuad), 60u);
  // The sprite is the list's first description, laid at (4100, 2400, 24950).
  EffectInstance* sprite = first_effect(kFollowSprite);
  ASSERT_NE(sprite, nullptr);
  const Vec4 offset = {4100 - 4150.9f, 2400 - 2377.9f, 24950 - 25002.6f, 0};
  EXPECT_EQ(sprite->velocity, offset);
  owner->position = Vec4{5000, 3000, 26000, 1};
  effect_update_all(0);
  EXPECT_FLOAT_EQ(sprite->position.x, 5000 + offset.x);
  EXPECT_FLOAT_EQ(sprite->position.y, 3000 + offset.y);
  EXPECT_FLOAT_EQ(sprite->position.z, 26000 + offset.z);
  owner->flags |= kObjHidden;
  effect_update_all(0);
  effect_update_all(0);
  EXPECT_EQ(effect_count(kFollowSprite) + effect_count(kFollowEmitter) + effect_count(kFollowQuad),
            0u);
  owner->flags &= uint16_t(~kObjHidden);
}

TEST_F(Area80c, EventEmitterStopsInEvent1FromFrame1050) {
  const EffectDescription* d = areatest::every_frame_emitter();
  ASSERT_NE(d, nullptr);
  struct Case {
    uint8_t kind, letter;
    uint16_t frame;
    uint32_t id;
    bool steps;
  } cases[] = {
      {0, 1, 1049, 0x00ff0004, true},  {0, 1, 1050, 0x00ff0004, false},
      {0, 1, 4000, 0x00ff0004, false}, {0, 0, 1050, 0x00ff0004, true},
      {1, 1, 1050, 0x00ff0004, true},  {0, 1, 10, 0x01ff0004, false},  // only kind 0 steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << int(c.kind) << int(c.letter) << " " << c.frame << " " << std::hex << c.id);
    EffectInstance* e = effect_create(c.id, 1);
    ASSERT_NE(e, nullptr);
    fx03_init_emitter(e, d);
    in_event(c.kind, c.letter, c.frame);
    ascr_80c_emitter_update(e);  // sets it up
    const uint32_t before = live_effects();
    for (int i = 0; i < 3; ++i) ascr_80c_emitter_update(e);
    EXPECT_EQ(live_effects() > before, c.steps);
    e->flags |= kEffectKillAfter;
    effect_update_all(0);
  }
}

// At frame 1093 the second event's set makes its two emitters, both drawn with palette 0.
TEST_F(Area80c, TheSecondEventsSetMakesItsTwoEmittersAtFrame1093) {
  effect_data(4, 0);
  enter(0x80c);
  load();
  auto live = [] {
    std::vector<const EffectInstance*> v;
    for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      v.push_back(e);
    return v;
  };
  ControllerState s{1, 1, 0};
  progress().event_frame = 1092;
  EFFECT_SET_E80CB(&s);
  const std::vector<const EffectInstance*> before = live();
  progress().event_frame = 1093;
  EFFECT_SET_E80CB(&s);
  std::vector<const EffectInstance*> made;
  for (const EffectInstance* e : live())
    if (std::find(before.begin(), before.end(), e) == before.end()) made.push_back(e);
  ASSERT_EQ(made.size(), 2u);
  for (const EffectInstance* e : made) EXPECT_EQ(e->palette, 0);
  EXPECT_EQ(s.step, 2);
}

TEST_F(Area80c, LayerFollowsTheStreamedAudioPacing) {
  struct Case {
    bool paced;
    uint8_t layer;  // 0x55: not switched
  } cases[] = {{true, 0xfd}, {true, 0x55}, {false, 0}, {false, 0x55}, {true, 0xfd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paced);
    event_runs(c.paced);
    g_EffectManager.layer_switch = 0x55;
    frame();
    EXPECT_EQ(g_EffectManager.layer_switch, c.layer);
  }
}

TEST_F(Area80c, SkippedE80caRestartsTheActorsAndMakesNoEffect) {
  auto* motion =
      static_cast<MotionController*>(emu::console_static_bytes(sizeof(MotionController), 16));
  ASSERT_NE(motion, nullptr);
  motion_base_init(motion);
  GameObject* walker = areatest::event_actor_with_part(0, 2, 4, 0, 1).actor;
  GameObject* stone = areatest::event_actor_with_part(1, 5, 159, 0, 1).actor;
  walker->motion_links.motion = motion;
  walker->motion_links.motion_current = nullptr;
  stone->motion_links.motion = motion;
  stone->motion_links.motion_current = motion;
  g_EffectManager.layer_switch = 0x55;
  const uint32_t before = live_effects();
  in_event(0, 0, 4000, 3);
  evop_controller_on(0);
  controllers_run();
  EXPECT_EQ(walker->motion_links.motion_current.get(), motion);
  EXPECT_EQ(stone->motion_links.motion_current.get(), nullptr);
  EXPECT_EQ(g_EffectManager.layer_switch, 0);
  EXPECT_EQ(live_effects(), before);
  EXPECT_EQ(progress().controllers[0].step, 0);
  // Run instead: the emitter and layer 2 in the first call, d0 from 3567, layer 0xFD from 3958.
  in_event(0, 0, 1);
  evop_controller_on(0);
  controllers_run();
  EXPECT_EQ(g_EffectManager.layer_switch, 2);
  EXPECT_EQ(effect_count(0x00ff0004), 1u);
  for (uint32_t f = 2; f <= 3958; ++f) {
    in_event(0, 0, uint16_t(f));
    controllers_run();
    if (f == 3566) EXPECT_EQ(effect_count(kEventSprite), 0u);
    if (f == 3567) {
      ASSERT_EQ(effect_count(kEventSprite), 1u);
      EXPECT_EQ(first_effect(kEventSprite)->position, (Vec4{4168, 2550, 24429, 1.0f}));
    }
    if (f == 3957) EXPECT_EQ(g_EffectManager.layer_switch, 2);
  }
  EXPECT_EQ(g_EffectManager.layer_switch, 0xfd);
}

// Entered by the lower doors the placed sound starts again once, on the first frame no event
// holds it; by the upper doors it is only kept.
TEST_F(Stage8Rooms, Area805StartsItsPlacedSoundAgainOnceByTheLowerDoors) {
  stage_object_set(5, 159);
  struct Case {
    uint8_t entry;
    std::vector<uint32_t> starts;  // the frames of the placed sound's starts
  } cases[] = {{0, {0}}, {1, {0}}, {2, {0, 1}}, {3, {0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.entry));
    enter(0x805, c.entry);
    load();
    frame(3);
    std::vector<uint32_t> starts;
    for (const areatest::SoundRow& s : sounds)
      if (s.id == 0x1906080f && s.flags == 0) starts.push_back(s.frame);
    EXPECT_EQ(starts, c.starts);
  }
}

TEST_F(Stage8Rooms, Area807PlacesThePlayerByItsEntry) {
  struct Case {
    uint8_t entry;
    Vec4 at;
    uint16_t yaw;
  } cases[] = {
      {0, {1720, 210, 640, 1}, 0}, {1, {800, 210, 1300, 1}, 1024}, {2, {1200, 210, 1820, 1}, 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.entry));
    enter(0x807, c.entry);
    load();
    EXPECT_EQ(player_position(), c.at);
    EXPECT_EQ(player_yaw(), c.yaw);
  }
}

// Of 0x803's records only the two fade-outs have a test of their own: the exits, the pick-up, the
// message and the slot records pass whatever the flags.
TEST_F(Stage8Rooms, Area803sOtherRecordsPassWithoutATest) {
  enter(0x803);
  load();
  for (bool set : {false, true}) {
    flag(1240, set);
    const std::vector<bool> a = accepted();
    ASSERT_EQ(a.size(), 10u);
    for (size_t i = 0; i < a.size(); ++i)
      if (i != 3 && i != 4) EXPECT_TRUE(a[i]) << set << " record " << i;
  }
  flag(1240, false);
}

}  // namespace
