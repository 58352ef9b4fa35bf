/*
 * Lets the user edit a copy of the action bindings in an FLTK window and gives the copy back only
 * when OK is pressed on a changed table. InputConfigDialogRun opens the dialog and run() pumps
 * events until a button or the window's close ends it. The widget callbacks all receive the same
 * Widgets object: they take the selected row from the list, change the model, then refill the
 * widgets from it. List lines count from 1 and model rows from 0, so each crossing between them
 * shifts by one.
 */
#include "shell/input_config_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/x.H>
// X11 names a macro None, which is also a control kind.
#undef None

#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "diag/dbg_output.h"
#include "platform/os/message_box.h"

// ---------------------------------------------------------------------------------------------
// Model

InputConfigModel::InputConfigModel(const input::ActionFormat& f, const input::Bindings& b)
    : format(f), bindings(b), original(b), defaults(input::default_bindings(f)) {
  // Rows the table does not cover take their defaults.
  bindings.resize(format.actions.size());
  // With ten actions and seven bindings, rows 7 to 9 are filled here. A table longer than the
  // action list was already cut by the resize, and the loop then does nothing.
  for (size_t i = b.size(); i < bindings.size(); ++i) bindings[i] = defaults[i];
  // Taken again after the fill, so that original holds the completed table and not the one passed
  // in.
  original = bindings;
}

std::string InputConfigModel::row_text(size_t row) const {
  // The tables pad some names with blanks; the list shows the name without them.
  std::string name = format.actions[row].name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The tab is the column separator that open() sets on the list, so the name and the control land
  // in separate columns.
  return name + "\t" + input::control_name(bindings[row]);
}

// A row's kind comes from its semantic, so a row without a default offers controls too.
std::vector<input::Control> InputConfigModel::choices(size_t row) const {
  return input::controls_of_class(input::semantic_class(format.actions[row].semantic));
}

// Ignores a row outside the table and a control whose class differs from the one the row's
// semantic asks for, so the model keeps its old binding in both cases.
void InputConfigModel::set_binding(size_t row, input::Control control) {
  if (row >= bindings.size()) return;
  // None skips the class check, which lets a row be left without a control.
  if (control.kind != input::ControlKind::None &&
      control.control_class() != input::semantic_class(format.actions[row].semantic)) {
    return;
  }
  bindings[row] = control;
}

void InputConfigModel::restore_default(size_t row) {
  if (row < bindings.size()) bindings[row] = defaults[row];
}

// Goes back to the defaults of the format, not to the bindings the dialog was opened with.
void InputConfigModel::restore_all_defaults() { bindings = defaults; }

// ---------------------------------------------------------------------------------------------
// Window

namespace {

constexpr int kWidth = 640, kHeight = 520;

}  // namespace

// The state shared by the dialog and its callbacks. The window owns the list and the choice, so
// their plain pointers are valid only as long as the window exists.
struct InputConfigDialog::Widgets {
  explicit Widgets(const input::ActionFormat& f, const input::Bindings& b) : model(f, b) {}

  InputConfigModel model;
  std::unique_ptr<Fl_Double_Window> window;
  Fl_Hold_Browser* list = nullptr;
  Fl_Choice* control = nullptr;
  // Parallel to the entries of the choice: entry i of the menu stands for offered[i], so both must
  // be refilled together.
  std::vector<input::Control> offered;
  InputConfigResult result = InputConfigResult::Cancelled;
  bool done = false;
  // In pixels, ended by the 0; the last column takes the width that remains. FLTK keeps the
  // pointer and does not copy the array, so it has to live as long as the list.
  int column_widths[3] = {40, 360, 0};

  void fill_list() {
    // Clearing the list drops the selection, so the line is remembered and set again; 0 means that
    // no line was selected.
    const int keep = list->value();
    list->clear();
    for (size_t row = 0; row < model.bindings.size(); ++row) {
      list->add((std::to_string(row) + "\t" + model.row_text(row)).c_str());
    }
    if (keep > 0) list->value(keep);
  }

