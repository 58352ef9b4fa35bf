// respatch: the resolution patcher's program entry.
#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include "patcher/Unit1.h"
#include "patcher/patch.h"

int main() {
  // Before anything can fail: a copy a killed patch left must not wait for the next patch.
  patcher::remove_stale_backup_copy(".");
  fl_message_title_default(patcher::kAppTitle);
  fl_close = "OK";  // the message boxes have one button

  patcher::TForm1* Form1 = new patcher::TForm1();
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh);
  Form1->position(sx + (sw - Form1->w()) / 2, sy + (sh - Form1->h()) / 2);
  Form1->xclass("respatch");
  Form1->show();
  int rc = Fl::run();
  delete Form1;
  return rc;
}
