// The byte-code: small programs built in the test, run through the event player's frame.
#include "class/c_pause.h"
#include "box_recorder.h"
#include "class/c_motion.h"
#include "class/c_motion_data.h"
#include "diag/dbg_output.h"
#include "event_world.h"
#include "game/camera/camera.h"
#include "game/stage/light.h"

namespace eventtest {
namespace {

using ScriptTest = EventWorld;

// Frames until the script reaches its end opcode: a wait of n holds n frames, a wait of 0 none.
TEST_F(ScriptTest, WaitsYieldTheirFrames) {
  struct Case {
    Bytes script;
    uint32_t frames;  // frames of the player in the running state
  } cases[] = {
      {op_end(), 1},
      {cat({op_wait(0), op_end()}), 1},
      {cat({op_wait(3), op_end()}), 4},
      {cat({op_wait(2), op_wait(0), op_wait(1), op_end()}), 4},
  };
  for (const Case& c : cases) {
    SetUp();
    start_script(c.script);
    uint32_t n = 1;
    while (progress().player_state == kEventRunning && n < 50) {
      event_player_frame();
      ++n;
    }
    EXPECT_EQ(n, c.frames) << "script of " << c.script.size() << " bytes";
    EXPECT_EQ(progress().player_state, kEventEnded);
    EXPECT_EQ(progress().script_status, kEventStatusEnded);
  }
}

// Flag records set and clear each bank's flag; bits of 32 and up in the word banks and banks
// past 10 change nothing.
TEST_F(ScriptTest, FlagBanksReachTheirFlags) {
  struct Case {
    uint8_t bank, bit;
    uint32_t flag;  // game flag, or 0xffffffff for a state word bit
  } cases[] = {{3, 5, 261}, {4, 0, 640}, {5, 9, 3081}, {6, 40, 40},
               {7, 1, 129}, {8, 2, 514}, {9, 3, 899},  {10, 4, 1156}};
  for (const Case& c : cases) {
    SetUp();
    start_script(
        cat({op_flag(c.bank, c.bit, true), op_wait(1), op_flag(c.bank, c.bit, false), op_end()}));
    EXPECT_TRUE(game_flag_test(c.flag)) << int(c.bank);
    event_player_frame();
    EXPECT_FALSE(game_flag_test(c.flag)) << int(c.bank);
  }

  SetUp();
  const uint32_t a = state_word_a(), zero = state_word_0();
  uint32_t flags[kGameFlagWords];
  start_script(cat({op_flag(0, 32, true), op_flag(1, 200, true), op_flag(2, 32, true),
                    op_flag(11, 3, true), op_wait(5)}));
  std::memcpy(flags, progress().game_flags, sizeof flags);
  EXPECT_EQ(state_word_0(), zero);
  EXPECT_EQ(state_word_a(), a | kEventRequest | kEventScene);
  EXPECT_EQ(pause_source(kPauseE), 0u);
  event_player_frame();
  EXPECT_EQ(std::memcmp(flags, progress().game_flags, sizeof flags), 0);
}

// Banks 0 and 1 name bits of state words 0 and A counted from the top bit.
TEST_F(ScriptTest, WordBanksCountTheirBitsFromTheTop) {
  struct Case {
    uint8_t bank, bit;
    uint32_t mask;
    uint32_t& (*word)();
  } cases[] = {{0, 0, 0x80000000u, state_word_0},
               {0, 31, 0x1u, state_word_0},
               {1, 20, 0x800u, state_word_a},
               {1, 31, 0x1u, state_word_a}};
  for (const Case& c : cases) {
    SetUp();
    start_script(
        cat({op_flag(c.bank, c.bit, true), op_wait(1), op_flag(c.bank, c.bit, false), op_wait(5)}));
    EXPECT_EQ(c.word() & c.mask, c.mask) << int(c.bank) << " " << int(c.bit);
    event_player_frame();
    event_player_frame();
    EXPECT_EQ(c.word() & c.mask, 0u) << int(c.bank) << " " << int(c.bit);
  }
}

// A light set the script selected lasts until the event's end, which restores the area's own.
TEST_F(ScriptTest, TheEventsEndRestoresTheAreasLightSet) {
  fixture::EventBlockSpec s;
  s.has_lights = true;
  s.lights[1] = 128;  // the zero word behind the list: a set without records
  s.script = cat({{19, 1}, op_wait(1), op_end()});
  add_block(s);
  request(0, 0);
  event_player_frame();
  EXPECT_EQ(g_LightManager.set_index, 1);
  EXPECT_NE(g_LightManager.current_set, g_LightManager.first_set);
  run_to_idle();
  EXPECT_EQ(g_LightManager.set_index, kLightSetFirst);
  EXPECT_EQ(g_LightManager.current_set, g_LightManager.first_set);
}

// Clearing a bank-2 bit recomputes state word B from all four pause sources.
TEST_F(ScriptTest, PauseBankKeepsTheFreezeWordTheOrOfItsSources) {
  pause_source_set(kPauseV, 0x1);
  pause_source_set(kPauseP, 0x2);
  start_script(cat(
      {op_flag(2, 0, true), op_flag(2, 4, true), op_wait(1), op_flag(2, 0, false), op_wait(5)}));
  EXPECT_EQ(pause_source(kPauseE), 0x88000000u);
  event_player_frame();
  EXPECT_EQ(pause_source(kPauseE), 0x08000000u);
  EXPECT_EQ(state_word_b(), pause_source(kPauseM) | 0x08000000u | 0x1u | 0x2u);
}

// Opcodes 10, 13 and 16 on an empty slot (and slots of 32 and up) step over their operands: the
// flag record after them still runs.
TEST_F(ScriptTest, EmptyActorSlotsStepOverTheirOperands) {
  const Bytes after = op_flag(3, 0, true);
  const Bytes programs[] = {
      {10, 4, 7},
      {13, 0, 7},
      {10, 4, 40},
      {16, 7, 0, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff},
      {16, 200, 1, 2, 3, 0xff},
  };
  for (const Bytes& p : programs) {
    SetUp();
    start_script(cat({p, after, op_wait(5)}));
    EXPECT_TRUE(game_flag_test(256)) << "opcode " << int(p[0]) << " slot " << int(p.back());
    EXPECT_EQ(progress().player_state, kEventRunning);
  }
}

// Opcode 9 with no cut table steps over its operand.
TEST_F(ScriptTest, CameraCutWithoutTableStepsOver) {
  start_script(cat({{9, 3}, op_flag(3, 1, true), op_wait(5)}));
  EXPECT_TRUE(game_flag_test(257));
  EXPECT_EQ(progress().running_cut, 0u);
}

// Faults of the script end the event after one report: an opcode past the table, operands or an
// end mark past the block, a program counter at the block's end.
TEST_F(ScriptTest, ScriptFaultsEndTheEvent) {
  const Bytes programs[] = {{25}, {0xff}, {1, 5}, {8, 3, 1, 1}, {16, 1}, {18, 1, 2}, {0, 0, 0}};
  for (const Bytes& p : programs) {
    SetUp();
    fixture::EventBlockSpec s;
    s.script = p;
    s.skip_script = {};
    fixture::EventBlockLayout l;
    const uint32_t at = add_block(s, false, &l);
    // The script is moved to the block's end so that nothing of the builder's follows it.
    ProgressRecord& r = progress();
    const uint32_t size = r.e_block_sizes[0];
    std::memmove(emu::to_ptr<uint8_t>(at + size - p.size()), p.data(), p.size());
    uint32_t script_at = size - uint32_t(p.size());
    std::memcpy(emu::to_ptr<uint8_t>(at + 4), &script_at, 4);
    request(0, 0);
    event_player_frame();
    EXPECT_EQ(r.player_state, kEventEnded) << "opcode " << int(p[0]);
    event_player_frame();
    EXPECT_EQ(r.player_state, kEventIdle);
  }
}

// Opcode 18 switches the listed controllers on; numbers past 31 switch nothing, and a list that
// starts with 0xff takes it as a number and runs to the next 0xff.
TEST_F(ScriptTest, ControllersOnTakesTheirNumbers) {
  ProgressRecord& r = progress();
  r.controllers[3] = ControllerState{0, 7, 99};
  start_script(cat({{18, 3, 31, 40, 0xff}, {18, 0xff, 5, 0xff}, op_wait(5)}));
  EXPECT_EQ(r.controllers[3].active, 1);
  EXPECT_EQ(r.controllers[3].step, 0);
  EXPECT_EQ(r.controllers[3].word, 0);
  EXPECT_EQ(r.controllers[31].active, 1);
  EXPECT_EQ(r.controllers[5].active, 1);
  uint32_t on = 0;
  for (const ControllerState& c : r.controllers) on += c.active;
  EXPECT_EQ(on, 3u);
}

// The script pass counts the frame up to the frame count and ends the event when something else
// cleared the request bit.
TEST_F(ScriptTest, FrameCountsToTheCountAndAClearedRequestEnds) {
  start_script(op_wait(100), 3);
  EXPECT_EQ(progress().event_frame, 2);
  event_player_frame();
  event_player_frame();
  event_player_frame();
  EXPECT_EQ(progress().event_frame, 3);
  EXPECT_EQ(progress().player_state, kEventRunning);
  state_word_a() &= ~kEventRequest;
  event_player_frame();
  EXPECT_EQ(progress().player_state, kEventEnded);
}

// The filter-frame list raises the camera-cut bit in its frames only.
TEST_F(ScriptTest, FilterFramesRaiseTheirBit) {
  fixture::EventBlockSpec s;
  s.script = op_wait(20);
  s.filter_frames = {2, 4};
  add_block(s);
  request(0, 0);
  std::vector<uint16_t> raised;
  for (uint16_t f = 1; f <= 6; ++f) {
    state_word_a() &= ~kEventCameraCutOff;
    event_player_frame();
    if (state_word_a() & kEventCameraCutOff) raised.push_back(f);
  }
  EXPECT_EQ(raised, (std::vector<uint16_t>{2, 4}));
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

// Opcode 10 hands motion n of the event's motion table to the actor's secondary controller
// only when the table's entry, the record, its event words, its channel offsets with their
// scales and its streams' starts lie inside the block: a block cut short anywhere in them
// starts nothing and reports, even with the bytes behind the block's end in memory.
TEST_F(ScriptTest, MotionTableIsReadInsideTheBlockOnly) {
  fixture::MotionRecordSpec r;
  r.frames = 3;
  r.channels.push_back({0x2, 0, fixture::Bytes(12, 0)});
  const Bytes bank = fixture::motion_bank({{}, fixture::motion_record(r)});
  // The builder's record: head 8, the event-table word, one channel offset, the two scales, the
  // three event words, the stream at the next 16-byte boundary.
  const uint32_t record = bank[8] | bank[9] << 8;  // motion 1's offset in the table
  const uint32_t channel_offset = record + 12, events_end = record + 36, stream = record + 48;
  struct Case {
    const char* what;
    uint32_t keep;          // bytes of the table inside the block; 0: all
    uint32_t stream_moved;  // a channel offset pointing there instead; 0: none
    bool starts;
  } cases[] = {
      {"whole", 0, 0, true},
      {"entry cut", 7, 0, false},
      {"record head cut", record + 2, 0, false},
      {"event words cut", events_end - 4, 0, false},
      {"stream start outside", stream, 0, false},
      {"stream offset past the block", 0, 0x10000, false},
  };
  for (const Case& c : cases) {
    SetUp();
    DbgReportOnceForgetAll();
    GameObject* o = make(2, 1);
    ASSERT_NE(o, nullptr);
    const uint32_t buffer = emu::to_addr(emu::console_static_bytes(0x400, 16));
    ASSERT_NE(motion_controller_create(buffer, &o->motion_links, 2, 0, 0, kMotionOptionSecondary),
              0u);
    fixture::EventBlockSpec s;
    s.actors = {{1, 2, 1, 0, 0}};
    s.script = cat({{10, 1, 1}, op_wait(5)});
    s.motion_table = bank;
    Bytes block = fixture::event_block(s);
    const uint32_t table = block[20] | block[21] << 8;
    if (c.stream_moved) std::memcpy(&block[table + channel_offset], &c.stream_moved, 4);
    const uint32_t at = place(block);
    const uint32_t size = c.keep ? table + c.keep : uint32_t(block.size());
    test::BoxRecorder boxes;
    event_add_e_block(at, size);
    request(0, 0);
    event_player_frame();
    MotionController* m = o->motion_links.motion_secondary.get();
    EXPECT_EQ(m->record != 0, c.starts) << c.what;
    EXPECT_EQ(boxes.count(), c.starts ? 0u : 1u) << c.what;
    EXPECT_EQ(progress().player_state, kEventRunning) << c.what;
    EXPECT_EQ(o->motion_links.motion_current.get(), m) << c.what;
    // What the motions read later is bounded by the block too.
    EXPECT_EQ(motion_bank_end(progress().motion_table), at + size) << c.what;
  }
}

}  // namespace
}  // namespace eventtest
