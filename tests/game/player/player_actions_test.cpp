// The player's actions: the availability chains, the state-8 choice and step with the protocol
// of the action routines' results, the window strike that replaces an attack, and the close
// action's candidate rules.
#include <gtest/gtest.h>

#include "class/c_pause.h"
#include "game/enemy/core/enemy.h"
#include "game/flow/item_inventory.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/player/character_records.h"
#include "game/player/character_records_detail.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_flow.h"
#include "game/player/player_lockon.h"
#include "player_world.h"

namespace {

constexpr uint32_t kMain = 0x80000000;
constexpr uint32_t kAttack = 0x2000, kItem = 0x200000, kPower = 0x800, kLockOn = 0x200;
constexpr uint32_t kAuto = 0x8000;

// What the action step saw when the state-8 step called it, and what it answers.
struct StepSeen {
  int32_t calls = 0;
  uint8_t action = 0, strike_variant = 0, chain_set = 0, sub_state = 0;
  int32_t result = kActRunning;
};
StepSeen g_step;
int32_t recording_step(GameObject* player) {
  const CharacterBlock* b = pl_block_of(player);
  ++g_step.calls;
  g_step.action = b->action;
  g_step.strike_variant = b->act.strike_variant;
  g_step.chain_set = b->chain_set;
  g_step.sub_state = player->sub_state;
  return g_step.result;
}

// The one enemy whose strike window is open.
GameObject* g_open_enemy = nullptr;
// The link takes a plain function, which cannot carry test state, so the open enemy is held in a
// global.
uint8_t scripted_window(GameObject* enemy) {
  return enemy == g_open_enemy ? kStrikeOpen : kStrikeNone;
}

// Replaces one entry of the action step table, so that the tests can see which action the state-8
// step starts and choose the answer it gets. The table, the link and the auto flag are shared by
// all tests and are saved and restored around each one.
class ActionTest : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    g_step = {};
    g_open_enemy = nullptr;
    // The recording entry stands in for the hero's table the set-up installed.
    saved_step_ = pl_action_step_swap(0, recording_step);
    // The index must name the entry that was swapped, or the hero's own step would run instead of
    // the recording one.
    b->action_step_fn = 0;
    saved_link_ = pl_action_link();
    // With the auto flag set, an empty equipped item would refuse every action, so it is off
    // unless a test asks for it.
    saved_auto_ = state_word_a() & kAuto;
    state_word_a() &= ~kAuto;
  }
  void TearDown() override {
    pl_action_step_swap(0, saved_step_);
    pl_action_link_install(saved_link_);
    // Only the auto bit is written back; the other bits keep whatever they hold for the base class
    // to deal with.
    state_word_a() = (state_word_a() & ~kAuto) | saved_auto_;
    PlayerWorld::TearDown();
  }
  // Only the function is installed here; which enemy counts as open is read from the global at
  // each call, so a test may change it afterwards.
  void open_windows() {
    PlActionLink link;
    link.strike_window = scripted_window;
    pl_action_link_install(link);
  }
  // A failed spawn is recorded but null is still returned, because a fatal assertion cannot be
  // used in a function that returns a value.
  GameObject* enemy(const Vec4& at, uint8_t priority = 3) {
    GameObject* e = add_target(2, 5, at, kMain, priority);
    EXPECT_NE(e, nullptr);
    return e;
  }

 private:
  PlActionStepFn saved_step_ = nullptr;
  PlActionLink saved_link_;
  uint32_t saved_auto_ = 0;
};

TEST_F(ActionTest, StartUpInstallsTheEnemysStrikeWindowAnswer) {
  EXPECT_EQ(pl_action_link().strike_window, &enemy_strike_window);
  GameObject* e = enemy(Vec4{0, 0, 100, 1});
  // With an empty link the question must answer "no window" instead of calling through a null
  // function.
  pl_action_link_install({});
  EXPECT_EQ(pl_enemy_strike_window(e), kStrikeNone) << "no link: no window";
  g_open_enemy = e;
  open_windows();
  EXPECT_EQ(pl_enemy_strike_window(e), kStrikeOpen);
}

