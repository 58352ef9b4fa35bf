// The movie player: names, variants, the full-height flag, the disc search and the volume rules,
// with a manager that records what it is asked and drives that the test makes up.
#include "sdk/movie_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/os/volumes.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_log;  // what the managers were asked, in order
// The host's language hook reads this on each call, so a test can change it between two starts
// without installing a new host.
uint8_t g_language = 1;

// Creation, opening and deletion go to g_log, which outlives the manager, so a test can still
// check their order after the player has deleted it.
class FakeManager final : public IMovieManager {
 public:
  FakeManager() { g_log.push_back("create"); }
  ~FakeManager() override { g_log.push_back("delete " + path.filename().string()); }
  gpu::HResult MovieSetDevice(gpu::Device*) override { return 0; }
  gpu::HResult MovieResetTextures() override { return 0; }
  gpu::HResult MovieReleaseTextures() override { return 0; }
  gpu::HResult MovieDeviceDestroyed() override { return 0; }
  int32_t MovieOpenAndPlay(const fs::path& p) override {
    path = p;
    g_log.push_back("open " + p.string());
    return 0;
  }
  gpu::Texture* MovieGetTexture() override { return nullptr; }
  int32_t MovieGetState() override { return state; }
  int32_t MovieSetVolume(int32_t v) override {
    volume = v;
    return 0;
  }
  fs::path path;
  // The volume starts at 1, which neither volume rule produces. A later 0 or -10000 therefore
  // proves that the player called MovieSetVolume on this manager.
  int32_t state = 0, volume = 1;
};

class FakeVolumes final : public SfdVolumes {
 public:
  std::vector<fs::path> Drives() override {
    ++drive_queries;
    return drives;
  }
  // A root without a label yields an empty string, because operator[] adds a missing entry instead
  // of failing.
  std::string Label(const fs::path& root) override { return labels[root.string()]; }
  std::vector<fs::path> drives;
  std::map<std::string, std::string> labels;
  // Counts walks over the drives. An unchanged count after a start shows that the movie was found
  // without asking for them.
  int drive_queries = 0;
};

class MoviePlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders,
    // which TearDown removes whole.
    dir_ = fs::temp_directory_path() / ("movie_player_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "Image" / "movie");
    setenv("VDR3_DATA", (dir_ / "Image").c_str(), 1);
    SfdMovieHost host;
    // The cast gives the lambda the interface pointer as its return type. The player takes
    // ownership of the raw pointer and deletes it through the interface.
    host.create_manager = [] { return static_cast<IMovieManager*>(new FakeManager); };
    host.language_code = [] { return g_language; };
    SfdSetMovieHost(host);
    SfdSetVolumes(&volumes_);
    g_log.clear();
    g_language = 1;
    player_ = PlyCreateSofdec(nullptr, nullptr);
  }
  void TearDown() override {
    SfdResetForTests();
    // The player was given the address of a fixture member, so that pointer has to be dropped
    // before the fixture is destroyed.
    SfdSetVolumes(nullptr);
    SfdSetMovieHost({});
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  // The downcast holds because the installed host creates nothing but FakeManager, and null stays
  // null. Fetch the pointer again after every start, since a start deletes the previous manager.
  FakeManager* Manager() { return static_cast<FakeManager*>(SfdMovieManager()); }

  fs::path dir_;
  FakeVolumes volumes_;
  SfdPlayer* player_ = nullptr;
};

TEST_F(MoviePlayerTest, TheHandleHasItsThreeSlotsSet) {
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(player_->slots[i] != nullptr, i == 5 || i == 8 || i == 11) << "slot " << i;
  // The slot holds an untyped entry, so it is cast back to the status signature before the call.
  // No movie has been started yet, hence the ended status.
  EXPECT_EQ(reinterpret_cast<int32_t (*)(SfdPlayer*)>(player_->slots[kSfdSlotStatus])(player_),
            kSfdStatusEnded);
  EXPECT_EQ(CalcWorkCprmSfd(nullptr), 256);
}

