// em17's frame: its set-up by area and difficulty, parts broken in an earlier visit, the defeat
// by area, the tint, the lock-on point and the grab point.
#include "game/special/em17.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_model.h"
#include "class/c_model_ops_words.h"
#include "class/c_pause.h"
#include "em17_world.h"
#include "game/effect/joint_position.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/screenfx/screenfx_services.h"
#include "game/special/em17_layout.h"
#include "special_harness.h"

namespace {

using em17test::Em17;
using em17test::kDefeat;
using enemytest::g_seams;
using specialtest::FlagWatch;

// Runs em17 through its set-up, damage, defeat, tint, lock-on, grab and scripted events. `make`
// creates the enemy and runs one frame, so the init is over before a test touches the work block;
// whatever the init must read, such as flag 755 or the model spec, has to be set before that call.
// Most tests then write work fields directly and look at the result after counted frames or after
// calling one em17 function. Game flags, the player and the state word are shared with the
// fixture, so values changed there are put back or cleared.
TEST_F(Em17, PartHitPointsAndCollisionMaskByArea) {
  struct Case {
    uint16_t area;
    uint8_t difficulty;
    // Hit points go in equal pairs, 0-1, 2-3 and 4-5. Difficulty 0 gives 5000, 2800 and 1800 in
    // both areas tried with it, so the area alone does not change them there.
    int16_t hp[6];
    // Of the three areas, 0x911 is the one without bit 0x10000000; difficulty leaves the mask
    // alone, as the two 0x302 rows show.
    uint32_t mask;
  } cases[] = {
      {0x70b, 2, {7400, 7400, 3800, 3800, 2500, 2500}, 0x10001100},
      {0x911, 0, {5000, 5000, 2800, 2800, 1800, 1800}, 0x1100},
      {0x302, 0, {5000, 5000, 2800, 2800, 1800, 1800}, 0x10001100},
      {0x302, 3, {9000, 9000, 4800, 4800, 3200, 3200}, 0x10001100},
  };
  for (const Case& c : cases) {
    EnemyObject* e = make(c.area, c.difficulty);
    ASSERT_NE(e, nullptr) << std::hex << c.area;
    Em17Layout* l = em17_layout(e);
    ASSERT_NE(l, nullptr);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(l->work.part_hp[p], c.hp[p]) << std::hex << c.area << p;
    EXPECT_EQ(l->body.class_mask, c.mask) << std::hex << c.area;
    EXPECT_EQ(e->hit_volume_count, 10);
    EXPECT_EQ(l->work.turn_speed, 12);
    EXPECT_EQ(e->sphere_flags & 0x8001u, 0x8001u);
    // This case's em17 has to be gone before the next one is made, so the marked objects are
    // removed at once, without waiting for a frame.
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em17, APartBrokenInAnEarlierVisitStartsBroken) {
  // Set before `make`, because the init reads it there. The fixture clears 755 to 760, so no other
  // test sees this break.
  game_flag_set(755);
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  const Em17Work& w = em17_layout(e)->work;
  EXPECT_EQ(w.part_state[0], 2);
  EXPECT_EQ(w.part_hp[0], -1);
  EXPECT_EQ(w.part_state[1], 0);
  // Flag 755 belongs to part 0 alone: its neighbour keeps the full 5000 of difficulty 0.
  EXPECT_EQ(w.part_hp[1], 5000);
  // Breaking part 0 hides these four model parts, while 7 and 94 to 96 stay visible.
  for (uint32_t p : {6u, 18u, 19u, 60u}) EXPECT_TRUE(hidden(e, p)) << p;
  for (uint32_t p : {94u, 95u, 96u, 7u}) EXPECT_FALSE(hidden(e, p)) << p;
  EXPECT_EQ(w.fx_rear_done, 0) << "no rear effect on a broken front part";
  EXPECT_EQ(w.fx_front_done, 1);
}

// The enemy set's creator hangs the kind-0xf4 weapon on em17; em17's init hides its children
// and turns their volumes off.
TEST_F(Em17, PlacedWithItsWeaponWhichItsInitHidesAndTurnsOff) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  std::vector<GameObject*> weapons;
  for (auto& slot : e->children)
    if (GameObject* c = slot.get(); c != nullptr && c->kind == 0xf4) weapons.push_back(c);
  ASSERT_EQ(weapons.size(), 1u);
  GameObject* w = weapons[0];
  // Without a volume the loop at the end would pass with nothing checked.
  ASSERT_GT(w->hit_volume_count, 0u);
  // The init already ran once inside `make`, so the flag bits and volumes are turned on again by
  // hand. What is off afterwards was turned off by the second init.
  w->flags |= 0x42;
  hit_volume_activate_all(w);
  em17_init(e);
  EXPECT_EQ(w->flags & 0x42u, 0u);
  for (uint32_t i = 0; i < w->hit_volume_count; ++i)
    if (const HitVolume* v = w->hit_volumes[i].get()) EXPECT_EQ(v->active, 0) << i;
}

TEST_F(Em17, JointBodyAndSparkSetAreTheKindsOwn) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->effect_params[0], 45);
  const auto* words = reinterpret_cast<const uint32_t*>(e->effect_data[0].get());
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words[0], 50u << 16 | 0x8000u);
  EXPECT_EQ(words[38], 55u << 16 | 11u << 8 | 10u);
  EXPECT_EQ(words[52], 10u << 16 | 30u << 8 | 29u);
  const auto* lists = reinterpret_cast<const uint32_t*>(e->effect_data[1].get());
  // Lists 0 and 1 are one shared list, compared by address; list 2 is separate.
  EXPECT_EQ(lists[0], lists[1]);
  const uint8_t* list2 = emu::to_ptr<uint8_t>(lists[2]);
  size_t n = 0;
  while (list2[n] != 0x80) ++n;
  // n stops on the 0x80 end byte without counting it, so 55 bytes come before it and the 1 adds
  // the end itself.
  EXPECT_EQ(n + 1, 56u) << "list 2's positions with its group and list ends";
  EXPECT_EQ(list2[1], 0x40);
  const auto* sparks = reinterpret_cast<const uint32_t*>(e->hit_effect.get());
  EXPECT_EQ(sparks[0], 0u);
  // Entries 1 and 3 share one spark record and entry 2 has its own; entry 0 is empty.
  EXPECT_EQ(sparks[1], sparks[3]);
  EXPECT_NE(sparks[1], sparks[2]);
  EXPECT_EQ(emu::to_ptr<uint32_t>(sparks[2])[1], 0x1a150804u);
  EXPECT_EQ(e->effect_data[2].get(), nullptr);
}

