#include "demo_image.h"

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
// - type 3, a scratch chunk whose memory is handed back at once.
fixture::Bytes init_ldt() {
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}, {5, 5, kPsmt8, 0, 1}, {4, 4, kPsmt4, 0, 1}};
  set.seed = 7;

  fixture::ModelChunkSpec model;
  model.parts[0].strips = {{8, 0, 0, 0}, {12, 0, 0, 0}};
  model.joints = {{255, 2, 0, 0, 0}, {0, 2, 0, 1, 0}};

  return fixture::link_container({
      {.type = 128, .id = 0x000001, .bytes = fixture::texture_set(set)},
      {.type = 129, .id = 0x000002, .bytes = fixture::compressible_bytes(256, 3)},
      {.type = 132, .id = 0x000003, .bytes = fixture::model_chunk(model)},
      {.type = 3, .id = 0x000004, .bytes = fixture::noise_bytes(64, 4)},
  });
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

std::vector<File> files() {
  std::vector<File> out;
  out.push_back({"Etc/init.ldt", init_ldt()});
  const char* maps[] = {"pl00-01_b.png", "pl00-04_b.png", "pl01-01_b.png",
                        "pl01-02_b.png", "pl01-03_b.png", "pl01-04_b.png"};
  uint32_t shift = 0;
  for (const char* m : maps) out.push_back({std::string("Height/") + m, height_map(shift++)});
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