// Movie 1233 has both files on disk, so the language decides: 1 opens the plain one, 3 and 9 the
// _ENG one. Movie 1272 opens its _ENG file even under language 1.
TEST_F(MoviePlayerTest, TheLanguagePicksTheEnglishVariantOfTheMarkedMovies) {
  Touch(dir_ / "Image" / "movie" / "EPILOGUE.AVI");
  Touch(dir_ / "Image" / "movie" / "EPILOGUE_ENG.AVI");
  Touch(dir_ / "Image" / "movie" / "SYUKYAKU_ENG.AVI");
  struct Case {
    int32_t number;
    uint8_t language;
    const char* file;
  } cases[] = {{1233, 1, "EPILOGUE.AVI"},
               {1233, 3, "EPILOGUE_ENG.AVI"},
               {1233, 9, "EPILOGUE_ENG.AVI"},
               {1272, 1, "SYUKYAKU_ENG.AVI"},
               {1272, 3, "SYUKYAKU_ENG.AVI"}};
  for (const Case& c : cases) {
    g_language = c.language;
    mwPlyStartAfs(player_, 0, c.number);
    ASSERT_NE(Manager(), nullptr) << c.number;
    EXPECT_EQ(Manager()->path.filename(), c.file) << c.number << " language " << int(c.language);
  }
}

// Each movie is started right after one of the opposite kind, so a flag left over from the
// previous start would fail the check. No movie files are created here, so the flag must be set
// even when the search finds nothing.
TEST_F(MoviePlayerTest, TheFullHeightFlagFollowsTheTable) {
  const int32_t full[] = {1211, 1258, 1259, 1260, 1261, 1262, 1263, 1264, 1265, 1270, 1271};
  const int32_t letterboxed[] = {1207, 1212, 1222, 1223, 1224, 1233, 1234, 1239, 1251, 1272, 1273};
  for (int32_t n : full) {
    mwPlyStartAfs(player_, 0, letterboxed[0]);
    mwPlyStartAfs(player_, 0, n);
    EXPECT_TRUE(SfdMovieFullHeight()) << n;
  }
  for (int32_t n : letterboxed) {
    mwPlyStartAfs(player_, 0, full[0]);
    mwPlyStartAfs(player_, 0, n);
    EXPECT_FALSE(SfdMovieFullHeight()) << n;
  }
}

// The drive carries the right label but holds no movie. The empty log shows that the search comes
// before the manager is created, not after.
TEST_F(MoviePlayerTest, AMovieFoundNowhereMakesNoManagerAndReadsEnded) {
  volumes_.drives = {dir_ / "d1"};
  volumes_.labels[(dir_ / "d1").string()] = "VDR3PC_1";
  mwPlyStartAfs(player_, 0, 1239);
  EXPECT_EQ(SfdMovieManager(), nullptr);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(SfdPlayerGetStatus(player_), kSfdStatusEnded);
}

// All four drives hold the file, so only label and order decide. Both a and c match exactly and c
// comes later, so c wins; d is later still, but its label differs.
TEST_F(MoviePlayerTest, TheDiscSearchTakesTheLastDriveWithTheExactLabel) {
  const fs::path a = dir_ / "a", b = dir_ / "b", c = dir_ / "c", d = dir_ / "d";
  for (const fs::path& root : {a, b, c, d}) Touch(root / "movie" / "OPENING.AVI");
  volumes_.drives = {a, b, c, d};
  volumes_.labels = {{a.string(), "VDR3PC_1"},
                     {b.string(), "vdr3pc_1"},
                     {c.string(), "VDR3PC_1"},
                     {d.string(), "OTHER"}};
  mwPlyStartAfs(player_, 0, 1239);
  ASSERT_NE(Manager(), nullptr);
  EXPECT_EQ(Manager()->path, c / "movie" / "OPENING.AVI");

  // Alone, the lower-case label does not qualify.
  volumes_.drives = {b};
  // The reset forgets root c. Its file still exists, so without this the start would find the
  // movie there and never test the label of b.
  SfdResetForTests();
  mwPlyStartAfs(player_, 0, 1239);
  EXPECT_EQ(SfdMovieManager(), nullptr);
}