TEST_F(Em17, TowerDefeatNeedsBothFrontPartsAndNegativeHp) {
  EnemyObject* e = make(0x911);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.part_hp[1] = -1;
  e->hp = -5;
  // With part 0 whole the main refuses the defeat and lifts hp from -5 to 1, so em17 lives on.
  run_frames(e, 1);
  EXPECT_EQ(e->hp, 1) << "a broken part 1 alone defeats nothing";
  EXPECT_FALSE(game_flag_test(kDefeat));
  w.part_hp[0] = -1;
  e->hp = -5;
  // Created after the refused defeat, so it records just the flags set from here on.
  FlagWatch flags;
  run_frames(e, 1);
  // The defeat takes three frames: the first sets no flag, the second sets kDefeat, and the third
  // enters the defeat state.
  EXPECT_TRUE(flags.set().empty());
  run_frames(e, 1);
  EXPECT_EQ(flags.set(), std::vector<uint32_t>{kDefeat});
  EXPECT_NE(state_word(e), 0x2203u);
  run_frames(e, 1);
  // The low byte is the state and the next one the sub state: 0x2203 is state 3, sub state 0x22.
  // The mask drops the bytes above them.
  EXPECT_EQ(state_word(e) & 0xffff, 0x2203u);
  EXPECT_EQ(e->busy, 1);
}

