// Movie playback driven as tasks frame by frame: a caller task in slot 0 plays a movie through
// the platform's player, whose movie manager is a recorder the test makes end or not.
#include "game/flow/movie.h"

#include <gtest/gtest.h>

#include "game/sound/sound_services.h"
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "box_recorder.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/flow/flow_services.h"
#include "game/loader/loader.h"
#include "sdk/file_names.h"
#include "sdk/movie_player.h"

namespace {
namespace fs = std::filesystem;

// Stands in for the platform's movie manager. The device and texture calls do nothing, so playback
// depends on two things: the file being found before a manager is made, and the state a test puts
// here.
class RecordingManager final : public IMovieManager {
 public:
  gpu::HResult MovieSetDevice(gpu::Device*) override { return 0; }
  gpu::HResult MovieResetTextures() override { return 0; }
  gpu::HResult MovieReleaseTextures() override { return 0; }
  gpu::HResult MovieDeviceDestroyed() override { return 0; }
  int32_t MovieOpenAndPlay(const fs::path& p) override {
    path = p;
    return 0;
  }
  gpu::Texture* MovieGetTexture() override { return nullptr; }
  int32_t MovieGetState() override { return state; }
  int32_t MovieSetVolume(int32_t v) override {
    volume = v;
    return 0;
  }
  fs::path path;
  // Volume starts at 1 so that the -10'000 the test looks for can only come from a MovieSetVolume
  // call.
  int32_t state = 0, volume = 1;
};

int g_managers_made = 0;
int32_t g_movie = 0;
// -1 means that movie_play has not returned yet; its results seen here are 0 and 1.
int32_t g_result = -1;

// After the result is stored the task sleeps on instead of returning, so slot 0 still holds a live
// task whose paused bit can be checked.
void caller(void*) {
  g_result = movie_play(g_movie);
  for (;;) task_sleep(1);
}
void exit_entry(void*) { task_exit(); }

// The cast holds because the host set in SetUp makes no other kind of manager. Null before the
// player opens and after it closes.
RecordingManager* manager() { return static_cast<RecordingManager*>(SfdMovieManager()); }

class Movie : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_movie_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VDR3_DATA", dir_.c_str(), 1);
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    task_init();
    // The stacks lie end to end: slot s begins s * kTaskStackSize bytes into the block, so the
    // system blocks must be set up first.
    for (int s = 0; s < kTaskSlots; ++s)
      task_set_stack(s, g_SysBlocks.task_stacks + uint32_t(s) * kTaskStackSize, kTaskStackSize);
    loader_init();
    g_Movie = MovieRecord{};
    g_Pad.views[0] = PadInput{};
    g_managers_made = 0;
    g_result = -1;
    SfdMovieHost host;
    host.create_manager = [] {
      ++g_managers_made;
      return static_cast<IMovieManager*>(new RecordingManager);
    };
    host.language_code = [] { return uint8_t(1); };
    SfdSetMovieHost(host);
  }
  void TearDown() override {
    // Starts each slot on an entry that exits at once and dispatches once to run them, so that no
    // task is left inside movie code when the player is reset and the folder removed.
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
    task_dispatch();
    task_init();
    SfdResetForTests();
    SfdSetMovieHost({});
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  // The movie's AVI file under the data folder, as the player names it.
  void add_movie_file(int32_t row) {
    // Turns backslashes into slashes and swaps the extension: a name such as a\b.xyz becomes
    // a/b.AVI. One byte of content is enough, since the recorder never reads the file.
    std::string name = FileNameTableEntry(kMovieTable[row].file);
    for (char& c : name)
      if (c == '\\') c = '/';
    name = name.substr(0, name.rfind('.')) + ".AVI";
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << "x";
  }
  void play(int32_t n) {
    g_movie = n;
    task_start(0, caller);
  }
  // Frames until the caller has its result (at most limit); the frames run, or -1.
  static int frames_until_result(int limit) {
    // Counting starts at 1, so a result in the first frame is still above 0, and a stall gives -1
    // instead of hanging the test.
    for (int f = 1; f <= limit; ++f) {
      task_dispatch();
      bgm_channel_update();  // the system frame's music service
      if (g_result != -1) return f;
    }
    return -1;
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) {
      task_dispatch();
      bgm_channel_update();
    }
  }
  // State bits that must all be clear once a movie is over, the skip permission included, even
  // when the test set it itself.
  static constexpr uint32_t kMovieBits = kS0MoviePlaying | kS0MovieScreen | kS0MovieSkipAllowed;
  fs::path dir_;
};

