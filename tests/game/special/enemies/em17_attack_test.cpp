// em17's attacks: the rushes' wall, pin and hit rules and the glow's side, the stomps' landings,
// the shard throw's pieces and its one ground shard, the orb attack's mode and sprites, the
// swipes' sounds and the counter-throw on the player.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/rand.h"
#include "class/c_system.h"
#include "em17_world.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/effect_sprite_list_pending.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/wpf_stones.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/special/em17.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_internal.h"
#include "game/special/em17_layout.h"
#include "special_harness.h"

namespace {

using em17test::Em17;
using enemytest::g_seams;
using specialtest::RandomScript;

class Em17Attack : public Em17 {
 protected:
  void SetUp() override {
    Em17::SetUp();
    part_models();
    std::memcpy(fast_words_, g_System.fast_random, sizeof fast_words_);
  }
  // The orb attack steps the in-place generator; later suites find it as these found it.
  void TearDown() override {
    std::memcpy(g_System.fast_random, fast_words_, sizeof fast_words_);
    Em17::TearDown();
  }
  // em17 facing the player 600 ahead, its motions `frames` long, about to start an attack.
  EnemyObject* attacking(uint8_t sub, uint8_t param, uint16_t frames) {
    EnemyObject* e = make(0x302, 0, Vec4{1000, 0, 2000, 1});
    if (e == nullptr || !scripted(e, frames)) return nullptr;
    GameObject* pl = obj_player();
    pl->position = {1000, 0, 2600, 1};
    e->target = pl;
    e->busy = 1;
    enemy_state_set(e, 2, sub, param);
    return e;
  }
  size_t sounds_of(uint32_t id) const {
    size_t n = 0;
    for (const auto& s : g_seams.sounds) n += s.id == id;
    return n;
  }
  // One frame of the running attack's step, outside the frame's other steps.
  static void step(EnemyObject* e) { em17_program().sub_states[2].entries[e->sub_state](e); }
  // Frames until the rush stands in its charge past frame 185 (run_loop false) or in its run
  // loop; false when it never does.
  bool rush_to(EnemyObject* e, bool run_loop) {
    for (uint32_t n = 0; n < 400; ++n) {
      if (!run_loop && e->step == 1 && act::motion_frame(e) > 185) return true;
      if (run_loop && e->step == 2) return true;
      run_frames(e, 1);
    }
    return false;
  }
  static void done(EnemyObject* e) {
    obj_destroy(e);
    obj_remove_marked_all();
  }
  static bool stunned(const EnemyObject* e) {
    return e->state == 3 && e->sub_state == 33 && e->parameter == 12;
  }
  size_t crush_shakes() const {
    size_t n = 0;
    for (const auto& s : g_seams.shakes)
      n += s.mode == 0 && s.x == 0 && s.y == 0x400 && s.frames == 32;
    return n;
  }
  // Live instances of the kind of em17's body set.
  static uint32_t effects_of(uint8_t kind) {
    uint32_t n = 0;
    for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
      n += i->id == em17fx_id(5, kind);
    return n;
  }
  static EffectInstance* effect_of(uint8_t kind) {
    for (EffectInstance* i = g_EffectManager.active_head.get(); i; i = i->next.get())
      if (i->id == em17fx_id(5, kind)) return i;
    return nullptr;
  }
  static bool special_wall(EnemyObject* e) { return e->body->result != 0; }
  RandomScript random_;
  uint32_t fast_words_[3] = {};
};

constexpr uint32_t kWallBits = 0x100;

// Unpinned at a wall: the charge recoils; the run loop crashes, the glowing rush recoils there
// as well.
TEST_F(Em17Attack, RushAtAWallUnpinnedRecoilsOrCrashes) {
  struct Case {
    uint8_t sub;
    bool run_loop;
    uint8_t step;
  } const cases[] = {{0, false, 5}, {0, true, 9}, {8, false, 5}, {8, true, 5}};
  for (const Case& c : cases) {
    EnemyObject* e = attacking(c.sub, 0, 200);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(rush_to(e, c.run_loop)) << int(c.sub);
    EXPECT_EQ(e->hit_state & 0x4u, 0x4u);
    e->body->result = kWallBits;
    step(e);
    EXPECT_EQ(e->step, c.step) << int(c.sub) << " run loop " << c.run_loop;
    EXPECT_FALSE(stunned(e));
    done(e);
  }
}

// Up to frame 185 the charge neither strikes nor heeds a wall; past it the weapon strikes.
TEST_F(Em17Attack, ChargeStrikesOnlyPastFrame185) {
  EnemyObject* e = attacking(0, 0, 200);
  ASSERT_NE(e, nullptr);
  GameObject* weapon = e->children[0].get();
  ASSERT_NE(weapon, nullptr);
  ASSERT_GT(weapon->hit_volume_count, 0);
  const auto weapon_active = [&] {
    for (uint32_t i = 0; i < weapon->hit_volume_count; ++i)
      if (const HitVolume* v = weapon->hit_volumes[i].get(); v != nullptr && v->active) return true;
    return false;
  };
  for (uint32_t n = 0; n < 300 && act::motion_frame(e) < 185; ++n) run_frames(e, 1);
  ASSERT_EQ(act::motion_frame(e), 185);
  EXPECT_FALSE(weapon_active());
  e->body->result = kWallBits;
  step(e);
  EXPECT_EQ(e->step, 1) << "a wall before the strike is passed by";
  e->body->result = 0;
  run_frames(e, 1);
  ASSERT_EQ(act::motion_frame(e), 186);
  step(e);
  EXPECT_TRUE(weapon_active());
  EXPECT_EQ(e->step, 1);
}

// A player held at a wall ahead of em17 for 13 frames is pinned; the first frame em17 itself
// meets the wall is the crush: em17's own stun and the shake.
TEST_F(Em17Attack, PinnedPlayerIsCrushedWhenTheRushMeetsTheWall) {
  EnemyObject* e = attacking(0, 0, 400);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  run_frames(e, 1);
  const Vec4 j10 = joint_world_point(e, 10);
  GameObject* pl = obj_player();
  pl->position = {j10.x, 0, j10.z + 350, 1};
  pl->prev_position = pl->position;
  wall_box(j10.x - 300, pl->position.z + 120, j10.x + 300, pl->position.z + 300);
  ASSERT_TRUE(rush_to(e, false));
  ASSERT_EQ(w.pinned, 0) << "the pin test runs only past frame 185";
  uint32_t held = 0;
  while (w.pinned == 0 && held < 40 && e->step == 1) {
    ASSERT_FALSE(special_wall(e)) << "em17 itself is not at the wall";
    run_frames(e, 1);
    ++held;
  }
  EXPECT_EQ(held, 13u);
  EXPECT_EQ(w.pinned, 1);
  const size_t shakes = crush_shakes(), crush = sounds_of(0x2e001702);
  e->body->result = kWallBits;
  step(e);
  EXPECT_TRUE(stunned(e));
  EXPECT_EQ(crush_shakes(), shakes + 1);
  EXPECT_EQ(sounds_of(0x2e001702), crush + 1);
}

// Away from the wall the pin test lets go: pin_frames falls back to 0 and nothing is pinned.
TEST_F(Em17Attack, PinTestNeedsThePlayerAheadAtTheWall) {
  EnemyObject* e = attacking(0, 0, 400);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  run_frames(e, 1);
  const Vec4 j10 = joint_world_point(e, 10);
  GameObject* pl = obj_player();
  pl->position = {j10.x + 300, 0, j10.z + 350, 1};  // beside the line ahead
  pl->prev_position = pl->position;
  wall_box(j10.x, pl->position.z + 120, j10.x + 600, pl->position.z + 300);
  w.pin_frames = 5;
  em17_pin_test(e);
  EXPECT_EQ(w.pin_frames, 0);
  pl->position.x = pl->prev_position.x = j10.x;
  pl_block_of(pl)->action_flags[0] |= 1;  // a player who cannot be grabbed is pinned at once
  em17_pin_test(e);
  EXPECT_EQ(w.pin_frames, 1);
  EXPECT_EQ(w.pinned, 1);
}

// A landing strike: against the player's special mode em17 bounces into its own stun, else
// it stops; the glowing rush's glow ends with the bounce.
TEST_F(Em17Attack, LandingRushBouncesOffTheSpecialModeElseStops) {
  struct Case {
    uint8_t sub;
    bool special;
  } const cases[] = {{0, false}, {0, true}, {8, true}};
  for (const Case& c : cases) {
    EnemyObject* e = attacking(c.sub, 0, 200);
    ASSERT_NE(e, nullptr);
    Em17Work& w = em17_layout(e)->work;
    ASSERT_TRUE(rush_to(e, false));
    GameObject* pl = obj_player();
    uint32_t& flags = pl_block_of(pl)->player_flags;
    flags = c.special ? (flags | kPlSpecialMode) : (flags & ~kPlSpecialMode);
    const size_t shakes = crush_shakes(), strikes = sounds_of(0x2c001702);
    e->children[0].get()->hits_dealt = 1;
    step(e);
    EXPECT_EQ(sounds_of(0x2c001702), strikes + 1);
    if (c.special) {
      EXPECT_TRUE(stunned(e));
      EXPECT_EQ(crush_shakes(), shakes + 1);
    } else {
      EXPECT_EQ(e->step, 3);
      EXPECT_EQ(crush_shakes(), shakes);
    }
    if (c.sub == 8) {
      EXPECT_EQ(w.glow_active, 0);
      EXPECT_EQ(w.no_stagger, 0);
      EXPECT_EQ(w.glow_side, 0);
    }
    flags &= ~kPlSpecialMode;
    done(e);
  }
}

// The glow's side and colour by the front parts, the draw and the area.
TEST_F(Em17Attack, GlowingRushChoosesItsSide) {
  area_effects({0, 2, 5, 6, 22});
  struct Case {
    uint16_t area;
    bool part0, part1;
    uint32_t draw;
    uint8_t number, side;
    uint32_t colour;
    bool side_b;
    uint8_t repeats;
  } const cases[] = {
      {0x911, true, false, 1, 1, 1, 0x30dcc1ac, true, 1},
      {0x302, false, true, 0, 0, 2, 0x38b1d3d4, false, 1},
      {0x302, false, false, 1, 0, 1, 0x38b1d3d4, false, 1},
      {0x302, false, false, 2, 1, 2, 0x38f8e0cc, true, 1},
      {0x911, false, false, 3, 0, 1, 0x3000c3d7, false, 1},
      {0x70b, false, false, 2, 1, 2, 0x38f8e0cc, true, 0},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, 0, Vec4{1000, 0, 2000, 1});
    ASSERT_NE(e, nullptr);
    Em17Work& w = em17_layout(e)->work;
    if (c.part0) w.part_hp[0] = -1;
    if (c.part1) w.part_hp[1] = -1;
    const uint32_t a = effects_of(37), b = effects_of(36);
    const size_t sound_b = sounds_of(0x8001702), sound_a = sounds_of(0x6001702);
    e->busy = 1;
    enemy_state_set(e, 2, 8, 0);
    random_.rand({c.draw});
    step(e);
    SCOPED_TRACE(testing::Message() << "area " << c.area << " draw " << c.draw);
    EXPECT_EQ(e->number, c.number);
    EXPECT_EQ(w.glow_side, c.side);
    uint32_t target = 0;
    std::memcpy(&target, w.tint_target, 4);
    EXPECT_EQ(target, c.colour);
    EXPECT_EQ(effects_of(37) - a, c.side_b ? 1u : 0u);
    EXPECT_EQ(effects_of(36) - b, c.side_b ? 0u : 1u);
    EXPECT_EQ(sounds_of(0x8001702) - sound_b, c.side_b ? 1u : 0u);
    EXPECT_EQ(sounds_of(0x6001702) - sound_a, c.side_b ? 0u : 1u);
    EXPECT_EQ(w.glow_active, 1);
    EXPECT_EQ(w.no_stagger, 1);
    EXPECT_EQ(w.grab_tried, 3);
    EXPECT_EQ(e->hit_param, 4);
    EXPECT_EQ(w.rush_repeats, c.repeats);
    done(e);
  }
}