// In the arena a broken front part ends the fight at once; the flag follows a wait of 60
// frames, and afterwards em17 stays with hp 0 and no lock-on.
TEST_F(Em17, ArenaDefeatWaitsThenSetsTheFlag) {
  EnemyObject* e = make(0x70b);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  // hp is left alone: unlike the tower, the arena needs neither negative hp nor a broken part 0.
  w.part_hp[1] = -1;
  uint32_t frames = 0;
  // The limit of 100 keeps a flag that does not come from hanging the test; the count of 63 then
  // fails instead.
  while (!game_flag_test(kDefeat) && frames < 100) {
    run_frames(e, 1);
    ++frames;
  }
  EXPECT_EQ(frames, 63u);
  EXPECT_EQ(w.defeat_wait, 61);
  run_frames(e, 2);
  EXPECT_EQ(e->hp, 0);
  EXPECT_EQ(e->target_level, 0);
}

TEST_F(Em17, ArenaTimeOutWaitsForTheNextHit) {
  EnemyObject* e = make(0x70b, 1);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  w.frame_count = 10800;
  // One frame at this count is enough to mark the time-out and put hp at -1, but the defeat stops
  // at step 1.
  run_frames(e, 1);
  EXPECT_EQ(w.time_out, 1);
  EXPECT_EQ(e->hp, -1);
  // Longer than the 63 frames of the broken-part defeat, so a plain wait would have run out by
  // now.
  run_frames(e, 100);
  EXPECT_EQ(w.defeat_step, 1) << "no hit, no end";
  specialtest::SpecialHit hit;
  hit.attacker = obj_player();
  hit.volume = 2;
  receive(e, hit);
  // Once the hit has landed, two frames bring the flag; there is no further wait of 60.
  run_frames(e, 2);
  EXPECT_TRUE(game_flag_test(kDefeat));
}

TEST_F(Em17, NoDefeatWhileThePlayerIsDead) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  auto* pl = static_cast<ActorObject*>(obj_player());
  ASSERT_NE(pl, nullptr);
  const int32_t hp = pl->hp;
  pl->hp = -1;
  e->hp = -20;
  run_frames(e, 1);
  // A refused defeat must not leave hp negative: -20 becomes 1 and the defeat step stays 0.
  EXPECT_EQ(e->hp, 1);
  EXPECT_EQ(em17_layout(e)->work.defeat_step, 0);
  pl->hp = hp;
}

// What holds a defeat off beside a dead player: a player in a scene state, and the event bit
// unless the hit that lands says otherwise.
TEST_F(Em17, DefeatIsHeldOffByThePlayersStateAndTheEventBit) {
  struct Case {
    uint8_t player_state;
    bool event_bit;
    uint32_t hit;
    bool defeated;
  } const cases[] = {
      {10, false, 0, false}, {11, false, 0, false}, {19, false, 0, false},
      {0, true, 0, false},   {0, true, 0x2, true},  {0, false, 0, true},
  };
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  auto* pl = static_cast<ActorObject*>(obj_player());
  ASSERT_NE(pl, nullptr);
  const uint8_t state = pl->state;
  for (const Case& c : cases) {
    Em17Work& w = em17_layout(e)->work;
    // Step and hp are set afresh for each case, so a defeat accepted in one row cannot decide the
    // next.
    w.defeat_step = 0;
    pl->state = c.player_state;
    if (c.event_bit)
      state_word_a() |= 0x200;
    else
      state_word_a() &= ~0x200u;
    // With the event bit set, attack flag 0x2 on the last hit is what lets the defeat through;
    // rows four and five differ in nothing else.
    e->last_hit.attack_flags = c.hit;
    e->hp = -20;
    EXPECT_EQ(em17_defeat_test(e), c.defeated) << int(c.player_state) << " " << c.event_bit;
  }
  state_word_a() &= ~0x200u;
  pl->state = state;
  // Held off, the main raises hp to 1.
  pl->state = 10;
  e->hp = -20;
  run_frames(e, 1);
  EXPECT_EQ(e->hp, 1);
  pl->state = state;
}

