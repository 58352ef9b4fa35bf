// The player object: set-up, routine frame flags, the fall and floor search, countdowns, input,
// interactions, knock-back, the queries and floor ripples.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../object/collision_probe_world.h"
#include "class/c_motion.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/player_data.h"
#include "game/player/player_flow.h"
#include "game/player/pl_body_setup.h"
#include "game/player/player_object.h"
#include "game/player/player_state_words.h"
#include "game/stage/area_state.h"
#include "player_doubles.h"
#include "player_world.h"
#include "scripted_routines.h"
#include "sdk/vu0_math.h"

namespace {

using probetest::add_floor;

// Console memory, the system object and one player of type 0 in routine 1.
class PlayerTest : public probetest::ProbeWorld {
 protected:
  // The sticks are set to 128, their centre, because zeroed views would read as fully deflected.
  // The player is left in the main routine with its first frame still pending, so the first
  // pl_step of a test is also the player's first frame.
  void SetUp() override {
    ProbeWorld::SetUp();
    g_Pad = PadSystem{};
    for (PadInput& v : g_Pad.views) v.right_x = v.right_y = v.left_x = v.left_y = 128;
    // The hero's set-up makes its own parts and objects.
    obj_manager_init();
    player = emu::console_static<CharacterObject>(1);
    ASSERT_NE(player, nullptr);
    pl_object_init(player, 0, 0, 0, 0, 0);
    player->routine = kRoutineMain;
    b = pl_block_of(player);
  }

  // A floor at y = 0 over the grid's first cells and the player's vertical probe on it.
  void stand_on_floor() {
    fixture::CollisionChunkSpec spec;
    add_floor(spec, 0, 0, 512, 0.0f);
    load(spec);
    body_on(player);
  }
  // Gives the probe a reach of 100 above and below the feet and makes it the actor's body. It is
  // handed the address of the position, and tests place the player after this call.
  void body_on(GameObject* p) {
    collision_probe_set_vertical(body, 100.0f, -100.0f, &p->position);
    pl_actor(p)->body = body;
  }

