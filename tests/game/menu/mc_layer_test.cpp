/*
 * Runs the memory-card operations against a scripted card instead of a real one. A test queues
 * answers, calls an operation until it stops returning 1, then checks its value, the stored result
 * and the log of card calls. Each logged card call uses up one queued answer, so the order of a
 * script must match the order in which the layer calls the card, retries and seeks included.
 */
#include "game/menu/mc_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_card.h"
#include "game/menu/save_load.h"
#include "support/program_startup.h"

namespace {

// A card whose every call takes the next scripted answer: whether the call is accepted (0) and
// the result the following poll reports. Calls past the script are accepted and give 0.
struct Answer {
  int32_t accepted = 0;
  int32_t result = 0;
};

struct ScriptedCard {
  std::deque<Answer> answers;
  std::vector<std::string> calls;
  // Kept until the next accepted call, so a poll after a refused call would still see the older
  // result.
  int32_t last_result = 0;
  int32_t listed = 0;    // entries a listing writes (at most the table's size)
  int32_t write_at = 0;  // where the next write lands, by the seeks and writes made
  std::vector<int32_t> write_starts;

  // Logs the call before looking at the script, so refused calls count as issued too. A refused
  // answer such as {1, 0} is used up, but its result is dropped.
  int32_t take(const char* call) {
    calls.push_back(call);
    Answer a = answers.empty() ? Answer{} : answers.front();
    if (!answers.empty()) answers.pop_front();
    if (a.accepted == 0) last_result = a.result;
    return a.accepted;
  }
};
// The callbacks capture nothing and reach the running test's card through this pointer, which is
// set before the calls are installed.
ScriptedCard* g_card = nullptr;

McCardCalls scripted_calls() {
  McCardCalls c{};
  c.init = [] { return g_card->take("init") ? -101 : 0; };
  c.get_info = [](int32_t, int32_t, int32_t* type, int32_t*, int32_t*) {
    if (type) *type = 2;
    return g_card->take("getinfo");
  };
  // Reports completion at once with the latest accepted result, so an operation never waits on the
  // card itself, only on its own retries and steps.
  c.last_result = [](int32_t, int32_t* command, int32_t* result) {
    if (command) *command = 0;
    if (result) *result = g_card->last_result;
    return 1;
  };
  c.open = [](int32_t, int32_t, const char* name, int32_t) {
    return g_card->take((std::string("open ") + name).c_str());
  };
  c.close = [](int32_t) { return g_card->take("close"); };
  c.close_discard = [](int32_t) { return g_card->take("discard"); };
  // Neither logged nor scripted, so it does not shift the answers meant for other calls.
  c.keep_aside = [](int32_t, const char*) { return 0; };
  c.seek = [](int32_t, int32_t offset, int32_t) {
    // The position moves whatever the scripted answer is, even for a seek that fails.
    g_card->write_at = offset;
    return g_card->take("seek");
  };
  c.read = [](int32_t, void*, int32_t) { return g_card->take("read"); };
  c.write = [](int32_t, const void*, int32_t) {
    // Noted before the position moves on, so a retry without a seek back would show up as a
    // different start.
    g_card->write_starts.push_back(g_card->write_at);
    int32_t accepted = g_card->take("write");
    // A write that fails half-way still moves the position on, as a card does.
    g_card->write_at += g_card->last_result >= 0 ? g_card->last_result : 5;
    return accepted;
  };
  c.flush = [](int32_t) { return g_card->take("flush"); };
  c.mkdir = [](int32_t, int32_t, const char*) { return g_card->take("mkdir"); };
  c.chdir = [](int32_t, int32_t, const char* path, char*) {
    return g_card->take((std::string("chdir ") + path).c_str());
  };
  // The number of names written comes from listed and max, not from the scripted result, so a
  // listing can fill the table and still report failure.
  c.get_dir = [](int32_t, int32_t, const char* pattern, uint32_t, int32_t max, McDirEntry* t) {
    for (int32_t i = 0; i < g_card->listed && i < max; ++i)
      std::snprintf(t[i].name, sizeof t[i].name, "E%d", int(i));
    return g_card->take((std::string("getdir ") + pattern).c_str());
  };
  c.format = [](int32_t, int32_t) { return g_card->take("format"); };
  c.ent_space = [](int32_t, int32_t, const char*) { return g_card->take("entspace"); };
  return c;
}

class McLayer : public testing::Test {
 protected:
  void SetUp() override {
    test::program_startup();
    g_card = &card_;
    mc_card_calls_install(&calls_);
    mc_init();
    // mc_init makes card calls of its own; dropping them lets the tests count from zero.
    card_.calls.clear();
  }
  void TearDown() override {
    // The calls are removed before the pointer is cleared, since each logged callback dereferences
    // it.
    mc_card_calls_install(nullptr);
    g_card = nullptr;
  }
  // Calls operation n until it gives its final value; the number of calls in *polls.
  int32_t run(int32_t n, int32_t* polls = nullptr) {
    // 1 means still running. The limit of 20 calls turns an operation that never ends into a
    // failed expectation instead of a hang.
    int32_t r = 1, k = 0;
    while (r == 1 && k < 20) r = mc_op_call(n, 0, 0), ++k;
    if (polls) *polls = k;
    return r;
  }
  // Matches from the start of the logged text, so "open" also counts "open /SAVE/SAVE".
  size_t issued(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : card_.calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  ScriptedCard card_;
  McCardCalls calls_ = scripted_calls();
};

TEST_F(McLayer, InitStartsBothPortsAtTheSaveFolderWithoutListing) {
  card_.answers = {{1, 0}};  // the first start-up answers -101
  mc_init();
  EXPECT_EQ(issued("init"), 2u);
  for (int32_t p = 0; p < 2; ++p) {
    EXPECT_STREQ(mc_path(p), "/SAVE/");
    // -1 marks a port that has no listing, and a search there finds nothing.
    EXPECT_EQ(g_McState.ports[p].entry_count, -1);
    EXPECT_EQ(mc_dir_find(p, "E0"), -1);
  }
  EXPECT_EQ(g_McState.ports[1].entry_table - g_McState.ports[0].entry_table, kMcEntryTableBytes);
}

TEST_F(McLayer, EachOperationKeepsItsFinalResultsAndRetriesTheOthersOnce) {
  // Value and card result are separate. Open, seek, read, write, flush and listing give 0 in these
  // rows even on an error, which is then seen only through mc_result: an open answered with -4
  // returns 0 and stores -4. Format is the exception to the single retry, going out three times
  // for -5.
  struct Case {
    int32_t op;
    int32_t result;
    size_t issues;  // how often the card call went out
    int32_t value;  // the finished operation's value
    const char* call;
  } cases[] = {
      {kMcOpGetInfo, 0, 1, 0, "getinfo"},
      {kMcOpGetInfo, -1, 1, -1, "getinfo"},
      {kMcOpGetInfo, -2, 2, -2, "getinfo"},
      {kMcOpOpen, 3, 1, 0, "open /SAVE/SAVE"},
      {kMcOpOpen, -4, 1, 0, "open"},
      {kMcOpOpen, -5, 2, 0, "open"},
      {kMcOpClose, 0, 1, 0, "close"},
      {kMcOpClose, -4, 1, -4, "close"},
      {kMcOpClose, -5, 2, -5, "close"},
      {kMcOpSeek, 592, 1, 0, "seek"},
      {kMcOpSeek, -5, 2, 0, "seek"},
      {kMcOpRead, 100, 1, 0, "read"},
      {kMcOpRead, -3, 1, 0, "read"},
      {kMcOpRead, -5, 2, 0, "read"},
      {kMcOpWrite, -4, 1, 0, "write"},
      {kMcOpWrite, -5, 2, 0, "write"},
      {kMcOpFlush, 0, 1, 0, "flush"},
      {kMcOpFlush, -3, 2, 0, "flush"},
      {kMcOpMkdir, -2, 1, -2, "mkdir"},
      {kMcOpMkdir, -5, 2, -5, "mkdir"},
      {kMcOpChdir, -4, 1, -4, "chdir /SAVE/"},
      {kMcOpChdir, -3, 2, -3, "chdir"},
      {kMcOpGetDir, -6, 1, 0, "getdir /SAVE/*"},
      {kMcOpGetDir, -7, 2, 0, "getdir"},
      {kMcOpFormat, -5, 3, -5, "format"},
      {kMcOpFormat, 0, 1, 0, "format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.result));
    // Starting again for each case keeps state left by the previous operation out of the next one.
    mc_init();
    mc_set_file_name("SAVE");
    card_.calls.clear();
    // Three equal answers cover the longest cases: three formats, or a transfer, its seek back and
    // the second transfer.
    card_.answers = {{0, c.result}, {0, c.result}, {0, c.result}};
    EXPECT_EQ(run(c.op), c.value);
    EXPECT_EQ(issued(c.call), c.issues);
    // A retried transfer seeks back first; nothing else is called.
    const bool transfer = c.op == kMcOpRead || c.op == kMcOpWrite;
    // A read answered with -5 makes 2 reads and 1 seek, 3 calls in all; one answered with 100
    // makes 1.
    EXPECT_EQ(card_.calls.size(), c.issues + (transfer ? c.issues - 1 : 0));
    EXPECT_EQ(mc_result(0), c.result);
    EXPECT_EQ(mc_busy(), 0);
  }
}

TEST_F(McLayer, ChangingToAMissingFolderEndsInOneCall) {
  int32_t polls = 0;
  card_.answers = {{0, -4}};
  EXPECT_EQ(run(kMcOpChdir, &polls), -4);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(issued("chdir"), 1u);
}

TEST_F(McLayer, MakeDirectoryPollsOnTheNextCall) {
  card_.answers = {{0, 0}};
  // The first call only issues the request and returns 1, even though the card has its result
  // ready; the second call collects it. Changing folder, in contrast, issues and finishes within
  // one call.
  EXPECT_EQ(mc_op_call(kMcOpMkdir, 0, 0), 1);
  EXPECT_EQ(mc_busy(), 1);
  EXPECT_EQ(mc_op_call(kMcOpMkdir, 0, 0), 0);
  EXPECT_EQ(issued("mkdir"), 1u);
}

TEST_F(McLayer, ACallTheCardRefusesIsIssuedAgainOnEveryCall) {
  card_.answers = {{1, 0}, {1, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(mc_op_call(kMcOpGetInfo, 0, 0), 1);
  EXPECT_EQ(mc_op_call(kMcOpGetInfo, 0, 0), 1);
  EXPECT_EQ(mc_op_call(kMcOpGetInfo, 0, 0), 1);
  EXPECT_EQ(issued("getinfo"), 3u);
  // Once accepted, the request is polled within the same call, so the fourth call already gives
  // the final 0.
  EXPECT_EQ(mc_op_call(kMcOpGetInfo, 0, 0), 0);
  EXPECT_EQ(issued("getinfo"), 4u);
}

TEST_F(McLayer, EmptyOperationNumbersReturnAtOnceAndChangeNothing) {
  // A copy of the whole state shows a change in any field, not just in those a test would think to
  // name.
  const McState before = g_McState;
  for (int32_t n : {0, 11, 12, 14, 15, -1}) EXPECT_EQ(mc_op_call(n, 0, 0), 0) << n;
  EXPECT_TRUE(card_.calls.empty());
  EXPECT_EQ(std::memcmp(&before, &g_McState, sizeof before), 0);
}

TEST_F(McLayer, AListingStoresAtMostTheTableAndAFailedOneNothing) {
  // The card offers 40 entries and reports 40, but the table takes 32, so the last name stored is
  // E31 at index 31.
  card_.listed = 40;
  card_.answers = {{0, 40}};
  run(kMcOpGetDir);
  EXPECT_EQ(g_McState.ports[0].entry_count, 32);
  EXPECT_EQ(mc_dir_find(0, "E31"), 31);
  // One answer for the listing and one for its retry. The scripted card still writes names both
  // times, so it is the count of -1 that keeps E0 from being found.
  card_.answers = {{0, -8}, {0, -8}};
  run(kMcOpGetDir);
  EXPECT_EQ(g_McState.ports[0].entry_count, -1);
  EXPECT_EQ(mc_dir_find(0, "E0"), -1);
}

TEST_F(McLayer, DirectoryFindIgnoresCaseAndStopsAtTheNameField) {
  McDirEntry* t = mc_entry_table(0);
  std::memset(t, 0, kMcEntryTableBytes);
  std::snprintf(t[0].name, sizeof t[0].name, "OTHER");
  std::snprintf(t[1].name, sizeof t[1].name, "SAVE");
  std::memset(t[2].name, 'A', sizeof t[2].name);  // 32 bytes, no terminator
  std::memset(t[3].name, 'A', sizeof t[3].name);
  // The count bounds the search to indexes 0 to 2. With a count of 0 below, "save" is no longer
  // found although its entry is still in the table.
  g_McState.ports[0].entry_count = 3;
  EXPECT_EQ(mc_dir_find(0, "save"), 1);
  EXPECT_EQ(mc_dir_find(0, std::string(32, 'a').c_str()), 2);
  // A name that fills all 32 bytes matches 32 letters, but a 33rd letter has nothing to match; nor
  // does the shorter "SAV" match "SAVE".
  EXPECT_EQ(mc_dir_find(0, std::string(33, 'a').c_str()), -1);
  EXPECT_EQ(mc_dir_find(0, "SAV"), -1);
  g_McState.ports[0].entry_count = 0;
  EXPECT_EQ(mc_dir_find(0, "save"), -1);
}

TEST_F(McLayer, ARetriedWriteStartsWhereTheFailedAttemptStarted) {
  mc_set_seek_offset(592);
  card_.answers = {{0, 592}};
  run(kMcOpSeek);
  card_.answers = {{0, -5}, {0, 592}, {0, 100}};  // the write fails; the seek back; the write
  mc_set_size(100);
  run(kMcOpWrite);
  ASSERT_EQ(card_.write_starts.size(), 2u);
  // The failed write moves the position from 592 to 597, so the second start is 592 only because
  // of the seek in between.
  EXPECT_EQ(card_.write_starts[0], 592);
  EXPECT_EQ(card_.write_starts[1], 592);
}

TEST_F(McLayer, ProbeAsksTheCardAndReturnsItsResult) {
  card_.answers = {{0, -11}};
  EXPECT_EQ(mc_probe(1, 0), -11);
  // The probe state is back at 0 both after a finished query and after a refused one, which lets
  // the next probe send a new query.
  EXPECT_EQ(g_McState.ports[1].probe_state, 0);
  EXPECT_EQ(mc_busy(), 0);
  card_.answers = {{1, 0}};  // refused: asked again on the next probe
  mc_probe(0, 0);
  EXPECT_EQ(g_McState.ports[0].probe_state, 0);
  EXPECT_EQ(issued("getinfo"), 2u);
}

TEST_F(McLayer, AWriteStoppedByAnErrorClosesWithoutCommitting) {
  g_SaveLoad = SaveLoadRecord{};
  g_McState.ports[0].card_type = 2;
  // The block is written, then the seek to the header fails twice.
  card_.answers = {{0, 3}, {0, 592}, {0, 13360}, {0, -5}, {0, -5}, {0, 0}};
  int32_t done = 0;
  for (int k = 0; !done && k < 20; ++k) done = save_write_slot(0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(g_SaveLoad.error_mode, 1);
  // The file must be given up by exactly one discard, with no ordinary close before or after it.
  EXPECT_EQ(issued("discard"), 1u);
  EXPECT_EQ(issued("close"), 0u);
  EXPECT_EQ(card_.calls.back(), "discard");
}

}  // namespace
