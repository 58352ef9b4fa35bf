// Two runs of the program, each from its start: New Game with the same seed of the game's random
// generator and the same keys after it give the same run. The player and every enemy stand at the
// same place in each of 3,000 frames, and the files the area asks for arrive in the same frames,
// although the two runs share the machine and their boots take different times.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "demo_area_children.h"
#include "game/loader/loader.h"
#include "game/object/object_manager.h"

namespace {

using namespace demo_area_test;
namespace dik = input::dik;
namespace fs = std::filesystem;

constexpr const char* kTraceVariable = "VDR3_REPLAY_TRACE";
constexpr int kFrames = 3000;
constexpr uint32_t kGameSeed = 144, kKeySeed = 0x209;
// Moves, attack, guard and lock-on: the fight and the walk about that the positions come from.
constexpr std::array<uint8_t, 7> kKeys = {dik::kUp, dik::kDown, dik::kLeft,    dik::kRight,
                                          dik::kJ,  dik::kI,    dik::kLControl};

void put(std::FILE* f, const Vec4& p) { std::fprintf(f, " %a %a %a", p.x, p.y, p.z); }

class DemoAreaReplay : public DemoAreaChildren {
 protected:
  // One run: a line a frame with the loader's request queue and the file it delivers, the
  // player's position and each enemy's, to the exact bit.
  void record(const char* path) {
    std::FILE* f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr) << path;
    new_game(kGameSeed);
    std::mt19937 random(kKeySeed);
    std::array<bool, kKeys.size()> held{};
    for (int i = 0; i < kFrames; ++i) {
      change_a_key(random, kKeys, held);
      frame();
      std::fprintf(f, "%d loader %d %d %d player", i, g_Loader.queue_count,
                   g_Loader.current.file_id, g_Loader.prefetch_count);
      put(f, position());
      for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get()) {
        if (n->removed) continue;
        std::fprintf(f, " enemy %d", n->object->kind);
        put(f, n->object->position);
      }
      std::fputc('\n', f);
    }
    std::fclose(f);
  }
};

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(DemoAreaReplay, TheSameSeedAndKeysGiveTheSameRunFrameForFrame) {
  if (const char* path = std::getenv(kTraceVariable)) return record(path);
  const fs::path a = folder_ / "a.txt", b = folder_ / "b.txt";
  for (const program_run::Result& r :
       run_children({{{kTraceVariable, a.string()}}, {{kTraceVariable, b.string()}}}, 2, 900)) {
    ASSERT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
  }
  const std::vector<std::string> first = lines_of(a), second = lines_of(b);
  ASSERT_EQ(first.size(), size_t(kFrames));
  ASSERT_EQ(second.size(), size_t(kFrames));
  for (int i = 0; i < kFrames; ++i)
    ASSERT_EQ(first[i], second[i]) << "the runs part at frame " << i;
  // The run did something to compare: the player moved and the soldier came.
  EXPECT_NE(first.front().substr(first.front().find(" player")),
            first.back().substr(first.back().find(" player")));
}

}  // namespace
