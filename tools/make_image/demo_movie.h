#pragma once
// The made title movies (movie 19 at the title's start, movie 0 the idle demo), kept as
// "movie/logo.AVI" and "movie/SYUKYAKU.AVI": a few seconds of a moving pattern with a tone,
// MPEG-4 video and 16-bit PCM sound in AVI, encoded with FFmpeg's libraries.
#include <cstdint>
#include <string>
#include <vector>

namespace demo_image {

inline constexpr uint32_t kMovieWidth = 256, kMovieHeight = 192, kMovieFps = 10;
inline constexpr uint32_t kMovieFrames = 30, kMovieSoundRate = 22050;

struct MovieRecipe {
  const char* path;  // in the made folder
  uint32_t seed;     // which of the colour sets the pattern takes
  double tone;       // Hz
};
inline constexpr MovieRecipe kTitleMovies[] = {{"movie/logo.AVI", 0, 330.0},
                                               {"movie/SYUKYAKU.AVI", 1, 440.0}};

// Frame `frame` of a movie's pattern: kMovieWidth x kMovieHeight pixels of R, G, B bytes, row 0
// at the top. Four bands of colour top to bottom, a grey ramp on the left, and a white square
// that crosses the picture as the movie plays.
std::vector<uint8_t> movie_frame_rgb(uint32_t seed, uint32_t frame);

// The AVI file's bytes; empty (with *error set) when FFmpeg refuses.
std::vector<uint8_t> movie_avi(const MovieRecipe& recipe, std::string* error);

}  // namespace demo_image