// Blended parts draw with the blend's part id, all others with the id of record value 1.
TEST_F(Em17, InitGivesEveryPartItsDrawId) {
  // Changed before `make`, since the model is built from this spec. It makes part 5 the blended
  // one, with id 128 where the others have 248.
  spec_.parts[5].flags = 1;
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Model* m = e->model.get();
  ASSERT_NE(m, nullptr);
  for (uint32_t p : {0u, 4u, 5u, 96u})
    EXPECT_EQ(model_part(m, p)->material_packet[model_ops::kIdWord], p == 5 ? 128u : 248u) << p;
}

TEST_F(Em17, TintFadesOutAndSwitchesTheModuleOff) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  ScreenEffectModule* m = screfc_add_module(15, 1);
  ASSERT_NE(m, nullptr);
  m->priority = 2;
  Em17Work& w = em17_layout(e)->work;
  // The module was added after the init, so both handles are emptied and looked up again.
  w.tint_a = w.tint_b = 0;
  em17_tint_find(e);
  ASSERT_EQ(w.tint_a, emu::to_addr(m));
  EXPECT_EQ(m->enable, 0);
  // The lookup leaves the module off, so it is switched on by hand for the fade.
  m->enable = 1;
  const uint8_t colour[4] = {3, 0, 0, 1};
  std::memcpy(m->bytes() + 16, colour, 4);
  // In steps of 2 the first byte goes 3, 1, 0 and the last 1, 0, neither passing below 0. The
  // colour is all zero after the second step, yet the module is still on; the third step, which
  // finds nothing left to fade, switches it off.
  for (int step = 1; step <= 3; ++step) {
    EXPECT_EQ(m->enable, 1) << step;
    em17_tint_step(e, 2);
  }
  EXPECT_EQ(m->at<uint32_t>(16), 0u);
  EXPECT_EQ(m->enable, 0);
  // Toward a target: min(byte + step, target).
  m->enable = 1;
  const uint8_t target[4] = {0xd7, 0xc3, 0x00, 0x20};
  std::memcpy(w.tint_target, target, 4);
  // Ten steps of 16 make 160, or 0xa0, still short of 0xd7 and 0xc3. The third byte stays at its
  // target 0 and the fourth stops at 0x20 after two steps. Read as a little-endian word this is
  // 0x2000a0a0.
  for (int k = 0; k < 10; ++k) em17_tint_step(e, 16);
  EXPECT_EQ(m->at<uint32_t>(16), 0x2000a0a0u);
}

TEST_F(Em17, LockOnPointKeepsTheFirstOfEqualVolumesAndGrabPointsFollowBreaks) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  GameObject* pl = obj_player();
  ASSERT_NE(pl, nullptr);
  run_frames(e, 1);  // the joints' world matrices
  e->target = pl;
  e->hit_state = 0;
  // Volumes 2 and 3 share joint 19: the first keeps the mark.
  Vec4 at{};
  joint_world_position(e, 0x8000 | 19, &at);
  // Standing on joint 19 in x and z makes the player equally far from volumes 2 and 3. A later
  // volume at the same distance must not take the mark from an earlier one.
  pl->position = {at.x, pl->position.y, at.z, 1};
  em17_lockon_update(e);
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ((e->hit_volumes[i]->flags & 0x80000000u) != 0, i == 2) << i;

  // A chain user facing part 2's joint: record 2, then record 8 once the part is broken.
  pl->kind = 1;
  Vec4 j38{};
  joint_world_position(e, 0x8000 | 38, &j38);
  // Yaw 0 faces +z, so the joint lies 30 ahead of the player and 1 to the side.
  pl->position = {j38.x + 1, pl->position.y, j38.z - 30, 1};
  pl->angles.y = 0;
  em17_lockon_update(e);
  EXPECT_EQ(e->grab_joints[0], 38);
  // The choice is made anew on each update, so a broken part changes the grab joint from 38 to 19
  // on the next call.
  em17_layout(e)->work.part_hp[2] = -1;
  em17_lockon_update(e);
  EXPECT_EQ(e->grab_joints[0], 19);
  EXPECT_EQ(e->grab_tables[0], emu::to_addr(&em17_layout(e)->grab[8].near[0]));
  EXPECT_EQ(emu::to_ptr<Vec4>(e->grab_tables[2])->z, 26.0f);
}

}  // namespace