  CharacterObject* player = nullptr;
  // The character block of the same player, fetched after pl_object_init; tests set up and read
  // most of the state through it.
  CharacterBlock* b = nullptr;
};

TEST_F(PlayerTest, InitSetsTheNeutralObjectAndFirstFrameFollows) {
  // The model load reads the character's record, shared block and all, into the block.
  b->shared[5] = 7;
  pl_record_set().shared[5] = 7;
  // Both fields hold leftovers here, so the zeros below prove that a second initialisation clears
  // them, while the shared block is kept.
  b->countdown = 9;
  b->interact_record = 0x40;
  pl_object_init(player, 0, 0, 0, 0, 0);
  EXPECT_EQ(b->shared[5], 7);  // the records' shared block stays
  EXPECT_EQ(b->countdown, 0);
  EXPECT_EQ(b->interact_record, 0u);
  EXPECT_EQ(player->alive, 1);
  EXPECT_EQ(player->class_id, 0);
  EXPECT_EQ(player->flags, 0x0047);
  EXPECT_EQ(player->target_class, 3);
  EXPECT_EQ(player->attack_level, 100);
  EXPECT_EQ(b->remembered_form, 0xff);
  EXPECT_EQ(b->remembered_weapon, 0xff);
  for (float f : b->blend) EXPECT_FLOAT_EQ(f, 0.9f);
  EXPECT_NE(player->motion_links.motion.get(), nullptr);

  // The first-frame flag lasts one step: the second step moves it to prev_frame_flags. A plain
  // initialisation does not raise the restart flag, which belongs to pl_state_reset.
  pl_step(player);
  EXPECT_EQ(player->frame_flags & kPlFrameFirst, kPlFrameFirst);
  EXPECT_EQ(player->frame_flags & kPlFrameRestart, 0u);
  pl_step(player);
  EXPECT_EQ(player->frame_flags & kPlFrameFirst, 0u);
  EXPECT_EQ(player->prev_frame_flags & kPlFrameFirst, kPlFrameFirst);
}

// The restart plays motion 48 (or the character's default) from the controller's own bank 0.
TEST_F(PlayerTest, MotionRestartPlaysFromTheControllersFirstBank) {
  auto* c = static_cast<MotionControllerLayers*>(player->motion_links.motion.get());
  ASSERT_NE(c, nullptr);
  motion_layers_assign(c, 0, 1, 2, 3);
  fixture::MotionRecordSpec still;
  still.frames = 2;
  still.channels.push_back(
      {kChannelRotation, 1,
       fixture::motion_curves({{0, 0.5f, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}})});
  // Motion numbers index the bank, so 49 records are needed for 48 to exist; the other 48 stay
  // empty.
  std::vector<fixture::Bytes> records(49);
  records[48] = fixture::motion_record(still);
  const fixture::Bytes bank = fixture::motion_bank(records);
  void* at = emu::console_static_bytes(uint32_t(bank.size()), 16);
  ASSERT_NE(at, nullptr);
  std::memcpy(at, bank.data(), bank.size());
  // The bank is copied into console memory and registered by its address there, since the
  // controller holds banks as console addresses.
  motion_bank_register(emu::to_addr(at), uint32_t(bank.size()));
  c->motion_bank[0] = emu::to_addr(at);
  // With bank 1 empty, the layer can only show this address if the restart read bank 0.
  c->motion_bank[1] = 0;
  pl_motion_restart(player, true);
  const MotionLayer* l = motion_track_layer(c, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->bank, emu::to_addr(at));
  EXPECT_EQ(l->motion, 48);
}

// The frame's micro-program draws must not read the model data these replace.
TEST_F(PlayerTest, ModelLoadAndEquipmentSetUpRaiseTheModelReloadFlag) {
  pl_records_init(player);
  ModelReloadFlag = 0;
  pl_character_model_load(player, 0, 0, 0, 0, 0);
  EXPECT_EQ(ModelReloadFlag, 1);
  // Cleared again between the two calls, so that each must raise the flag by itself.
  ModelReloadFlag = 0;
  ASSERT_NE(pl_weapon_info(0, 1), nullptr);
  pl_equipment_setup(player, 1, 0);
  EXPECT_EQ(ModelReloadFlag, 1);
}

TEST_F(PlayerTest, Type4StartsTypeZerosRecordOverWithItsWeapon) {
  CharacterRecord* r = pl_char_record(0);
  ASSERT_NE(r, nullptr);
  // Both types are checked against character record 0, and the record is filled again for each.
  // Type 0 must leave variant, weapon, level and slot alone, while type 4 resets them to 0, 57, 0
  // and 0xff.
  for (int32_t type : {0, 4}) {
    r->variant = 2;
    r->weapon_kind = 3;
    r->weapon_level = 1;
    r->equip_slot = 4;
    pl_object_init(player, type, 1, 0, 0, 0);
    EXPECT_EQ(player->kind, type);
    EXPECT_EQ(player->sub, 1);
    EXPECT_EQ(b->remembered_kind, type);
    const bool four = type == 4;
    EXPECT_EQ(r->variant, four ? 0 : 2) << type;
    EXPECT_EQ(r->weapon_kind, four ? 57 : 3) << type;
    EXPECT_EQ(r->weapon_level, four ? 0 : 1) << type;
    EXPECT_EQ(r->equip_slot, four ? 0xff : 4) << type;
  }
}

TEST_F(PlayerTest, ResetIsNeutralAndItsFirstFrameCarriesTheRestartFlag) {
  // Uses up the first-frame flag of the initialisation, so the step after the reset can show the
  // restart flag alone.
  pl_step(player);
  player->routine = kRoutineEnd;
  player->state = 13;
  b->player_flags = kPlProtected | kPlRipplesOn;
  b->player_flags2 = 0xffffffff;
  // A gauge above zero makes the reset leave the special mode on; with the gauge at 0 further
  // down, only the pending restart remains.
  b->special_gauge = 5;
  b->countdown = 9;
  b->countdown_w2 = 40;
  b->shield = 1;
  b->interact_record = 0x1234;
  b->action_flags[1] = 0x80;
  pl_actor(player)->actor_flags = 0x1;
  pl_actor(player)->actor_flag_word = 0x3;
  player->hits_taken = 3;

  pl_state_reset(player);
  EXPECT_EQ(player->routine, kRoutineMain);
  EXPECT_EQ(player->state, 0);
  EXPECT_EQ(b->player_flags, kPlSpecialMode | kPlRestartPending);
  EXPECT_EQ(b->player_flags2, 0u);
  EXPECT_EQ(b->countdown, 0);
  EXPECT_EQ(b->countdown_w2, 0);
  EXPECT_EQ(b->shield, 0);
  EXPECT_EQ(b->interact_record, 0u);
  EXPECT_EQ(b->action_flags[1], 0u);
  EXPECT_EQ(pl_actor(player)->actor_flags, 0u);
  EXPECT_EQ(pl_actor(player)->actor_flag_word, 0u);
  EXPECT_EQ(player->hits_taken, 0);

  pl_step(player);
  EXPECT_EQ(player->frame_flags & (kPlFrameFirst | kPlFrameRestart), kPlFrameRestart);

  b->special_gauge = 0;
  pl_state_reset(player);
  EXPECT_EQ(b->player_flags, kPlRestartPending);
}

// The player of the program's start-up, on its character's model.
class PlayerStepTest : public pltest::PlayerWorld {};

// The player's model goes into the frame's drawing every frame, except while state word 0 turns
// the drawing off.
TEST_F(PlayerStepTest, TheModelIsDrawnUnlessStateWord0TurnsTheDrawingOff) {
  ASSERT_NE(player->model.get(), nullptr);
  // The third case shows that the drawing comes back once the bit is cleared, and that one hidden
  // frame leaves nothing behind.
  for (bool off : {false, true, false}) {
    SCOPED_TRACE(off);
    sys_arena_select();
    ot_begin_frame(0);
    // Drawing the model appends to ordering table list 7, so a moved tail means that it was drawn.
    const uint32_t tail = g_System.ot_tail[7];
    if (off) state_word_0() |= 0x20000;
    pl_step(player);
    // Cleared before the check so that the bit cannot reach the next case or a later test.
    state_word_0() &= ~0x20000u;
    EXPECT_EQ(g_System.ot_tail[7] != tail, !off);
  }
}

TEST_F(PlayerTest, StoppedPlayerRunsNoRoutine) {
  // The pending first frame has to survive the pause, or the player would never get a frame
  // flagged as its first.
  g_System.freeze[0] = kPlPausePlayer;
  pl_step(player);
  EXPECT_EQ(player->frame_flags, 0u);
  EXPECT_NE(b->player_flags & kPlFirstFramePending, 0u);
}

TEST_F(PlayerTest, RunningEventStopsTheHitStopAtOnce) {
  b->hit_stop = 7;
  b->hit_stop_prev = 7;
  pl_step(player);
  EXPECT_EQ(b->hit_stop, 6);  // counted down by the main routine
  state_word_a() |= kPlStateAEventRuns;
  g_System.freeze[0] = kPlPausePlayer;  // no routine: the step itself clears them
  pl_step(player);
  EXPECT_EQ(b->hit_stop, 0);
  EXPECT_EQ(b->hit_stop_prev, 0);
}

TEST_F(PlayerTest, InitGivesThePlayerItsOwnBodiesAndItsSetUpMakesTheFloorProbeOfOne) {
  // No pool makes the player: its three bodies are its own, and the body set-up of every type
  // makes the actor's body its floor probe, which finds the floor with nobody else's help.
  CollisionBody* bodies[3] = {pl_actor(player)->body.get(), b->bodies[0].get(), b->bodies[1].get()};
  for (CollisionBody* p : bodies) ASSERT_NE(p, nullptr);
  EXPECT_NE(bodies[0], bodies[1]);
  EXPECT_NE(bodies[1], bodies[2]);
  EXPECT_NE(bodies[0], bodies[2]);
  fixture::CollisionChunkSpec spec;
  add_floor(spec, 0, 0, 512, 0.0f);
  load(spec);
  pl_body_collision_setup(player);
  // Twenty above the floor is inside the snapping distance, so a single frame lands the player if
  // the probe works.
  player->position = Vec4{100.0f, 20.0f, 100.0f, 1.0f};
  pl_main(player);
  EXPECT_NEAR(player->position.y, 0.0f, 1e-4);
  EXPECT_EQ(pl_actor(player)->actor_flags & kPlAirborne, 0u);
}

TEST_F(PlayerTest, FloorWithinThirtySnapsFartherLeavesItFalling) {
  stand_on_floor();
  // Snapping needs no fall: one frame takes the player from 29 to the floor and records the place
  // as the safe position.
  player->position = Vec4{100.0f, 29.0f, 100.0f, 1.0f};
  pl_main(player);
  EXPECT_NEAR(player->position.y, 0.0f, 1e-4);
  EXPECT_EQ(pl_actor(player)->actor_flags & kPlAirborne, 0u);
  EXPECT_FLOAT_EQ(g_PlSafePosition.x, 100.0f);

  // Above the snapping distance the first frame only sets the airborne flag and leaves the height
  // alone; the fall begins with the next frame.
  player->position = Vec4{100.0f, 40.0f, 100.0f, 1.0f};
  pl_main(player);
  EXPECT_NE(pl_actor(player)->actor_flags & kPlAirborne, 0u);
  EXPECT_FLOAT_EQ(b->floor_height, 40.0f);
  EXPECT_FLOAT_EQ(player->position.y, 40.0f);
  pl_main(player);
  // The speed grows by 1.6 each frame before it is applied, so the heights run 40, 38.4, 35.2,
  // 30.4, 24.0. The last is the first one under 30, and there the player snaps to the floor and
  // the speed returns to 0.
  EXPECT_FLOAT_EQ(b->fall_speed, -1.6f);
  EXPECT_FLOAT_EQ(player->position.y, 38.4f);
  pl_main(player);
  EXPECT_FLOAT_EQ(b->fall_speed, -3.2f);
  EXPECT_FLOAT_EQ(player->position.y, 35.2f);
  pl_main(player);  // 30.4: still airborne
  EXPECT_NE(pl_actor(player)->actor_flags & kPlAirborne, 0u);
  pl_main(player);  // 24.0: lands
  EXPECT_EQ(pl_actor(player)->actor_flags & kPlAirborne, 0u);
  EXPECT_NEAR(player->position.y, 0.0f, 1e-4);
  EXPECT_FLOAT_EQ(b->fall_speed, 0.0f);
}

TEST_F(PlayerTest, ThirtyAboveIsAirborne) {
  // The floor's height comes out of the segment test a few millionths above 0.
  stand_on_floor();
  player->position = Vec4{100.0f, 30.01f, 100.0f, 1.0f};
  pl_main(player);
  EXPECT_NE(pl_actor(player)->actor_flags & kPlAirborne, 0u);
  EXPECT_FLOAT_EQ(player->position.y, 30.01f);
}

TEST_F(PlayerTest, KeepOnFloorActionFlagSnapsFromAnyHeight) {
  stand_on_floor();
  b->action_flags[1] = 0x80;
  // Far above the usual snapping distance but within the probe's reach of 100, so the floor is
  // still found.
  player->position = Vec4{100.0f, 80.0f, 100.0f, 1.0f};
  pl_main(player);
  EXPECT_NEAR(player->position.y, 0.0f, 1e-4);
}

TEST_F(PlayerTest, ProbeRetriesOneUnitHigherThenRestoresIt) {
  // The probe reaches 100 above the feet; a floor at 101.5 is found by the second retry.
  fixture::CollisionChunkSpec spec;
  add_floor(spec, 0, 0, 512, 101.5f);
  load(spec);
  body_on(player);
  player->position = Vec4{100.0f, 0.0f, 100.0f, 1.0f};
  pl_main(player);
  // The value is the feet's height above the floor, so a floor over the feet makes it negative: 0
  // - 101.5.
  EXPECT_FLOAT_EQ(b->floor_height, -101.5f);
  EXPECT_FLOAT_EQ(player->position.y, 101.5f);
  // The raised reach must not stay on the body, or the probe would climb a little with every
  // retry.
  EXPECT_FLOAT_EQ(body->top, 100.0f);
  EXPECT_FLOAT_EQ(body->bottom, -100.0f);
}

TEST_F(PlayerTest, NoFloorLeavesItAirborneAndTheDeepFallIsRescued) {
  // An arbitrary place that nothing else would produce, so equality below proves the rescue put
  // the player there.
  g_PlSafePosition = Vec4{5.0f, 6.0f, 7.0f, 1.0f};
  // The first frame only notices that there is no floor. The second falls by 1.6 to -10000.6,
  // which is deep enough for the rescue, and the rescue also stops the fall.
  player->position = Vec4{0.0f, -9999.0f, 0.0f, 1.0f};
  pl_main(player);  // no body: no floor
  EXPECT_NE(pl_actor(player)->actor_flags & kPlAirborne, 0u);
  EXPECT_FLOAT_EQ(b->floor_height, kNoFloorHeight);
  pl_main(player);  // -10000.6
  EXPECT_EQ(player->position, g_PlSafePosition);
  EXPECT_FLOAT_EQ(b->fall_speed, 0.0f);
}

TEST_F(PlayerTest, FloorSearchOffKeepsThePlayerStanding) {
  pl_actor(player)->actor_flags = kPlAirborne;
  pl_actor(player)->actor_flag_word = kPlWordNoFloor;
  b->fall_speed = -20.0f;
  player->position.y = 50.0f;
  pl_main(player);
  // The fall is applied before the floor search is skipped: the speed goes from -20 to -21.6, and
  // 50 - 21.6 is 28.4. Only then are the airborne flag, speed and floor height cleared.
  EXPECT_FLOAT_EQ(player->position.y, 28.4f);  // this frame's fall still happens
  EXPECT_EQ(pl_actor(player)->actor_flags & kPlAirborne, 0u);
  EXPECT_FLOAT_EQ(b->fall_speed, 0.0f);
  EXPECT_FLOAT_EQ(b->floor_height, 0.0f);
}

TEST_F(PlayerTest, CountdownsFallToZeroAndTheHoldFlagKeepsOne) {
  b->countdown = 2;
  b->countdown2 = 1;
  // 300 does not fit a byte, so this checks a wide counter, while countdown_b4 starts at 0 and
  // must stay there instead of wrapping round.
  b->countdown_w1 = 300;
  b->countdown_b4 = 0;
  b->ripple_countdown = 1;
  b->invuln_timer = 2;  // a blow's invulnerability frames run out, or the player could never die
  pl_main(player);
  EXPECT_EQ(b->invuln_timer, 1);
  EXPECT_EQ(b->countdown, 1);
  EXPECT_EQ(b->countdown2, 0);
  EXPECT_EQ(b->countdown_w1, 299);
  EXPECT_EQ(b->countdown_b4, 0);
  EXPECT_EQ(b->ripple_countdown, 0);
  pl_main(player);
  EXPECT_EQ(b->countdown, 0);
  EXPECT_EQ(b->invuln_timer, 0);
  // The countdown has already reached 0 here; with the hold flag the frame ends with 1, so it
  // never counts as run out while the flag is set.
  b->player_flags2 |= kPl2HoldCountdown;
  pl_main(player);
  EXPECT_EQ(b->countdown, 1);
}

TEST_F(PlayerTest, FramesSinceHitStopChangeCountAndRestart) {
  // Two frames from 254 would pass the end of a byte; the count stops at 255.
  b->frames_since_hit_stop = 254;
  pl_main(player);
  pl_main(player);
  EXPECT_EQ(b->frames_since_hit_stop, 255);
  // A hit stop that differs from the previous one restarts the count at 0, and the same frame
  // already takes one off the hit stop.
  b->hit_stop = 4;
  pl_main(player);
  EXPECT_EQ(b->frames_since_hit_stop, 0);
  EXPECT_EQ(b->hit_stop, 3);
}

TEST_F(PlayerTest, SoundFlagFollowsSpecialModeAndType4) {
  // The flag is worked out anew each frame: a stale one is dropped, and either the special mode or
  // type 4 alone raises it.
  b->player_flags = kPlSoundFlag16;
  pl_main(player);
  EXPECT_EQ(b->player_flags & kPlSoundFlag16, 0u);
  b->player_flags = kPlSpecialMode;
  pl_main(player);
  EXPECT_NE(b->player_flags & kPlSoundFlag16, 0u);
  b->player_flags = 0;
  player->kind = 4;
  pl_main(player);
  EXPECT_NE(b->player_flags & kPlSoundFlag16, 0u);
}

TEST_F(PlayerTest, FootstepEventsSoundAtTheirFootAndSparkFromTheEffectBlock) {
  // A model whose nine world matrices stand at x = joint index.
  auto* m = emu::console_static<Model>(1);
  auto* world = emu::console_static<Mat4>(9);
  ASSERT_NE(world, nullptr);
  // Each joint's x is its own index, so the position passed to the surface call tells which foot
  // was used.
  for (uint32_t j = 0; j < 9; ++j) {
    Vu0IdentityMatrix(world[j]);
    world[j].row[3] = Vec4{float(j), 0.0f, 0.0f, 1.0f};
  }
  m->world = emu::to_addr(world);
  m->joint_count = 9;
  player->model = m;
  auto* sparks_table = static_cast<uint8_t*>(emu::console_static_bytes(16, 16));
  player->hit_effect = emu::cptr<uint8_t>(emu::to_addr(sparks_table));
  // The character's own set-up gives the tracks their layers.
  auto* c = static_cast<MotionControllerLayers*>(player->motion_links.motion.get());
  motion_layers_assign(c, 0, 1, 2, 3);
  ASSERT_NE(motion_track_layer(c, 0), nullptr);

  // Event 0x200 belongs to joint 8 and 0x100 to joint 4. When both come, joint 8 is handled first,
  // and 0x80 alone makes neither a footstep nor a spark.
  struct Case {
    bool advancing;  // the type's frame keeps track 0 going
    uint32_t events;
    std::vector<int32_t> joints;
    std::vector<uint32_t> sparks;
  } cases[] = {
      {true, 0x200, {8}, {0x10201}},
      {true, 0x100, {4}, {0x10101}},
      {true, 0x300 | 0x80, {8, 4}, {0x10201, 0x10101}},
      {true, 0x80, {}, {}},
      {false, 0x300, {}, {}},  // no sound key this frame: no footsteps either
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.events);
    // The records are emptied for each case, since the checks below compare whole lists and
    // counts.
    pltest::g_calls = {};
    // The idle state's step stands in for the character code that plays the motion.
    pltest::ScriptedStep idle(kPlStepSt0, [&](GameObject* p) {
      auto* layers = static_cast<MotionControllerLayers*>(p->motion_links.motion.get());
      // Keeping track 0 is what makes the frame count as advancing; without it, the events written
      // on the next line must have no effect.
      if (k.advancing) motion_ops(layers).keep(layers, 0);
      motion_track_layer(layers, 0)->event = k.events;
      return 0;
    });
    pl_main(player);
    const auto owner = int32_t(emu::to_addr(player));
    std::vector<int32_t> joints;
    for (const pltest::SurfaceCall& s : pltest::g_calls.surfaces) {
      const auto joint = int32_t(s.position->x);
      // Checked before the value is used as an index into the nine matrices.
      ASSERT_LT(uint32_t(joint), 9u);
      EXPECT_EQ(s.position, &world[joint].row[3]) << "the foot's own world position";
      EXPECT_EQ(s.param, owner);
      // The step of the player's character type, the foot's entry by the events.
      EXPECT_EQ(s.flags, (k.events & 0x300) | player->kind);
      joints.push_back(joint);
    }
    EXPECT_EQ(joints, k.joints);
    std::vector<uint32_t> sparks;
    for (const pltest::SparkCall& s : pltest::g_calls.sparks) {
      EXPECT_EQ(s.object, player);
      EXPECT_EQ(s.table, sparks_table);
      sparks.push_back(s.packed);
    }
    EXPECT_EQ(sparks, k.sparks);
    ASSERT_EQ(pltest::g_calls.motion_keys.size(), k.advancing ? 1u : 0u);
    if (!k.advancing) continue;
    const pltest::MotionKeyCall& key = pltest::g_calls.motion_keys[0];
    EXPECT_EQ(key.kind, 0u) << "the player's list, no echoes outside the special mode";
    // The weapon sits in the bits from 8 up and the type in those from 24 up: weapon 2 of type 0
    // would give 0x200.
    EXPECT_EQ(key.motion_set,
              int32_t((uint32_t(b->weapon_kind) | uint32_t(player->kind) << 16) << 8));
    EXPECT_EQ(key.param, owner);
    EXPECT_EQ(key.model, m);
    // The motion key gets the whole event word, including 0x80, which the footsteps ignore.
    EXPECT_EQ(key.key_flags, k.events);
    EXPECT_EQ(key.key, int32_t(motion_get_track_motion(c, 0)));
  }
}