// The recoil at the end of a glowing rush fades the glow and, outside the arena, runs the loop
// once more.
TEST_F(Em17Attack, GlowingRecoilEndsTheGlowAndRepeatsTheRunOnce) {
  EnemyObject* e = attacking(8, 0, 200);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  ASSERT_TRUE(rush_to(e, false));
  ASSERT_EQ(w.rush_repeats, 1);
  e->body->result = kWallBits;
  step(e);
  ASSERT_EQ(e->step, 5);
  e->body->result = 0;
  const int16_t yaw = e->angles.y;
  for (uint32_t n = 0; n < 300 && e->step != 2; ++n) run_frames(e, 1);
  ASSERT_EQ(e->step, 2) << "the run loop again";
  EXPECT_EQ((yaw - e->angles.y) & 0xfff, 2048);
  EXPECT_EQ(w.rush_repeats, 0);
  EXPECT_EQ(w.glow_active, 0);
  EXPECT_EQ(w.no_stagger, 0);
  EXPECT_EQ(w.damage_immune, 0);
  EXPECT_EQ(e->busy, 1);
}

// Five pieces at frames 85 to 105 in steps of 5, one ground shard at frame 120 that em17
// counts, the throw's sound once, and throw_state cleared at the end.
TEST_F(Em17Attack, ShardThrowMakesFivePiecesAndOneGroundShard) {
  EnemyObject* e = attacking(2, 7, 140);
  ASSERT_NE(e, nullptr);
  e->number = 1;
  Em17Work& w = em17_layout(e)->work;
  const size_t sounds = sounds_of(0x1c001702);
  std::vector<int32_t> piece_frames;
  uint32_t pieces = obj_count(4, 0xf6, kObjMatchAny);
  uint32_t frames = 0;
  bool placed = false;
  run_frames(e, 1);
  EXPECT_EQ(e->hit_state & 0x4u, 0x4u);
  EXPECT_EQ(w.seq_first, 2u * 15);
  while (e->busy != 0 && frames < 300) {
    const int32_t at = act::motion_frame(e);
    run_frames(e, 1);
    ++frames;
    const uint32_t now = obj_count(4, 0xf6, kObjMatchAny);
    for (uint32_t k = pieces; k < now; ++k) piece_frames.push_back(at);
    pieces = now;
    placed = placed || w.throw_state == 2;
  }
  EXPECT_EQ(piece_frames, (std::vector<int32_t>{85, 90, 95, 100, 105}));
  EXPECT_TRUE(placed);
  EXPECT_EQ(obj_count(4, 0xf5, 0), 1u) << "one ground shard";
  EXPECT_EQ(w.shard_count, 1);
  EXPECT_EQ(sounds_of(0x1c001702), sounds + 1);
  EXPECT_EQ(w.throw_state, 0);
  EXPECT_EQ(e->busy, 0);
}

