// The common frame of the special kinds' mains: the order of its steps, when think runs, the
// release of busy 2, the hit-stop hold on the action state and the checked table indices.
#include "game/special/kind_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_recorder.h"
#include "game/object/game_object.h"
#include "game/sound/sound_manager.h"
#include "special_harness.h"

namespace {

using specialtest::SpecialWorld;

// Replaces every step of a special kind's program with a function that writes its name to a list,
// then runs frames and compares the list with the expected order. The answers that steer the
// frame, such as whether a hit started a reaction, come from globals that a test sets first. The
// enemy's main runs whatever g_program holds at that moment, so tests change the program and not
// the enemy. The list grows across frames, so it has to be cleared before a frame whose calls are
// counted.
std::vector<std::string> g_calls;
// The scripted answers of the steps below. Nonzero from the hit handler keeps think from running,
// from the release it frees busy 2, and from the counters it ends the main for that frame.
int32_t g_hit_result = 0;
int32_t g_release_result = 0;
int32_t g_counters_result = 0;
uint8_t g_set_hit_stop = 0;  // the hit handler sets hit_stop to this once
uint16_t g_stride_at_think = 0;
// Read by program_main on each pass, so a change takes effect from the next frame, even for an
// enemy that already exists.
KindProgram g_program;

void log(const std::string& what) { g_calls.push_back(what); }

int32_t counters(EnemyObject*) {
  log("counters");
  return g_counters_result;
}
// The hit-stop is given out once and then reset; setting it on every frame would renew it, and it
// would never count down.
int32_t hit_handler(EnemyObject* e) {
  log("hit");
  if (g_set_hit_stop != 0) e->hit_stop = g_set_hit_stop;
  g_set_hit_stop = 0;
  return g_hit_result;
}
int32_t release(EnemyObject*) {
  log("release");
  return g_release_result;
}
// Samples the stride at this moment, because a program may set it before or after think.
void think0(EnemyObject*) {
  log("think0");
  g_stride_at_think = sound_manager().stride;
}
void think1(EnemyObject*) { log("think1"); }
void before_think(EnemyObject*) { log("before_think"); }
void before_push(EnemyObject*) { log("before_push"); }
void after_push(EnemyObject*) { log("after_push"); }
void post(EnemyObject*) { log("post"); }
void step0(EnemyObject*) { log("step0"); }
void step1(EnemyObject*) { log("step1"); }
void step2(EnemyObject*) { log("step2"); }
void idle0(EnemyObject*) { log("idle0"); }
void moving0(EnemyObject*) { log("moving0"); }
// An action that hands over to the next one's third step, and one that ends with a follow-up.
void hand_over(EnemyObject* e) { enemy_state_word_set(e, 0x02000603); }
// From the low byte up, 0x00062103 is state 3, sub-state 0x21 = 33, parameter 6 and step 0.
void follow_up(EnemyObject* e) { enemy_state_word_set(e, 0x00062103); }

const KindStep kThink[] = {think0, think1};
const KindStep kIdle[] = {idle0};
const KindStep kMoving[] = {moving0};
// Indexed by the sub-state while the enemy is in the action state. Its three entries are what the
// index test steps past.
const KindStep kActions[] = {step0, step1, step2};

// The smallest program the tests share: think, three states, a hit handler and a release. The
// optional steps are added by the tests that need them.
KindProgram plain_program() {
  KindProgram p;
  p.kind = 0x17;
  p.think = kThink;
  p.sub_states[0] = kIdle;
  p.sub_states[2] = kMoving;
  p.sub_states[kKindActionState] = kActions;
  p.hit_handler = hit_handler;
  p.release = release;
  return p;
}

void program_main(GameObject* o) { kind_program_run(enemy_of(o), g_program); }
void no_init(GameObject*) {}
// An init that leaves a state word, busy and a think mode behind.
void storing_init(GameObject* o) {
  enemy_state_word_set(o, 0x0104);
  enemy_of(o)->busy = 1;
  enemy_of(o)->think_mode = 1;
}

int g_extra_calls = 0;
void count_extra(GameObject*) { ++g_extra_calls; }

const enemytest::KindSpec kProgramKind{0x17, no_init, program_main, nullptr};

size_t count(const std::string& what) {
  size_t n = 0;
  for (const std::string& c : g_calls) n += c == what;
  return n;
}

class KindProgramRun : public SpecialWorld {
 protected:
  // The program is rebuilt as well, since tests write their own steps into it.
  void SetUp() override {
    SpecialWorld::SetUp();
    g_calls.clear();
    g_hit_result = g_release_result = g_counters_result = 0;
    g_set_hit_stop = 0;
    g_stride_at_think = 0;
    g_extra_calls = 0;
    g_program = plain_program();
  }
  // An enemy past its set-up frame, in the main routine.
  EnemyObject* running(const enemytest::KindSpec& spec = kProgramKind) {
    // Runs the set-up frame and then empties both the call list and the trace, so a test counts
    // only the frames it runs itself. The program must already be in place, because the main may
    // run in that first frame too.
    EnemyObject* e = make_enemy(spec.kind, 0, &spec);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    run_frames(e);
    EXPECT_EQ(e->routine, kRoutineMain);
    g_calls.clear();
    trace.clear();
    return e;
  }
};

// Busy 2 with a release that answers 1 is the combination that makes every step run in one frame:
// the release is asked, and think then follows because busy is free.
TEST_F(KindProgramRun, StepsRunInTheFrameOrder) {
  g_program.counters = counters;
  g_program.before_think = before_think;
  g_program.before_push = before_push;
  g_program.after_push = after_push;
  g_program.post = post;
  EnemyObject* e = running();
  ASSERT_NE(e, nullptr);
  e->busy = 2;
  g_release_result = 1;
  run_frames(e);
  const std::vector<std::string> order = {"counters",     "hit",    "release",
                                          "before_think", "think0", "before_push",
                                          "after_push",   "idle0",  "post"};
  EXPECT_EQ(g_calls, order);

  g_calls.clear();
  g_counters_result = 1;
  run_frames(e);
  EXPECT_EQ(g_calls, std::vector<std::string>{"counters"}) << "the counters ended the main";
}

struct ThinkCase {
  int32_t hit_result;
  uint8_t busy;
  KindThinkGate gate;
  bool thinks;
};

// A reaction from the hit handler stops think under either gate. Busy stops it only under
// kWhenIdle.
TEST_F(KindProgramRun, ThinkRunsWithoutAReactionAndWhileNotBusy) {
  const ThinkCase cases[] = {
      {1, 0, KindThinkGate::kWhenIdle, false},  // a reaction started this frame
      {0, 0, KindThinkGate::kWhenIdle, true},  {0, 1, KindThinkGate::kWhenIdle, false},
      {0, 1, KindThinkGate::kAlways, true},  // thinks whatever busy holds
      {1, 1, KindThinkGate::kAlways, false},
  };
  for (const ThinkCase& c : cases) {
    g_program = plain_program();
    g_program.think_gate = c.gate;
    EnemyObject* e = running();
    ASSERT_NE(e, nullptr);
    e->busy = c.busy;
    e->think_mode = 1;
    g_hit_result = c.hit_result;
    run_frames(e);
    EXPECT_EQ(count("think1"), c.thinks ? 1u : 0u)
        << "hit " << c.hit_result << " busy " << int(c.busy) << " gate " << int(c.gate);
    EXPECT_EQ(count("idle0"), 1u) << "the state routine runs either way";
    obj_destroy(e);
  }
}

// Busy 1 would hold a think under the other gate, so this also shows the gate applying to the own
// runner. The table's think0 must not run beside it.
TEST_F(KindProgramRun, OwnThinkRunnerReplacesTheTable) {
  g_program.think_runner = think1;
  g_program.think_gate = KindThinkGate::kAlways;
  EnemyObject* e = running();
  ASSERT_NE(e, nullptr);
  e->busy = 1;
  run_frames(e);
  EXPECT_EQ(count("think1"), 1u);
  EXPECT_EQ(count("think0"), 0u);
}

struct ReleaseCase {
  uint8_t busy;
  int32_t answer;
  bool asked;
  uint8_t busy_after;
  bool thinks;
};

// The release is asked at busy 2 only. With busy 1 it isn't called, even though its answer would
// have been 1, and busy stays.
TEST_F(KindProgramRun, BusyTwoIsReleasedOnlyWhileItHolds) {
  const ReleaseCase cases[] = {
      {2, 1, true, 0, true},  // released before think, which runs in the same frame
      {2, 0, true, 2, false},
      {1, 1, false, 1, false},
  };
  for (const ReleaseCase& c : cases) {
    EnemyObject* e = running();
    ASSERT_NE(e, nullptr);
    e->busy = c.busy;
    g_release_result = c.answer;
    run_frames(e);
    EXPECT_EQ(count("release"), c.asked ? 1u : 0u) << "busy " << int(c.busy);
    EXPECT_EQ(e->busy, c.busy_after) << "busy " << int(c.busy);
    EXPECT_EQ(count("think0"), c.thinks ? 1u : 0u) << "busy " << int(c.busy);
    obj_destroy(e);
    g_calls.clear();
  }
}

struct StrideCase {
  uint8_t stride;
  bool after_think;
  uint16_t at_think;
  uint16_t after_frame;
};

// A program stride of 0 leaves the current one alone. With 8 set after think, think still sees the
// old 6 and the frame ends at 8.
TEST_F(KindProgramRun, VoiceStrideBeforeOrAfterThink) {
  const StrideCase cases[] = {{24, false, 24, 24}, {8, true, 6, 8}, {0, false, 6, 6}};
  for (const StrideCase& c : cases) {
    g_program = plain_program();
    g_program.voice_stride = c.stride;
    g_program.stride_after_think = c.after_think;
    EnemyObject* e = running();
    ASSERT_NE(e, nullptr);
    // Set after the set-up frame, which may already have applied the program's stride, so 6 is
    // known to be the value at the start of the measured frame.
    se_set_voice_stride(6);
    run_frames(e);
    EXPECT_EQ(g_stride_at_think, c.at_think) << "stride " << int(c.stride);
    EXPECT_EQ(sound_manager().stride, c.after_frame) << "stride " << int(c.stride);
    obj_destroy(e);
  }
}

// Frame F is the one whose hit handler sets the hit-stop.
struct HitStopCase {
  uint8_t state;
  const char* routine;
  std::vector<size_t> runs;  // by frame F, F+1, F+2, F+3
};

// The handler sets 3 during frame F, which holds the action at once. The class routine then takes
// it to 2, 1 and 0 before the main in F+1, F+2 and F+3, so the action runs again in F+3. States 0
// and 2 run throughout.
TEST_F(KindProgramRun, HitStopHoldsOnlyTheActionState) {
  const HitStopCase cases[] = {
      {3, "step0", {0, 0, 0, 1}},  // the class routine counts down before the main
      {0, "idle0", {1, 1, 1, 1}},
      {2, "moving0", {1, 1, 1, 1}},
  };
  for (const HitStopCase& c : cases) {
    EnemyObject* e = running();
    ASSERT_NE(e, nullptr);
    enemy_state_set(e, c.state);
    // Keeps think out of these frames.
    e->busy = 1;
    g_set_hit_stop = 3;
    for (size_t f = 0; f < c.runs.size(); ++f) {
      g_calls.clear();
      run_frames(e);
      EXPECT_EQ(count(c.routine), c.runs[f]) << "state " << int(c.state) << " frame F+" << f;
    }
    obj_destroy(e);
  }
}

// An action can name the step the next one starts at, because the whole word is stored: 0x02000603
// enters sub-state 6 at step 2, where a plain state change would begin at step 0.
TEST_F(KindProgramRun, ActionsStoreTheNextStateWordWhole) {
  const KindStep actions[] = {hand_over, follow_up};
  g_program.sub_states[kKindActionState] = actions;
  EnemyObject* e = running();
  ASSERT_NE(e, nullptr);
  e->busy = 1;
  enemy_state_set(e, kKindActionState, 1);
  run_frames(e);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].state_word, 0x00062103u) << "(3, 33, 6) at step 0";
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 33);
  EXPECT_EQ(e->parameter, 6);
  EXPECT_EQ(e->step, 0);
  // The word just stored names sub-state 33, which the two-entry table doesn't have, so the state
  // is set back before another frame runs.
  enemy_state_set(e, kKindActionState, 0);
  run_frames(e);
  EXPECT_EQ(trace.back().state_word, 0x02000603u) << "entered at step 2";
  EXPECT_EQ(e->step, 2);
}