// The chain set picks the list of tests and the first that accepts writes the request, so order
// matters: in chain 7 the item button wins over the attack button. A run needs more than 60
// frames, as 61 gives the running attack and 60 the plain one. An analog lunge is taken 10 frames
// after the flick but not 30 after it.
TEST_F(ActionTest, ChainsRequestTheFirstAcceptingTest) {
  struct Case {
    const char* what;
    uint8_t chain;
    uint32_t held, pressed, weapon_flags;
    bool auto_mode;
    uint8_t items;  // of the equipped item
    uint32_t stick;
    uint8_t run_frames, flick_frames;
    uint32_t flags_hi;
    int32_t request;  // -1 none
  } cases[] = {
      {"attack", 1, 0, kAttack, 0, false, 1, 0, 0, 0, 0, kActAttack},
      {"chain 0 takes nothing", 0, 0, kAttack, 0, false, 1, 0, 0, 0, 0, -1},
      {"locked forward lunge", 1, kLockOn, kAttack, 0, false, 1, 0x2, 0, 0, 0, kActLunge},
      {"analog lunge in time", 1, kLockOn, kAttack, 0, false, 1, 0x40, 0, 10, 0, kActLunge},
      {"analog lunge too late", 1, kLockOn, kAttack, 0, false, 1, 0x40, 0, 30, 0, kActAttack},
      {"back evade", 1, 0, kAttack, 0, false, 1, 0x4, 0, 0, 0, kActBackEvade},
      {"running attack", 3, 0, kAttack, 0, false, 1, 0, 61, 0, 0, kActRunAttack},
      {"run too short", 3, 0, kAttack, 0, false, 1, 0, 60, 0, 0, kActAttack},
      {"the begin chain runs too", 5, 0, kAttack, 0, false, 1, 0, 61, 0, 0, kActRunAttack},
      {"lunge only: no attack", 3, 0, kAttack, 0x1000, false, 1, 0, 61, 0, 0, -1},
      {"lunge only: the lunge", 3, kLockOn, kAttack, 0x1000, false, 1, 0x2, 0, 0, 0, kActLunge},
      {"no actions", 1, 0, kAttack, 0x10, false, 1, 0, 0, 0, 0, -1},
      {"auto without items", 1, 0, kAttack, 0, true, 0, 0, 0, 0, 0, -1},
      {"auto with items", 1, 0, kAttack, 0, true, 1, 0, 0, 0, 0, kActAttack},
      {"power item wins", 7, 0, kItem | kAttack, 0, false, 1, 0, 0, 0, 0, kActPowerItem},
      {"power attack", 7, 0, kAttack, 0, false, 1, 0, 0, 0, 0, kActPower},
      {"power forward", 7, 0, kAttack, 0, false, 1, 0x2, 0, 0, 0, kActPowerForward},
      {"power back", 7, 0, kAttack, 0, false, 1, 0x4, 0, 0, 0, kActPowerBack},
      {"power release", 7, 0, kPower, 0, false, 1, 0, 0, 0, 0, kActPowerRelease},
      {"guard counter", 6, 0, kAttack, 0, false, 1, 0, 0, 0, 0x8, kActGuardCounter},
      {"window strike unarmed", 9, 0, kAttack, 0, false, 1, 0, 0, 0, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    b->chain_set = k.chain;
    b->input_held = k.held;
    b->weapon_flags = k.weapon_flags;
    b->equip_item_count = k.items;
    b->stick_flags = k.stick;
    // The stick's goal is set to the player's own facing, so the analog rows push straight ahead.
    b->stick_goal.goal_angle = uint16_t(player->angles.y);
    b->run_frames = k.run_frames;
    b->flick_frames = k.flick_frames;
    b->player_flags2 = k.flags_hi;
    // No action in the table uses 99, so finding it again means that the request was never
    // written.
    b->req_action = 99;
    state_word_a() = k.auto_mode ? state_word_a() | kAuto : state_word_a() & ~kAuto;
    const int32_t r = pl_action_available(player, k.pressed);
    EXPECT_EQ(r, k.request >= 0 ? 1 : 0);
    EXPECT_EQ(int32_t(b->req_action), k.request >= 0 ? k.request : 99);
  }
}

TEST_F(ActionTest, LungeCloseToTheTargetBecomesTheCloseThrust) {
  give_body();
  struct Case {
    // The body's radius of 10 is raised to the least of 40, which puts the limit at 150: at 149
    // the lunge turns into the close thrust and at 151 it stays a lunge.
    float z;
    uint8_t request;
  } cases[] = {{149.0f, kActCloseThrust}, {151.0f, kActLunge}};  // 50 + 40 + 60 = 150
  for (const Case& k : cases) {
    GameObject* e = enemy(Vec4{0, 0, k.z, 1});
    auto* body = emu::console_static<CollisionBody>(1);
    body->radius = 10.0f;  // below the least radius of 40
    static_cast<ActorObject*>(e)->body = body;
    // The distance is measured to the locked target, so the lock has to be on this row's enemy
    // before the press.
    ASSERT_TRUE(pl_lockon_set(player, e, -1));
    b->chain_set = 1;
    b->input_held = kLockOn;
    b->stick_flags = 0x2;
    ASSERT_EQ(pl_action_available(player, kAttack), 1);
    EXPECT_EQ(b->req_action, k.request) << k.z;
  }
}

TEST_F(ActionTest, AttackIntoAnOpenStrikeWindowBecomesTheWindowStrike) {
  GameObject* e = enemy(Vec4{0, 0, 100, 1});
  g_open_enemy = e;
  open_windows();
  struct Case {
    uint32_t weapon_flags;
    uint8_t action;
  } cases[] = {{0, kActWindowStrike}, {0x40000, kActAttack}};
  // The window is open in both rows; the weapon bit 0x40000 alone decides that the plain attack is
  // kept.
  for (const Case& k : cases) {
    pl_state_word_set(player, kPlStIdle);
    pl_action_reset(player);
    // Without clearing it, a lock from the row before could pass for the one that the window
    // strike is meant to take.
    pl_lockon_clear(player);
    b->weapon_flags = k.weapon_flags;
    b->act.strike_variant = 0;
    g_step = {};
    pad(0, kAttack);
    // One frame covers the whole path: the idle choice takes the press, the state becomes 8, and
    // the action step is called once.
    frame();
    ASSERT_EQ(player->state, kPlStAction);
    ASSERT_EQ(g_step.calls, 1);
    EXPECT_EQ(g_step.action, k.action) << std::hex << k.weapon_flags;
    if (k.action == kActWindowStrike) {
      EXPECT_EQ(g_step.strike_variant, kStrikeOpen);
      // The strike locks on to the enemy it opens on, although no lock button was held.
      EXPECT_EQ(b->lockon_target.get(), e);
      EXPECT_TRUE(b->lockon_flags & kLockHeld);
    }
  }
}

TEST_F(ActionTest, StepResultsEndRestartOrHandOverTheAction) {
  // Result 4: state 8 again from sub-state 0 with the request kept; the next frame begins it.
  pl_state_word_set(player, 0x308);
  b->req_action = kActRunAttack;
  g_step.result = kActRestart;
  frame();
  EXPECT_EQ(pl_state_word(player), 8u);
  EXPECT_EQ(b->req_action, kActRunAttack);
  // Resetting the record also puts the answer back to running, so the next frame does not restart
  // the action again.
  g_step = {};
  frame();
  EXPECT_EQ(g_step.action, kActRunAttack);
  EXPECT_EQ(g_step.chain_set, 5) << "the action begin ran";
  EXPECT_EQ(g_step.sub_state, 3);

  // Result 3: the routine wrote its own state; no reset.
  pl_state_word_set(player, 0x308);
  b->player_flags &= ~kPlClearMotionFlags;
  mark_power_sound();
  g_step.result = kActOwnState;
  // A result of 2 tells the caller that the state has been chosen by the routine, so the word must
  // not be written over.
  EXPECT_EQ(pl_st8_step(player), 2);
  frame();
  // An action reset would stop the power sound, so a count of 0 shows that no reset was made.
  EXPECT_EQ(power_sound_stops(), 0u);
  EXPECT_TRUE(b->player_flags & kPlClearMotionFlags);

  // Result 1: back to the stand that the lock-on button picks, with a reset.
  for (uint32_t held : {0u, kLockOn}) {
    pl_state_word_set(player, 0x308);
    g_step.result = kActEnded;
    pad(held);
    EXPECT_EQ(pl_st8_step(player), 1);
    EXPECT_EQ(pl_state_word(player), held ? 1u : 0u);
  }
}

TEST_F(ActionTest, AWindowPressIsBufferedAndMovementCutsInOnlyOnceAllowed) {
  pl_state_word_set(player, 0x308);
  b->chain_set = 5;
  // Bit 0x2 opens the input window and 0x4 the continuation. With both open, one press is buffered
  // and taken as the continuation in the same frame.
  motion_frame_flags(0x2 | 0x4);  // input window and continuation window
  pad(kAttack, kAttack);
  EXPECT_EQ(pl_st8_choice(player), 0);
  // The request is stored while the state stays at 8, which is why the choice answers 0.
  EXPECT_EQ(b->req_action, kActAttack);
  const uint32_t act = pl_act_flags(player);
  EXPECT_EQ(act & (kActBuffered | kActContinueTaken | kActContinueOpen),
            kActBuffered | kActContinueTaken | kActContinueOpen);

  // A stick given does nothing until the action lets movement cut it short.
  pl_act_flags(player) = 0;
  motion_frame_flags(0);
  // The same direction stays held through both calls; the only thing that changes between them is
  // the motion's 0x8 bit, which allows the cut.
  b->input_held = 0x10000;  // a digital direction
  b->input_pressed = 0;
  EXPECT_EQ(pl_st8_choice(player), 0);
  EXPECT_EQ(player->state, kPlStAction);
  motion_frame_flags(0x8);
  EXPECT_EQ(pl_st8_choice(player), 1);
  // Which movement state follows depends on the stick and the lock, so the whole range is
  // accepted.
  EXPECT_TRUE(player->state >= kPlStRun && player->state <= kPlStLockStep) << int(player->state);
  EXPECT_EQ(b->chain_set, 0) << "the choice ended the action";
}

// The far enemy is the crowd: at 250 it blocks the action and at 350 it does not. A held lock
// lifts that rule and reaches further, since 140 is accepted with it while 130 is refused without
// it, but 160 is too far even then.
TEST_F(ActionTest, CloseActionNeedsNoCrowdUnlessTheLockIsHeld) {
  struct Case {
    bool held_lock;
    float near_z, far_z;
    bool accepted;
  } cases[] = {
      {false, 100, 250, false}, {true, 100, 250, true}, {false, 100, 350, true},
      {false, 130, 350, false}, {true, 140, 250, true}, {true, 160, 250, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.held_lock << " " << k.near_z << " " << k.far_z);
    pl_lockon_clear(player);
    b->lockon_flags = 0;
    GameObject* near = enemy(Vec4{0, 0, k.near_z, 1}, 1);
    GameObject* far = enemy(Vec4{0, 0, k.far_z, 1}, 2);
    TargetTable* t = target_table();
    // The engaged list is written by hand because no frame runs here to fill it; the count must
    // match the entries.
    t->engaged_enemies[0] = near;
    t->engaged_enemies[1] = far;
    t->engaged_enemy_count = 2;
    b->input_held = k.held_lock ? kLockOn : 0;
    if (k.held_lock) ASSERT_TRUE(pl_lockon_set(player, near, -1));
    b->req_action = 99;
    EXPECT_EQ(pl_close_action_test(player), k.accepted ? 1 : 0);
    EXPECT_EQ(b->req_action, k.accepted ? kActClose : 99);
    // Accepting must also lock on to the near enemy, even in the rows where no lock was held
    // before.
    if (k.accepted) {
      EXPECT_EQ(b->lockon_target.get(), near);
      EXPECT_TRUE(b->lockon_flags & kLockHeld);
    }
    // Emptying the count keeps this row's enemies from being read as engaged later on.
    t->engaged_enemy_count = 0;
  }
}

// The reach depends on the character kind: kind 3 answers 1 at 160 and 0 at 170. For kind 0 a
// target 150 up gives 1, a level one at 180 gives 0 or 2, and one at 210 gives 0.
TEST_F(ActionTest, StrikeVariantByDistanceAndHeight) {
  struct Case {
    uint8_t type;
    Vec4 at;
    uint8_t a, b;  // the two answers the random bit may give (equal when none is drawn)
  } cases[] = {
      {3, {0, 0, 160, 1}, 1, 1}, {3, {0, 0, 170, 1}, 0, 0},  {0, {0, 0, 210, 1}, 0, 0},
      {0, {0, 0, 180, 1}, 0, 2}, {0, {0, 150, 50, 1}, 1, 1}, {4, {0, 0, 100, 1}, 1, 2},
      {2, {0, 0, 100, 1}, 0, 0},
  };
  for (const Case& k : cases) {
    player->kind = k.type;
    GameObject* e = enemy(k.at);
    ASSERT_TRUE(pl_lockon_set(player, e, -1));
    const uint8_t v = pl_strike_variant(player);
    // Some rows draw a random bit, so either of two answers passes; where both are equal the
    // answer is fixed.
    EXPECT_TRUE(v == k.a || v == k.b) << int(k.type) << " " << int(v);
  }
  player->kind = 0;
  // With the lock gone there is nothing to measure to, and the variant must fall back to 0.
  pl_lockon_clear(player);
  EXPECT_EQ(pl_strike_variant(player), 0) << "no lock";
}

TEST_F(ActionTest, SlowDownRampBringsTheSwingBackToSpeedWithoutRepeatingItsEvents) {
  motion_layers_assign(motion(), 0, 1, 2, 3);
  pl_state_word_set(player, 0x308);
  // Full speed is 256, and a ramp of 4 frames rises by a quarter each step: 64, 128, 192, then 256
  // when nothing is left.
  b->act.ramp_len = b->act.ramp_left = 4;
  // The swing was set back after the hit, so this frame plays a second time. Its events are
  // dropped, as they have already fired, and those of frame 11 pass through.
  b->act.ramp_frame = 10;
  struct Frame {
    int32_t frame;
    int32_t speed;
    uint32_t events_left;
  } frames[] = {{10, 64, 0}, {11, 128, 0x1}, {11, 192, 0x1}};
  for (const Frame& f : frames) {
    motion_script(f.frame, false, 0x1);
    pl_st8_step(player);
    EXPECT_EQ(motion_get_speed(motion(), 0), f.speed) << f.frame;
    EXPECT_EQ(motion_get_event(motion(), 0), f.events_left) << f.frame;
  }
  // Positions are in 256ths of a frame, so this is 11.5. At the end of the ramp the slowed track
  // is put back on a whole frame, 11 << 8.
  motion_track_layer(motion(), 0)->position = (11 << 8) + 0x80;
  pl_st8_step(player);
  EXPECT_EQ(b->act.ramp_left, 0);
  EXPECT_EQ(motion_get_speed(motion(), 0), 256);
  EXPECT_EQ(motion_get_position(motion(), 0), 11 << 8);
}

// Under the auto flag the equipped item's count in the inventory is what lets any action start,
// and each volley of the shooting action uses one of it.
TEST_F(ActionTest, UnderTheAutoFlagEachVolleyUsesOneEquippedItem) {
  state_word_a() |= kAuto;
  b->chain_set = 1;
  b->input_held = 0;
  b->weapon_flags = 0;
  b->equip_slot = 0;
  const uint16_t item = pl_equip_item_id(player);
  // Slot 0 must really hold an item, or the counts below would be set for no item at all.
  ASSERT_NE(item, kNoItem);
  item_count_set(item, player->kind, 0);
  // The player block keeps its own copy of the count and the availability test goes by it, so the
  // copy is refreshed after each direct change of the inventory.
  pl_equip_refresh(player);
  b->req_action = 99;
  EXPECT_EQ(pl_action_available(player, kAttack), 0) << "no items: no action";
  item_count_set(item, player->kind, 50);
  pl_equip_refresh(player);
  ASSERT_EQ(b->equip_item_count, 50);
  EXPECT_EQ(pl_action_available(player, kAttack), 1);
  EXPECT_EQ(b->req_action, kActAttack);
  // Two volleys show that each start takes one, 50 to 49 to 48, and that the copy follows the
  // inventory without another refresh.
  for (int32_t volley = 1; volley <= 2; ++volley) {
    pl_action_start(player, kActAttack, 0);
    b->weapon_kind = 30;
    // With this bit set the shooting action treats the aim as done, so the call below fires at
    // once.
    b->player_flags |= 0x4;  // already aiming
    pl_act_shoot(player);
    EXPECT_EQ(item_get(item, player->kind), 50 - volley);
    EXPECT_EQ(b->equip_item_count, 50 - volley);
  }
  item_count_set(item, player->kind, 0);
  pl_equip_refresh(player);
  // The slot is put back to none so that the later tests do not start with something equipped.
  b->equip_slot = kNoEquipSlot;
}

TEST_F(ActionTest, ItemAndStaffTestsRefuseWhenTheirPartCannotBeMade) {
  // No part kind 6 or 37 has a model here, so the spawn fails: the press is not taken, the input
  // window stays open and no lock flag is set.
  struct Case {
    uint8_t type;
    uint32_t held, pressed;
  } cases[] = {{0, kLockOn, kItem}, {2, 0, 0x4000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.type));
    player->kind = k.type;
    b->chain_set = 1;
    b->input_held = k.held;
    b->equip_item_count = 1;
    b->lockon_flags = 0;
    b->req_action = 99;
    // The window is opened by hand so that the check below can tell a refused press from one that
    // used it up.
    pl_act_flags(player) = kActInputWindow;
    // The count is taken before the press to show that a failed spawn leaves no half-made part
    // behind.
    const uint32_t parts = obj_count(4, kObjMatchAny, kObjMatchAny);
    EXPECT_EQ(pl_action_available(player, k.pressed), 0);
    EXPECT_EQ(b->req_action, 99);
    EXPECT_EQ(b->lockon_flags, 0u);
    EXPECT_TRUE(pl_act_flags(player) & kActInputWindow);
    EXPECT_EQ(obj_count(4, kObjMatchAny, kObjMatchAny), parts);
  }
  player->kind = 0;
}

