// The built program, run headless on the synthetic data folder and on broken folders and files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "build_paths.h"
#include "fixtures/fixtures.h"
#include "made_image.h"
#include "platform/os/instance_lock.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

class ProgramRun : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_run_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    fs::create_directories(scratch_ / "run");
    fs::create_directories(scratch_ / "save");
    image_ = scratch_ / "Image";
    std::string error;
    ASSERT_TRUE(test::write_made_image(image_, &error)) << error;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(scratch_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(scratch_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(scratch_, ec);
  }

  // A run of its own: its own lock folder, settings file and save folder unless the case says.
  std::map<std::string, std::string> env(uint32_t frames, std::map<std::string, std::string> set) {
    std::map<std::string, std::string> base = {
        {"VDR3_HEADLESS", "1"},
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"XDG_RUNTIME_DIR", (scratch_ / "run").string()},
        {"VDR3_DATA", image_.string()},
        {"VDR3_CONFIG", (scratch_ / "registry.ini").string()},
        {"VDR3_SAVE", (scratch_ / "save").string()},
        {"VDR3_FRAMES", std::to_string(frames)},
        // Mesa keeps a few blocks past its unloading that the leak check cannot tell from ours
        // (see leak_check.h); the run is checked for every other fault.
        {"ASAN_OPTIONS", "detect_leaks=0"},
    };
    for (auto& [k, v] : set) base[k] = v;
    return base;
  }
  program_run::Result run(uint32_t frames, std::map<std::string, std::string> set,
                          const std::string& name = "run") {
    return program_run::run(build_paths::kGameProgram, env(frames, std::move(set)), scratch_, name,
                            240);
  }

  fs::path scratch_, image_;
};

// Ended by itself, without a crash or a sanitizer's report.
void expect_clean_end(const program_run::Result& r) {
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out) << r.err;
  EXPECT_FALSE(r.signalled) << r.err;
  EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

void expect_orderly(const program_run::Result& r) {
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out) << r.err;
  EXPECT_FALSE(r.signalled) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

