/*
 * Drives an X display from outside the program under test: it lists the windows on the screen,
 * sends key presses and clicks through the XTest extension, and reduces a window's pixels to a
 * hash and a count. A window's id and position come from the listing and are passed back to the
 * input and picture calls, so they describe the screen as it was when listed.
 */
#include "box_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace box_screen {
namespace {
void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The title as the window's owner gave it: its UTF-8 name when it has one, else its plain name.
std::string title_of(Display* display, ::Window window) {
  const Atom utf8_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  std::string title;
  // The length 1024 counts 32-bit units, so up to 4096 bytes are read. A property of another type
  // yields no bytes, and the plain name is tried instead.
  if (XGetWindowProperty(display, window, utf8_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &value) == Success &&
      value) {
    title.assign(reinterpret_cast<char*>(value), count);
    XFree(value);
    if (!title.empty()) return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}
// Windows come and go while they are listed: a request about one already gone is no fault.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Xlib's default handler ends the process on an error. The replacement applies to the whole
// process, not just to this connection.
Screen::Screen() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_error); }

Screen::~Screen() {
  if (display_) XCloseDisplay(display_);
}

std::vector<Window> Screen::windows() {
  std::vector<Window> out;
  if (!display_) return out;
  ::Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    // A window destroyed since the query fails here and is skipped, as is an unmapped one.
    if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable) continue;
    out.push_back(
        Window{children[i], a.x, a.y, a.width, a.height, title_of(display_, children[i])});
  }
  if (children) XFree(children);
  return out;
}

void Screen::press_in(const Window& w, const std::string& key) {
  // Faked keys go to whichever window has the focus, so it is set first.
  XSetInputFocus(display_, w.id, RevertToParent, CurrentTime);
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  // Requests wait in Xlib's buffer until flushed; without this the press and release would reach
  // the server together, with no hold between them.
  XFlush(display_);
  pause_ms(100);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XFlush(display_);
}

void Screen::click(int x, int y) {
  // A faked button acts where the pointer is, so the pointer moves there first.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XFlush(display_);
  pause_ms(100);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XFlush(display_);
  pause_ms(100);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
}

Screen::Picture Screen::picture(const Window& w) {
  Picture p;
  // Reading from the root captures what the screen shows in that rectangle, including any window
  // lying over `w`.
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), w.x, w.y, unsigned(w.width),
                            unsigned(w.height), AllPlanes, ZPixmap);
  if (image == nullptr) return p;
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) {
      // Only the 24 colour bits count, so padding above them cannot alter the hash or make a black
      // pixel lit.
      const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
      hash = (hash ^ pixel) * 1099511628211ull;
      if (pixel != 0) ++p.lit;
    }
  p.hash = hash;
  XDestroyImage(image);
  return p;
}

}  // namespace box_screen