// The ready mark allows one try. A press without it, or with no open window, leaves only the tried
// mark, so the chance is gone. Once tried, a press changes nothing, even with the window open.
// Success clears both marks.
TEST_F(ActionTest, ParryStrikeNeedsTheGuardsReadyMarkAndAnOpenWindow) {
  GameObject* e = enemy(Vec4{0, 0, 100, 1});
  open_windows();
  struct Case {
    uint32_t act;
    GameObject* open;
    bool accepted;
    uint32_t act_after;
  } cases[] = {
      {0, e, false, kActParryTried},
      {kActParryReady | kActParryTried, e, false, kActParryReady | kActParryTried},
      {kActParryReady, nullptr, false, kActParryTried},
      {kActParryReady, e, true, 0},
  };
  for (const Case& k : cases) {
    pl_lockon_clear(player);
    g_open_enemy = k.open;
    // Chain set 6 is the guard's list, which holds the parry test.
    b->chain_set = 6;
    b->player_flags2 = 0x4;
    pl_act_flags(player) = k.act;
    b->req_action = 99;
    EXPECT_EQ(pl_action_available(player, kAttack), k.accepted ? 1 : 0) << std::hex << k.act;
    EXPECT_EQ(pl_act_flags(player), k.act_after) << std::hex << k.act;
    // Neither bit may be set by the press, whether it was accepted or not.
    EXPECT_EQ(b->player_flags2 & 0x102, 0u);
    if (k.accepted) EXPECT_EQ(b->req_action, kActWindowStrike);
  }
}

