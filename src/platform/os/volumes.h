#pragma once
// The mounted file systems, standing for a Windows machine's logical drives, and their volume
// labels.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The mount points of /proc/self/mounts in mount order, each once (at its first place).
std::vector<std::filesystem::path> mounted_roots();
// The same from a mounts table's text (for tests).
std::vector<std::filesystem::path> parse_mount_roots(std::string_view mounts);

// The label of the file system mounted at root: the /dev/disk/by-label entry that names the
// device of root's last mount. Empty when there is none.
std::string volume_label(const std::filesystem::path& root);

}  // namespace os