// A throw that already placed its shard (throw_state 2 before frame 120) places no second one.
TEST_F(Em17Attack, ShardThrowPlacesAtMostOneGroundShard) {
  EnemyObject* e = attacking(2, 7, 140);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  run_frames(e, 1);
  w.throw_state = 2;
  uint32_t frames = 0;
  while (e->busy != 0 && frames < 300) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(obj_count(4, 0xf5, 0), 0u);
  EXPECT_EQ(w.shard_count, 0);
}

TEST_F(Em17Attack, SwipesSoundAtTheirArmWhenTheWeaponStrikes) {
  struct Case {
    uint8_t sub, param, attack_param;
    uint32_t entry;
  } const cases[] = {{5, 11, 3, 19}, {6, 12, 2, 20}};
  for (const Case& c : cases) {
    EnemyObject* e = attacking(c.sub, c.param, 30);
    ASSERT_NE(e, nullptr);
    run_frames(e, 1);
    EXPECT_EQ(e->hit_param, c.attack_param);
    EXPECT_EQ(em17_layout(e)->work.seq_first, 2u * c.entry);
    const size_t sounds = sounds_of(0x35001702);
    GameObject* weapon = e->children[0].get();
    ASSERT_NE(weapon, nullptr);
    em17_program().sub_states[2].entries[c.sub](e);
    EXPECT_EQ(sounds_of(0x35001702), sounds) << "no strike, no sound";
    weapon->hits_dealt = 1;
    em17_program().sub_states[2].entries[c.sub](e);
    EXPECT_EQ(sounds_of(0x35001702), sounds + 1);
    weapon->hits_dealt = 0;
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

// Each stomp lands once, at its own frame, with the vertical shake; the back stomp is immune
// while it runs and turns about at its end.
TEST_F(Em17Attack, StompsLandAtTheirFrame) {
  struct Case {
    uint8_t sub, param;
    uint32_t entry;
    int32_t land;
    uint8_t grab_tried;
    bool back;
  } const cases[] = {{1, 6, 14, 65, 1, false}, {9, 14, 22, 89, 2, true}};
  for (const Case& c : cases) {
    EnemyObject* e = attacking(c.sub, c.param, 120);
    ASSERT_NE(e, nullptr);
    Em17Work& w = em17_layout(e)->work;
    run_frames(e, 1);
    EXPECT_EQ(w.seq_first, 2u * c.entry);
    EXPECT_EQ(w.grab_tried, c.grab_tried);
    EXPECT_EQ(e->hit_param, 1);
    EXPECT_EQ(w.damage_immune, c.back ? 1 : 0);
    const int16_t yaw = e->angles.y;
    std::vector<int32_t> landed;
    for (uint32_t n = 0; n < 300 && e->busy != 0; ++n) {
      const int32_t at = act::motion_frame(e);
      const size_t shakes = crush_shakes();
      run_frames(e, 1);
      if (crush_shakes() != shakes) landed.push_back(at);
    }
    EXPECT_EQ(landed, std::vector<int32_t>{c.land}) << int(c.sub);
    EXPECT_EQ(w.damage_immune, 0);
    EXPECT_EQ((e->angles.y - yaw) & 0xfff, c.back ? 2048 : 0);
    done(e);
  }
}

// The orb's mode is the draw's low two bits, 3 counting as 2; aimed at the player it takes the
// player's distance.
TEST_F(Em17Attack, OrbAttackModeFromTheDraw) {
  area_effects({0, 2, 5, 6, 22});
  const uint32_t draws[4][2] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}};
  for (const auto& d : draws) {
    EnemyObject* e = attacking(3, 8, 60);
    ASSERT_NE(e, nullptr);
    e->number = 1;
    Em17Work& w = em17_layout(e)->work;
    run_frames(e, 1);
    EXPECT_EQ(w.seq_first, 2u * 16);
    for (uint32_t n = 0; n < 20 && act::motion_frame(e) < 6; ++n) run_frames(e, 1);
    ASSERT_EQ(act::motion_frame(e), 6);
    ASSERT_EQ(effects_of(5), 0u);
    random_.rand({d[0]});
    step(e);
    EffectInstance* orb = effect_of(5);
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(em17fx_params<Em17FxB5Params>(orb)->mode, d[1]) << "draw " << d[0];
    EXPECT_NEAR(w.orb_distance, 600.0f, 1.0f);
    EXPECT_EQ(w.charge_active, 1);
    done(e);
    effect_end_category(0xffffffffu);
    specialtest::EffectTrace().step(1);
  }
}

