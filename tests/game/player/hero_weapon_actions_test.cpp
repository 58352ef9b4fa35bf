// The hero's hand-written weapon actions: the charge loops, the item throw's aim, the specials
// of weapons 1 and 2, and the strikes and lunges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "class/c_pause.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_lockon.h"
#include "game/stage/area_state.h"
#include "hero_world.h"

namespace {

using pltest::g_motion_starts;
constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kMain = 0x80000000;

class HeroWeaponActionTest : public herotest::HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    saved_state_a_ = state_word_a();
    state_word_a() &= ~0x8000u;
  }
  void TearDown() override {
    state_word_a() = saved_state_a_;
    HeroWorld::TearDown();
  }
  // Track 0 reports a completed loop this frame.
  int32_t looped_frame() {
    motion_script(0, false, 0);
    motion_track_layer(motion(), 0)->state = kLayerWrappedForwards;
    return pl00_action_step(player);
  }
  // A weapon part of the key whose last hit struck a listed enemy.
  void struck_by_part(uint8_t kind, uint8_t key) {
    auto* part = static_cast<PartObject*>(weapon_part(kind, key));
    GameObject* e = add_target(2, 5, Vec4{0, 0, 200, 1}, kMain);
    ASSERT_NE(e, nullptr);
    part->struck = e;
    pl_act_flags(player) |= kActHitLanded;
  }

 private:
  uint32_t saved_state_a_ = 0;
};

TEST_F(HeroWeaponActionTest, Weapon3sTopChargeLoopsItsSwingFourTimesThenEnds) {
  b->weapon_kind = 3;
  b->act.charge_level = 3;
  begin(kActCharge);
  frame_at(0);
  EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | 21, 8, 0, 0x40}));
  EXPECT_EQ(hit_kind(), 135);
  frame_at(30, true);
  for (int i = 0; i < 3; ++i) {
    frame_at(5);  // a frame without a loop counts nothing
    EXPECT_EQ(looped_frame(), kActRunning);
  }
  EXPECT_EQ(starts_of(kBank1 | 22), 4u);
  EXPECT_EQ(starts_of(kBank1 | 23), 0u);
  looped_frame();
  EXPECT_EQ(starts_of(kBank1 | 22), 4u);
  EXPECT_EQ(starts_of(kBank1 | 23), 1u);
  EXPECT_EQ(frame_at(20, true), kActEnded);
}

// Weapon 57's charge: its lowest level starts its one swing later and leaves the steer alone;
// the higher levels steer under the lock and add a second swing past their frame.
TEST_F(HeroWeaponActionTest, Weapon57sChargeSwingsByItsLevel) {
  struct Case {
    uint8_t level;
    uint32_t start;
    uint8_t hit;
    bool steers;
    int32_t second_after;  // -1: no second swing
  } cases[] = {{0, 8, 123, false, -1},
               {1, 8, 123, false, -1},
               {2, 6, 129, true, 36},
               {3, 6, 135, true, 34}};
  b->weapon_kind = 57;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.level));
    b->act.charge_level = c.level;
    begin(kActCharge);
    frame_at(0);
    ASSERT_FALSE(g_motion_starts.empty());
    EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{kBank1 | 37, 8, c.start, 0x40}));
    EXPECT_EQ(hit_kind(), c.hit);
    EXPECT_EQ((pl_act_flags(player) & kActLockSteer) != 0, c.steers);
    if (c.second_after < 0) {
      EXPECT_EQ(frame_at(60, true), kActEnded);
      EXPECT_EQ(starts_of(kBank1 | 38), 0u);
    } else {
      EXPECT_EQ(frame_at(c.second_after), kActRunning);
      EXPECT_EQ(starts_of(kBank1 | 38), 0u);
      EXPECT_EQ(frame_at(c.second_after + 1), kActRunning);
      EXPECT_EQ(starts_of(kBank1 | 38), 1u);
    }
  }
}

