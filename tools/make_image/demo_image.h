#pragma once
// The synthetic "Image" folder the program runs on while no game data is present: the resident
// data file and the six height maps, each built in code from the recipe beside it.
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

struct File {
  std::string path;  // relative to the folder, '/' separated
  fixture::Bytes bytes;
};

// Every file of the folder, in the order they are written.
std::vector<File> files();

// Writes the files under folder (made as needed). False, with *error set, when a file cannot be
// written.
bool write(const std::filesystem::path& folder, std::string* error);

}  // namespace demo_image
