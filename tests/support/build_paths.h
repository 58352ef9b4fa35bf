#pragma once

// Where this build tree put what the tests run. The paths live in one generated source file of
// their own, so that no other test source's compile command names a folder of this clone and a
// second clone of the same commit compiles them from the compiler cache.
namespace build_paths {

extern const char* const kGameProgram;     // the built game program
extern const char* const kPatcherProgram;  // the built resolution patcher
extern const char* const kMemcardSaver;    // the card test's saver (tests/sdk)
extern const char* const kMadeImage;       // the folder ctest makes the run's "Image" folder in

}  // namespace build_paths
