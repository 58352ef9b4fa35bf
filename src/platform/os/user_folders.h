#pragma once
// Where the program, its data, its settings and its save data live.
#include <filesystem>

namespace os {

// The folder of the program's own file (/proc/self/exe).
std::filesystem::path program_folder();

// VDR3_DATA, else "Image" beside the program.
std::filesystem::path data_folder();

// VDR3_CONFIG, else $XDG_CONFIG_HOME/vdr3/registry.ini, else ~/.config/vdr3/registry.ini.
std::filesystem::path settings_file_path();

// VDR3_SAVE, else the program folder when it is writable, else $XDG_DATA_HOME/vdr3, else
// ~/.local/share/vdr3. The folder may not exist yet.
std::filesystem::path save_folder();

// $XDG_RUNTIME_DIR, else the user's own cache folder: $XDG_CACHE_HOME/vdr3, else ~/.cache/vdr3
// (never the temporary folder, which every user shares). The folder may not exist yet.
std::filesystem::path runtime_folder();

}  // namespace os
