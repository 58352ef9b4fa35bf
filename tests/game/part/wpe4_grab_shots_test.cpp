// The grabbing caster's parts as the program's kind table and start-up step them: the struggle of
// a grab shot's hold and how mashing cuts it short by difficulty, the guarded grab shot turned
// back harmless, the hold kept while the player's interaction lasts, the plain shots, the held
// weapon shown by its owner's motion and the body volume's window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "enemy_parts_world.h"
#include "game/effect/effect_core.h"
#include "game/part/wpe4_grab_shots.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "test_model.h"

namespace {

using parttest::EnemyParts;

// The caster's kind belongs to objects of class 2, while the three below are part kinds, so the
// numbers are not from one table.
constexpr uint8_t kCaster = 0x1a;
constexpr uint8_t kWeapon = 0xe4, kShot = 0xe5, kBody = 0xe6;

// The player's motion as the struggle sees it: the codes started, and a loop that ends every
// `loop` frames of the hold (its end reported at once after the escape motion starts).
struct MotionScript {
  // Filled in the order the motions start, so a test can compare the whole sequence and not just a
  // count.
  std::vector<uint32_t> started;
  int loop = 60;
  // Counts the queries made during the hold, not the frames of a real motion.
  int frame = 0;
};
// The link's functions capture nothing, so they reach the running test's script through this
// pointer.
MotionScript* g_script = nullptr;

// The link and the difficulty belong to the whole program and outlast a test, so both are saved at
// the start and put back at the end.
class Em1aParts : public EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    // Taken before a test can replace the link; the scripted link below is a copy of this one with
    // two functions changed.
    startup_link = grab_shot_link();
    difficulty = game_record().difficulty;
    // The set's data banks, as an area's start lays them.
    effect_banks({0, 1, 2, 3, 0x19});
    caster = static_cast<ActorObject*>(make(2, kCaster));
    ASSERT_NE(caster, nullptr);
    caster->model = test::test_model(1, 16);
    caster->routine = kRoutineMain;
    player->model = test::test_model(1, 12);
  }
  void TearDown() override {
    // The order matters: the scripted functions read g_script without a check, so the real link
    // has to be back before the pointer is cleared. The player is used here too, so the base class
    // tears down last.
    grab_shot_link_install(startup_link);
    pl_interact_end(player, 0);
    game_record().difficulty = difficulty;
    g_script = nullptr;
    EnemyParts::TearDown();
  }
  // The start-up's link with the player's motion replaced by the script.
  void script_motion(MotionScript& s) {
    // The script is a local of the test, so it has to live as long as the scripted link is
    // installed.
    g_script = &s;
    GrabShotLink link = startup_link;
    link.motion_start_partner = [](GameObject*, GameObject*, uint32_t code, uint32_t) {
      g_script->started.push_back(code);
    };
    link.motion_query = [](GameObject* p) -> uint32_t {
      // Outside the hold the answer depends on the sub-state alone: 1 in sub-state 2, which
      // reports the escape motion as ended, and 0 otherwise.
      if (p->sub_state != 1) return p->sub_state == 2 ? 1u : 0u;
      // The count goes up before the test, so with a loop of 60 the loop end, 4, is reported on
      // queries 60, 120, 180 and so on, and not on the first.
      return ++g_script->frame % g_script->loop == 0 ? 4u : 0u;
    };
    grab_shot_link_install(link);
  }
  // A shot of the caster with the parameter, flying along +x at 20 from (x, 100, 500).
  PartObject* shot(uint8_t parameter, float x = 0) {
    PartObject* p = part_spawn(caster, kShot, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->owner = caster;
    // The parameter picks the behaviour: 0 and 1 are plain shots, 2 is the grab shot, and 3 is
    // what a guarded grab shot turns into.
    p->number = parameter;
    p->position = Vec4{x, 100, 500, 1};
    // For these shots this field is the velocity per frame and not a point; speed() takes its
    // length.
    p->destination = Vec4{20, 0, 0, 0};
    p->model = test::test_model(1, 1);
    part_dispatch(p);
    return p;
  }
  static float speed(const PartObject* p) {
    const Vec4& v = p->destination;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  }

  ActorObject* caster = nullptr;
  GrabShotLink startup_link{};
  uint8_t difficulty = 1;
};

