#include "demo_image.h"

#include "demo_area.h"
#include "demo_area403.h"
#include "demo_area_music.h"
#include "demo_extras.h"
#include "demo_game_data.h"
#include "demo_game_over.h"
#include "demo_hud.h"
#include "demo_ingame_menu.h"
#include "demo_movie.h"
#include "demo_music.h"
#include "demo_text.h"
#include "demo_title.h"

#include "fixtures/message_bank_builder.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace demo_image {
namespace {

constexpr uint8_t kPsmct32 = 0x00, kPsmt8 = 0x13, kPsmt4 = 0x14;

// The resident data file (file 7): a LINK container whose chunks go to modules that exist.
// - type 128, a texture set: a 64 x 64 32-bit texture, a 32 x 32 8-bit one with its palette
//   and a 16 x 16 4-bit one with its palette; the resource manager places it in GS memory;
// - type 129, an asset: 256 bytes of text-like data, kept by the asset sets;
// - type 132, a model: one part of two strips on a two-joint skeleton, checked and kept as an
//   asset;
// - type 3, a scratch chunk whose memory is handed back at once;
// - type 30, the main message bank: two groups of glyph-code messages, installed by the text
//   system (kDemoMessage is message 0 of group 0);
// - type 128 again, the text system's two font pages (texture kind 10, page kinds 1 and 2);
// - type 128, ids 14 and 523: the HUD's sheet and its glow sheet (demo_hud.h).
fixture::Bytes init_ldt() {
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}, {5, 5, kPsmt8, 0, 1}, {4, 4, kPsmt4, 0, 1}};
  set.seed = 7;

  fixture::ModelChunkSpec model;
  model.parts[0].strips = {{8, 0, 0, 0}, {12, 0, 0, 0}};
  model.joints = {{255, 2, 0, 0, 0}, {0, 2, 0, 1, 0}};

  std::vector<fixture::Chunk> chunks = {
      {.type = 128, .id = 0x000001, .bytes = fixture::texture_set(set)},
      {.type = 129, .id = 0x000002, .bytes = fixture::compressible_bytes(256, 3)},
      {.type = 132, .id = 0x000003, .bytes = fixture::model_chunk(model)},
      {.type = 3, .id = 0x000004, .bytes = fixture::noise_bytes(64, 4)},
      main_message_bank_chunk(),
  };
  for (fixture::Chunk& page : font_page_chunks()) chunks.push_back(std::move(page));
  for (fixture::Chunk& sheet : hud_sheet_chunks()) chunks.push_back(std::move(sheet));
  return fixture::link_container(chunks);
}

// A 5 x 7 font of the four glyphs the logo needs; '#' is ink.
struct Glyph {
  char c;
  const char* rows[7];
};
constexpr Glyph kFont[] = {
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
};
constexpr uint32_t kGlyphW = 5, kGlyphH = 7, kBlock = 8;  // a font dot is 8 x 8 texels

bool ink(const char* word, uint32_t x, uint32_t y) {
  // The word is centred: 4 glyphs of 5 dots with one dot between them.
  const uint32_t len = uint32_t(std::strlen(word));
  const uint32_t w = (len * (kGlyphW + 1) - 1) * kBlock, h = kGlyphH * kBlock;
  const uint32_t x0 = (kLogoWidth - w) / 2, y0 = (kLogoHeight - h) / 2;
  if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) return false;
  const uint32_t dx = (x - x0) / kBlock, dy = (y - y0) / kBlock;
  const uint32_t g = dx / (kGlyphW + 1), col = dx % (kGlyphW + 1);
  if (col == kGlyphW) return false;
  for (const Glyph& f : kFont)
    if (f.c == word[g]) return f.rows[dy][col] == '#';
  return false;
}