TEST_F(PlayerTest, InputIsCopiedFromThePadUnlessPaused) {
  // The game's button words, not the raw ones: raw 0x20000 (left stick up) would read as the
  // digital left of the game's words.
  b->pad_port = 1;
  g_Pad.views[1].buttons = 0x20000;
  g_Pad.views[1].pressed = 0x20000;
  g_Pad.views[1].released = 0x8000;
  g_Pad.views[1].game_held = 0x1234;
  g_Pad.views[1].game_pressed = 0x10;
  g_Pad.views[1].game_released = 0x20;
  // The four analog bytes are ordered right x, right y, left x, left y, so these two land in
  // entries 0 and 3.
  g_Pad.views[1].right_x = 1;
  g_Pad.views[1].left_y = 4;
  pl_step(player);
  EXPECT_EQ(b->input_held, 0x1234u);
  EXPECT_EQ(b->input_pressed, 0x10u);
  EXPECT_EQ(b->input_released, 0x20u);
  EXPECT_EQ(b->analog[0], 1);
  EXPECT_EQ(b->analog[3], 4);

  // Either pause bit is enough alone. The sticks must then read 0x80, the centre, because 0 would
  // mean full deflection, and input comes back on the first frame after the pause.
  for (uint32_t pause : {0x20000000u, 0x40000000u}) {
    g_System.freeze[0] = pause;
    pl_step(player);
    EXPECT_EQ(b->input_held, 0u);
    EXPECT_EQ(b->input_pressed, 0u);
    for (uint8_t a : b->analog) EXPECT_EQ(a, 0x80);
    g_System.freeze[0] = 0;
    pl_step(player);
    EXPECT_EQ(b->input_held, 0x1234u);
  }
}

