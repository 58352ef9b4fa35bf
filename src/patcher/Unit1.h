#pragma once
// The patcher's one form: fixed places and sizes, as a dialog.
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Output.H>
#include <FL/x.H>
// Xlib names the mouse buttons Button1 to Button5; the form's buttons keep their own names,
// so X's must go (nothing here needs them).
#undef Button1
#undef Button2
#undef Button3

#include <filesystem>
#include <functional>
#include <string>

namespace patcher {

inline constexpr const char* kAppTitle = "Resolution Patcher";

// The banner above the fields, drawn rather than loaded so the program needs no data file.
class TPicture : public Fl_Box {
 public:
  TPicture(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}

 protected:
  void draw() override;
};

class TForm1 : public Fl_Double_Window {
 public:
  TForm1();

  void Button1Click();  // Patch
  void Button2Click();  // About
  void Button3Click();  // Exit
  // The name and size of the program a patch in `folder` would take; the shipped program's when
  // there is none.
  void ShowProgramFile();

  // Where the game program is looked for; the current folder unless a test says otherwise.
  std::filesystem::path folder = ".";
  // Shows a message box; tests replace it, since a real box waits for the user.
  std::function<void(const std::string& text, bool error)> show_message;

  TPicture* Image1;
  Fl_Box* Label1;
  Fl_Output* Edit1;
  Fl_Box* Label3;
  Fl_Output* Edit2;
  Fl_Box* Label4;
  Fl_Output* Edit3;
  Fl_Box* Label2;
  Fl_Choice* ComboBox1;
  Fl_Button* Button1;
  Fl_Button* Button2;
  Fl_Button* Button3;
};

// The form's way of showing a message: a box with one button that waits for the user, the
// text wrapped to fit a small screen. `error` picks the alert box.
void show_message_box(const std::string& text, bool error);

// The text of the About box.
extern const char* const kAboutText;

}  // namespace patcher
