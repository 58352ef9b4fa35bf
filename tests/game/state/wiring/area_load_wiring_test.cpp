// The area load as the program runs it, after the program's own start-up: what one area leaves
// behind does not reach into the next, and the renderer's area-start fixes run at its end.
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "fixtures/stage_model_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/stage/stage_model.h"
#include "shell/app_timer.h"
#include "wiring_game.h"

namespace {

using AreaLoadWiring = wiring::WiringGame;

// Two floor triangles of collision group 0 over the first cell.
fixture::Bytes group_collision() {
  fixture::CollisionChunkSpec c;
  c.vertices = {{{0, 0, 0}}, {{500, 0, 0}}, {{0, 0, 500}}, {{500, 0, 500}}};
  c.triangles = {{.v = {0, 1, 2}, .flags = 0x10000000 | 0x2},
                 {.v = {1, 3, 2}, .flags = 0x10000000 | 0x2}};
  return fixture::collision_chunk(c);
}

TEST_F(AreaLoadWiring, AnAreaWithoutCollisionKeepsNothingOfThePreviousAreasLists) {
  write_area(0x209, {{.type = 27, .id = 0, .bytes = group_collision()},
                     {.type = 28, .id = 0, .bytes = fixture::Bytes(16)}});
  no_area_file(0x206);  // an area without a script: its frames write nothing
  start_game();
  ASSERT_EQ(g_AreaState.area, 0x209);
  CollisionWorld* w = collision_world_get();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->vertex_count, 4);
  ASSERT_EQ(w->has_groups, 1);
  // A lift that goes on moving for the rest of the test.
  CollisionGroupRequest lift{};
  lift.group = 0;
  lift.frames = 1000;
  lift.to = {100, 0, 0, 0};
  ASSERT_EQ(collision_group_move(&lift), 0);
  frame();

  change_area(0x206);
  EXPECT_EQ(w->vertex_count, 0);
  EXPECT_EQ(w->has_groups, 0);
  for (const CollisionGroupList& g : w->group_lists) EXPECT_EQ(g.count, 0u);
  for (const CollisionGroupMove& g : w->groups) EXPECT_EQ(g.frames_left, 0u);
  // The frame's own work blocks (the post-effects' buffer) come and go from the heap each frame:
  // once they have settled, the heap must hold still. The hero's weapon effects, made at New
  // Game from the game's own effect banks, rewrite their buffers every frame wherever he is:
  // they are the player's, not the area's, and are ended first.
  effect_kill_mask(~0u);
  frame();
  frame();
  const uint32_t size = game_heap_size_for(0x206);
  const auto* heap = emu::to_ptr<const uint8_t>(kWorkMemoryBase);
  const std::vector<uint8_t> before(heap, heap + size);
  frame();
  frame();
  ASSERT_EQ(game_record().state, kGameStateInArea);
  size_t changed = 0;
  for (uint32_t i = 0; i < size; ++i) changed += heap[i] != before[i];
  EXPECT_EQ(changed, 0u) << "bytes of the new area's heap written by the area frames";
}

// A stage model of three parts: one open, one blended (record flag 0x1), one whose record asks
// for flag 0x8 of its own (record flag 0x4).
fixture::Bytes three_part_stage() {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(3);
  spec.parts[1].flags = 0x1;
  spec.parts[2].flags = 0x4;
  return fixture::stage_model_chunk(spec);
}

TEST_F(AreaLoadWiring, TheAreaLoadEndsWithTheRenderersAreaStartFixes) {
  for (uint16_t area : {0x102, 0x209})
    write_area(area, {{.type = 24, .id = 0, .bytes = three_part_stage()},
                      {.type = 28, .id = 0, .bytes = fixture::Bytes(16)}});
  start_game();
  struct Case {
    uint16_t area;
    bool first_two_sided;
  };
  for (const Case c : {Case{0x102, true}, Case{0x209, false}}) {
    // The frame clock runs on the application time, which restarts with it: after a pause
    // before the change it reads no more than the change took.
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    change_area(c.area);
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(AppTimerSeconds(kAppTimerApplication), since.count() - 0.25) << std::hex << c.area;
    StageModel* m = scr_slot_model(0);
    ASSERT_NE(m, nullptr) << std::hex << c.area;
    ASSERT_EQ(m->base.part_count, 3u);
    EXPECT_EQ((model_part(&m->base, 0)->flags & 0x4) != 0, c.first_two_sided) << std::hex << c.area;
    EXPECT_FALSE(model_part(&m->base, 1)->flags & 0x4) << std::hex << c.area;
    EXPECT_FALSE(model_part(&m->base, 2)->flags & 0x4) << std::hex << c.area;
  }
}

// The joint spray emitters (family 12, kind 84) on the player, in the order they were made:
// joint, sprite size, radius and the offset's y.
struct Spray {
  uint8_t joint;
  uint16_t size;
  float radius, offset_y;
  bool operator==(const Spray&) const = default;
};
std::vector<Spray> player_sprays() {
  std::vector<Spray> out;
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id != 0x540C0000u || e->owner.get() != &game_player()) continue;
    float radius;
    std::memcpy(&radius, &e->parameters[16], sizeof radius);
    out.push_back({e->parameters[7], e->scale, radius, e->prev_position.y});
  }
  return out;
}

TEST_F(AreaLoadWiring, TheSprayAreasGiveThePlayerOfTypeZeroOrTwoThreeJointSprays) {
  start_game();
  // The plain bank's entry the sprays are made of, as the game's resident data would bring it:
  // one frame list of one looping record.
  static uint32_t* spray_data = nullptr;
  if (!spray_data) {
    spray_data = static_cast<uint32_t*>(emu::console_static_bytes(5 * 4, 16));
    const uint32_t data[5] = {0, 3, 3, 0x00010000u, 0x10010000u};
    std::memcpy(spray_data, data, sizeof data);
  }
  effect_register_data(emu::to_addr(spray_data), 0, 0, 5 * 4);
  EXPECT_TRUE(player_sprays().empty());
  struct Case {
    uint16_t area;
    uint8_t type;
    uint8_t third_joint;  // 0: no sprays
  } cases[] = {{0x800, 0, 19}, {0x80C, 0, 19}, {0x806, 2, 18}, {0x803, 0, 0}, {0x805, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area << " type " << int(c.type));
    game_player().kind = c.type;
    change_area(c.area);
    const std::vector<Spray> got = player_sprays();
    if (c.third_joint == 0) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    EXPECT_EQ(got,
              (std::vector<Spray>{
                  {12, 5, 10.0f, 12.0f}, {14, 5, 20.0f, 0.0f}, {c.third_joint, 5, 20.0f, 0.0f}}));
  }
  game_player().kind = 0;
}

}  // namespace