// Bound to bank 22, the three records are set up at init and each frame of the orb attack spun
// by two steps of the in-place generator and handed to the sprite list.
TEST_F(Em17Attack, OrbSpritesSpinAndGoToTheSpriteList) {
  area_effects({0, 2, 5, 6, 22});
  EnemyObject* e = attacking(3, 8, 60);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  const uint32_t draws[3] = {0xb0, 0xd8, 0x10000d8};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.sprites[i].draw, draws[i]);
    EXPECT_EQ(w.sprites[i].draw2, 0x1000028u);
    EXPECT_EQ(w.sprites[i].frame_data, effect_data_find(effect_key(22, 0))->texture.addr);
  }
  for (Em17Sprite& sp : w.sprites) sp.spin_word = sp.word6 = 0xabcd1234u;
  const uint32_t appended = effect_sprite_list_calls().appended;
  uint32_t word = g_System.fast_random[0] = 0x12345678u;
  em17_trail_step(e);
  EXPECT_EQ(effect_sprite_list_calls().appended, appended + 3);
  EXPECT_EQ(effect_sprite_list_calls().last, emu::to_addr(&w.sprites[2]));
  for (const Em17Sprite& sp : w.sprites) {
    const uint32_t first = frand_step(word), second = frand_step(word);
    int32_t spin = int32_t((second >> 11) & 0x1fff);
    if ((first & 0x100) == 0) spin = -spin;
    EXPECT_EQ(sp.spin_word, (uint32_t(uint16_t(spin)) << 16) | 0x1234u);
    EXPECT_EQ(sp.word6, 0x1234u);
    EXPECT_EQ(sp.next, 0u);
  }
}

