#pragma once
// The made "Image" folder for a test. Making it encodes its music and movies, which every test
// process (each test case runs in its own) would repeat; ctest makes it once per run into the
// build's folder build_paths::kMadeImage, and each test takes its own copy, which it may change.
#include <filesystem>
#include <string>

namespace test {

// Writes the folder at `to`: a copy of the run's made folder when there is a finished one, else
// made afresh. False with a message in `error` when it cannot be written.
bool write_made_image(const std::filesystem::path& to, std::string* error);

}  // namespace test
