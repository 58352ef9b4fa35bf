/*
 * Drives a program on an X server over one Xlib connection: it injects key events, copies the root
 * window's pixels, and lists or closes top-level windows. Key input passes through key(), which
 * first moves the focus to the window that game_window() picks from windows(). That choice is made
 * afresh for each event, so no window id is kept between calls. Key events and close requests are
 * flushed at once, because Xlib would otherwise hold them in its output buffer.
 */
#include "x_player.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace play {

XPlayer::XPlayer(_XDisplay* display) : display_(display) {}

XPlayer::~XPlayer() {
  if (display_) XCloseDisplay(display_);
}

std::vector<XPlayer::Window> XPlayer::windows() {
  std::vector<Window> out;
  ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
    // The name starts empty, so a window without one is still listed.
    Window w{children[i], a.width, a.height, {}};
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) && name) {
      w.name = name;
      XFree(name);
    }
    out.push_back(w);
  }
  if (children) XFree(children);
  return out;
}

unsigned long XPlayer::game_window() {
  unsigned long best = 0;
  long area = 0;
  // Areas are multiplied as long to keep large sizes from overflowing int. The comparison is
  // strict, so the first of equal windows wins: 640x480 (307200) beats 300x100 (30000).
  for (const Window& w : windows())
    if (long(w.width) * w.height > area) area = long(w.width) * w.height, best = w.id;
  return best;
}

void XPlayer::focus_game() {
  if (const unsigned long w = game_window())
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
}

void XPlayer::key(const std::string& name, bool is_down) {
  focus_game();
  const KeySym sym = XStringToKeysym(name.c_str());
  // A name X does not know and a symbol with no key on this keyboard both end as code 0. The event
  // is then dropped without a report, though the focus has already moved.
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
  if (code == 0) return;
  XTestFakeKeyEvent(display_, code, is_down ? True : False, CurrentTime);
  XFlush(display_);
}

void XPlayer::down(const std::string& name) { key(name, true); }
void XPlayer::up(const std::string& name) { key(name, false); }

void XPlayer::press(const std::string& name, double seconds) {
  down(name);
  // The calling thread blocks while the key is held.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  up(name);
}

Screen XPlayer::shot() {
  Screen s;
  const int screen = DefaultScreen(display_);
  const int w = DisplayWidth(display_, screen), h = DisplayHeight(display_, screen);
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, unsigned(w), unsigned(h),
                            AllPlanes, ZPixmap);
  // A failed capture gives a 0x0 Screen with no pixels, on which at() must not be called.
  if (image == nullptr) return s;
  s.width = uint32_t(w);
  s.height = uint32_t(h);
  s.rgb.resize(size_t(w) * h * 3);
  // A 24-bit server sends four bytes a pixel, blue first: read straight from its rows, since a
  // call a pixel under the sanitizers took the CPU the program under test needs.
  const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                    image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                    image->blue_mask == 0xff;
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by bytes_per_line, since the server may pad them beyond the pixels' own
    // bytes.
    const auto* row =
        reinterpret_cast<const uint8_t*>(image->data) + size_t(y) * image->bytes_per_line;
    uint8_t* o = &s.rgb[size_t(y) * w * 3];
    for (int x = 0; x < w; ++x, o += 3) {
      if (bgrx) {
        // Pixel 0x123456 lies in memory as 56 34 12 and a fourth byte, so red is taken from offset
        // 2.
        o[0] = row[4 * x + 2];
        o[1] = row[4 * x + 1];
        o[2] = row[4 * x];
        continue;
      }
      const unsigned long p = XGetPixel(image, x, y);
      o[0] = uint8_t((p & image->red_mask) >> 16);
      o[1] = uint8_t((p & image->green_mask) >> 8);
      o[2] = uint8_t(p & image->blue_mask);
    }
  }
  XDestroyImage(image);
  return s;
}

void XPlayer::close(unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  // Format 32 makes the client read the data as the longs in l[].
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window. It
  // is a request: the window stays until that client acts on it.
  XSendEvent(display_, window, False, NoEventMask, &e);
  XFlush(display_);
}

}  // namespace play
