// The title music on the made folder: the stream the builder encoded, decoded by the stream
// player, mixed by the sound device and read from its output.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "demo_mix.h"
#include "demo_music.h"
#include "demo_program.h"
#include "demo_sound.h"

namespace {

using namespace demo_test;

using DemoMusic = Heard<DemoTitle>;

// The strongest frequency of the left channel between lo and hi Hz, in steps of `step` Hz.
double dominant_frequency(const std::vector<int16_t>& stereo, uint32_t rate, double lo, double hi,
                          double step) {
  const size_t n = stereo.size() / 2;
  double best = 0, best_power = -1;
  for (double f = lo; f <= hi; f += step) {
    // Goertzel's recurrence for one frequency.
    const double k = 2 * std::cos(2 * M_PI * f / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
      const double s0 = stereo[2 * i] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (power > best_power) best = f, best_power = power;
  }
  return best;
}

TEST_F(DemoMusic, TheMixCarriesTheMadeTitleMusicOnceThePromptShows) {
  until_title(5, 0, 2000);
  auto* sound = dynamic_cast<SoundDevice*>(AppSoundDevice);
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->manager(), nullptr);
  audio::Device* device = sound->manager()->device();
  ASSERT_EQ(device->output(), audio::Output::Pull);
  const uint32_t rate = device->output_rate();
  const uint32_t piece = rate / 60;
  // The logo movie plays in real time, its sound through the same mix.
  for (int i = 0; i < 2000; ++i) {
    const TitleRecord* t = title();
    if (t->state == 1 && t->step == 2) break;
    std::vector<int16_t> out(size_t(piece) * 2);
    device->render(out.data(), piece);
    frame();
    if (t->state == 5) SDL_Delay(10);
  }
  ASSERT_EQ(title()->state, 1);
  ASSERT_EQ(title()->step, 2);
  // One second of the mix, a game frame's worth at a time; the refill thread has real time
  // between the pieces to decode the next part of the stream.
  std::vector<int16_t> mix;
  for (int i = 0; i < 60; ++i) {
    std::vector<int16_t> out(size_t(piece) * 2);
    ASSERT_EQ(device->render(out.data(), piece), audio::kOk);
    mix.insert(mix.end(), out.begin(), out.end());
    frame();
    SDL_Delay(3);
  }
  int peak = 0;
  for (int16_t s : mix) peak = std::max(peak, std::abs(int(s)));
  ASSERT_GT(peak, 1000) << "the mix is silent";
  EXPECT_NEAR(dominant_frequency(mix, rate, 100, 2000, 1), demo_image::kMusicTone, 2.0);
}

}  // namespace

namespace {

TEST_F(DemoMusic, ACursorMovePlaysTheTitleBanksToneOverTheMusic) {
  ASSERT_NE(device(), nullptr);
  until_prompt();
  key(true, kStartKey);
  mix_frame(nullptr);
  key(false, kStartKey);
  for (int i = 0; i < 60 && title()->step != 5; ++i) mix_frame(nullptr);
  ASSERT_EQ(title()->step, 5);
  const uint32_t rate = device()->output_rate();
  // A second for the start sound to end and the music to run, then a quarter of a second of
  // the music alone and one after a press of down.
  for (int i = 0; i < 60; ++i) mix_frame(nullptr);
  std::vector<int16_t> before, after;
  for (int i = 0; i < 15; ++i) mix_frame(&before);
  key(true, input::dik::kDown);
  mix_frame(nullptr);
  key(false, input::dik::kDown);
  ASSERT_EQ(title()->cursor, 2);
  for (int i = 0; i < 15; ++i) mix_frame(&after);
  const double tone = demo_image::kTitleCursorTone;
  EXPECT_GT(power_at(after, rate, tone), 20 * power_at(before, rate, tone));
  // Above the music's tones it is the strongest there is.
  EXPECT_NEAR(dominant_frequency(after, rate, 900, 2000, 1), tone, 3.0);
}

}  // namespace

namespace {

// Nine seconds of the title music from the prompt on: past the end of its first pass and two
// joins of its loop, the music never drops out and never steps (a click).
TEST_F(DemoMusic, TheTitleMusicLoopsWithoutAGapOrAClick) {
  ASSERT_NE(device(), nullptr);
  until_prompt();
  const uint32_t rate = device()->output_rate();
  std::vector<int16_t> mix;
  for (int i = 0; i < 9 * 60; ++i) mix_frame(&mix);
  const size_t window = rate / 20;
  std::vector<double> levels;
  for (size_t at = 0; 2 * (at + window) <= mix.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += double(mix[2 * i]) * mix[2 * i];
    levels.push_back(std::sqrt(sum / window));
  }
  ASSERT_FALSE(levels.empty());
  const double held = levels[levels.size() / 2];
  ASSERT_GT(held, 1000) << "the title music is silent";
  for (size_t w = 0; w < levels.size(); ++w)
    EXPECT_GT(levels[w], held / 2) << "the music drops out " << double(w) / 20 << " s in";
  // The tones' steepest slope between two samples is well under 2000 at the made levels.
  int steps = 0;
  for (size_t i = 2; i < mix.size(); i += 2)
    if (std::abs(int(mix[i]) - int(mix[i - 2])) > 3000) ++steps;
  EXPECT_EQ(steps, 0) << "the music clicks";
}

}  // namespace