namespace {

class Em17Hold : public Em17 {
 protected:
  // em17 facing the player and a part touching the player.
  void SetUp() override {
    Em17::SetUp();
    e_ = make(0x302);
    ASSERT_NE(e_, nullptr);
    player_ = obj_player();
    ASSERT_NE(player_, nullptr);
    e_->target = player_;
    // em17_grab_start is given this part and finds em17 through it: the throw state and the
    // player's interact object checked below are em17's.
    part_ = specialtest::parts_fake.part("weapon", e_, 0xf4);
    ASSERT_NE(part_, nullptr);
    part_->position = player_->position;
  }
  EnemyObject* e_ = nullptr;
  GameObject* player_ = nullptr;
  GameObject* part_ = nullptr;
};

TEST_F(Em17Hold, APlayerWhoRefusesTheInteractionIsNotHeld) {
  // A countdown above 0 makes the player refuse, although the part touches them. The refusal must
  // leave both em17's throw state and the player's interact object untouched.
  pl_block_of(player_)->countdown = 5;
  EXPECT_EQ(em17_grab_start(part_), 0);
  EXPECT_EQ(em17_layout(e_)->work.throw_state, 0);
  EXPECT_EQ(pl_block_of(player_)->interact_object.get(), nullptr);
  pl_block_of(player_)->countdown = 0;
  part_->position.x += 100.0f;
  EXPECT_EQ(em17_grab_start(part_), 0) << "100 away is out of reach";
  part_->position = player_->position;
  EXPECT_EQ(em17_grab_start(part_), 1);
  EXPECT_EQ(em17_layout(e_)->work.throw_state, 1);
  EXPECT_EQ(pl_block_of(player_)->interact_object.get(), e_);
}

TEST_F(Em17Hold, AStruggleWithNoInputEndsInItsSixHundredAndSecondFrame) {
  ASSERT_EQ(em17_grab_start(part_), 1);
  pl_block_of(player_)->input_pressed = 0;
  // Sub state 1 is the struggle and must last through frame 601; the call after the loop is the
  // 602nd. While it lasts, em17's no_hit_frames is held at 255.
  for (int frame = 1; frame <= 601; ++frame) {
    ASSERT_EQ(em17_grab_step(player_), 0);
    ASSERT_EQ(player_->sub_state, 1) << frame;
    EXPECT_EQ(e_->no_hit_frames, 255);
  }
  em17_grab_step(player_);
  EXPECT_EQ(player_->sub_state, 2);
}

TEST_F(Em17Hold, EightRaisesOfTenPressesEndTheStruggle) {
  ASSERT_EQ(em17_grab_start(part_), 1);
  // Nothing clears this between the calls, so each step counts as one new press.
  pl_block_of(player_)->input_pressed = 1;
  // Sounds made by the grab's start are left out of the count.
  const size_t from = g_seams.sounds.size();
  for (int frame = 1; frame <= 79; ++frame) em17_grab_step(player_);
  uint32_t struggles = 0, owned = 0;
  for (size_t i = from; i < g_seams.sounds.size(); ++i)
    if (g_seams.sounds[i].id == 0x42001702) {
      ++struggles;
      owned += g_seams.sounds[i].param == int32_t(emu::to_addr(e_));
    }
  EXPECT_EQ(struggles, 79u);
  EXPECT_EQ(owned, struggles) << "em17 owns the struggle's sound";
  // Ten presses raise the parameter by one: 79 give 7, and the 80th below gives 8, which ends the
  // struggle.
  EXPECT_EQ(player_->parameter, 7);
  EXPECT_EQ(player_->sub_state, 1);
  em17_grab_step(player_);
  EXPECT_EQ(player_->parameter, 8);
  EXPECT_EQ(player_->sub_state, 2);
}

TEST_F(Em17Hold, TheFightsEndReleasesAtOnce) {
  ASSERT_EQ(em17_grab_start(part_), 1);
  em17_grab_step(player_);
  EXPECT_EQ(e_->no_hit_frames, 255);
  game_flag_set(kDefeat);
  // Set by hand, so that the check below shows the release clearing it.
  player_->sphere_flags |= 0x1;
  // A return of 1 means the hold is over; while it goes on the step returns 0.
  EXPECT_EQ(em17_grab_step(player_), 1);
  EXPECT_EQ(player_->sphere_flags & 0x1u, 0u);
  EXPECT_EQ(pl_block_of(player_)->invuln_timer, 120) << "the released player is guarded";
  EXPECT_EQ(e_->no_hit_frames, 0);
  EXPECT_EQ(pl_block_of(player_)->interact_object.get(), nullptr);
}

TEST_F(Em17Hold, AHolderThatIsGoneLetsThePlayerGo) {
  ASSERT_EQ(em17_grab_start(part_), 1);
  em17_grab_step(player_);
  // The player still refers to em17 when it is removed. The next step has to notice that the
  // holder is gone and release the player.
  obj_destroy(e_);
  obj_remove_marked_all();
  EXPECT_EQ(em17_grab_step(player_), 1);
  EXPECT_EQ(pl_block_of(player_)->interact_object.get(), nullptr);
}

}  // namespace