// The hand-over is decided before the action routine is called, so its call count is 1 only in the
// row that returns 0. Kind 4 ignores the recovery flag and keeps acting. A grab of kind 2 or 3
// goes to state 18 with the kind as sub-state: 0x212 or 0x312.
TEST_F(ActionTest, StepHandsOverToRecoveryOrTheChainHoldBeforeTheActionRuns) {
  struct Case {
    uint8_t type;
    uint32_t act;
    uint8_t grab_kind;
    bool grabbing;
    int32_t result;
    uint32_t word;
    bool still_acting;
  } cases[] = {
      {0, kActToRecovery, 0, false, 1, 20, true},  // the reset that follows clears it
      {1, kActToRecovery1, 0, false, 1, 0x114, true},
      {4, kActToRecovery, 0, false, 0, 0x308, true},
      {1, 0, 3, true, 2, 0x312, false},
      {1, 0, 2, true, 2, 0x212, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.type) << " " << std::hex << k.act);
    player->kind = k.type;
    pl_state_word_set(player, 0x308);
    pl_act_flags(player) = k.act;
    b->grab_flags = k.grabbing ? 0x1 : 0;
    b->grab_kind = k.grab_kind;
    // The bit marks the player as acting. It is set in advance to see who clears it: here only the
    // grab of kind 3 does so itself.
    b->hit_state = 0x4;
    g_step = {};
    EXPECT_EQ(pl_st8_step(player), k.result);
    EXPECT_EQ(pl_state_word(player), k.word);
    EXPECT_EQ(g_step.calls, k.result == 0 ? 1 : 0);
    EXPECT_EQ((b->hit_state & 0x4) != 0, k.still_acting);
  }
  b->grab_flags = 0;
  player->kind = 0;
}

