// The player's footsteps in the made area: its run's step events ask the sound manager for the
// surface sounds at its feet, the area's footstep bank answers them on the player's voices and
// the mix carries them on both sides, at the level the area's distance curves give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "demo_area_music.h"
#include "demo_area_program.h"
#include "demo_mix.h"
#include "demo_music.h"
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
  // START at the prompt and New Game confirmed in the menu, the mix read all the while: the logo
  // movie keeps to the mix's time.
  void new_game_pressed() {
    until_prompt();
    key(true, kStartKey);
    mix_frame(nullptr);
    key(false, kStartKey);
    for (int i = 0; i < 60 && title()->step != 5; ++i) mix_frame(nullptr);
    ASSERT_EQ(title()->cursor, 0);
    key(true, dik::kReturn);
    mix_frame(nullptr);
    key(false, dik::kReturn);
  }
  // New Game as a player starts it, through the area's opening event.
  void new_game_heard() {
    new_game_pressed();
    for (int i = 0; i < 1200; ++i) {
      if (game_record().state == kGameStateInArea && g_AreaState.area == 0x209) break;
      mix_frame(nullptr);
    }
    ASSERT_EQ(g_AreaState.area, 0x209) << "New Game never reached the area";
    for (int i = 0; i < 2 * demo_area::kEventFrames && !opening_event_over(); ++i)
      mix_frame(nullptr);
    ASSERT_TRUE(opening_event_over()) << "the area's opening event never ended";
  }
};

// The RMS level of the left side of each whole second of a stereo mix, in dB below full scale.
std::vector<double> levels_per_second(const std::vector<int16_t>& mix, uint32_t rate) {
  std::vector<double> out;
  for (size_t at = 0; at + 2 * size_t(rate) <= mix.size(); at += 2 * size_t(rate)) {
    double sum = 0;
    for (size_t i = at; i < at + 2 * size_t(rate); i += 2) sum += double(mix[i]) * mix[i];
    out.push_back(20 * std::log10(std::sqrt(sum / rate) / 32768.0 + 1e-12));
  }
  return out;
}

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

  // The area's opening event paused the sound effects: the pause must not outlive it, or no
  // step is heard.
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

// The opening event starts its own piece, which plays on into the area after the event has
// ended: from New Game on, every second of the event and of the area's first seconds is heard,
// and what is heard is that piece, not the title's.
TEST_F(DemoAreaSound, TheEventsMusicCarriesTheEventAndTheAreaAfterIt) {
  ASSERT_NE(device(), nullptr);
  new_game_pressed();
  for (int i = 0; i < 1200 && !(game_record().state == kGameStateInArea &&
                                progress().player_state == kEventRunning);
       ++i)
    mix_frame(nullptr);
  ASSERT_EQ(progress().player_state, kEventRunning) << "the opening event never started";
  std::vector<int16_t> event, area;
  for (int i = 0; i < 2 * demo_area::kEventFrames && !opening_event_over(); ++i) mix_frame(&event);
  ASSERT_TRUE(opening_event_over());
  for (int i = 0; i < 600; ++i) mix_frame(&area);

  const uint32_t rate = device()->output_rate();
  std::vector<int16_t> all = event;
  all.insert(all.end(), area.begin(), area.end());
  const std::vector<double> db = levels_per_second(all, rate);
  ASSERT_GE(db.size(), 11u);
  for (size_t s = 0; s < db.size(); ++s) EXPECT_GT(db[s], -40.0) << "second " << s;
  const double tone = power_at(area, rate, demo_image::kEventMusicTone);
  EXPECT_GT(tone, 20 * power_at(area, rate, demo_image::kMusicTone)) << "the title's piece";
  EXPECT_GT(tone, 20 * power_at(area, rate, demo_image::kAreaMusicTone)) << "the area's piece";
  EXPECT_GT(power_at(event, rate, demo_image::kEventMusicTone),
            20 * power_at(event, rate, demo_image::kMusicTone));
}

}  // namespace