TEST_F(HeroWeaponActionTest, ItemThrowAimsAtMost21FramesAndDropsTheLockAtItsEighth) {
  b->weapon_kind = 0;
  GameObject* e = add_target(2, 5, Vec4{0, 0, 300, 1}, kMain);
  ASSERT_TRUE(pl_lockon_set(player, e, -1));
  begin(kActItemThrow);
  frame_at(0);
  EXPECT_EQ(hit_kind(), 155);
  EXPECT_TRUE(pl_act_flags(player) & kActAttackHeld);
  frame_at(0);
  frame_at(20, true);  // the draw ends
  ASSERT_EQ(player->parameter, 3);
  uint32_t frames = 0;
  while (player->parameter == 3 && frames < 40) {
    frame_at(0);
    ++frames;
    if (frames == 7) EXPECT_TRUE(b->lockon_flags & kLockOn) << "held until the eighth frame";
    if (frames == 8) {
      EXPECT_FALSE(b->lockon_flags & kLockOn);
      EXPECT_EQ(b->lockon_flags & 0x81000u, 0x81000u);
    }
  }
  EXPECT_EQ(frames, 21u);
  EXPECT_EQ(b->cut_flags, 1);

  // Released early, the aim ends in the frame after.
  begin(kActItemThrow);
  frame_at(0);
  frame_at(0);
  frame_at(20, true);
  pl_act_flags(player) &= ~kActAttackHeld;
  frame_at(0);
  EXPECT_EQ(player->parameter, 4);
}

TEST_F(HeroWeaponActionTest, ItemThrowUnderTheAutoFlagLeavesTheAimAtOnce) {
  state_word_a() |= 0x8000u;
  b->weapon_kind = 0;
  begin(kActItemThrow);
  frame_at(0);
  frame_at(0);
  frame_at(20, true);
  frame_at(0);
  EXPECT_EQ(player->parameter, 4);
  EXPECT_EQ(b->move_timer, 0);
}

