#pragma once
// The input configuration dialog: a modal window listing the action map's actions with the
// control each is bound to, where the player changes a binding or takes a row's default back.
#include <memory>
#include <string>
#include <vector>

#include "platform/input/action_map.h"

struct SDL_Window;

enum class InputConfigResult { Cancelled, Edited, Failed };

// Shows the dialog and waits for it to close. Edited (with bindings changed in place) when the
// player accepted changes; Failed when no display can show it.
InputConfigResult InputConfigDialogRun(const input::ActionFormat& format, input::Bindings& bindings,
                                       SDL_Window* owner);

// The dialog's content without its window: what each row shows and which controls it offers.
struct InputConfigModel {
  explicit InputConfigModel(const input::ActionFormat& format, const input::Bindings& bindings);
  // "<name> | <control>", one per action row.
  std::string row_text(size_t row) const;
  std::vector<input::Control> choices(size_t row) const;
  void set_binding(size_t row, input::Control control);
  void restore_default(size_t row);
  void restore_all_defaults();
  bool changed() const { return bindings != original; }

  input::ActionFormat format;
  input::Bindings bindings;
  input::Bindings original;
  input::Bindings defaults;
};

// The dialog's window. open() shows it without waiting (tests and the screenshot tool do so);
// run() then waits until the player closes it.
class InputConfigDialog {
 public:
  // Null when no display can show it.
  static std::unique_ptr<InputConfigDialog> open(const input::ActionFormat& format,
                                                 const input::Bindings& bindings);
  ~InputConfigDialog();
  InputConfigDialog(const InputConfigDialog&) = delete;
  InputConfigDialog& operator=(const InputConfigDialog&) = delete;

  bool shown() const;
  // The browser's rows as shown, one per action.
  size_t listed_rows() const;
  std::string listed_text(size_t row) const;
  // Selects a row, as a click does; the control list then offers that row's controls.
  void select_row(size_t row);
  size_t offered_controls() const;
  InputConfigModel& model();
  // Waits for OK (Edited, bindings replaced when anything changed) or Cancel / close.
  InputConfigResult run(input::Bindings& bindings);

  struct Widgets;

 private:
  explicit InputConfigDialog(std::unique_ptr<Widgets> widgets);
  std::unique_ptr<Widgets> w_;
};