  void fill_choice() {
    control->clear();
    offered.clear();
    const int line = list->value();
    if (line <= 0) {
      control->deactivate();
      return;
    }
    const size_t row = size_t(line - 1);
    offered = model.choices(row);
    // Entry 0 is shown when the row's binding is not among the offered controls. This sets only
    // the display: value() runs no callback, so the model stays as it is.
    int selected = 0;
    for (size_t i = 0; i < offered.size(); ++i) {
      // '/' and '&' are menu syntax in FLTK; controls never contain '&', but "Num /" does.
      std::string label = input::control_name(offered[i]);
      // "Num /" becomes "Num \/"; without the backslash FLTK would take "Num " as the title of a
      // submenu.
      std::string escaped;
      for (char c : label) {
        if (c == '/' || c == '\\' || c == '&' || c == '_') escaped += '\\';
        escaped += c;
      }
      control->add(escaped.c_str());
      if (offered[i] == model.bindings[row]) selected = int(i);
    }
    control->value(selected);
    control->activate();
  }

  // The list comes first, because fill_choice() reads the selected line that fill_list() has just
  // restored.
  void update_row() {
    fill_list();
    fill_choice();
  }
};

namespace {

using W = InputConfigDialog::Widgets;

void on_list(Fl_Widget*, void* data) { static_cast<W*>(data)->fill_choice(); }

void on_choice(Fl_Widget*, void* data) {
  W* w = static_cast<W*>(data);
  const int line = w->list->value();
  const int pick = w->control->value();
  if (line <= 0 || pick < 0 || size_t(pick) >= w->offered.size()) return;
  w->model.set_binding(size_t(line - 1), w->offered[size_t(pick)]);
  // Only the list needs new text, since the choice already shows the pick.
  w->fill_list();
}

void on_default(Fl_Widget*, void* data) {
  W* w = static_cast<W*>(data);
  const int line = w->list->value();
  if (line <= 0) return;
  w->model.restore_default(size_t(line - 1));
  w->update_row();
}

void on_all_defaults(Fl_Widget*, void* data) {
  W* w = static_cast<W*>(data);
  w->model.restore_all_defaults();
  w->update_row();
}

void on_ok(Fl_Widget*, void* data) {
  W* w = static_cast<W*>(data);
  // OK without a change reports Cancelled, so the caller's table is written only when there is
  // something new.
  w->result = w->model.changed() ? InputConfigResult::Edited : InputConfigResult::Cancelled;
  w->done = true;
  w->window->hide();
}

void on_cancel(Fl_Widget*, void* data) {
  W* w = static_cast<W*>(data);
  w->result = InputConfigResult::Cancelled;
  w->done = true;
  w->window->hide();
}

// FLTK ends the program when it cannot open its display, so the display is opened here first.
bool open_display() {
  if (fl_display) return true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // Hands the open connection to FLTK, which then does not try to open one itself.
  fl_open_display(display);
  return true;
}

// FLTK draws a string in one face and does not fall back per glyph, so the action names (Chinese
// and Japanese text) need a face that covers them: the one fontconfig prefers for Chinese.
Fl_Font action_name_font() {
  // The static runs the font search once; later calls return the same face. Each failure on the
  // way leaves FL_HELVETICA.
  static Fl_Font font = [] {
    Fl_Font chosen = FL_HELVETICA;
    if (!FcInit()) return chosen;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans:lang=zh-cn"));
    if (!pattern) return chosen;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* family = nullptr;
    FcLangSet* langs = nullptr;
    // FcFontMatch returns the nearest font even when it lacks the language, so the match's own
    // language set is checked. A font that differs only in territory is still accepted.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangDifferentLang) {
      // Fl::set_font stores the pointer without copying the text, and family belongs to the match
      // destroyed below, so the name needs storage that lasts.
      static std::string name;
      name = reinterpret_cast<const char*>(family);
      Fl::set_font(FL_FREE_FONT, name.c_str());
      chosen = FL_FREE_FONT;
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return chosen;
  }();
  return font;
}

}  // namespace

InputConfigDialog::InputConfigDialog(std::unique_ptr<Widgets> widgets) : w_(std::move(widgets)) {}

InputConfigDialog::~InputConfigDialog() {
  if (w_ && w_->window) {
    w_->window->hide();
    // Lets FLTK process the hide before the widgets are destroyed.
    Fl::check();
  }
}