// The search order is data folder, remembered root, then drives. The first start walks the drives
// once and remembers a; the copy there stays in place to the end, so the last check proves that
// the data folder wins over it.
TEST_F(MoviePlayerTest, TheRememberedRootIsTriedFirstAndTheDataFolderBeforeIt) {
  const fs::path a = dir_ / "a";
  Touch(a / "movie" / "OPENING.AVI");
  volumes_.drives = {a};
  volumes_.labels[a.string()] = "VDR3PC_1";
  mwPlyStartAfs(player_, 0, 1239);
  ASSERT_EQ(volumes_.drive_queries, 1);
  mwPlyStartAfs(player_, 0, 1239);  // found under the remembered root: no drive walk
  EXPECT_EQ(volumes_.drive_queries, 1);
  EXPECT_EQ(Manager()->path, a / "movie" / "OPENING.AVI");

  Touch(dir_ / "Image" / "movie" / "opening.avi");  // any case under the data folder
  mwPlyStartAfs(player_, 0, 1239);
  EXPECT_EQ(volumes_.drive_queries, 1);
  EXPECT_EQ(Manager()->path, dir_ / "Image" / "movie" / "opening.avi");
}

TEST_F(MoviePlayerTest, StartingAMovieDeletesTheFirstManagerBeforeMakingTheSecond) {
  Touch(dir_ / "Image" / "movie" / "OPENING.AVI");
  Touch(dir_ / "Image" / "movie" / "logo.AVI");
  mwPlyStartAfs(player_, 0, 1239);
  mwPlyStartAfs(player_, 0, 1273);
  // There is no closing delete, because the second manager is still alive when the log is
  // compared.
  const std::vector<std::string> expected = {
      "create", "open " + (dir_ / "Image" / "movie" / "OPENING.AVI").string(), "delete OPENING.AVI",
      "create", "open " + (dir_ / "Image" / "movie" / "logo.AVI").string()};
  EXPECT_EQ(g_log, expected);
}

TEST_F(MoviePlayerTest, VolumeRulesAndStatus) {
  Touch(dir_ / "Image" / "movie" / "OPENING.AVI");
  mwPlyStartAfs(player_, 0, 1239);
  EXPECT_EQ(Manager()->volume, 0);
  EXPECT_EQ(SfdPlayerGetStatus(player_), kSfdStatusPlaying);
  Manager()->state = 1;  // paused reads as ended
  EXPECT_EQ(SfdPlayerGetStatus(player_), kSfdStatusEnded);

  SfdPlayerSetVolume(player_, 0);  // whatever the argument
  EXPECT_EQ(Manager()->volume, -10'000);
  // This start makes a new manager whose volume begins at 1, so the -10000 must come from a
  // setting the player keeps and applies again.
  mwPlyStartAfs(player_, 0, 1239);
  EXPECT_EQ(Manager()->volume, -10'000);
  // Creating a player clears the kept volume setting, and the next start on the existing handle is
  // back at 0.
  PlyCreateSofdec(nullptr, nullptr);
  mwPlyStartAfs(player_, 0, 1239);
  EXPECT_EQ(Manager()->volume, 0);

  SfdPlayerDestroy(player_);
  EXPECT_EQ(SfdMovieManager(), nullptr);
  EXPECT_EQ(SfdPlayerGetStatus(player_), kSfdStatusEnded);
}

// The second entry for / is dropped and the first keeps its place. The text holds the octal escape
// \040, which is 4 * 8 = 32, a space.
TEST(MountRoots, MountOrderEachRootOnceAndEscapesDecoded) {
  const char* mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sr0 /media/user/My\\040Disc iso9660 ro 0 0\n"
      "/dev/sdb1 / ext4 rw 0 0\n";
  const std::vector<fs::path> expected = {"/", "/proc", "/media/user/My Disc"};
  EXPECT_EQ(os::parse_mount_roots(mounts), expected);
  EXPECT_TRUE(os::parse_mount_roots("").empty());
}

}  // namespace
