// The warp portals: one at a time in area 0xd07 and pairs elsewhere, a destination in use not
// taken twice, the warp of a player standing in a full portal with the freeze bit gone after it,
// no warp for a player in an interaction, the enemy catch, and the end in 0xd05 after its core.
#include <gtest/gtest.h>

#include "class/c_pause.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "stageobj_world.h"

namespace {

using sotest::KindCase;
using sotest::StageObjWorld;

constexpr uint32_t kWarpFreeze = 0x8000000;
constexpr uint8_t kClosing = 6;  // a closing portal no longer counts as open

class Portals : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    fade_init();
    game_record().mode = 0;
    game_player().position = Vec4{0, -5000, 0, 1};  // far from every portal
  }
  void TearDown() override {
    g_AreaState.area = 0;
    StageObjWorld::TearDown();
  }
  GameObject* spawner(uint16_t area) {
    g_AreaState.area = area;
    KindCase c;
    c.kind = 0xe6;
    c.position = Vec4{2360, 400, 4837, 1};
    return place(c);
  }
  static std::vector<GameObject*> portals() {
    std::vector<GameObject*> out;
    for (GameObject* o = obj_first(5); o; o = obj_next())
      if (o->kind == 0xe6 && o->sub == 1 && o->routine == kRoutineMain && o->state != kClosing)
        out.push_back(o);
    return out;
  }
  // Every class-5 object one frame, as the object update steps them, and the fade.
  static void frame() {
    std::vector<GameObject*> all;
    for (GameObject* o = obj_first(5); o; o = obj_next()) all.push_back(o);
    for (GameObject* o : all)
      if (obj_is_valid(o)) obj_step(o);
    obj_remove_marked_all();
    fade_draw();
  }
  // Over the frames: the most portals open at once, and how many the spawner made each time it
  // made any.
  static size_t most_alive(int frames, std::vector<size_t>* made) {
    size_t most = 0;
    for (int i = 0; i < frames; ++i) {
      frame();
      // The spawner's new portals are stepped from the next frame on.
      size_t fresh = 0;
      for (GameObject* o = obj_first(5); o; o = obj_next())
        fresh += o->kind == 0xe6 && o->sub == 1 && o->routine == kRoutineInit;
      if (fresh != 0) made->push_back(fresh);
      most = std::max(most, portals().size());
    }
    return most;
  }
};

TEST_F(Portals, OneAtATimeInD07AndPairsElsewhere) {
  struct Case {
    uint16_t area;
    size_t per_round, most;
  } cases[] = {{0xd07, 1, 1}, {0xd04, 2, 3}, {0xd08, 2, 3}};
  for (const Case& c : cases) {
    obj_manager_init();
    progress_init();
    ASSERT_NE(spawner(c.area), nullptr);
    std::vector<size_t> made;
    // A pair made while one portal of the last pair is still open makes three.
    EXPECT_LE(most_alive(1500, &made), c.most) << std::hex << c.area;
    ASSERT_GE(made.size(), 2u) << std::hex << c.area;
    for (size_t n : made) EXPECT_EQ(n, c.per_round) << std::hex << c.area;
  }
}

TEST_F(Portals, ADestinationInUseIsNotTakenTwice) {
  // Area 0xd04 lists four destinations; round after round of pairs never share one.
  GameObject* s = spawner(0xd04);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 3000; ++i) {
    frame();
    const std::vector<GameObject*> open = portals();
    for (size_t a = 0; a < open.size(); ++a)
      for (size_t b = a + 1; b < open.size(); ++b)
        ASSERT_FALSE(open[a]->position.x == open[b]->position.x &&
                     open[a]->position.z == open[b]->position.z)
            << "two portals on one destination, frame " << i;
  }
}

TEST_F(Portals, APlayerInAFullPortalIsWarpedAndTheFreezeBitGoesAfterIt) {
  GameObject* s = spawner(0xd07);
  ASSERT_NE(s, nullptr);
  std::vector<GameObject*> open;
  for (int i = 0; i < 400 && open.empty(); ++i) {
    frame();
    open = portals();
  }
  ASSERT_EQ(open.size(), 1u);
  GameObject* p = open[0];
  game_player().position = p->position;
  uint16_t warped_to = 0;
  for (int i = 0; i < 600 && warped_to == 0; ++i) {
    frame();
    if (game_record().mode == 7) warped_to = g_AreaState.next_area;
  }
  ASSERT_NE(warped_to, 0) << "the player was never sent on";
  EXPECT_TRUE(warped_to == 0xd05 || warped_to == 0xd07);
  EXPECT_EQ(pause_source(kPauseM) & kWarpFreeze, 0u);
  EXPECT_EQ(state_word_b() & kWarpFreeze, 0u);
  EXPECT_NE(game_player().position.y, p->position.y) << "placed at the arrival point";
  EXPECT_NE(game_record().flag_word & kFlagFadeWhite, 0u);
}

TEST_F(Portals, APlayerInAnInteractionIsNeverWarped) {
  GameObject* s = spawner(0xd07);
  ASSERT_NE(s, nullptr);
  std::vector<GameObject*> open;
  for (int i = 0; i < 400 && open.empty(); ++i) {
    frame();
    open = portals();
  }
  ASSERT_EQ(open.size(), 1u);
  game_player().position = open[0]->position;
  pl_block_of(&game_player())->interact_object = s;
  pl_block_of(&game_player())->interact_record = 1;
  for (int i = 0; i < 600; ++i) {
    frame();
    ASSERT_NE(game_record().mode, 7) << i;
  }
  pl_block_of(&game_player())->interact_object = {};
  pl_block_of(&game_player())->interact_record = 0;
}

TEST_F(Portals, TheGrowingPortalCatchesEnemiesAndTheCoreEndsEverything) {
  GameObject* s = spawner(0xd07);
  ASSERT_NE(s, nullptr);
  std::vector<GameObject*> open;
  for (int i = 0; i < 400 && open.empty(); ++i) {
    frame();
    open = portals();
  }
  ASSERT_EQ(open.size(), 1u);
  GameObject* near = make(2, 1);
  GameObject* far = make(2, 1);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  near->position = open[0]->position;
  far->position = Vec4{open[0]->position.x + 5000, open[0]->position.y, open[0]->position.z, 1};
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(near->portal_caught, 1);
  EXPECT_EQ(far->portal_caught, 0);

  obj_manager_init();
  game_flag_set(776);
  GameObject* d05 = spawner(0xd05);
  ASSERT_NE(d05, nullptr);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_FALSE(obj_is_valid(d05) && d05->routine == kRoutineMain);
}

TEST_F(Portals, APortalWhoseSpawnerIsGoneEnds) {
  GameObject* s = spawner(0xd08);
  ASSERT_NE(s, nullptr);
  std::vector<GameObject*> open;
  for (int i = 0; i < 2000 && open.empty(); ++i) {
    frame();
    open = portals();
  }
  ASSERT_FALSE(open.empty());
  GameObject* p = open[0];
  // The spawner's slot goes to another object of the class before the portal's next frame.
  obj_destroy(s);
  obj_remove_marked_all();
  KindCase other;
  other.kind = 0x44;
  ASSERT_NE(place(other), nullptr);
  const auto f = step(p, 1);
  EXPECT_TRUE(!f[0].alive || f[0].routine != kRoutineMain);
  EXPECT_EQ(pause_source(kPauseM) & 0x20000000, 0u);
}

}  // namespace