std::unique_ptr<InputConfigDialog> InputConfigDialog::open(const input::ActionFormat& format,
                                                           const input::Bindings& bindings) {
  if (!open_display()) return nullptr;
  // The callbacks get the bare address of this object. It stays on the heap when the pointer is
  // moved into the dialog, so that address remains good.
  auto w = std::make_unique<Widgets>(format, bindings);
  const std::string title = "Input configuration - " + format.action_map;
  // A new window becomes FLTK's current group: the widgets created from here until end() join it
  // and are deleted with it.
  w->window = std::make_unique<Fl_Double_Window>(kWidth, kHeight);
  w->window->copy_label(title.c_str());
  auto* heading = new Fl_Box(10, 8, kWidth - 20, 20, "Choose an action, then the control it uses.");
  heading->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  w->list = new Fl_Hold_Browser(10, 32, kWidth - 20, kHeight - 120);
  w->list->textfont(action_name_font());
  w->list->column_char('\t');
  w->list->column_widths(w->column_widths);
  w->list->callback(on_list, w.get());
  w->list->when(FL_WHEN_CHANGED);
  w->control = new Fl_Choice(80, kHeight - 80, 260, 25, "Control:");
  w->control->callback(on_choice, w.get());
  // No line is selected yet, so there is no row to offer controls for.
  w->control->deactivate();
  auto* row_default = new Fl_Button(350, kHeight - 80, 90, 25, "Default");
  row_default->callback(on_default, w.get());
  auto* all_defaults = new Fl_Button(450, kHeight - 80, 180, 25, "All defaults");
  all_defaults->callback(on_all_defaults, w.get());
  auto* ok = new Fl_Return_Button(kWidth - 200, kHeight - 40, 90, 28, "OK");
  ok->callback(on_ok, w.get());
  auto* cancel = new Fl_Button(kWidth - 100, kHeight - 40, 90, 28, "Cancel");
  cancel->callback(on_cancel, w.get());
  w->window->callback(on_cancel, w.get());  // closing the window cancels
  w->window->end();
  w->window->set_modal();
  w->fill_list();
  w->window->show();
  // Handles the pending events once, so a caller can use the dialog without entering run().
  Fl::check();
  return std::unique_ptr<InputConfigDialog>(new InputConfigDialog(std::move(w)));
}

bool InputConfigDialog::shown() const { return w_->window->shown(); }

size_t InputConfigDialog::listed_rows() const { return size_t(w_->list->size()); }

std::string InputConfigDialog::listed_text(size_t row) const {
  // A row beyond the list has no text; it reads as an empty string.
  const char* text = w_->list->text(int(row) + 1);
  return text ? text : "";
}

void InputConfigDialog::select_row(size_t row) {
  w_->list->value(int(row) + 1);
  // Setting the line from code runs no callback, so the choice is refilled by hand as on_list()
  // would do.
  w_->fill_choice();
}

size_t InputConfigDialog::offered_controls() const { return w_->offered.size(); }

// Changes made through this reference do not refresh the list or the choice.
InputConfigModel& InputConfigDialog::model() { return w_->model; }

InputConfigResult InputConfigDialog::run(input::Bindings& bindings) {
  while (!w_->done && w_->window->shown()) Fl::wait();
  // The edited table has one entry per action, so the caller's may grow or shrink here; on any
  // other result it is left as it was.
  if (w_->result == InputConfigResult::Edited) bindings = w_->model.bindings;
  return w_->result;
}

InputConfigResult InputConfigDialogRun(const input::ActionFormat& format, input::Bindings& bindings,
                                       SDL_Window*) {
  // Tested before anything touches the display. Failed tells the caller that no dialog ran, which
  // Cancelled would not.
  if (os::headless()) {
    DbgPrintf("input configuration: no dialog while headless\n");
    return InputConfigResult::Failed;
  }
  auto dialog = InputConfigDialog::open(format, bindings);
  if (!dialog) {
    DbgPrintf("input configuration: no display for the dialog\n");
    return InputConfigResult::Failed;
  }
  return dialog->run(bindings);
}
