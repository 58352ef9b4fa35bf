#pragma once
// The bindings a player chose, kept per user in the settings file: one key per action map
// (HKEY_CURRENT_USER\Software\vdr3\Input\<map name>), one string value per action row
// ("Action 00" to "Action 69" for a map of 70) holding the control's name ("Key Enter",
// "Pad Button 3", "None"). Rows without a value keep their semantic's default.
#include <filesystem>
#include <string>

#include "platform/input/action_map.h"

namespace input {

// The settings key of a map, relative to HKEY_CURRENT_USER.
std::string bindings_key(const ActionFormat& format);
// "Action 07".
std::string bindings_value_name(size_t row);

// Defaults for rows the file does not name. A value that is no control name, or names a control
// of the wrong kind for its row (a key for an axis), is reported on the debugger output and
// that row keeps its default.
Bindings load_bindings(const ActionFormat& format, const std::filesystem::path& settings_file);
// Writes every row. False (and reported) when the file refuses the change.
bool save_bindings(const ActionFormat& format, const Bindings& bindings,
                   const std::filesystem::path& settings_file);

}  // namespace input