TEST_F(ProgramRun, SixHundredFramesArePacedShownAndSummed) {
  const fs::path shot = scratch_ / "shot.png";
  program_run::Result r = run(600, {{"VDR3_SCREENSHOT", shot.string()}});
  expect_orderly(r);
  EXPECT_GE(r.seconds, 599.0 / 60.0);
  std::smatch m;
  const std::regex line(
      R"(vdr3: 600 frames; present interval median ([0-9.]+) ms, 99th percentile ([0-9.]+) ms, )"
      R"(largest ([0-9.]+) ms; ([0-9]+) outside 16.7 \+- 2 ms)");
  ASSERT_TRUE(std::regex_search(r.out, m, line)) << r.out;
  // Paced frames reach the screen a slot apart, never faster.
  EXPECT_GE(std::stod(m[1]), 15.0) << r.out;
  std::ifstream png(shot, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(ProgramRun, SecondInstanceEndsAtOnceWithoutAWord) {
  program_run::Result first;
  std::thread holder([&] { first = run(240, {}, "first"); });
  // The first holds the lock once it prints its memory map.
  for (int i = 0; i < 3000; ++i) {
    if (program_run::read_all(scratch_ / "first.err").find("[MEM]") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  program_run::Result second = run(600, {}, "second");
  holder.join();
  expect_orderly(first);
  expect_orderly(second);
  EXPECT_NE(first.out.find("vdr3: 240 frames"), std::string::npos) << first.out;
  // Ended before its memory map, its window and its frames.
  EXPECT_EQ(second.err.find("[MEM]"), std::string::npos) << second.err;
  EXPECT_EQ(second.out, "");
}

enum class Where { Data, Config, Save };
struct BadCase {
  const char* name;
  Where where;
  // Makes the broken thing under scratch and returns the path the variable names.
  fs::path (*make)(const fs::path& scratch, const fs::path& image);
};

void write_file(const fs::path& p, const fixture::Bytes& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that opens but cannot be read: the permission bits stop anyone but root, and root is
// stopped by a read error of the kernel's own.
void make_unreadable(const fs::path& p) {
  fs::create_directories(p.parent_path());
  fs::remove_all(p);
  if (geteuid() == 0) {
    fs::create_symlink("/proc/self/mem", p);
  } else {
    write_file(p, fixture::noise_bytes(64, 1));
    fs::permissions(p, fs::perms::none);
  }
}

const BadCase kBadCases[] = {
    {"DataFolderMissing", Where::Data, [](const fs::path& s, const fs::path&) { return s / "no"; }},
    {"DataFolderEmpty", Where::Data,
     [](const fs::path& s, const fs::path&) {
       fs::create_directories(s / "empty");
       return s / "empty";
     }},
    {"DataFilesGarbage", Where::Data,
     [](const fs::path&, const fs::path& image) {
       uint32_t seed = 1;
       for (auto& e : fs::recursive_directory_iterator(image))
         if (e.is_regular_file()) write_file(e.path(), fixture::noise_bytes(4096, seed++));
       return image;
     }},
    {"DataFilesAreFolders", Where::Data,
     [](const fs::path&, const fs::path& image) {
       for (const char* f : {"Etc/init.ldt", "Height/pl00-01_b.png"}) {
         fs::remove(image / f);
         fs::create_directories(image / f);
       }
       return image;
     }},
    {"DataFileUnreadable", Where::Data,
     [](const fs::path&, const fs::path& image) {
       make_unreadable(image / "Etc/init.ldt");
       make_unreadable(image / "Height/pl01-02_b.png");
       return image;
     }},
    {"ConfigFolderMissing", Where::Config,
     [](const fs::path& s, const fs::path&) { return s / "no" / "registry.ini"; }},
    {"ConfigIsAFolder", Where::Config,
     [](const fs::path& s, const fs::path&) {
       fs::create_directories(s / "cfg");
       return s / "cfg";
     }},
    {"ConfigGarbage", Where::Config,
     [](const fs::path& s, const fs::path&) {
       write_file(s / "registry.ini", fixture::noise_bytes(2048, 9));
       return s / "registry.ini";
     }},
    {"ConfigUnreadable", Where::Config,
     [](const fs::path& s, const fs::path&) {
       make_unreadable(s / "registry.ini");
       return s / "registry.ini";
     }},
    {"SaveFolderMissing", Where::Save,
     [](const fs::path& s, const fs::path&) { return s / "no" / "save"; }},
    {"SaveIsAFile", Where::Save,
     [](const fs::path& s, const fs::path&) {
       write_file(s / "save.bin", fixture::noise_bytes(64, 2));
       return s / "save.bin";
     }},
};

class BrokenPlaces : public ProgramRun, public testing::WithParamInterface<BadCase> {};

TEST_P(BrokenPlaces, EndInOrderWithDefaultsOrAMessage) {
  const BadCase& c = GetParam();
  const fs::path p = c.make(scratch_, image_);
  const char* var = c.where == Where::Data     ? "VDR3_DATA"
                    : c.where == Where::Config ? "VDR3_CONFIG"
                                               : "VDR3_SAVE";
  program_run::Result r = run(30, {{var, p.string()}});
  expect_clean_end(r);
  if (r.exit_code == 0) {
    // Defaults: the run went on.
    EXPECT_NE(r.out.find("vdr3: 30 frames"), std::string::npos) << r.out << r.err;
  } else {
    // The game cannot go on without its data: it says so in a box and ends.
    EXPECT_NE(r.err.find("[box: "), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenPlaces, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& i) { return i.param.name; });

// A named pipe or a device where the program reads a data file or its settings: no open may wait
// on it. The start ends with a message that says what stands there.
struct SpecialCase {
  const char* name;
  Where where;
  fs::path (*make)(const fs::path& scratch, const fs::path& image);
};

const SpecialCase kSpecialCases[] = {
    {"DataFileIsANamedPipe", Where::Data,
     [](const fs::path&, const fs::path& image) {
       fs::remove(image / "Etc/init.ldt");
       EXPECT_EQ(mkfifo((image / "Etc/init.ldt").c_str(), 0600), 0);
       return image;
     }},
    {"ConfigIsANamedPipe", Where::Config,
     [](const fs::path& s, const fs::path&) {
       EXPECT_EQ(mkfifo((s / "registry.ini").c_str(), 0600), 0);
       return s / "registry.ini";
     }},
    {"ConfigIsADevice", Where::Config,
     [](const fs::path&, const fs::path&) { return fs::path("/dev/null"); }},
};

class SpecialFiles : public ProgramRun, public testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFiles, EndTheStartWithAMessage) {
  const SpecialCase& c = GetParam();
  const fs::path p = c.make(scratch_, image_);
  const char* var = c.where == Where::Data ? "VDR3_DATA" : "VDR3_CONFIG";
  // Far longer than a start takes: a program waiting on the pipe is killed here.
  const program_run::Result r = program_run::run(
      build_paths::kGameProgram, env(30, {{var, p.string()}}), scratch_, "special", 30);
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out) << r.err;
  EXPECT_FALSE(r.signalled) << r.err;
  EXPECT_NE(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialFiles, testing::ValuesIn(kSpecialCases),
                         [](const testing::TestParamInfo<SpecialCase>& i) { return i.param.name; });

// The resident file is checked the same way whatever its size: empty, short, or so big that its
// size does not fit 32 bits (sparse files, so the case costs no disk).
TEST_F(ProgramRun, AResidentFileThatIsNoContainerStopsTheGameWhateverItsSize) {
  struct Case {
    const char* name;
    uint64_t bytes;
    bool noise;
  };
  const Case cases[] = {
      {"empty", 0, false},
      {"noise", 4096, true},
      {"3 GiB", 3ull << 30, false},
      {"4 GiB", 4ull << 30, false},
  };
  const fs::path file = image_ / "Etc/init.ldt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    write_file(file, c.noise ? fixture::noise_bytes(size_t(c.bytes), 5) : fixture::Bytes{});
    fs::resize_file(file, c.bytes);
    const program_run::Result r = run(30, {});
    expect_clean_end(r);
    EXPECT_NE(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("not a LINK container (file 7, Etc\\init.ldt in the data folder"),
              std::string::npos)
        << r.err;
  }
}

TEST_F(ProgramRun, AMissingDataFolderIsNamedWithTheVariableThatMovesIt) {
  const fs::path missing = scratch_ / "no-such-folder";
  const program_run::Result r = run(5, {{"VDR3_DATA", missing.string()}});
  expect_clean_end(r);
  const size_t box = r.err.find("cannot open file Etc\\init.ldt");
  ASSERT_NE(box, std::string::npos) << r.err;
  const std::string line = r.err.substr(box, r.err.find('\n', box) - box);
  EXPECT_NE(line.find(missing.string()), std::string::npos) << line;
  EXPECT_NE(line.find("VDR3_DATA"), std::string::npos) << line;
}

// SIGTERM ends the program wherever it is: in its start and in its frames.
TEST_F(ProgramRun, SigtermEndsTheProgram) {
  for (double after_map : {0.0, 1.5}) {
    SCOPED_TRACE(after_map);
    const program_run::Child child =
        program_run::start(build_paths::kGameProgram, env(1000000, {}), scratch_, "term");
    ASSERT_GT(child.pid, 0);
    for (int i = 0; i < 3000; ++i) {
      if (program_run::read_all(child.err).find("[MEM]") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(after_map));
    kill(child.pid, SIGTERM);
    const program_run::Result r = program_run::finish(child, 60);
    EXPECT_FALSE(r.timed_out) << r.err;
    EXPECT_TRUE((r.signalled && r.signal == SIGTERM) || (!r.signalled && r.exit_code == 0))
        << r.signal << " " << r.exit_code << r.err;
  }
}

// Without a runtime folder the lock lives in the user's own cache folder, so a lock in the
// shared temporary folder (another user's, here this test's) stops nobody.
TEST_F(ProgramRun, WithoutARuntimeFolderTheLockIsTheUsersOwn) {
  const fs::path tmp = scratch_ / "tmp";
  fs::create_directories(tmp);
  std::unique_ptr<os::InstanceLock> other = os::InstanceLock::acquire("VALDERAN3 PC", tmp);
  ASSERT_NE(other, nullptr);
  const program_run::Result r = run(20, {{"XDG_RUNTIME_DIR", ""},
                                         {"TMPDIR", tmp.string()},
                                         {"XDG_CACHE_HOME", (scratch_ / "cache").string()}});
  expect_orderly(r);
  EXPECT_NE(r.out.find("vdr3: 20 frames"), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(fs::exists(scratch_ / "cache" / "vdr3" / "VALDERAN3 PC.lock"));
}

TEST_F(ProgramRun, ALockThatCannotBeTakenIsReported) {
  write_file(scratch_ / "plain", fixture::noise_bytes(16, 3));
  const program_run::Result r =
      run(20, {{"XDG_RUNTIME_DIR", (scratch_ / "plain" / "run").string()}});
  expect_clean_end(r);
  EXPECT_NE(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("instance lock"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("frames"), std::string::npos) << r.out;
}

// The temporary copies that a killed settings change left go at the next start, not only at the
// next change; a name that is not one of them stays.
TEST_F(ProgramRun, TemporarySettingsCopiesAreRemovedAtTheNextStart) {
  write_file(scratch_ / ".registry.ini.Ab12Cd", fixture::noise_bytes(40, 4));
  write_file(scratch_ / ".registry.ini.keep", fixture::noise_bytes(40, 4));
  const program_run::Result r = run(5, {});
  expect_orderly(r);
  EXPECT_FALSE(fs::exists(scratch_ / ".registry.ini.Ab12Cd"));
  EXPECT_TRUE(fs::exists(scratch_ / ".registry.ini.keep"));
}

}  // namespace