TEST_F(HeroWeaponActionTest, Weapon2sSpecialDrainsOnceOnTheFirstShotMade) {
  struct Case {
    const char* name;
    bool pool_full;         // the wave pool is full at the first shot event
    int32_t drained_after;  // shot event after which the gauge has dropped
  } cases[] = {{"both made", false, 1}, {"first refused", true, 2}};
  // The blade part of kind 2 that the special's first hit lays its ribbon and glints on, and the
  // effect pool and data (banks 2 and 7) they are made in.
  GameObject* blade = weapon_part(2);
  g_System.resident_top = 0x1000000;
  effect_pool_build(64);
  const std::vector<uint8_t> blob = fixture::effect_blob(
      std::vector<std::vector<fixture::EffectFrame>>(14, {fixture::EffectFrame{0, 250}}));
  for (uint8_t bank : {2, 7}) {
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(blob.size(), 16));
    std::memcpy(at, blob.data(), blob.size());
    effect_register_data(emu::to_addr(at), bank, 0, uint32_t(blob.size()));
  }
  const auto waves = [] { return obj_count(4, 0x37, kObjMatchAny); };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    b->weapon_kind = 2;
    b->weapon_flags = 0;
    b->attack_pct = 0;
    b->gauge_max = 1000;
    b->gauge = 1000;
    // Waves of the top charge, so the second shot's form flag shows in the wave's form.
    b->charge_rank = 1;
    b->charge_time = 0x7fff;
    ASSERT_GE(pl_charge_level(player), 2);
    std::vector<GameObject*> fill;
    if (k.pool_full)
      while (GameObject* w = wp37_spawn(player, nullptr, 0)) fill.push_back(w);
    const uint32_t before = waves();
    begin(kActSpecial);
    frame_at(0);
    EXPECT_EQ(hit_kind(), 34);
    frame_at(0);
    effect_kill_mask(~0u);
    frame_at(2, false, 0x1);  // the effect on the part
    uint32_t on_blade = 0;
    for (const EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      if (uint8_t(x->id >> 16) == 21 && x->owner2.get() == blade) ++on_blade;
    EXPECT_EQ(on_blade, 22u) << "the ribbon and 21 glints";
    const int16_t full = b->gauge;
    frame_at(4, false, 0x1);
    const int16_t after_first = b->gauge;
    EXPECT_EQ(waves(), before + (k.pool_full ? 0u : 1u));
    for (GameObject* w : fill) obj_destroy(w);
    obj_remove_marked_all();
    frame_at(6, false, 0x1);
    const int16_t after_second = b->gauge;
    EXPECT_EQ(waves(), before - uint32_t(fill.size()) + (k.pool_full ? 1u : 2u));
    if (k.drained_after == 1) {
      EXPECT_LT(after_first, full);
      EXPECT_EQ(after_second, after_first) << "the second shot is free";
    } else {
      EXPECT_EQ(after_first, full);
      EXPECT_LT(after_second, full);
    }
    // The shot after a made one turns the other way; a first shot's does not.
    GameObject* last = nullptr;
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
      if (o->kind == 0x37) last = o;
    ASSERT_NE(last, nullptr);
    part_dispatch(last);
    EXPECT_EQ(last->angles.z, k.drained_after == 1 ? -64 : 64);
    for (GameObject* o = obj_first(4); o != nullptr; o = obj_next())
      if (o->kind == 0x37) obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(HeroWeaponActionTest, Weapon1sSpecialPlaysItsLevelsHitsAfterALungeHit) {
  b->weapon_kind = 1;
  b->attack_pct = 0;
  begin(kActSpecial);
  frame_at(0);
  EXPECT_EQ(hit_kind(), 11);
  EXPECT_EQ(frame_at(10, true), kActEnded) << "a lunge that misses ends with its motion";

  begin(kActSpecial);
  frame_at(0);
  struck_by_part(1, 1);
  EXPECT_EQ(frame_at(10), kActStarted);
  EXPECT_EQ(b->act.combo_step, 1);
  const int32_t next[] = {16, 20, 26, 33};
  for (uint8_t i = 1; i <= 4; ++i) {
    begin(kActSpecial, i);
    frame_at(0);
    EXPECT_EQ(hit_kind(), 11 + i) << int(i);
    EXPECT_EQ(frame_at(next[i - 1]), kActRunning);
    EXPECT_EQ(frame_at(next[i - 1] + 1), kActStarted);
    EXPECT_EQ(b->act.combo_step, i + 1);
  }
  begin(kActSpecial, 5);
  frame_at(0);
  EXPECT_EQ(hit_kind(), 31);
  EXPECT_EQ(frame_at(30, true), kActEnded);
  // An out-of-range level plays the last level's table.
  b->attack_pct = 7;
  begin(kActSpecial, 9);
  frame_at(0);
  EXPECT_EQ(hit_kind(), 30);
}

TEST_F(HeroWeaponActionTest, SecondStrikeVariantStartsNoMotionForAWeaponOutsideItsList) {
  struct Case {
    uint8_t weapon;
    uint32_t motion;  // 0: none
  } cases[] = {{0, kBank1 | 47}, {3, kBank1 | 19}, {5, 0}};
  for (const Case& k : cases) {
    b->weapon_kind = k.weapon;
    begin(kActWindowStrike);
    b->act.strike_variant = 2;
    frame_at(0);
    EXPECT_EQ(hit_kind(), 115);
    EXPECT_EQ(g_motion_starts.empty(), k.motion == 0) << int(k.weapon);
    if (k.motion != 0) EXPECT_EQ(g_motion_starts[0].motion_id, k.motion);
  }
}

TEST_F(HeroWeaponActionTest, LungeWithTheHoldWeaponFlagEntersTheHoldCombo) {
  b->weapon_kind = 0;
  b->weapon_flags = 0x2000;
  begin(kActLunge);
  frame_at(0);
  EXPECT_EQ(hit_kind(), 74);
  EXPECT_EQ(b->act.hold_len, 6);
  pl_act_flags(player) |= kActHoldDone;
  EXPECT_EQ(frame_at(3), kActStarted);
  EXPECT_EQ(b->action, kActItemA);
  EXPECT_EQ(b->act.combo_step, 0);

  b->weapon_flags = 0;
  begin(kActLunge);
  frame_at(0);
  EXPECT_EQ(frame_at(20, true), kActEnded);
  EXPECT_EQ(g_motion_starts.back(), (pltest::MotionStart{48, 18, 0, 0x40}));
}

TEST_F(HeroWeaponActionTest, Weapon57sDashWithoutALockPlaysTheAreasMotionAndDoesNotSlide) {
  struct Case {
    uint16_t area;
    uint32_t motion;
    uint8_t hit;
  } cases[] = {{0x111, kBank1 | 42, 67}, {0x201, kBank1 | 40, 65}};
  const uint16_t saved_area = g_AreaState.area;
  for (const Case& k : cases) {
    g_AreaState.area = k.area;
    b->weapon_kind = 57;
    pl00_state().slide_speed = 5.0f;
    begin(kActSpecial);
    frame_at(0);
    EXPECT_EQ(b->act.trail_kind, 33);
    EXPECT_EQ(b->lockon_flags & 0x10002u, 0x10002u);
    frame_at(0);
    ASSERT_EQ(g_motion_starts.size(), 1u);
    EXPECT_EQ(g_motion_starts[0].motion_id, k.motion) << k.area;
    EXPECT_EQ(hit_kind(), k.hit);
    EXPECT_EQ(player->parameter, 4);
    EXPECT_EQ(pl00_state().slide_speed, 0.0f);
    EXPECT_EQ(frame_at(30, true), kActEnded);
  }
  g_AreaState.area = saved_area;
}

// Weapon 57's back evade turns into its counter once its hit lands: motion 7 cut in at once, then
// the slide back; a hit before the evade has started its motion changes nothing.
TEST_F(HeroWeaponActionTest, Weapon57sBackEvadeTurnsIntoItsCounterWhenItsHitLands) {
  b->weapon_kind = 57;
  begin(kActBackEvade);
  EXPECT_EQ(frame_at(0), kActRunning);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0].motion_id, 0u) << "the evade's own motion";
  g_motion_starts.clear();
  EXPECT_EQ(frame_at(2), kActRunning);
  EXPECT_TRUE(g_motion_starts.empty()) << "no hit yet";
  pl_act_flags(player) |= kActHitLanded;
  EXPECT_EQ(frame_at(3), kActRunning);
  ASSERT_EQ(g_motion_starts.size(), 1u);
  EXPECT_EQ(g_motion_starts[0], (pltest::MotionStart{7, 0, 0, 0x40}));
  g_motion_starts.clear();
  pl_act_flags(player) |= kActHitLanded;
  const Vec4 before = player->position;
  EXPECT_EQ(frame_at(6), kActRunning);
  EXPECT_TRUE(g_motion_starts.empty()) << "the counter plays once";
  const float dx = player->position.x - before.x, dz = player->position.z - before.z;
  EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 13.0f, 1e-3f) << "slides back";
}