// The boot data (file 8), loaded into resident memory with the boot's callbacks, chunk by chunk
// in this order, each recorded in the boot's chunk table:
// - chunk 0, type 128, id 12: a texture set of one 256 x 64 32-bit texture, the logo. A type-128
//   chunk loaded into resident memory is registered in VRAM area 1 under its id, which is where
//   the first logo screen looks for texture 12; the chunk's memory is then handed back.
// - chunk 1, type 39, id 1: the picture of the second screen, a PNG file of 512 x 448 pixels.
//   The resource dispatch pushes it as a background picture; the second screen pushes chunk 1
//   again after clearing the list, so it must be the second chunk of the file.
fixture::Bytes boot_ldt() {
  fixture::TexSetSpec set;
  set.textures = {{8, 6, kPsmct32, 0, 0}};
  set.images = {logo_texels()};
  const std::vector<uint8_t> pixels = picture_pixels();
  fixture::Bytes rows;
  rows.reserve(size_t(kPictureHeight) * (kPictureWidth * 3 + 1));
  for (uint32_t y = 0; y < kPictureHeight; ++y) {
    rows.push_back(0);  // filter: none
    const uint8_t* row = &pixels[size_t(y) * kPictureWidth * 3];
    rows.insert(rows.end(), row, row + kPictureWidth * 3);
  }
  return fixture::link_container({
      {.type = 128, .id = 12, .bytes = fixture::texture_set(set)},
      {.type = 39, .id = 1, .bytes = fixture::png_file(kPictureWidth, kPictureHeight, 2, rows)},
  });
}

// The save screens' data (file 9), which the boot requests whole before its save check: one
// chunk of type 7, kept in resident memory and handed to the save screens.
fixture::Bytes save_screen_ldt() {
  return fixture::link_container(
      {{.type = 7, .id = 0, .bytes = fixture::compressible_bytes(512, 9)}});
}

// The save and load screens' two texture sets (0x20E and 0x1020E): one 64 x 64 eight-bit texture
// each, every texel palette entry 0, so each set shows as one flat colour.
fixture::Bytes svld_screens_ldt() {
  constexpr uint8_t kPsmt8 = 0x13;
  std::vector<fixture::Chunk> chunks;
  for (uint32_t id : {0x20eu, 0x1020eu}) {
    fixture::TexSetSpec set;
    set.textures = {{6, 6, kPsmt8, 0, 1}};
    set.images = {fixture::Bytes(fixture::tex_image_bytes(kPsmt8, 6, 6), 0)};
    set.seed = id;
    chunks.push_back({.type = 128, .id = id, .bytes = fixture::texture_set(set)});
  }
  return fixture::link_container(chunks);
}

// A height map: 64 x 64 RGB whose red channel holds the height, a ramp across crossed by a
// ramp down, shifted per file so the six maps differ.
fixture::Bytes height_map(uint32_t shift) {
  constexpr uint32_t kSize = 64;
  fixture::Bytes rows;
  for (uint32_t y = 0; y < kSize; ++y) {
    rows.push_back(0);  // filter: none
    for (uint32_t x = 0; x < kSize; ++x) {
      const uint8_t h = uint8_t((x * 4 + y * 2 + shift * 16) & 0xff);
      rows.insert(rows.end(), {h, h, h});
    }
  }
  return fixture::png_file(kSize, kSize, 2, rows);
}

}  // namespace

void add_load_texts(fixture::MessageGroupSpec& group) {
  constexpr uint32_t kLoadPrompt = 39, kLoadQuestion = 40, kLoaded = 43;
  if (group.size() <= kLoaded) group.resize(kLoaded + 1);
  group[kLoadPrompt] = latin_codes("CHOOSE A GAME TO LOAD");
  group[kLoadQuestion] = question_codes("LOAD THIS GAME", "YES", "NO");
  group[kLoaded] = latin_codes("LOADED");
}

// Group 1 also holds the load screen's texts, which the title's LOAD GAME shows before any
// area's own bank is loaded: the slot prompt, the question and the message after the load.
fixture::Chunk main_message_bank_chunk() {
  fixture::MessageGroupSpec group1(1);
  group1[0] = {0xfa, 0x05};
  add_load_texts(group1);
  return {.type = 30,
          .id = 0x000005,
          .bytes = fixture::message_bank({{kDemoMessage, {0xfa, 0x03, 0xfa, 0x04}}, group1})};
}