TEST_F(Em1aParts, TheStartUpRunsTheStruggleAsAPlayerInteraction) {
  ASSERT_NE(startup_link.grab_action, 0u);
  // The link holds an id and not a pointer, so the id is looked up to see that it leads to the
  // struggle's own routine.
  EXPECT_EQ(pl_interact_routine(startup_link.grab_action), &wpe5_owner_action);
  for (const void* f :
       {(const void*)startup_link.motion_start_partner, (const void*)startup_link.motion_query,
        (const void*)startup_link.pad_changed, (const void*)startup_link.weapon_id,
        (const void*)startup_link.act_flags, (const void*)startup_link.partner,
        (const void*)startup_link.interact_is, (const void*)startup_link.interact_end})
    EXPECT_NE(f, nullptr);
  // Without a motion on the player the hold still runs out.
  EXPECT_NE(startup_link.motion_query(player) & 4u, 0u);
}

// The escape can start only when a motion loop ends, so the frames are multiples of 60. Without
// enough pad changes the hold lasts 4, 5, 7 or 9 loops for difficulty 0 to 3. Difficulty 0 needs
// 20 changes: with 20 the first loop end, frame 60, releases; with 19 it runs the full 4 * 60 =
// 240. Difficulty 2 needs 45 and difficulty 3 needs 50.
TEST_F(Em1aParts, MashingCutsTheHoldShortAfterTheDifficultysCountOfPadChanges) {
  struct Case {
    uint8_t difficulty;
    int pad_frames;  // the first frames of the hold with a pad change
    int released;    // the frame of the hold the escape motion starts in
  } cases[] = {{0, 20, 60},  {0, 19, 240}, {3, 50, 60}, {3, 49, 540},
               {3, 20, 540}, {1, 0, 300},  {2, 45, 60}, {2, 44, 420}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.difficulty) << " / " << c.pad_frames);
    MotionScript s;
    script_motion(s);
    game_record().difficulty = c.difficulty;
    // Ends what an earlier case may have left, as the begin below has to succeed.
    pl_interact_end(player, 0);
    ASSERT_TRUE(pl_interact_begin(player, caster, startup_link.grab_action, false));
    player->sub_state = 0;
    player->countdown = 0;
    pl_act_flags(player) = 0;
    pl_block_of(player)->actor_weapon_byte = 3;
    sounds_clear();
    // The first call sets up the hold: it moves sub-state 0 to 1, sets the countdown and the 0x8
    // flag, and starts motion 0x408. It is not counted as a frame of the hold.
    EXPECT_EQ(wpe5_owner_action(player), 0);
    EXPECT_EQ(player->sub_state, 1);
    EXPECT_EQ(player->countdown, 12);
    EXPECT_EQ(pl_act_flags(player) & 0x8, 0x8u);
    EXPECT_EQ(sounds(0x9001a02), 1u);
    EXPECT_EQ(sounds(0x7001a02), 1u);
    int released = 0;
    // The longest hold expected is 540 frames, so 1000 leaves room to report a wrong count and
    // still stops a hold that never ends.
    for (int f = 1; f <= 1000 && player->sub_state == 1; ++f) {
      // Written before the call because the routine reads the pad in that same call. After
      // pad_frames calls the word stays 0.
      pl_block_of(player)->input_pressed = f <= c.pad_frames ? 0x40 : 0;
      EXPECT_EQ(wpe5_owner_action(player), 0);
      released = f;
    }
    EXPECT_EQ(released, c.released);
    // 0x408 starts the hold and 0x09 the escape; a third entry would mean that one of them had
    // been started again.
    EXPECT_EQ(s.started, (std::vector<uint32_t>{0x408, 0x09}));
    EXPECT_EQ(sounds(0x4000304), 1u) << "the player's voice by his weapon";
    // In sub-state 2 the script reports the end at once, so one more call returns 1, drops the 0x8
    // flag and lets go of the caster.
    EXPECT_EQ(wpe5_owner_action(player), 1) << "the escape motion ended";
    EXPECT_EQ(pl_act_flags(player) & 0x8, 0u);
    EXPECT_EQ(pl_interact_object(player), nullptr);
  }
}