TEST_F(Em17Attack, OrbSpritesWaitForBank22) {
  EnemyObject* e = attacking(3, 8, 60);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(effect_data_find(effect_key(22, 0)), nullptr);
  Em17Work& w = em17_layout(e)->work;
  for (const Em17Sprite& sp : w.sprites) EXPECT_EQ(sp.draw, 0u) << "no setup without the bank";
  std::memset(w.sprites, 0x5a, sizeof w.sprites);
  Em17Sprite before[3];
  std::memcpy(before, w.sprites, sizeof before);
  const uint32_t appended = effect_sprite_list_calls().appended;
  for (uint32_t n = 0; n < 10; ++n) run_frames(e, 1);
  EXPECT_EQ(std::memcmp(before, w.sprites, sizeof before), 0);
  EXPECT_EQ(effect_sprite_list_calls().appended, appended);
}

// The counter-throw catches the chain user at frame 90 into the throw on the player and lets the
// chain go at frame 100.
TEST_F(Em17Attack, CounterThrowTakesTheChainUserIntoTheThrow) {
  EnemyObject* e = attacking(4, 9, 120);
  ASSERT_NE(e, nullptr);
  GameObject* pl = obj_player();
  pl->kind = 1;
  CharacterBlock* b = pl_block_of(pl);
  run_frames(e, 1);
  EXPECT_EQ(em17_layout(e)->work.seq_first, 2u * 17);
  for (uint32_t n = 0; n < 200 && act::motion_frame(e) < 90; ++n) run_frames(e, 1);
  ASSERT_EQ(act::motion_frame(e), 90);
  e->hit_state |= 0x20;
  b->hit_state |= 0x10;
  step(e);
  EXPECT_EQ(pl_interact_object(pl), e);
  for (uint32_t n = 0; n < 200 && act::motion_frame(e) < 100; ++n) run_frames(e, 1);
  ASSERT_EQ(act::motion_frame(e), 100);
  e->hit_state |= 0x20;
  step(e);
  EXPECT_EQ(e->hit_state & 0x20u, 0u);
}

