#pragma once
// The sound device's mix read by a demo test in place of the sound card: a fixture over one of
// the demo fixtures whose program starts with its output pulled, and the measures the tests take
// of a stretch of the mix.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/device.h"
#include "shell/app_objects.h"
#include "shell/shell_sound.h"
#include "shell/sound_device.h"

namespace demo_test {

template <typename Fixture>
class Heard : public Fixture {
 protected:
  void before_start() override { audio::set_default_output(audio::Output::Pull); }
  audio::Device* device() {
    auto* sound = dynamic_cast<SoundDevice*>(AppSoundDevice);
    return sound && sound->manager() ? sound->manager()->device() : nullptr;
  }
  // A game frame's worth of the mix, then the frame; the refill and movie threads have real
  // time between the pieces.
  void mix_frame(std::vector<int16_t>* mix, uint32_t delay_ms = 3) {
    audio::Device* d = device();
    const uint32_t piece = d->output_rate() / 60;
    std::vector<int16_t> out(size_t(piece) * 2);
    EXPECT_EQ(d->render(out.data(), piece), audio::kOk);
    if (mix) mix->insert(mix->end(), out.begin(), out.end());
    this->frame();
    SDL_Delay(delay_ms);
  }
  // The logo movie keeps to the mix's time: the mix is read while it plays, up to the prompt.
  void until_prompt() {
    this->until_title(5, 0, 2000);
    for (int i = 0; i < 2000 && this->title()->state == 5; ++i) mix_frame(nullptr, 10);
    this->until_title(1, 2, 60);
  }
};

// The power of the left channel at frequency f (Goertzel's recurrence).
inline double power_at(const std::vector<int16_t>& stereo, uint32_t rate, double f) {
  const double k = 2 * std::cos(2 * M_PI * f / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < stereo.size() / 2; ++i) {
    const double s0 = stereo[2 * i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

}  // namespace demo_test