TEST_F(ActionTest, AnAttackCutShortResumesAtItsNextComboStep) {
  // The may-cut frame of an uncuttable basic attack arms the resume.
  pl_state_word_set(player, 0x308);
  b->action = kActAttack;
  b->act.combo_step = 1;
  b->cut_flags = 1;
  motion_frame_flags(0x8);
  pad(0);
  pl_st8_choice(player);
  // The resume stays armed for a limited count, which starts at 22, and it stores the step after
  // the one cut short: 1 + 1 = 2.
  EXPECT_EQ(b->act.resume_armed, 22);
  EXPECT_EQ(b->act.resume_action, kActAttack);
  EXPECT_EQ(b->act.resume_step, 2);

  // The next attack begins from there.
  motion_frame_flags(0);
  // Sub-state 0 makes the step run the action's beginning, which is where the stored step is taken
  // over.
  pl_state_word_set(player, 8);
  b->req_action = kActAttack;
  pl_st8_step(player);
  EXPECT_EQ(g_step.action, kActAttack);
  // The combo step comes from the resume; a normal start would not pick up where the cut attack
  // left off.
  EXPECT_EQ(b->act.combo_step, 2);

  // A cuttable one disarms it.
  pl_state_word_set(player, 0x308);
  // With the flag at 0 the same motion frame clears what was armed, so an attack of this sort does
  // not resume.
  b->cut_flags = 0;
  motion_frame_flags(0x8);
  pl_st8_choice(player);
  EXPECT_EQ(b->act.resume_armed, 0);
}