// A force with the knock-back length and sub-state expected from it. The sign picks the sub-state,
// 1 for negative and 0 otherwise; at sizes 250 and 500 the negative force also lasts one frame
// longer, while 100 gives no frames either way.
struct KnockCase {
  float force;
  uint16_t frames;
  uint8_t sub;
};

TEST_F(PlayerTest, KnockbackFramesAndSubStateFollowTheForce) {
  const KnockCase cases[] = {{250, 1, 0}, {-250, 2, 1}, {100, 0, 0}, {-100, 0, 1},
                             {500, 6, 0}, {-500, 7, 1}, {0, 0, 0}};
  for (const KnockCase& k : cases) {
    // A leftover step, so the 0 below shows that each knock-back starts from its beginning.
    player->step = 5;
    pl_knockback_start(player, 12.0f, -34.0f, 1024, k.force);
    // The frame count is kept in the object's fade field.
    EXPECT_EQ(player->fade, k.frames) << k.force;
    EXPECT_EQ(player->sub_state, k.sub) << k.force;
    EXPECT_EQ(player->state, kPlStateKnockback);
    EXPECT_EQ(player->step, 0);
  }
  EXPECT_FLOAT_EQ(player->destination.x, 12.0f);
  EXPECT_FLOAT_EQ(player->destination.z, -34.0f);
  EXPECT_EQ(b->knockback_yaw, 1024);
}