std::vector<uint8_t> logo_texels() {
  std::vector<uint8_t> out(size_t(kLogoWidth) * kLogoHeight * 4);
  for (uint32_t y = 0; y < kLogoHeight; ++y) {
    for (uint32_t x = 0; x < kLogoWidth; ++x) {
      uint8_t* t = &out[(size_t(y) * kLogoWidth + x) * 4];
      if (ink("vdr3", x, y)) {
        // Letters: orange on the left to yellow on the right, a little bluer towards the foot.
        t[0] = 240;
        t[1] = uint8_t(64 + x * 3 / 4);
        t[2] = uint8_t(24 + y / 2);
      } else {
        // Ground: dark blue, lighter towards the foot, a touch of red to the right.
        t[0] = uint8_t(12 + x / 16);
        t[1] = 8;
        t[2] = uint8_t(64 + y);
      }
      t[3] = 0x80;
    }
  }
  return out;
}

std::vector<uint8_t> picture_pixels() {
  std::vector<uint8_t> out(size_t(kPictureWidth) * kPictureHeight * 3);
  constexpr int32_t kCx = kPictureWidth / 2, kCy = kPictureHeight / 2, kRadius = 120;
  for (uint32_t y = 0; y < kPictureHeight; ++y) {
    for (uint32_t x = 0; x < kPictureWidth; ++x) {
      uint8_t* p = &out[(size_t(y) * kPictureWidth + x) * 3];
      const int32_t dx = int32_t(x) - kCx, dy = int32_t(y) - kCy;
      if (dx * dx + dy * dy <= kRadius * kRadius) {
        p[0] = 24, p[1] = 40, p[2] = 200;  // the disc
      } else if (x % 64 < 2 || y % 64 < 2) {
        p[0] = p[1] = p[2] = 230;  // the grid, a line every 64 pixels
      } else {
        p[0] = uint8_t(x * 255 / (kPictureWidth - 1));
        p[1] = uint8_t(y * 255 / (kPictureHeight - 1));
        p[2] = 96;
      }
    }
  }
  return out;
}

std::vector<File> files() {
  std::vector<File> out;
  out.push_back({"Etc/init.ldt", init_ldt()});
  out.push_back({"Etc/first_j.ldt", boot_ldt()});
  out.push_back({"Etc/pelurin_j.ldt", save_screen_ldt()});
  out.push_back({"Etc/svld_j.ldt", svld_screens_ldt()});
  out.push_back({"Etc/title_j.ldt", title_ldt()});
  out.push_back({"Etc/config_j.ldt", config_ldt()});
  out.push_back({"Etc/game00.ldt", game_data_ldt()});
  out.push_back({"Etc/tokuten_j.ldt", extras_ldt()});
  out.push_back({"stream/BGM_JPN/bgm033.ogg", title_music_ogg()});
  out.push_back({"Etc/gameover_j.vz3", game_over_picture()});
  out.push_back({"stream/BGM_JPN/bgm200.ogg", game_over_music_ogg()});
  out.push_back({"Etc/status_j.ldt", ingame_menu_ldt()});
  out.push_back({"Etc/rslt_jn1.ldt", item_picture_ldt()});
  for (const MovieRecipe& m : kTitleMovies) {
    std::string error;
    fixture::Bytes avi = movie_avi(m, &error);
    if (avi.empty())
      std::fprintf(stderr, "vdr3_make_image: %s: left out\n", error.c_str());
    else
      out.push_back({m.path, std::move(avi)});
  }
  const char* maps[] = {"pl00-01_b.png", "pl00-04_b.png", "pl01-01_b.png",
                        "pl01-02_b.png", "pl01-03_b.png", "pl01-04_b.png"};
  uint32_t shift = 0;
  for (const char* m : maps) out.push_back({std::string("Height/") + m, height_map(shift++)});
  for (File& f : demo_area::files()) out.push_back(std::move(f));
  for (File& f : demo_area403::files()) out.push_back(std::move(f));
  for (File& f : area_music_files()) out.push_back(std::move(f));
  return out;
}

bool write(const std::filesystem::path& folder, std::string* error) {
  for (const File& f : files()) {
    const std::filesystem::path path = folder / f.path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
    out.close();
    if (!out) {
      *error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace demo_image