namespace {

TEST_F(Em17, ScriptEventsOfTheSecondKindTintAndFlag) {
  em18_script_event(544);  // nothing without an enemy of kind 0x18
  GameObject* o = obj_create(ObjectCreateParams{2, 0x18, 0, 1, 0, 0, 0});
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->extra_work.get(), nullptr);
  ScreenEffectModule* m = screfc_add_module(15, 1);
  ASSERT_NE(m, nullptr);
  Em17Work* w = em17_work(o);
  w->tint_a = emu::to_addr(m);
  m->enable = 0;
  m->put<uint32_t>(16, 0);
  // The fixture does not clear this flag, so it is cleared here before the event that sets it.
  game_flag_clear(3081);
  em18_script_event(544);
  EXPECT_EQ(m->enable, 1);
  EXPECT_EQ(m->at<uint32_t>(16), 0x10001010u) << "one step of 16 toward d7 c3 00 20";
  // A second event adds another step of 16: the bytes 10 10 00 10 become 20 20 00 20, and the last
  // one has reached its target.
  em18_script_event(7);
  EXPECT_EQ(m->at<uint32_t>(16), 0x20002020u);
  em18_script_event(644);
  EXPECT_TRUE(game_flag_test(3081));
  EXPECT_EQ(m->at<uint32_t>(16), 0x1f001f1fu) << "the target cleared: a fade by 1";
  obj_destroy(o);
  obj_remove_marked_all();
}

}  // namespace

namespace {

// Every sequence holds one entry: the next entry is its end, which ends the action's marks.
TEST_F(Em17, MotionSequencesPlayOneEntryAndEndAtTheMarker) {
  EnemyObject* e = make(0x302);
  ASSERT_NE(e, nullptr);
  Em17Work& w = em17_layout(e)->work;
  // A sequence takes two entries, its motion and its end marker, so sequence s starts at index 2 *
  // s.
  w.seq_first = w.seq_cur = 2 * (kEm17StateBase[3] + 4);  // a reaction: motion 0x084
  EXPECT_EQ(Em17Motions[w.seq_cur].motion, 0x084);
  e->busy = 0;
  em17_motion_start(e, false);
  EXPECT_EQ(e->busy, 1);
  // Put on by hand; stepping to the end marker must clear it together with busy.
  e->hit_state = 0x48;
  em17_motion_next(e);
  EXPECT_EQ(e->hit_state, 0u);
  EXPECT_EQ(e->busy, 0);
  w.seq_first = w.seq_cur = 2;  // sequence 1 plays with busy 0
  // Starts at 1, so the 0 below comes from em17_motion_start itself.
  e->busy = 1;
  em17_motion_start(e, true);
  EXPECT_EQ(e->busy, 0);
}

}  // namespace
