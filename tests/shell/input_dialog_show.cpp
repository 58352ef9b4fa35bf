// Opens the input configuration dialog on the display, for screenshots
// (scripts/input-dialog-screenshot.sh). Options: --language <code> (3), --select <row>,
// --close-after <seconds> (0: wait for the player). Bindings come from the settings file.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input/binding_store.h"
#include "platform/os/user_folders.h"
#include "shell/input_config_dialog.h"
#include "shell/input_device.h"

int main(int argc, char** argv) {
  int language = 3, select = -1;
  double close_after = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--language")) language = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--select")) select = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--close-after")) close_after = std::atof(argv[i + 1]);
  }
  const input::ActionFormat format = InputMakeActionFormat(uint8_t(language));
  input::Bindings bindings = input::load_bindings(format, os::settings_file_path());
  auto dialog = InputConfigDialog::open(format, bindings);
  if (!dialog) {
    std::fprintf(stderr, "no display for the dialog\n");
    return 1;
  }
  if (select >= 0) dialog->select_row(size_t(select));
  if (close_after > 0) {
    Fl::add_timeout(close_after, [](void*) {
      while (Fl_Window* w = Fl::first_window()) w->hide();
    });
  }
  const InputConfigResult result = dialog->run(bindings);
  std::printf("%s\n", result == InputConfigResult::Edited ? "edited" : "cancelled");
  return 0;
}
