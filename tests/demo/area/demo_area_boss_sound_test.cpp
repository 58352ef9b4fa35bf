// The fight with the armoured giant as a player hears it. The area's opening event leaves its
// piece playing once through and no music after it, so once the piece is over the fight's own
// sounds (the giant's from the bank its file brings) are all there is: each of them is heard,
// and each of the bank's sounds plays at its own tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "demo_area_em17.h"
#include "demo_area_fighter.h"
#include "demo_area_music.h"
#include "demo_mix.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;

constexpr float kNear = 20;
constexpr uint32_t kSeed = 2;
constexpr uint8_t kAttackState = 2, kDeathState = 3, kDeathAction = 34;
constexpr int kSecond = 60;
constexpr int kLeastFight = 600, kMostFight = 1200;
// A second whose level stays under this is silent: the fight's tones mix at -30 dB or more.
constexpr double kSilenceFloor = -60;

// The level of a stretch of the mix (left channel) in dBFS, -200 for digital silence.
double level(const std::vector<int16_t>& stereo, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
  const double rms = to > from ? std::sqrt(sum / double(to - from)) : 0;
  return rms <= 0 ? -200 : 20 * std::log10(rms / 32768);
}

class DemoAreaBossHeard : public demo_test::Heard<DemoAreaFighter> {
 protected:
  // A frame's worth of the mix, then the frame `step` runs.
  template <class Step>
  void heard_frame(Step&& step) {
    audio::Device* d = device();
    const uint32_t piece = d->output_rate() / kSecond;
    std::vector<int16_t> out(size_t(piece) * 2);
    EXPECT_EQ(d->render(out.data(), piece), audio::kOk);
    mix_.insert(mix_.end(), out.begin(), out.end());
    step();
    SDL_Delay(3);
  }
  void walk_heard(float x, float z, int n) {
    Arrows a;
    for (int i = 0; i < n && a.toward(position(), x, z, kNear); ++i)
      heard_frame([this] { frame(); });
    a.let_go();
  }
  // The title with its mix read, then New Game into the area, seeded.
  void into_the_area() {
    ASSERT_NE(device(), nullptr);
    until_prompt();
    new_game(kSeed);
  }
  size_t mixed() const { return mix_.size() / 2; }
  std::vector<int16_t> mix_;
};

// Seeded, the scripted fighter before the giant once the event's piece has played out: from its
// first blow to its fall, every second in which one of the giant's sounds holds a voice is above
// the silence floor, most seconds hold one, and no box shows. (No music is due after the piece,
// so a second in which the giant neither steps nor strikes and no blow lands is silent.) The
// player's hit points are kept full, so that a fall of his does not cut the fight short.
TEST_F(DemoAreaBossHeard, EverySecondInWhichTheGiantSoundsReachesTheMixOnceTheEventsPieceIsOver) {
  test::BoxRecorder boxes;
  into_the_area();
  if (HasFatalFailure()) return;
  auto& pl = static_cast<ActorObject&>(player());
  const uint32_t piece = device()->output_rate() / kSecond;
  // On to the platform, out of the giant's reach, until the piece is over.
  walk_heard(kRampX0 + 100, kPlatformZ1 - 100, 600);
  const size_t piece_over = size_t(demo_image::kEventMusicSeconds + 1) * device()->output_rate();
  while (mixed() < piece_over)
    heard_frame([&] {
      pl.hp = pl.hp_max;
      frame();
    });
  walk_heard(kGiantStartX + 60, kGiantStartZ + 220, 600);
  EnemyObject* g = first_enemy(kGiantKind);
  ASSERT_NE(g, nullptr);
  lock_on();
  const size_t fight_from = mixed();
  std::vector<bool> giant_voiced;  // per second of the fight
  int fought = 0;
  for (; fought < kMostFight && !(g->state == kDeathState && g->sub_state == kDeathAction);
       ++fought) {
    heard_frame([&] {
      pl.hp = pl.hp_max;
      fight_frame(g->state == kAttackState, g);
    });
    if (fought % kSecond == 0) giant_voiced.push_back(false);
    for (const SeVoiceRecord& r : sound_manager().voices)
      if (r.busy && (r.id & 0xffffff) == kGiantBankId) giant_voiced.back() = true;
  }
  ASSERT_GE(fought, kLeastFight) << "the fight was over too soon to judge";
  std::string unheard;
  int voiced = 0, seconds = 0;
  for (int s = 0; (s + 1) * kSecond <= fought; ++s, ++seconds) {
    if (!giant_voiced[size_t(s)]) continue;
    ++voiced;
    const size_t a = fight_from + size_t(s) * kSecond * piece;
    const double db = level(mix_, a, a + size_t(kSecond) * piece);
    if (db < kSilenceFloor) unheard += " " + std::to_string(s) + " (" + std::to_string(db) + " dB)";
  }
  EXPECT_EQ(unheard, "") << "seconds whose sounds held voices but stayed silent";
  EXPECT_GT(2 * voiced, seconds) << voiced << " of " << seconds << " seconds hold a giant's sound";
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

// Each sound of the giant's bank, asked for beside the player as its program asks for it, takes
// a voice and reaches the mix at its own tone; the sounds that share a voice each play.
TEST_F(DemoAreaBossHeard, EachOfTheGiantsSoundsIsHeardAtItsOwnTone) {
  test::BoxRecorder boxes;
  into_the_area();
  if (HasFatalFailure()) return;
  const uint32_t rate = device()->output_rate(), piece = rate / kSecond;
  constexpr int kListen = 30;  // the tones last 12 frames
  static Vec4 at;
  for (const demo_image::BankTone& t : kGiantTones) {
    const size_t quiet = mixed();
    for (int i = 0; i < kListen; ++i) heard_frame([this] { frame(); });
    const size_t asked = mixed();
    at = position();
    se_request(giant_sound(t.entry), 0, &at, 0, 0, 0, 0);
    for (int i = 0; i < kListen; ++i) heard_frame([this] { frame(); });
    const auto power = [&](size_t from) {
      const std::vector<int16_t> s(mix_.begin() + ptrdiff_t(2 * from),
                                   mix_.begin() + ptrdiff_t(2 * (from + kListen * piece)));
      return demo_test::power_at(s, rate, t.hz);
    };
    EXPECT_GT(power(asked), 20 * power(quiet) + 1) << "entry 0x" << std::hex << int(t.entry);
  }
  for (const test::Box& b : boxes.boxes()) ADD_FAILURE() << "box: " << b.text;
}

}  // namespace
