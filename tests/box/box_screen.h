#pragma once
// What a player sees and does on the test's X server: the top-level windows shown, a key press
// into one of them, a click, and a window's picture. Xlib stays out of this header: its macros
// break GoogleTest's.
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace box_screen {

struct Window {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string name;
};

class Screen {
 public:
  // A connection of its own to the server DISPLAY names.
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The viewable top-level windows, bottom first.
  std::vector<Window> windows();
  // Gives `w` the keyboard, as a desktop does for a dialog it opens, and presses `key` there.
  void press_in(const Window& w, const std::string& key);
  // A left click at a screen position.
  void click(int x, int y);
  // A fingerprint of the window's pixels (0 when it cannot be read) and how many are not black.
  struct Picture {
    uint64_t hash = 0;
    long lit = 0;
  };
  Picture picture(const Window& w);

 private:
  _XDisplay* display_;
};

}  // namespace box_screen
