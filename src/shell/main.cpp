// Program entry. The game ignores its command line.
#include <cstdio>
#include <cstdlib>

#include "shell/app_main.h"

int main() {
  const int exit_code = AppEntry("");
  // The console game's objects are never torn down: its tasks stay parked on their emulated
  // threads, whose records would wait for them for ever. The process ends here instead.
  std::fflush(nullptr);
  std::_Exit(exit_code);
}