// The item throw aims as a base motion with the up or the down layer over it: motion 4 and its
// layers 5 and 6 while it draws, motion 1 and its layers 2 and 3 while it holds the aim.
TEST_F(HeroWeaponActionTest, ItemThrowAimsOnItsDrawAndHoldBaseMotions) {
  b->weapon_kind = 0;
  GameObject* e = add_target(2, 5, Vec4{0, 0, 300, 1}, kMain);
  ASSERT_TRUE(pl_lockon_set(player, e, -1));
  begin(kActItemThrow);
  frame_at(0);
  g_motion_starts.clear();
  frame_at(0);  // the draw's aim
  ASSERT_EQ(g_motion_starts.size(), 2u);
  EXPECT_EQ(g_motion_starts[0].motion_id, 4u);
  EXPECT_TRUE(g_motion_starts[1].motion_id == 5 || g_motion_starts[1].motion_id == 6);
  frame_at(20, true);  // the draw ends
  ASSERT_EQ(player->parameter, 3);
  g_motion_starts.clear();
  frame_at(0);  // the hold's aim
  ASSERT_EQ(g_motion_starts.size(), 2u);
  EXPECT_EQ(g_motion_starts[0].motion_id, 1u);
  EXPECT_TRUE(g_motion_starts[1].motion_id == 2 || g_motion_starts[1].motion_id == 3);
}

}  // namespace
