#pragma once
// The made music of area 0x209: the area's own piece ("stream\BGM\bgm107.adx", kept as
// "stream/BGM_JPN/bgm107.ogg"), which the area music table names for the area and which loops
// from its start, and the opening event's piece ("stream\BGM\E209A_01.adx", kept as
// "stream/BGM_JPN/E209A_01.ogg"), which the event music table starts with the event and which
// plays on into the area after it, once through. Each is a held tone under a softer fifth, pitched
// apart from the title's, from the footsteps' and from each other so that a test can tell them
// in the mix.
#include <cstdint>
#include <vector>

#include "demo_image.h"

namespace demo_image {

// The area's piece: kAreaMusicSeconds long, every tone whole cycles in it so the loop joins.
inline constexpr uint32_t kAreaMusicSeconds = 4;
inline constexpr double kAreaMusicTone = 440.0, kAreaMusicFifth = 660.0;
// The event's piece: long enough to carry the event and the area's first seconds after it.
inline constexpr uint32_t kEventMusicSeconds = 16;
inline constexpr double kEventMusicTone = 466.0, kEventMusicFifth = 699.0;

std::vector<File> area_music_files();

}  // namespace demo_image
