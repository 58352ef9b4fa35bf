// The motion-lid container: only player type 2 opens it, its lid motion's frame 119 sets the
// opened flag, a cleared flag plays it back and clears the open-now flag, and a container opened
// before shows the open pose without a sound.
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_motion.h"
#include "fixtures/fixtures.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/trigger/triggers.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint16_t kOpened = 1623, kOpenNow = 1624;

class MotionLid : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    obj_player_set(player);
    // The lid's motion 0: 120 frames of a turn of joint 1, as the area's asset would give it.
    fixture::MotionRecordSpec lid;
    lid.frames = 120;
    lid.channels.push_back({kChannelRotation, 1,
                            fixture::motion_curves({{0, 0, 0, 0}, {119, -1.0f, 0, 0}},
                                                   {{0, 0, 0, 0}}, {{0, 0, 0, 0}})});
    const fixture::Bytes bank = fixture::motion_bank({fixture::motion_record(lid)});
    void* at = emu::console_static_bytes(uint32_t(bank.size()), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, bank.data(), bank.size());
    motion_bank_register(emu::to_addr(at), uint32_t(bank.size()));
    bank_at = emu::to_addr(at);
  }
  void TearDown() override {
    obj_player_set(nullptr);
    StageObjWorld::TearDown();
  }
  GameObject* lid() {
    KindCase c;
    c.kind = 0xe7;
    c.keys = {kOpened, kOpenNow, 276, 10, 0, 0};
    GameObject* o = place(c, test_model(1, 2));
    if (o == nullptr) return nullptr;
    MotionController* m = o->motion_links.motion_current.get();
    if (m == nullptr) return nullptr;
    m->motion_bank[0] = bank_at;
    return o;
  }
  static int32_t frame(GameObject* o) {
    auto* c = static_cast<MotionControllerLayers*>(o->motion_links.motion_current.get());
    return motion_get_frame(c, 0);
  }
  CharacterObject* player = nullptr;
  uint32_t bank_at = 0;
};

TEST_F(MotionLid, OnlyPlayerTypeTwoOpensItAndFrame119SetsTheOpenedFlag) {
  for (uint8_t kind : {0, 1, 2, 3}) {
    progress_init();
    player->kind = kind;
    GameObject* o = lid();
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 2);
    ASSERT_TRUE(f[0].has_trigger);
    EXPECT_EQ(static_cast<ActorObject*>(o)->interaction_point->record->type, kTriggerTypePickup);
    const int32_t closed = frame(o);
    game_flag_set(kOpenNow);
    f = step(o, 120);
    if (kind != 2) {
      for (const FrameRecord& r : f) EXPECT_EQ(r.state, 0) << int(kind);
      EXPECT_EQ(frame(o), closed) << "the closed pose holds";
      EXPECT_FALSE(game_flag_test(kOpened));
      continue;
    }
    EXPECT_EQ(f[0].state, 1);
    ASSERT_EQ(f[0].sounds.size(), 1u);
    EXPECT_EQ(f[0].sounds[0].id, 0xe705u);
    // At one and a half frames a frame the lid passes 119 after 80 steps.
    int opened_at = -1;
    for (int i = 0; i < int(f.size()); ++i)
      if (opened_at < 0 && f[i].state == 2) opened_at = i;
    EXPECT_GE(opened_at, 79);
    EXPECT_LE(opened_at, 82);
    EXPECT_TRUE(game_flag_test(kOpened));
    // The item refused: the opened flag cleared, the lid plays back and only then lets the
    // open-now flag go.
    game_flag_clear(kOpened);
    f = step(o, 100);
    int shut_at = -1;
    for (int i = 0; i < int(f.size()) && shut_at < 0; ++i) {
      const bool cleared = std::find(f[i].flags_cleared.begin(), f[i].flags_cleared.end(),
                                     kOpenNow) != f[i].flags_cleared.end();
      if (f[i].state == 0) shut_at = i;
      EXPECT_EQ(cleared, f[i].state == 0) << "the open-now flag goes with the shut lid, " << i;
    }
    EXPECT_GE(shut_at, 79);
    EXPECT_LE(shut_at, 82);
  }
}

TEST_F(MotionLid, OpenedBeforeItStandsOpenWithoutASound) {
  progress_init();
  player->kind = 2;
  game_flag_set(kOpened);
  GameObject* o = lid();
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(frame(o), 119) << "the open pose from the first frame";
  f = step(o, 10);
  for (const FrameRecord& r : f) {
    EXPECT_EQ(r.state, 2);
    EXPECT_TRUE(r.sounds.empty());
  }
}

}  // namespace
