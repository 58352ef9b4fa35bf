#pragma once
// The title's link with recorders in place of the movie player, the screen fade and the exit
// request: movies are noted, a fade only sets the frames left, which a test counts down.
#include <cstdint>
#include <vector>

#include "game/menu/title_link.h"

namespace test {

struct TitleCalls {
  std::vector<int32_t> movies;
  uint32_t fade_left = 0;
  int exits = 0;
};

inline TitleCalls& title_calls() {
  static TitleCalls calls;
  return calls;
}

// The given link with the recorders put in.
inline TitleLink recording_title_link(TitleLink l) {
  l.movie_play = [](int32_t n) {
    title_calls().movies.push_back(n);
    return 0;
  };
  l.fade_in = [](uint32_t n) { title_calls().fade_left = n; };
  l.fade_out = [](uint32_t n) { title_calls().fade_left = n; };
  l.fade_frames_left = [] { return title_calls().fade_left; };
  l.exit_request = [] { ++title_calls().exits; };
  return l;
}

}  // namespace test
