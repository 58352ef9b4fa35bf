#pragma once
// Paths given by the game ("Image\AREA\Area100.LDT") resolved under a root folder. Game data
// copied from a disc comes in any case, so each part is matched against the names on disk
// without regard to (ASCII) case.
#include <filesystem>
#include <optional>
#include <string_view>

namespace os {

// Whether a symbolic link below root may be part of the result. Root itself may always be one.
enum class Links { Follow, Refuse };

// Parts are separated by '\' or '/'; empty parts and "." are skipped, ".." steps back one part.
// A part that matches nothing on disk keeps its spelling, so the result can name a file or
// folder still to be created. nullopt for a path that would leave root: one that starts with a
// separator or a drive ("C:"), or a ".." above root; with Links::Refuse also for one whose parts
// name a symbolic link on disk.
std::optional<std::filesystem::path> resolve_path(const std::filesystem::path& root,
                                                  std::string_view game_path,
                                                  Links links = Links::Follow);
// The same path relative to root: the names as found on disk, no "..", empty for root itself.
std::optional<std::filesystem::path> resolve_relative(const std::filesystem::path& root,
                                                      std::string_view game_path,
                                                      Links links = Links::Follow);

}  // namespace os
