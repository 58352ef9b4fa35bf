#pragma once
// The program's own start-up, run inside a test program the way `main` runs it: the entry's
// set-up, the application main up to its main loop (window and device headless, the game's
// system initialisation, the input device), then the game's initialisation (the root task's
// start and its first state pass), on a made "Image" folder in a temporary folder. Tests that
// need the program's tables (descriptor rows, class routines, micro-program tags, ...) take them
// from here instead of installing their own.
//
// The start-up runs once per test program, on the first call; later calls return the same
// record. The folder is removed when the program ends. A test program that calls it opens an
// OpenGL context, so its run skips the leak check.
#include <filesystem>

namespace test {

struct ProgramStartup {
  bool started = false;          // the application main's start went through
  std::filesystem::path folder;  // the temporary folder, holding "Image", settings and save data
  std::filesystem::path image;   // the made "Image" folder the program reads (VDR3_DATA)
};

const ProgramStartup& program_startup();

}  // namespace test