TEST_F(Em1aParts, AGuardedGrabShotTurnsBackHarmlessAtTwentyFive) {
  PartObject* p = shot(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->grab_action, startup_link.grab_action);
  EXPECT_EQ(p->grab_partner.get(), caster);
  // The shot has had its start-up; this step loads the grab's own attack row, id 8 with damage
  // 150.
  part_dispatch(p);
  EXPECT_EQ(p->attack.id & 0xff, 8u);
  EXPECT_EQ(p->attack.damage, 150);
  p->hits_dealt = 1;
  p->struck = player;
  // This flag on the struck volume makes the hit a guarded one. The next test strikes the same
  // player with 0 here and the shot holds him instead.
  p->struck_volume_flags = 0x8;
  part_dispatch(p);
  EXPECT_EQ(p->number, 3);
  // The turn also changes the speed, from the 20 it was fired at to 25, so the velocity is set
  // anew and not just negated.
  EXPECT_FLOAT_EQ(speed(p), 25);
  EXPECT_LT(p->destination.x, 0);
  EXPECT_EQ(p->hit_volumes[0]->kind, 5);
  EXPECT_EQ(p->routine, kRoutineMain);
  // The harmless row is loaded in the step after the turn, so the attack is checked after one more
  // dispatch.
  part_dispatch(p);
  EXPECT_EQ(p->attack.id & 0xff, 12u);
  EXPECT_EQ(p->attack.damage, 0);
  EXPECT_EQ(p->attack.attack_flags, 0x404u);
}

TEST_F(Em1aParts, AGrabShotHoldsWhileThePlayersInteractionWithTheCasterLasts) {
  PartObject* p = shot(2);
  ASSERT_NE(p, nullptr);
  part_dispatch(p);
  p->hits_dealt = 1;
  p->struck = player;
  p->struck_volume_flags = 0;
  part_dispatch(p);
  EXPECT_EQ(p->state, 1);
  EXPECT_EQ(p->flags & kObjVisible, 0) << "hidden while it holds";
  // Begun after the strike has put the shot in state 1 and with the shot's own action, since it is
  // this interaction that the shot waits on.
  ASSERT_TRUE(pl_interact_begin(player, caster, p->grab_action, false));
  const Vec4 at = p->position;
  // 200 frames is well past the 120 after which a plain shot ends, so a life still running down
  // would show.
  for (int f = 0; f < 200; ++f) part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineMain) << "held past its life";
  EXPECT_FLOAT_EQ(p->position.x, at.x);
  pl_interact_end(player, 0);
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineFree) << "freed without fading";
}