TEST_F(PlayerTest, InteractionIsRefusedWhileBusy) {
  auto* obj = emu::console_static<GameObject>(1);
  // An interaction needs an object that is alive and in its main routine; the end of this test
  // takes away one and then the other.
  obj->alive = 1;
  obj->routine = kRoutineMain;
  auto* other = emu::console_static<GameObject>(1);
  struct Case {
    const char* why;
    GameObject* object;
    uint32_t record;
    // A plain function pointer, so the lambdas capture nothing and get the block and the second
    // object as arguments.
    void (*prepare)(CharacterBlock*, GameObject*);
  };
  const Case cases[] = {
      {"no object", nullptr, 0x100, [](CharacterBlock*, GameObject*) {}},
      {"no record", obj, 0, [](CharacterBlock*, GameObject*) {}},
      {"special mode", obj, 0x100, [](CharacterBlock* c, GameObject*) { c->player_flags = 0x80; }},
      {"countdown", obj, 0x100, [](CharacterBlock* c, GameObject*) { c->countdown = 1; }},
      {"already set", obj, 0x100,
       [](CharacterBlock* c, GameObject* o) { c->interact_object = emu::cptr<GameObject>(o); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh player, or the obstacle of the case before could cause the
    // refusal.
    pl_object_init(player, 0, 0, 0, 0, 0);
    // Any state other than the interaction's would do; a refused request has to leave it as it
    // was.
    player->state = 3;
    c.prepare(b, other);
    EXPECT_FALSE(pl_interact_begin(player, c.object, c.record, false)) << c.why;
    EXPECT_EQ(player->state, 3) << c.why;
  }

  pl_object_init(player, 0, 0, 0, 0, 0);
  player->step = 4;
  ASSERT_TRUE(pl_interact_begin(player, obj, 0x100, true));
  EXPECT_EQ(player->state, kPlStateInteract);
  EXPECT_EQ(player->step, 0);
  EXPECT_TRUE(pl_interact_is(player, obj, 0x100));
  // Object and record must both match, so another record of the same object is not this
  // interaction.
  EXPECT_FALSE(pl_interact_is(player, obj, 0x104));
  EXPECT_FALSE(pl_interact_is(player, other, 0x100));
  obj->routine = kRoutineEnd;
  EXPECT_FALSE(pl_interact_is(player, obj, 0x100));
  // Restored so that only the missing alive mark can cause the next two refusals.
  obj->routine = kRoutineMain;
  obj->alive = 0;
  EXPECT_FALSE(pl_interact_is(player, obj, 0x100));
  EXPECT_FALSE(pl_interact_begin(player, obj, 0x100, false));
}

TEST_F(PlayerTest, InteractionEndChoosesTheNextState) {
  auto* obj = emu::console_static<GameObject>(1);
  // Next state 1 depends on the hit points: 10 and 0 both lead to state 19, and only a negative
  // value leads to state 12, sub-state 1. In every case the object and record must be released.
  struct Case {
    int32_t next;
    int32_t hp;
    uint8_t state, sub;
  };
  const Case cases[] = {{0, 10, 0, 0},  {1, 10, 19, 0}, {1, 0, 19, 0},
                        {1, -1, 12, 1}, {3, 10, 10, 2}, {2, 10, 13, 0}};
  for (const Case& c : cases) {
    b->interact_object = emu::cptr<GameObject>(obj);
    b->interact_record = 0x40;
    b->countdown = 0;
    player->state = kPlStateInteract;
    player->sub_state = 0;
    pl_actor(player)->hp = c.hp;
    pl_interact_end(player, c.next);
    EXPECT_EQ(player->state, c.state) << c.next << " " << c.hp;
    EXPECT_EQ(player->sub_state, c.sub) << c.next << " " << c.hp;
    EXPECT_FALSE(b->interact_object) << c.next;
    EXPECT_EQ(b->interact_record, 0u);
  }
}

TEST_F(PlayerTest, CanActNeedsTheStateBitTheButtonAndNoProtection) {
  struct Case {
    uint8_t char_state;
    uint32_t held;
    uint32_t flags;
    bool expect;
  };
  // The state needs bit 0x2 and the buttons need 0x1000; 0x0fff holds every lower button and still
  // fails. Player flag 1 blocks the action, while 0x80 does not.
  const Case cases[] = {{0x2, 0x1000, 0, true},
                        {0x0, 0x1000, 0, false},
                        {0x2, 0x0fff, 0, false},
                        {0x2, 0x1000, 1, false},
                        {0x3, 0xffff, 0x80, true}};
  for (const Case& c : cases) {
    b->char_state = c.char_state;
    b->input_held = c.held;
    b->player_flags = c.flags;
    EXPECT_EQ(pl_can_act(player), c.expect) << int(c.char_state) << " " << c.held;
  }
  b->char_state = 1;
  EXPECT_TRUE(pl_state_bit0(player));
  b->char_state = 2;
  EXPECT_FALSE(pl_state_bit0(player));
}

TEST_F(PlayerTest, GuardingQueryAndActionQuery) {
  EXPECT_FALSE(pl_is_guarding(player));
  b->shield = 1;
  EXPECT_TRUE(pl_is_guarding(player));
  // Only the value 1 counts as guarding, not any shield above zero.
  b->shield = 2;
  EXPECT_FALSE(pl_is_guarding(player));
  b->player_flags = kPlProtected;
  EXPECT_TRUE(pl_is_guarding(player));
  b->player_flags = 0;
  // Either actor flag is enough alone, with no shield and no protection.
  for (uint32_t f : {0x4u, 0x8u}) {
    pl_actor(player)->actor_flags = f;
    EXPECT_TRUE(pl_is_guarding(player)) << f;
  }

  struct Case {
    uint8_t state, code;
    bool allows;
  };
  // State 8 lets through only certain action codes, such as 0x5f and 0x6e; code 0x10 is refused
  // there but passes in state 7.
  const Case cases[] = {{8, 0x5f, true}, {8, 0x6e, true}, {8, 0x10, false}, {7, 0x10, true}};
  for (const Case& c : cases) {
    player->state = c.state;
    pl_actor(player)->action_code = c.code;
    EXPECT_EQ(pl_action_allows(player), c.allows) << int(c.state) << " " << int(c.code);
  }
}

TEST_F(PlayerTest, WeaponRecoveryFrames) {
  // With argument 11 the weapon type sets the frames, and types 2 and 3 share 50; with argument 10
  // every type gets 60.
  const int32_t by_type[] = {30, 40, 50, 50};
  for (uint8_t t = 0; t < 4; ++t) {
    b->weapon_type = t;
    EXPECT_EQ(pl_weapon_recovery_frames(player, 11), by_type[t]);
    EXPECT_EQ(pl_weapon_recovery_frames(player, 10), 60);
  }
}

TEST_F(PlayerTest, GrabNeedsTheLockOnTargetForGrabActionsOrForce) {
  auto* target = emu::console_static<GameObject>(1);
  auto* other = emu::console_static<GameObject>(1);
  b->lockon_target = emu::cptr<GameObject>(target);
  EXPECT_TRUE(pl_grab_allowed(player, other, false));
  // The third argument demands the locked target, whatever the current action is.
  EXPECT_FALSE(pl_grab_allowed(player, other, true));
  EXPECT_TRUE(pl_grab_allowed(player, target, true));
  // With this action code the locked target is demanded even when the argument does not ask for
  // it.
  pl_actor(player)->action_code = 0x79;
  EXPECT_FALSE(pl_grab_allowed(player, other, false));
  EXPECT_TRUE(pl_grab_allowed(player, target, false));
  // The grab flag overrides everything else: even the locked target is refused.
  b->grab_flags = 1;
  EXPECT_FALSE(pl_grab_allowed(player, target, false));
}

TEST_F(PlayerTest, BusyFlagIsClearedOnlyInRoutineOneWithTheFlag) {
  // Passing true clears the flag and passing false sets it. Outside the main routine true sets it
  // as well, which the second half checks.
  pl_set_busy_flag(player, true);
  EXPECT_EQ(state_word_a() & kPlStateABusy, 0u);
  pl_set_busy_flag(player, false);
  EXPECT_NE(state_word_a() & kPlStateABusy, 0u);
  state_word_a() = 0;
  player->routine = kRoutineEnd;
  pl_set_busy_flag(player, true);
  EXPECT_NE(state_word_a() & kPlStateABusy, 0u);
}

// Kept at file level so that the handler below, which captures nothing, can write to it; -1 means
// that no mode was asked for.
int32_t g_requested_mode = -1;

TEST_F(PlayerTest, EndAndFreeRoutinesLeadToTheGameOverRequest) {
  g_requested_mode = -1;
  pl_mode_request_install([](int32_t mode) {
    g_requested_mode = mode;
    return 1;
  });
  pl_kill(player);
  EXPECT_EQ(pl_actor(player)->hp, -1);
  EXPECT_NE(state_word_a() & kPlStateACountdownHeld, 0u);
  // A leftover state that the end routine must clear when it passes on to the free routine.
  player->state = 5;
  pl_step(player);  // routine 2
  EXPECT_EQ(player->routine, kRoutineFree);
  // Hidden for good, but still active: nothing else would ever run the free routine.
  EXPECT_EQ(player->flags, kObjActive | 0x0018);
  EXPECT_EQ(player->state, 0);
  // The end routine only hides the player and moves on; the request comes one step later, from the
  // free routine.
  EXPECT_EQ(g_requested_mode, -1);
  pl_step(player);  // routine 3
  EXPECT_EQ(g_requested_mode, 1);
  // Removed again so that later tests do not call this handler.
  pl_mode_request_install(nullptr);
}

// Adds root motion to the standing player, because ripples depend on three separate things: the
// root's own motion, the distance moved and the turn.
class RippleTest : public PlayerTest {
 protected:
  // Standing still; the root's own motion this frame is (s, 0, 0).
  void root_step(float s) {
    MotionController* c = player->motion_links.motion.get();
    c->root_step[0] = s;
    c->root_step[1] = c->root_step[2] = 0.0f;
    // Equal positions mean no movement; a case that wants some adds it afterwards.
    player->prev_position = player->position;
  }
};

TEST_F(RippleTest, StillPlayerWithRootMotionRipplesAndRestartsTheCountdown) {
  g_AreaState.area = 0x701;
  struct Case {
    float root, moved;
    int16_t yaw_turn;
    float height_change;
    uint8_t countdown_before, countdown_after;
  };
  const Case cases[] = {
      {2.0f, 0.0f, 0, 0.0f, 0, 16},    // speed 0.4
      {0.5f, 0.0f, 0, 0.0f, 0, 0},     // speed 0.1: too weak
      {2.0f, 1.0f, 0, 0.0f, 0, 0},     // moved 0.3: not still
      {2.0f, 0.0f, 0, 0.0f, 3, 3},     // countdown still running
      {0.0f, 0.0f, 100, 1.0f, 0, 16},  // turning: the height change counts
      {0.0f, 0.0f, 10, 1.0f, 0, 0},    // small turn: only the root speed counts
      {0.0f, 0.0f, 4090, 1.0f, 0, 0},  // a turn of -6 across the wrap is small
  };
  for (const Case& c : cases) {
    // Runs before the position is shifted, since it sets the previous position to the present one.
    root_step(c.root);
    player->position.x = player->prev_position.x + c.moved;
    player->angles.y = int16_t(c.yaw_turn);
    b->ripple_countdown = c.countdown_before;
    // The height passed in is the earlier one, so subtracting the change makes the player appear
    // to have risen by it.
    pl_floor_disturb(player, player->position.y - c.height_change, 0);
    EXPECT_EQ(b->ripple_countdown, c.countdown_after) << c.root << " " << c.yaw_turn;
  }
}

TEST_F(RippleTest, NoRipplesInArea500) {
  g_AreaState.area = 0x500;
  // More than twice the root motion that makes ripples in the test above, so only the area can be
  // holding them back.
  root_step(5.0f);
  pl_floor_disturb(player, player->position.y, 0);
  EXPECT_EQ(b->ripple_countdown, 0);
}

}  // namespace
