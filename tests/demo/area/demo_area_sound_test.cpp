// The player's footsteps in the made area: its run's step events ask the sound manager for the
// surface sounds at its feet, the area's footstep bank answers them on the player's voices and
// the mix carries them on both sides, at the level the area's distance curves give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "demo_area_program.h"
#include "demo_mix.h"
#include "demo_sound.h"
#include "emu/memory/console_memory.h"
#include "game/sound/sound_manager.h"

namespace {

using namespace demo_area_test;
using demo_test::kStartKey;
using demo_test::power_at;
namespace dik = input::dik;

// The made bank's entries: the step of a type-0 character on its right foot (entry 0) and its
// left (entry 1), on the ground of material 0.
constexpr uint32_t kStepRight = demo_image::kFootstepBankId;
constexpr uint32_t kStepLeft = 1u << 24 | demo_image::kFootstepBankId;
constexpr uint32_t kFirstStepVoice = 2;
// The steps on a ground of no special material sound a semitone above their recording.
const double kSemitone = std::pow(2.0, 1.0 / 12.0);

class DemoAreaSound : public demo_test::Heard<DemoArea> {
 protected:
  // New Game as a player starts it, the mix read all the while: the logo movie keeps to the
  // mix's time.
  void new_game_heard() {
    until_prompt();
    key(true, kStartKey);
    mix_frame(nullptr);
    key(false, kStartKey);
    for (int i = 0; i < 60 && title()->step != 5; ++i) mix_frame(nullptr);
    ASSERT_EQ(title()->cursor, 0);
    key(true, dik::kReturn);
    mix_frame(nullptr);
    key(false, dik::kReturn);
    for (int i = 0; i < 1200; ++i) {
      if (game_record().state == kGameStateInArea && g_AreaState.area == 0x209) return;
      mix_frame(nullptr);
    }
    FAIL() << "New Game never reached the area";
  }
};

// The bank the sound ids' key names, registered with the driver; null when none is.
const SeBankRecord* registered_bank(uint32_t key) {
  for (const SeBankRecord& b : sound_manager().banks)
    if (b.slot >= 0 && uint32_t(b.key[0] | b.key[1] << 8 | b.key[2] << 16) == key) return &b;
  return nullptr;
}

// The loudest sample of one side of a stereo mix (0 left, 1 right).
int peak(const std::vector<int16_t>& mix, size_t side) {
  int p = 0;
  for (size_t i = side; i < mix.size(); i += 2) p = std::max(p, std::abs(int(mix[i])));
  return p;
}

TEST_F(DemoAreaSound, RunningTheStepsSoundAtThePlayersFeetFromTheAreasFootstepBank) {
  ASSERT_NE(device(), nullptr);
  new_game_heard();
  ASSERT_NE(registered_bank(demo_image::kFootstepBankId), nullptr)
      << "area 0x209 of the made folder registered no footstep bank (chunk type 159, id 0x"
      << std::hex << demo_image::kFootstepBankId << "): the player's steps find no sound";
  const uint32_t rate = device()->output_rate();
  for (int i = 0; i < 30; ++i) mix_frame(nullptr);
  std::vector<int16_t> standing, running;
  for (int i = 0; i < 120; ++i) mix_frame(&standing);

  // 120 frames holding forward: the steps start on voices 2 and 3, the player's own requests.
  const auto owner = uint32_t(emu::to_addr(&player()));
  std::set<uint32_t> heard;
  key(true, dik::kUp);
  for (int i = 0; i < 120; ++i) {
    mix_frame(&running);
    for (uint32_t v = kFirstStepVoice; v < kFirstStepVoice + 2; ++v) {
      const SeVoiceRecord& r = sound_manager().voices[v];
      if (r.id != kStepRight && r.id != kStepLeft) continue;
      EXPECT_EQ(r.param, owner) << "frame " << i;
      heard.insert(r.id);
    }
  }
  key(false, dik::kUp);
  EXPECT_EQ(heard, (std::set<uint32_t>{kStepRight, kStepLeft}));

  // The area's opening event has no block in the made folder and is dropped: the pause the
  // area's load made for it must not outlive it, or no step is heard.
  EXPECT_EQ(sound_manager().pause_flags & 0x1, 0u)
      << "sound effects are paused in the area (pause flags 0x" << std::hex
      << sound_manager().pause_flags << ")";

  // Heard at the camera a few hundred units behind the player, the steps come from straight
  // ahead: both sides carry them, near the full level.
  EXPECT_GT(peak(running, 0), 1000) << "the left side of the mix is silent";
  EXPECT_GT(peak(running, 1), 1000) << "the right side of the mix is silent";
  for (const demo_image::BankTone& t : demo_image::kFootstepTones) {
    const double f = t.hz * kSemitone;
    EXPECT_GT(power_at(running, rate, f), 20 * power_at(standing, rate, f)) << t.hz;
  }
}

}  // namespace