// The init leaves 0x0104, that is state 4 and sub-state 1, but the first main already starts from
// 0. Busy and the think mode live outside the state word and survive.
TEST_F(KindProgramRun, StateWordOfTheKindInitIsNotKept) {
  const enemytest::KindSpec spec{0x17, storing_init, program_main, nullptr};
  EnemyObject* e = make_enemy(0x17, 0, &spec);
  ASSERT_NE(e, nullptr);
  // Not made through running(), which clears the trace and would lose this first frame.
  run_frames(e);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].routine, kRoutineMain);
  EXPECT_EQ(trace[0].state_word, 0u);
  EXPECT_EQ(e->busy, 1) << "busy is kept";
  EXPECT_EQ(e->think_mode, 1) << "the think group is kept";
}

struct IndexCase {
  const char* what;
  uint8_t state, sub_state, think_mode;
  const char* runs;  // what runs instead
  const char* report;
};

// Each case puts one index past its table while the others stay valid. Entry 0 has to run in both
// frames, but the message may appear in the first only.
TEST_F(KindProgramRun, IndexPastItsTableIsReportedOnceAndRunsEntryZero) {
  const IndexCase cases[] = {
      {"sub-state", 3, 200, 0, "step0",
       "special kind 0x17: sub-state 200 of state 3 is past its table of 3; entry 0 runs"},
      {"think mode", 0, 0, 9, "think0",
       "special kind 0x17: think mode 9 is past its table of 2; entry 0 runs"},
      {"state", 12, 0, 0, "idle0",
       "special kind 0x17: state 12 is past its table of 9; entry 0 runs"},
  };
  for (const IndexCase& c : cases) {
    EnemyObject* e = running();
    ASSERT_NE(e, nullptr);
    // New for each case, so the count below covers this case's two frames alone.
    test::BoxRecorder boxes;
    for (int frame = 0; frame < 2; ++frame) {
      // Written again before the second frame, so that frame meets the same bad index and not
      // whatever the first one left.
      enemy_state_set(e, c.state, c.sub_state);
      e->think_mode = c.think_mode;
      e->busy = 0;
      g_calls.clear();
      run_frames(e);
      EXPECT_EQ(count(c.runs), 1u) << c.what << " frame " << frame;
    }
    size_t reports = 0;
    // Matching the full text and counting all boxes are separate checks: the first finds the right
    // message, the second rules out any other.
    for (const test::Box& b : boxes.boxes()) reports += b.text == c.report;
    EXPECT_EQ(reports, 1u) << c.what;
    EXPECT_EQ(boxes.count(), 1u) << c.what << ": a second frame reports nothing";
    obj_destroy(e);
  }
}

TEST_F(KindProgramRun, ExtraRunsOnlyInThePassiveRoutine) {
  const enemytest::KindSpec spec{0x19, no_init, program_main, count_extra};
  EnemyObject* held = make_enemy(0x19, 0, &spec);
  EnemyObject* main = make_enemy(0x19, 0, &spec);
  ASSERT_NE(held, nullptr);
  ASSERT_NE(main, nullptr);
  // Set before the first frame, so the set-up frame already sends this enemy to the passive
  // routine. The other one keeps its flags and goes to the main.
  held->flags = kObjActive | kObjEventHeld;
  run_frames(held);
  EXPECT_EQ(held->routine, kRoutinePassive);
  EXPECT_EQ(main->routine, kRoutineMain);
  EXPECT_EQ(g_extra_calls, 1) << "the first passive pass, in the set-up frame";
  EXPECT_EQ(held->sub_state, 1);
  // Both enemies use the same spec, so three more calls, from 1 to 4, can only be the held one's.
  run_frames(held, 3);
  EXPECT_EQ(g_extra_calls, 4) << "every later pass of the held one; never in the main routine";
  EXPECT_EQ(held->sub_state, 1);
}

}  // namespace
