#include "demo_area_music.h"

#include <cmath>

#include "demo_music.h"

namespace demo_image {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A chord held: the tone with its fifth at a third of its level. The title's piece swells its
// fifth; these hold it still, which tells them apart by ear as well.
std::vector<uint8_t> chord(uint32_t seconds, int serial, double tone, double fifth) {
  return music_ogg(serial, kMusicRate * seconds, [=](double t) {
    return 0.3 * std::sin(kTwoPi * tone * t) + 0.1 * std::sin(kTwoPi * fifth * t);
  });
}

}  // namespace

// Recipe: the two pieces, each a chord held over its whole length. Which file the area's table
// row names (bgm107, whose loop row starts at the stream's start), their lengths and their
// pitches are ours; the event's file is the one the event music table gives area 0x209's event A.
std::vector<File> area_music_files() {
  return {
      {"stream/BGM_JPN/bgm107.ogg",
       chord(kAreaMusicSeconds, 1154, kAreaMusicTone, kAreaMusicFifth)},
      {"stream/BGM_JPN/E209A_01.ogg",
       chord(kEventMusicSeconds, 480, kEventMusicTone, kEventMusicFifth)},
  };
}

}  // namespace demo_image
