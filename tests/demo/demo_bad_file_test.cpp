// The program's run on the made folder, whole and with each made title file damaged in turn:
// the run ends by itself with exit code 0, no sanitizer report and the pacing line, and a
// damaged file is reported, once, while the title goes on without it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "build_paths.h"
#include "demo_damage.h"
#include "made_image.h"
#include "program_run.h"

namespace {

using demo_test::Damage;
using demo_test::spoil;
namespace fs = std::filesystem;

// A made folder, changed by `damage`, and the program run on it for `frames` frames.
program_run::Result run_on_folder(const std::function<void(const fs::path&)>& damage, int frames) {
  char pattern[] = "/tmp/vdr3_demo_bad_XXXXXX";
  if (!mkdtemp(pattern)) return {};
  const fs::path scratch = pattern;
  std::string error;
  if (!test::write_made_image(scratch / "Image", &error)) return {};
  damage(scratch / "Image");
  fs::create_directories(scratch / "save");
  program_run::Result r = program_run::run(
      build_paths::kGameProgram,
      {{"VDR3_HEADLESS", "1"},
       {"SDL_VIDEODRIVER", "offscreen"},
       {"SDL_AUDIODRIVER", "dummy"},
       {"XDG_RUNTIME_DIR", scratch.string()},
       {"VDR3_DATA", (scratch / "Image").string()},
       {"VDR3_CONFIG", (scratch / "registry.ini").string()},
       {"VDR3_SAVE", (scratch / "save").string()},
       {"VDR3_FRAMES", std::to_string(frames)},
       {"ASAN_OPTIONS", "detect_leaks=0"}},
      scratch, "run", 240);
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return r;
}

void expect_clean_end(const program_run::Result& r, int frames) {
  EXPECT_FALSE(r.timed_out) << r.err;
  EXPECT_FALSE(r.signalled) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string all = r.out + r.err;
  EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << all;
  EXPECT_EQ(all.find("runtime error"), std::string::npos) << all;
  EXPECT_NE(all.find("vdr3: " + std::to_string(frames) + " frames; present interval"), std::string::npos)
      << all;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DemoRun, ThreeThousandFramesOnTheMadeFolderEndCleanly) {
  const program_run::Result r = run_on_folder([](const fs::path&) {}, 3000);
  expect_clean_end(r, 3000);
  EXPECT_EQ(count(r.err, "[box: ERROR]"), 0) << r.err;
}

struct BadFile {
  const char* name;
  const char* path;  // in the made folder
  Damage damage;
  int frames;  // enough for the title to reach the file
  int reports;  // error reports the run gives
  bool stops;   // the game stops at the report
  const char* named = "";  // what the report names
  bool names_folder = false;  // the report names the data folder and VDR3_DATA too
};

// The text of the first box of a run.
std::string first_box(const std::string& err) {
  const size_t at = err.find("[box: ERROR]");
  return at == std::string::npos ? "" : err.substr(at, err.find('\n', at) - at);
}

class DemoBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(DemoBadFile, GivesItsReportAndNeitherCrashesNorHangs) {
  const BadFile& b = GetParam();
  const program_run::Result r =
      run_on_folder([&](const fs::path& folder) { spoil(folder / b.path, b.damage); }, b.frames);
  const std::string all = r.out + r.err;
  EXPECT_FALSE(r.timed_out) << r.err;
  EXPECT_FALSE(r.signalled) << r.err;
  EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << all;
  EXPECT_EQ(all.find("runtime error"), std::string::npos) << all;
  EXPECT_EQ(count(r.err, "[box: ERROR]"), b.reports) << r.err;
  if (b.reports) EXPECT_EQ(count(r.err, b.named), 1) << r.err;
  if (b.names_folder) {
    const std::string box = first_box(r.err);
    EXPECT_NE(box.find(b.named), std::string::npos) << box;
    EXPECT_NE(box.find("in the data folder /tmp/vdr3_demo_bad_"), std::string::npos) << box;
    EXPECT_NE(box.find("VDR3_DATA"), std::string::npos) << box;
  }
  if (b.stops) {
    // A title data file that holds no LINK container stops the game, as every such file does.
    EXPECT_EQ(r.exit_code, 1) << r.err;
  } else {
    expect_clean_end(r, b.frames);
  }
}

// The title data at the title's start, the logo movie and the music after it; the demo movie
// only after the title's idle time-out. A file cut to its first third is read as far as it goes
// (the container's first chunks, the first second of the movie or the music): the container's
// cut is reported once, naming the file, and the title goes on.
INSTANTIATE_TEST_SUITE_P(
    TitleFiles, DemoBadFile,
    testing::Values(BadFile{"TitleCut", "Etc/title_j.ldt", Damage::Cut, 900, 1, false,
                            "(file 6, Etc\\title_j.ldt in the data folder", true},
                    BadFile{"TitleEmptied", "Etc/title_j.ldt", Damage::Empty, 900, 1, true,
                            "(file 6, Etc\\title_j.ldt in the data folder", true},
                    BadFile{"TitleNoise", "Etc/title_j.ldt", Damage::Noise, 900, 1, true,
                            "(file 6, Etc\\title_j.ldt in the data folder", true},
                    BadFile{"LogoMovieCut", "movie/logo.AVI", Damage::Cut, 900, 0, false},
                    BadFile{"LogoMovieEmptied", "movie/logo.AVI", Damage::Empty, 900, 1, false,
                            "logo.AVI cannot be played"},
                    BadFile{"LogoMovieNoise", "movie/logo.AVI", Damage::Noise, 900, 1, false,
                            "logo.AVI cannot be played"},
                    BadFile{"MusicCut", "stream/BGM_JPN/bgm033.ogg", Damage::Cut, 900, 0, false},
                    BadFile{"MusicEmptied", "stream/BGM_JPN/bgm033.ogg", Damage::Empty, 900, 1,
                            false, "bgm033.ogg is no Ogg Vorbis"},
                    BadFile{"MusicNoise", "stream/BGM_JPN/bgm033.ogg", Damage::Noise, 900, 1, false,
                            "bgm033.ogg is no Ogg Vorbis"},
                    BadFile{"DemoMovieCut", "movie/SYUKYAKU.AVI", Damage::Cut, 3300, 0, false},
                    BadFile{"DemoMovieEmptied", "movie/SYUKYAKU.AVI", Damage::Empty, 3300, 1, false,
                            "SYUKYAKU.AVI cannot be played"},
                    BadFile{"DemoMovieNoise", "movie/SYUKYAKU.AVI", Damage::Noise, 3300, 1, false,
                            "SYUKYAKU.AVI cannot be played"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The resident data, read before the first frame: without all of it the game cannot draw its
// screens, and the run stops at once with one box that says where the file was looked for.
INSTANTIATE_TEST_SUITE_P(ResidentData, DemoBadFile,
                         testing::Values(BadFile{"InitMissing", "Etc/init.ldt", Damage::Remove, 300,
                                                 1, true, "Etc\\init.ldt in the data folder", true},
                                         BadFile{"InitEmptied", "Etc/init.ldt", Damage::Empty, 300,
                                                 1, true, "Etc\\init.ldt in the data folder", true},
                                         BadFile{"InitNoise", "Etc/init.ldt", Damage::Noise, 300, 1,
                                                 true, "Etc\\init.ldt in the data folder", true},
                                         BadFile{"InitCut", "Etc/init.ldt", Damage::Cut, 300, 1,
                                                 true, "Etc\\init.ldt in the data folder", true}),
                         [](const testing::TestParamInfo<BadFile>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
