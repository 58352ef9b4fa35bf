// The voiced conversation: the lines it chooses by character, step, flags and the in-place
// generator, the records it attaches, and the count of lines left in the record; and the
// handlers run by the real runner once installed.
#include <algorithm>

#include "base/rand.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/stageobj_services.h"
#include "trigger_world.h"

namespace trigtest {
namespace {

// A generator word whose next step has bit 0x100 set (a) or clear (b).
uint32_t word_for(bool a) {
  // The step works on the copy, so w is still the word before it, ready for fast_random. The
  // search has no limit and relies on a word existing for either answer.
  for (uint32_t w = 1;; ++w) {
    uint32_t x = w;
    if (((frand_step(x) & 0x100) != 0) == a) return w;
  }
}

class VoicedTalk : public TriggerWorld {
 public:
  void SetUp() override {
    stream_init(0);  // the start-up's two stream channels
    // The base SetUp clears console memory and makes the node and record, so the character and
    // condition can only be made after it.
    TriggerWorld::SetUp();
    npc = actor(3, 26, 0, sizeof(Npc1aTalk));
    // This is the character's own extra work, not a copy: what a test writes here is what the
    // handler reads through npc.
    talk = reinterpret_cast<Npc1aTalk*>(npc->extra_work.get());
    condition = emu::console_static<TriggerCondition>(1);
    node->object = npc;
    node->condition = condition;
    // trigger_talk_next_line is given only the character, so the node is linked from it as well as
    // to it.
    npc->interaction_point = node;
    set(23, {30, 3183, 0, 0, 0, 2});
  }
  ActorObject* npc = nullptr;
  Npc1aTalk* talk = nullptr;
  TriggerCondition* condition = nullptr;
};

TEST_F(VoicedTalk, TheNextLineFollowsCharacterStepFlagsAndTheGenerator) {
  struct Case {
    const char* name;
    uint8_t character, step;
    std::vector<uint32_t> flags;
    int rand;  // 1: a, 0: b, -1: not drawn
    uint16_t line, left;
    uint8_t next;
  } cases[] = {
      {"first meeting", 0, 0, {}, -1, 30, 2, 11},
      {"met before, a", 0, 0, {1470}, 1, 42, 2, 1},
      {"met before, b", 0, 0, {1470}, 0, 50, 2, 1},
      {"flag 1 goes on", 0, 3, {3183}, -1, 33, 2, 6},
      {"without flag 1, b", 0, 4, {}, 0, 34, 1, 10},
      {"the reward", 0, 7, {3182}, -1, 44, 1, 9},
      {"no reward", 0, 7, {3183}, -1, 34, 1, 10},
      {"the end", 0, 8, {}, -1, 99, 0, 255},
      {"second character's first meeting", 1, 0, {}, -1, 47, 2, 1},
      {"second character met before", 1, 0, {1471}, -1, 36, 2, 1},
      {"flag 1, a", 1, 4, {3183}, 1, 33, 2, 15},
      {"flag 1, b", 1, 4, {3183}, 0, 40, 2, 7},
      {"no reward, a", 1, 7, {}, 1, 41, 1, 14},
      {"no reward, b", 1, 7, {}, 0, 45, 2, 16},
      {"a step it does not list", 1, 5, {}, -1, 99, 7, 5},
      {"another character", 2, 3, {}, -1, 99, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one world, so the flags of the row before have to go first.
    progress_init();
    for (uint32_t f : c.flags) game_flag_set(f);
    game_player().kind = c.character;
    *talk = Npc1aTalk{};
    talk->step = c.step;
    // Both built-in records start from a line no table gives.
    for (int n = 0; n < 2; ++n) {
      npc1a_talk_record(n)->param[0] = 99;
      npc1a_talk_record(n)->param[5] = 7;
    }
    // Rows with -1 leave the generator word as it is, since their result does not depend on it.
    if (c.rand >= 0) g_System.fast_random[0] = word_for(c.rand == 1);
    // Either flag selects the second built-in record. This looks at the flags the row set, not at
    // those left after the call, because the call itself can drop 3183 at step 7.
    const bool second = std::find(c.flags.begin(), c.flags.end(), 3183u) != c.flags.end() ||
                        std::find(c.flags.begin(), c.flags.end(), 3182u) != c.flags.end();
    trigger_talk_next_line(npc);
    // The placed record takes its contents from the built-in one: even the planted 99 shows up
    // here when the step is not listed.
    EXPECT_EQ(record->param[0], c.line);
    EXPECT_EQ(record->param[5], c.left);
    EXPECT_EQ(talk->step, c.next);
    EXPECT_EQ(record->type, 23);
    EXPECT_EQ(record->condition, kTriggerOwnCondition);
    EXPECT_EQ(talk->record, emu::to_addr(npc1a_talk_record(second ? 1 : 0)));
    EXPECT_EQ(record->param[1], second ? 3182 : 3183);
    EXPECT_EQ(talk->attach_mark & 1, 1);
  }
}

TEST_F(VoicedTalk, TheRewardEndsTheConversationWithTheGlint) {
  game_flag_set(3182);
  talk->step = 7;
  // The bit is set by hand so that the check below shows the call clearing it.
  pause_source_set(kPauseE, 0x800);
  trigger_talk_next_line(npc);
  EXPECT_EQ(talk->reward, 1);
  EXPECT_EQ(talk->active, 0);
  EXPECT_EQ(pause_source(kPauseE) & 0x800, 0u);
}

TEST_F(VoicedTalk, WithoutTheRewardFlagOneIsDroppedAndTheTalkMayStartOver) {
  game_flag_set(3183);
  talk->step = 7;
  trigger_talk_next_line(npc);
  EXPECT_FALSE(game_flag_test(3183));
  EXPECT_EQ(talk->flags & 1, 0);
}

TEST_F(VoicedTalk, TheSecondCharactersFirstMeetingRunsItsLinesAndCountsDownTheLast) {
  game_player().kind = 1;
  g_System.fast_random[0] = word_for(true);
  EXPECT_EQ(call(), 0);
  EXPECT_TRUE(game_flag_test(1471));
  EXPECT_EQ(record->param[0], 47);
  EXPECT_EQ(trig::talk_byte(npc), 1);
  EXPECT_EQ(call(), 0);  // the character has not turned yet
  EXPECT_TRUE(window().opened.empty());
  trig::talk_byte(npc) = 2;
  std::vector<int32_t> lines;
  int32_t r = 0;
  // Each window is noted and closed at once, so the next call can move on. The limit of 20 keeps a
  // talk that does not end from hanging the test.
  for (int i = 0; i < 20 && r == 0; ++i) {
    r = call();
    if (window().active) {
      lines.push_back(window().opened.back().message);
      window().active = false;
    }
  }
  EXPECT_EQ(r, 1);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], 47);
  EXPECT_EQ(lines[1], 51);
  // Either line is accepted, so the check does not depend on how the generator runs on from the
  // seeded word.
  EXPECT_TRUE(lines[2] == 43 || lines[2] == 49);
  EXPECT_EQ(lines[3], 41);  // the last line: one left, counted down to none
  EXPECT_EQ(record->param[5], 0);
  EXPECT_EQ(trig::talk_byte(npc), 0);
  EXPECT_EQ(talk->step, 10);
}

TEST_F(TriggerWorld, TheRunnerCallsTheInstalledHandlersByType) {
  trigger_handlers_setup();
  // Two records and the one of type -1 that ends the list.
  auto* placed = emu::console_static<TriggerRecord>(3);
  placed[0].type = 2;  // for character 1 only
  placed[0].param[0] = 5;
  placed[0].param[1] = 1;
  placed[1].type = 2;  // for everyone
  placed[1].param[0] = 6;
  placed[1].param[1] = 0xffff;
  placed[2].type = -1;
  g_MapTriggers = TriggerList{};
  trigger_list_register(&g_MapTriggers, emu::to_addr(placed));
  TriggerNode* second = g_MapTriggers.first->next.get();
  // The 1 is the list's answer, not the handler's: the handler is still running, which is why its
  // node is held at step 1.
  EXPECT_EQ(trigger_list_run(&g_MapTriggers), 1);
  ASSERT_EQ(window().opened.size(), 1u);
  EXPECT_EQ(window().opened[0].message, 6);
  EXPECT_EQ(g_MapTriggers.running.get(), second);
  EXPECT_EQ(second->step, 1);
  EXPECT_EQ(trigger_list_run(&g_MapTriggers), 0);  // the message mode holds the frame
  game_end_mode();
  EXPECT_TRUE(game_flag_test(3));
  // With the mode over, the handler finishes in this run: flag 3 is used up and the list is free
  // again.
  EXPECT_EQ(trigger_list_run(&g_MapTriggers), 1);
  EXPECT_FALSE(game_flag_test(3));
  EXPECT_EQ(g_MapTriggers.run, 0);
  g_MapTriggers = TriggerList{};
}

}  // namespace
}  // namespace trigtest
