#pragma once
// The synthetic "Image" folder the program runs on while no game data is present: the resident
// data file, the boot's logo and picture, the save screens' data, the six height maps, the title
// data, the title music and the two title movies, each built in code from the recipe beside it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "fixtures/message_bank_builder.h"

namespace demo_image {

// Message 0 of the made main message bank: the glyph codes of "012" (prefix 0xFA, page-0 glyph).
inline const fixture::Bytes kDemoMessage = {0xfa, 0x00, 0xfa, 0x01, 0xfa, 0x02};

// The main message bank (type 30), in the resident data file and again in the game data file.
fixture::Chunk main_message_bank_chunk();
// The load screen's slot prompt, question and done message, into group 1 of a main bank (grown
// to hold them): the title's LOAD GAME and the areas' banks both show them.
void add_load_texts(fixture::MessageGroupSpec& group);

struct File {
  std::string path;  // relative to the folder, '/' separated
  fixture::Bytes bytes;
};

// The boot's first logo: the word "vdr3" in block letters over a gradient, 256 x 64 texels of
// R, G, B, A bytes (alpha 0x80, opaque on the GS), row 0 at the top.
inline constexpr uint32_t kLogoWidth = 256, kLogoHeight = 64;
std::vector<uint8_t> logo_texels();

// The boot's second screen: a gradient crossed by a grid, with a disc in the middle; 512 x 448
// pixels of R, G, B bytes, row 0 at the top.
inline constexpr uint32_t kPictureWidth = 512, kPictureHeight = 448;
std::vector<uint8_t> picture_pixels();

// Every file of the folder, in the order they are written.
std::vector<File> files();

// Writes the files under folder (made as needed). False, with *error set, when a file cannot be
// written.
bool write(const std::filesystem::path& folder, std::string* error);

}  // namespace demo_image