// Without the marks at frame 90 nothing is caught.
TEST_F(Em17Attack, CounterThrowNeedsBothMarks) {
  EnemyObject* e = attacking(7, 10, 120);
  ASSERT_NE(e, nullptr);
  GameObject* pl = obj_player();
  pl->kind = 1;
  run_frames(e, 1);
  EXPECT_EQ(em17_layout(e)->work.seq_first, 2u * 18);
  for (uint32_t n = 0; n < 200 && act::motion_frame(e) < 90; ++n) run_frames(e, 1);
  e->hit_state |= 0x20;
  pl_block_of(pl)->hit_state &= ~0x10u;
  step(e);
  EXPECT_EQ(pl_interact_object(pl), nullptr);
}

// The throw on the player: no hit through it, held and turned by a quarter, then let go with
// the guard.
TEST_F(Em17Attack, ThrowStepHoldsThePlayerAndLetsGoWithTheGuard) {
  EnemyObject* e = attacking(4, 9, 120);
  ASSERT_NE(e, nullptr);
  GameObject* pl = obj_player();
  CharacterBlock* b = pl_block_of(pl);
  ASSERT_TRUE(pl_interact_begin(pl, e, pl_interact_routine_add(em17_throw_step), false));
  pl->sub_state = 0;
  const int16_t yaw = pl->angles.y;
  const size_t thrown = sounds_of(0x4a001702);
  int32_t ended = 0;
  uint32_t frames = 0;
  std::vector<uint8_t> subs;
  while (ended == 0 && frames < 400) {
    pl->countdown = 0;
    subs.push_back(pl->sub_state);
    ended = em17_throw_step(pl);
    ++frames;
    if (ended == 0) {
      EXPECT_EQ(pl->countdown, 10);
      EXPECT_EQ(b->hit_state & 0x12u, 0x12u);
    }
  }
  ASSERT_EQ(ended, 1);
  EXPECT_EQ(subs.front(), 0);
  EXPECT_EQ(subs.back(), 3);
  EXPECT_EQ(sounds_of(0x4a001702), thrown + 1);
  EXPECT_EQ((pl->angles.y - yaw) & 0xfff, 1024);
  EXPECT_EQ(b->hit_state & 0x2u, 0u);
  EXPECT_EQ(b->invuln_timer, 120);
  EXPECT_EQ(pl_interact_object(pl), nullptr);
}

// The throw smashes the shards within 150 of the player's joint 0, not those a little further.
TEST_F(Em17Attack, ThrowSmashesTheShardsUnderThePlayer) {
  EnemyObject* e = attacking(4, 9, 120);
  ASSERT_NE(e, nullptr);
  run_frames(e, 1);
  GameObject* pl = obj_player();
  const Vec4 j0 = joint_world_point(pl, 0);
  GameObject* near = wpf5_spawn_at(e, Vec4{j0.x + 120.0f, 0, j0.z, 1}, 0);
  GameObject* far = wpf5_spawn_at(e, Vec4{j0.x - 180.0f, 0, j0.z, 1}, 0);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  run_frames(e, 1);  // both stand up
  const uint8_t far_state = far->state;
  em17_shard_smash2(e, pl);
  EXPECT_EQ(near->state, 5);
  EXPECT_EQ(far->state, far_state);
  EXPECT_EQ(obj_count(4, 0xf5, 1), 9u) << "one new set";
}

}  // namespace
