#include "platform/os/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace os {
namespace fs = std::filesystem;
namespace {

fs::path env_path(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? fs::path(v) : fs::path();
}

fs::path home_folder() {
  fs::path home = env_path("HOME");
  if (!home.empty()) return home;
  // Without HOME, the account's own: a shared folder would mix users.
  const passwd* pw = getpwuid(getuid());
  if (pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return fs::temp_directory_path();
}

}  // namespace

fs::path program_folder() {
  // The executable's link is read once: the data folder lies under its folder, and a link read
  // per file opened cost more than the open.
  static const fs::path exe_folder = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
  }();
  if (!exe_folder.empty()) return exe_folder;
  std::error_code ec;
  return fs::current_path(ec);
}

fs::path data_folder() {
  fs::path v = env_path("VDR3_DATA");
  return v.empty() ? program_folder() / "Image" : v;
}

fs::path settings_file_path() {
  fs::path v = env_path("VDR3_CONFIG");
  if (!v.empty()) return v;
  fs::path config = env_path("XDG_CONFIG_HOME");
  if (config.empty()) config = home_folder() / ".config";
  return config / "vdr3" / "registry.ini";
}

fs::path save_folder() {
  fs::path v = env_path("VDR3_SAVE");
  if (!v.empty()) return v;
  fs::path program = program_folder();
  if (access(program.c_str(), W_OK) == 0) return program;
  fs::path data = env_path("XDG_DATA_HOME");
  if (data.empty()) data = home_folder() / ".local" / "share";
  return data / "vdr3";
}

fs::path runtime_folder() {
  fs::path v = env_path("XDG_RUNTIME_DIR");
  if (!v.empty()) return v;
  fs::path cache = env_path("XDG_CACHE_HOME");
  if (cache.empty()) cache = home_folder() / ".cache";
  return cache / "vdr3";
}

}  // namespace os