// The long lunge takes a locked enemy of a real target class that stands more than 80 above the
// player; a nearer height or a lowly target leaves the request alone.
TEST_F(ActionTest, TheFarLungeTakesOnlyAClassedTargetWellAbove) {
  struct Case {
    uint8_t target_class;
    float above;
    bool lunges;
  } cases[] = {{2, 200, true}, {2, 81, true}, {2, 80, false}, {1, 200, false}, {0, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.target_class) << " " << c.above);
    GameObject* e = enemy(Vec4{0, c.above, 100, 1}, c.target_class);
    ASSERT_TRUE(pl_lockon_set(player, e, -1));
    // Starting from 0 shows that a refusal leaves the request alone, while success writes the
    // lunge's action.
    b->req_action = 0;
    EXPECT_EQ(pl_lunge_far(player), c.lunges);
    EXPECT_EQ(b->req_action, c.lunges ? kActItemB : 0);
    pl_lockon_clear(player);
  }
}

// An action asks for a lock with the lock button held when it lets the button lock (bits 0x1 or
// 0x2); under an action's own steering it asks unless it keeps its own hit without either.
TEST_F(ActionTest, AnActionAsksForALockAsItsBitsAndTheLockButtonSay) {
  struct Case {
    const char* name;
    uint32_t act;
    bool button, own;
    int32_t asks;
  } cases[] = {
      {"button, bit 0x1", 0x1, true, false, 1},
      {"button, bit 0x2", 0x2, true, false, 1},
      {"button, neither bit", 0x4, true, false, 0},
      {"bit 0x1 without the button", 0x1, false, false, 0},
      {"own steering", 0x0, false, true, 1},
      {"own hit", 0x200, false, true, 0},
      {"own hit with bit 0x2", 0x202, false, true, 1},
      {"own hit with bit 0x4", 0x204, false, true, 0},
      {"own hit steered", 0x200 | kActLockSteer, false, true, 1},
  };
  // The lock flags are rewritten in each row, because an accepted request leaves the search bit
  // set and it would count for the next row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pl_lockon_clear(player);
    b->action_flags[0] = c.act;
    b->input_held = c.button ? pl_action::kPadLockOn : 0;
    // This bit puts the lock under the action's own steering, where the button is not needed. The
    // hit bit 0x200 then refuses, unless 0x2 or the steer bit is set with it; 0x4 does not help.
    b->lockon_flags = c.own ? 0x40000 : 0;
    EXPECT_EQ(pl_action_lock_request(player), c.asks);
    EXPECT_EQ((b->lockon_flags & kLockSearch) != 0, c.asks == 1);
  }
}

}  // namespace
