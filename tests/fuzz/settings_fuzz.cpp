// The settings file as a player may have edited it, and the input bindings read from it. Byte 0
// picks the questions; the rest is the file, written to a private folder each run.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/input/action_map.h"
#include "platform/input/binding_store.h"
#include "platform/os/settings_file.h"

namespace fs = std::filesystem;

namespace {

fs::path g_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path folder = fuzz::scratch_folder("settings");
  if (folder.empty()) std::abort();
  g_file = folder / "settings.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t op = data[0];
  std::ofstream(g_file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  os::SettingsFile file(g_file);
  using os::SettingsRoot;
  const std::string key = "SOFTWARE\\Game\\1.00";
  // Names taken from the input itself, so that odd ones (line breaks, back-slashes) are tried.
  const std::string tail(reinterpret_cast<const char*>(data + 1),
                         std::min<size_t>(size - 1, (op >> 4) + 1));
  switch (op & 3) {
    case 0:
      (void)file.key_exists(SettingsRoot::LocalMachine, key);
      (void)file.query_value(SettingsRoot::LocalMachine, key, "Language");
      (void)file.query_value(SettingsRoot::LocalMachine, key, "Count");
      (void)file.query_value(SettingsRoot::LocalMachine, key, "");
      break;
    case 1:
      if (file.create_key(SettingsRoot::CurrentUser, tail) == os::SettingsStatus::Ok)
        (void)file.key_exists(SettingsRoot::CurrentUser, tail);
      break;
    case 2:
      (void)file.set_value(SettingsRoot::LocalMachine, key, tail, os::SettingsValue::of_text(tail));
      (void)file.set_value(SettingsRoot::Users, ".DEFAULT", "x",
                           os::SettingsValue::of_number(size));
      (void)file.delete_key(SettingsRoot::LocalMachine, key);
      break;
    case 3: {
      input::ActionFormat format;
      format.action_map = "fuzz";
      for (uint32_t i = 0; i < 6; ++i) {
        input::Action a;
        a.app_data = i;
        a.semantic = i < 3 ? 0x81000401u + i : 0x82000201u;  // buttons, then an axis
        a.name = "action " + std::to_string(i);
        format.actions.push_back(a);
      }
      (void)input::load_bindings(format, g_file);
      break;
    }
  }
  return 0;
}
