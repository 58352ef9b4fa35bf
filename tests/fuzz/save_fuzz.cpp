// libFuzzer target over the card's save file and the other titles' files the boot probes read.
// The first byte chooses what the rest is: 0 "SAVE" with its parts' checksums fixed up (so that
// the range checks are reached), 1 "SAVE" as it is, 2 the first other title's file, 3 the
// second's. The file goes into a scratch card folder and the read sequences and probes run over
// it; a part that reads as whole must hold only values in their ranges.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fixtures/save_file_builder.h"
#include "fuzz/fuzz_scratch.h"
#include "game/menu/mc_layer.h"
#include "game/menu/save_build.h"
#include "game/menu/save_card.h"
#include "game/menu/save_load.h"
#include "program_startup.h"

namespace fs = std::filesystem;

namespace {

const fs::path& card_folder() {
  static fs::path folder = [] {
    fs::path f = fuzz::scratch_folder("save");
    if (!f.empty()) setenv("VDR3_SAVE", f.c_str(), 1);
    return f;
  }();
  return folder;
}

void put(const fs::path& p, const uint8_t* data, size_t size) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

bool run(int32_t (*sequence)()) {
  int32_t done = 0;
  for (int k = 0; !done && k < 64; ++k) done = sequence();
  if (!done) std::abort();  // a sequence that never ends
  return g_SaveLoad.error_mode == 0;
}

int32_t read_block_0() { return save_read_block(0); }
int32_t read_block_9() { return save_read_block(9); }

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (test::program_startup().started) card_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 200000 || !test::program_startup().started) return 0;
  const fs::path& root = card_folder();
  if (root.empty()) return 0;
  fs::remove_all(root);
  const uint8_t kind = data[0] & 3;
  std::vector<uint8_t> file(data + 1, data + size);
  if (kind == 0) fixture::save_file_seal_present(file);
  if (kind <= 1) put(root / "SAVE" / "SAVE", file.data(), file.size());
  if (kind == 2) put(root / "BESLES-74290" / "BESLES-74290", file.data(), file.size());
  if (kind == 3) put(root / "BESLES-75163" / "BESLES-75163", file.data(), file.size());
  fs::create_directories(root / "SAVE");

  mc_init();
  save_buffers_clear();
  g_SaveLoad = SaveLoadRecord{};
  while (mc_op_call(kMcOpGetInfo, 0, 0) == 1) {
  }
  if (kind <= 1) {
    if (run(save_read_header)) {
      const OptionSettings& o = save_buffers().header.options;
      if (o.resolution_index > 6 || o.light_mode > 1 || o.sound_output_mode > 3) std::abort();
      save_profile_merge();
      save_profile_apply();
    }
    run(save_read_directory);
    for (int32_t (*read)() : {read_block_0, read_block_9}) {
      if (!run(read)) continue;
      if (!save_block_in_range(save_buffers().block)) std::abort();
      g_SaveLoad.block_copy = save_buffers().block;
      save_block_restore();
    }
  } else {
    run(save_probe_title_a);
    run(save_probe_title_b);
  }
  return 0;
}
