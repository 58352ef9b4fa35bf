#pragma once
// A player's hands and eyes on a private X server: key presses through the XTest extension,
// pictures of the whole screen, and the top-level windows shown on it (the game's and any
// message box over it). Xlib stays out of this header: its macros break GoogleTest's.
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace play {

// One screenful, 8-bit RGB.
struct Screen {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  struct Rgb {
    int r, g, b;
  };
  Rgb at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

class XPlayer {
 public:
  // Takes over a connection to the server (the caller's private Xvfb); closes it at the end.
  explicit XPlayer(_XDisplay* display);
  ~XPlayer();
  XPlayer(const XPlayer&) = delete;
  XPlayer& operator=(const XPlayer&) = delete;

  // The viewable top-level windows: the game's window is the largest.
  struct Window {
    unsigned long id;
    int width, height;
    std::string name;
  };
  std::vector<Window> windows();
  // The largest viewable top-level window, 0 when none is shown.
  unsigned long game_window();

  // Key names as X spells them: "space", "Return", "Up", "p" ...
  void press(const std::string& key, double seconds = 0.1);
  void down(const std::string& key);
  void up(const std::string& key);
  Screen shot();
  // Asks the window to close, as a desktop's close button does.
  void close(unsigned long window);

 private:
  void focus_game();
  void key(const std::string& key, bool down);
  _XDisplay* display_;
};

}  // namespace play
