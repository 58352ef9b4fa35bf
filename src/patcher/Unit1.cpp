/*
 * Builds and runs the patcher's window with FLTK. The form's constructor lays out the fields and
 * fills the resolution menu, then shows which program was found. A click on Patch hands the menu's
 * text to patch_resolution, and the outcome comes back through show_message, by default a
 * word-wrapped message box. The folder member is shared by the display and the patch, and both
 * look the program up afresh.
 */
#include "patcher/Unit1.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <string_view>

#include "patcher/patch.h"
#include "patcher/wrap.h"

namespace patcher {
namespace {

constexpr Fl_Font kFont = FL_HELVETICA;
constexpr int kFontSize = 11;

Fl_Box* make_label(int x, int y, int w, int h, const char* text) {
  // The labels end where the fields begin, whatever the font's widths.
  Fl_Box* b = new Fl_Box(x, y, w, h, text);
  b->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
  b->labelfont(kFont);
  b->labelsize(kFontSize);
  return b;
}

Fl_Output* make_edit(int x, int y, int w, int h, const char* text) {
  Fl_Output* e = new Fl_Output(x, y, w, h);
  e->textfont(kFont);
  e->textsize(kFontSize);
  e->value(text);
  return e;
}

Fl_Button* make_button(int x, int y, int w, int h, const char* text, Fl_Callback* click,
                       TForm1* form) {
  Fl_Button* b = new Fl_Button(x, y, w, h, text);
  b->labelfont(kFont);
  b->labelsize(kFontSize);
  b->callback(click, form);
  return b;
}

}  // namespace

const char* const kAboutText =
    "Resolution Patcher\n\n"
    "Writes the resolution you choose into the game program's table of screen resolutions, "
    "in place of its first entry (640x480). The program is copied to vdr3.bak first.";

void TPicture::draw() {
  const int X = x(), Y = y(), W = w(), H = h();
  fl_push_clip(X, Y, W, H);
  // Night-blue sky fading to black.
  for (int i = 0; i < H; ++i) {
    // t goes from 0 in the top row to 255 in the bottom one, so H must be at least 2. At H = 119,
    // row 59 gives t = 127 and the colour (9, 23, 66).
    int t = i * 255 / (H - 1);
    fl_color(fl_rgb_color(uchar(16 - t * 16 / 255), uchar(40 - t * 36 / 255),
                          uchar(110 - t * 90 / 255)));
    fl_xyline(X, Y + i, X + W - 1);
  }
  // Three screen outlines sharing their lower left corner: 4:3, 16:10 and 16:9.
  const int base_x = X + 14, base_y = Y + H - 12, h0 = 78;
  // Integer division gives 138x70, 124x74 and 104x78: the wider the outline, the lower it is, so
  // they cross instead of nesting.
  const struct {
    int w, h;
    Fl_Color c;
  } screens[] = {{h0 * 16 / 9, h0 * 9 / 10, fl_rgb_color(70, 110, 190)},
                 {h0 * 16 / 10, h0 * 19 / 20, fl_rgb_color(110, 160, 230)},
                 {h0 * 4 / 3, h0, fl_rgb_color(200, 220, 255)}};
  for (const auto& s : screens) {
    fl_color(s.c);
    fl_rect(base_x, base_y - s.h, s.w, s.h);
  }
  fl_font(FL_HELVETICA_BOLD, 20);
  fl_color(FL_WHITE);
  fl_draw("Resolution", X + 160, Y + 52);
  fl_draw("Patcher", X + 160, Y + 76);
  fl_font(FL_HELVETICA, 11);
  fl_color(fl_rgb_color(170, 190, 230));
  fl_draw("960x600 ... 3840x1024", X + 160, Y + 96);
  fl_pop_clip();
}

TForm1::TForm1() : Fl_Double_Window(312, 257, kAppTitle) {
  color(FL_BACKGROUND_COLOR);
  // The window's constructor made it FLTK's current group, so widgets created from here to end()
  // become its children and are deleted with it.
  Image1 = new TPicture(6, 6, 303, 119);
  Label1 = make_label(42, 131, 31, 13, "Game:");
  Edit1 = make_edit(76, 127, 231, 21, "Valderan 3");
  Label3 = make_label(26, 157, 47, 13, "FileName:");
  Edit2 = make_edit(76, 153, 231, 21, "vdr3.exe");
  Label4 = make_label(34, 182, 39, 13, "FileSize:");
  Edit3 = make_edit(76, 179, 231, 21, "9,945,088 Bytes");
  Label2 = make_label(20, 208, 53, 13, "Resolution:");
  ComboBox1 = new Fl_Choice(76, 205, 231, 21);
  ComboBox1->textfont(kFont);
  ComboBox1->textsize(kFontSize);
  for (const ResolutionChoice& c : kResolutionChoices) {
    // Sizes not offered stay out of the menu, yet the patch still recognises them as an entry
    // already in the program.
    if (c.offered) ComboBox1->add(c.text);
  }
  // With nothing selected, text() is null until the user picks a row.
  ComboBox1->value(-1);
  Button1 = make_button(
      76, 229, 75, 25, "&Patch",
      [](Fl_Widget*, void* f) { static_cast<TForm1*>(f)->Button1Click(); }, this);
  Button2 = make_button(
      156, 229, 75, 25, "&About",
      [](Fl_Widget*, void* f) { static_cast<TForm1*>(f)->Button2Click(); }, this);
  Button3 = make_button(
      232, 229, 75, 25, "&Exit",
      [](Fl_Widget*, void* f) { static_cast<TForm1*>(f)->Button3Click(); }, this);
  end();

  // A dialog: fixed size, and Escape does not close it (only Exit and the close box do).
  size_range(312, 257, 312, 257);
  callback([](Fl_Widget* w, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    static_cast<TForm1*>(w)->Button3Click();
  });
  show_message = show_message_box;
  // This runs while folder still has its default, so code that changes folder later must call
  // ShowProgramFile again.
  ShowProgramFile();
}

void TForm1::ShowProgramFile() {
  const ProgramFile program = find_program(folder);
  Edit2->value(program.name.c_str());
  // value() copies the text, so these temporary strings need not outlive the call.
  Edit3->value(size_text(program.found ? program.size : kWindowsProgramSize).c_str());
}

void show_message_box(const std::string& text, bool error) {
  // The box sizes itself to its longest line plus 90 pixels (the icon's column and the
  // margins), so a message wrapped to 480 pixels in the box's own font gives a box of at most
  // 570, which leaves a window frame room on a 640-pixel screen.
  constexpr int kTextWidth = 480;
  // Fonts can only be measured with the display open.
  fl_open_display();
  fl_font(fl_message_font_, fl_message_size_ > 0 ? fl_message_size_ : FL_NORMAL_SIZE);
  const std::string shown = wrap_words(text, kTextWidth, [](std::string_view line) {
    return int(std::ceil(fl_width(line.data(), int(line.size()))));
  });
  if (error) {
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    fl_alert("%s", shown.c_str());
  } else {
    fl_message("%s", shown.c_str());
  }
}

void TForm1::Button1Click() {
  const char* text = ComboBox1->text();
  PatchOutcome out = patch_resolution(folder, text ? text : "");
  // A text that matches no choice gives an empty message, and then no box appears.
  if (!out.message.empty()) show_message(out.message, out.is_error());
}

void TForm1::Button2Click() { show_message(kAboutText, false); }

// Hiding the last window ends Fl::run, after which main deletes the form.
void TForm1::Button3Click() { hide(); }

}  // namespace patcher
