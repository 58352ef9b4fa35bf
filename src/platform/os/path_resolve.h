#pragma once
// Paths given by the game ("Image\AREA\Area100.LDT") resolved under a root folder. Game data
// copied from a disc comes in any case, so each part is matched against the names on disk
// without regard to (ASCII) case.
#include <filesystem>
#include <optional>
#include <string_view>

namespace os {

// Parts are separated by '\' or '/'; empty parts and "." are skipped, ".." steps back one part.
// A part that matches nothing on disk keeps its spelling, so the result can name a file or
// folder still to be created. nullopt for a path that would leave root: one that starts with a
// separator or a drive ("C:"), or a ".." above root.
std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& root,
                                                  std::string_view game_path);

}  // namespace os