TEST_F(Movie, PlaysInTheMoviesDisplaySizeUntilThePlayerEndsThenPutsEverythingBack) {
  struct Case {
    int32_t n;
    int32_t width, height;
  } const cases[] = {{0, 512, 224}, {19, 320, 240}, {7, 512, 224}};
  for (const Case& c : cases) {
    // The fixture's SetUp has already run once, so it is undone first; otherwise its folder would
    // be left behind and the tasks of one case would run on into the next.
    TearDown();
    SetUp();
    add_movie_file(c.n);
    // The remainder by 64 is 16, so an aligned base at or above the top can be no lower than
    // 0x1000040.
    const uint32_t top = 0x1000010;  // not a multiple of 64
    g_System.resident_top = top;
    play(c.n);
    frames(10);
    ASSERT_EQ(g_result, -1) << c.n;
    ASSERT_NE(manager(), nullptr) << c.n;
    EXPECT_EQ(g_Movie.display_width, c.width) << c.n;
    EXPECT_EQ(g_Movie.display_height, c.height) << c.n;
    EXPECT_EQ(g_Movie.display_state, 2u);
    EXPECT_EQ(state_word_0() & (kS0MoviePlaying | kS0MovieScreen),
              kS0MoviePlaying | kS0MovieScreen);
    EXPECT_TRUE(g_TaskManager.slots[0].state & kTaskPaused) << "the caller waits, paused";
    // While the movie plays, the resident top stands past its buffer, which keeps other resident
    // data out of it.
    EXPECT_GE(g_System.resident_top, g_Movie.base + kMovieReserve);
    EXPECT_EQ(g_Movie.base % 64, 0u);
    EXPECT_GE(g_Movie.base, top);
    EXPECT_EQ(manager()->volume, -10'000) << "the movie sound is off";

    manager()->state = 2;  // the movie ends
    EXPECT_GT(frames_until_result(10), 0) << c.n;
    EXPECT_EQ(g_result, 0);
    EXPECT_EQ(g_Movie.state, kMovieFinished);
    EXPECT_EQ(SfdMovieManager(), nullptr) << "the player was closed";
    EXPECT_EQ(state_word_0() & kMovieBits, 0u);
    // The top returns to the exact old value, not to the aligned base, so the padding is given
    // back too.
    EXPECT_EQ(g_System.resident_top, top);
    EXPECT_FALSE(g_TaskManager.slots[0].state & kTaskPaused);
    EXPECT_EQ(g_TaskManager.slots[1].state, kTaskFree);
  }
}

TEST_F(Movie, StartSkipsOnlyWhileTheCallerAllowsItAndStillClosesEverything) {
  add_movie_file(1);
  play(1);
  frames(5);
  // The press is set once and nothing in the test clears it, so the same press ends the movie once
  // the permission bit is set below.
  g_Pad.views[0].pressed = kMovieSkipButton;
  frames(5);
  EXPECT_EQ(g_result, -1) << "skipping is not allowed";
  ASSERT_NE(manager(), nullptr);

  state_word_0() |= kS0MovieSkipAllowed;
  EXPECT_GT(frames_until_result(10), 0);
  // 1 tells a skipped movie from one that ended or could not play, which gives 0.
  EXPECT_EQ(g_result, 1);
  EXPECT_EQ(g_Movie.result, 1u);
  EXPECT_EQ(SfdMovieManager(), nullptr);
  EXPECT_EQ(state_word_0() & kMovieBits, 0u);
  EXPECT_EQ(g_managers_made, 1);
}

TEST_F(Movie, AMovieWithoutItsFileEndsAtOnce) {
  play(3);
  EXPECT_GT(frames_until_result(12), 0);
  EXPECT_EQ(g_result, 0);
  EXPECT_EQ(g_managers_made, 0);
  EXPECT_EQ(state_word_0() & kMovieBits, 0u);
}

TEST_F(Movie, ANumberPastTheTableReturnsAtOnceWithOneReport) {
  test::BoxRecorder boxes;
  // Called straight from the test and not from a task, which works because a bad number returns
  // before any waiting. 20 is the first number past the table, and the two calls together leave
  // one report.
  EXPECT_EQ(movie_play(20), 0);
  EXPECT_EQ(movie_play(-1), 0);
  EXPECT_EQ(boxes.reports(kMovieModule, kMovieLineNumber), 1u);
  EXPECT_EQ(state_word_0(), 0u);
}

TEST_F(Movie, AReservationPastMainMemoryPlaysNothingAndReports) {
  // The file exists, so a refusal can only come from the reservation.
  add_movie_file(0);
  test::BoxRecorder boxes;
  // Top plus kMovieReserve comes to kMainSize + 64, which is 64 bytes too many.
  const uint32_t top = emu::kMainSize - kMovieReserve + 64;
  g_System.resident_top = top;
  play(0);
  EXPECT_GT(frames_until_result(10), 0);
  EXPECT_EQ(g_result, 0);
  EXPECT_EQ(g_managers_made, 0);
  EXPECT_EQ(g_System.resident_top, top);
  EXPECT_EQ(state_word_0() & kMovieBits, 0u);
  EXPECT_EQ(boxes.reports(kMovieModule, kMovieLineReserve), 1u);
}

}  // namespace