TEST_F(Em1aParts, PlainShotsStrikeByTheirParameterAndEndOnAHitTheWallOrTheirLife) {
  stage();
  struct Case {
    uint8_t parameter;
    float x;
    bool window;
    int frames;
  } cases[] = {{0, 0, false, 31}, {1, 0, true, 31}, {1, 1000, true, 120}, {0, 1000, false, 120}};
  // From x = 0 the shot meets the wall after 31 frames at 20 a frame, some 620 along. From 1000 it
  // meets none and lives its 120 frames, without the wall's sound. Parameter 0 never opens an
  // attack window on either path.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.parameter) << " at " << c.x);
    sounds_clear();
    PartObject* p = shot(c.parameter, c.x);
    ASSERT_NE(p, nullptr);
    bool opened = false;
    int frames = 0;
    while (p->routine == kRoutineMain && frames < 300) {
      part_dispatch(p);
      // Kept once seen, so a window open for part of the flight still counts.
      opened = opened || p->attack_found != 0;
      ++frames;
    }
    EXPECT_EQ(opened, c.window);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(p->routine, kRoutineEnd);
    EXPECT_EQ(sounds(0x1c001a02), c.x == 0 ? 1u : 0u) << "the wall's sound";
  }
  for (uint8_t parameter : {1, 2}) {
    PartObject* p = shot(parameter);
    ASSERT_NE(p, nullptr);
    p->hits_dealt = 1;
    // A grab shot that strikes something other than the player has nobody to hold, so it is hidden
    // and freed like the plain one.
    p->struck = caster;  // anything but the player
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineFree);
    EXPECT_EQ(p->flags & kObjVisible, 0);
  }
}

TEST_F(Em1aParts, TheHeldWeaponShowsOnlyWhileItsOwnersMotionAsks) {
  PartObject* w = attach(caster, kWeapon);
  ASSERT_NE(w, nullptr);
  w->model = test::test_model(1, 1);
  MotionController* c = motion_of(caster);
  part_dispatch(w);
  // Bit 0x80 alone decides: 0x81 shows that other bits don't matter, and 0x40 that a nonzero event
  // isn't enough. The weapon must also come back after being hidden.
  for (uint32_t event : {0x80u, 0x0u, 0x81u, 0x40u}) {
    c->event = event;
    part_dispatch(w);
    EXPECT_EQ((w->flags & kObjVisible) != 0, (event & 0x80) != 0) << event;
  }
  caster->routine = kRoutineEnd;
  part_dispatch(w);
  EXPECT_EQ(w->routine, kRoutineEnd);
}

TEST_F(Em1aParts, TheBodyVolumeStrikesOnBit27WithTheOwnersActionRowAndGoesWithoutFading) {
  PartObject* b = attach(caster, kBody);
  ASSERT_NE(b, nullptr);
  part_dispatch(b);
  EXPECT_EQ(active_volumes(b), 0u);
  // Bit 31 opens nothing here, unlike em25's body volume. Bit 27 then opens the window with row 4,
  // and in the third frame the row changes to 9 while the bit stays up, so the damage must stay at
  // 300.
  const auto frames = run(b, {{0x80000000, 4}, {0x8000000, 4}, {0x8000000, 9}});
  EXPECT_EQ(frames[0].active, 0u);
  EXPECT_EQ(frames[1].active, 1u);
  EXPECT_EQ(frames[1].damage, 300);
  EXPECT_EQ(frames[2].damage, 300) << "the row loaded when the window opened";
  // An owner that is being freed ends the volume as well, not just one in its end routine.
  caster->routine = kRoutineFree;
  part_dispatch(b);
  EXPECT_EQ(b->routine, kRoutineEnd);
  EXPECT_EQ(b->player_side, 1);
}

TEST_F(Em1aParts, TheGrabShotsTrailSheddingPuffsEndsWithTheShot) {
  PartObject* p = shot(2);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(effects(0x00ff0001).size(), 1u);
  // The puffs come from the trail's own steps, so the effects have to run before there are any to
  // count.
  effects_step(3);
  const size_t puffs = effects(0x01ff0019).size();
  EXPECT_GE(puffs, 2u);
  EXPECT_EQ(effects(0x00ff0001).size(), 1u);
  // The hidden flag is enough to end the trail; the shot itself is still there. One step must
  // clear the trail and its puffs together.
  p->flags |= kObjHidden;
  effects_step();
  EXPECT_EQ(effects(0x00ff0001).size(), 0u);
  EXPECT_EQ(effects(0x01ff0019).size(), 0u);
}

}  // namespace
