#include "platform/os/path_resolve.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace os {
namespace fs = std::filesystem;
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return fold(x) == fold(y); });
}

bool is_drive(std::string_view part) {
  return part.size() == 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

// A part as found in its folder: the spelling on disk, and whether it is there and a link.
struct Found {
  std::string name;
  bool exists = false;
  bool link = false;
};

// Whether path (a name, as the kernel takes it) is there, and a link.
bool stat_link(const std::string& path, bool& link) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  link = S_ISLNK(st.st_mode);
  return true;
}

// The name in folder (a path string ending in '/', or empty for the working folder) that equals
// part: the exact spelling when it is there, else the first match ignoring case in byte order (so
// the choice does not depend on the listing's order), else part itself, not there. The folder is
// read with getdents64 into a buffer on the stack: a game opens files that are not there often
// (optional data, retries), and a listing through the library's directory iterator cost a heap
// buffer and a path object per entry, more than the open it came before.
Found match_part(std::string& folder, const std::string& part) {
  Found f{part};
  const size_t folder_size = folder.size();
  folder += part;
  f.exists = stat_link(folder, f.link);
  folder.resize(folder_size);
  if (f.exists) return f;
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return f;
  alignas(8) char buffer[8192];
  for (;;) {
    const ssize_t n = getdents64(fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      std::string_view name(e->d_name);
      if (!equal_ignoring_case(name, part) || (f.exists && name >= f.name)) continue;
      f.name = name;
      f.exists = true;
      f.link = e->d_type == DT_LNK;
      if (e->d_type == DT_UNKNOWN) {
        folder += name;
        stat_link(folder, f.link);
        folder.resize(folder_size);
      }
    }
  }
  close(fd);
  return f;
}

}  // namespace

std::optional<fs::path> resolve_relative(const fs::path& root, std::string_view game_path,
                                         Links links) {
  if (!game_path.empty() && is_separator(game_path.front())) return std::nullopt;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= game_path.size()) {
    size_t j = i;
    while (j < game_path.size() && !is_separator(game_path[j])) ++j;
    std::string_view part = game_path.substr(i, j - i);
    if (parts.empty() && i == 0 && is_drive(part)) return std::nullopt;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  // The folder searched for the next part, as one growing string: a path object per part cost
  // an allocation or two each.
  std::string folder = root.native();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  fs::path relative;
  bool on_disk = true;
  for (const std::string& part : parts) {
    if (!on_disk) {
      // Nothing lies below a part that is not there: the rest keeps its spelling.
      relative /= part;
      continue;
    }
    Found f = match_part(folder, part);
    // Checked part by part, so a folder is searched for the next part only once it is known to
    // be no link.
    if (links == Links::Refuse && f.link) return std::nullopt;
    on_disk = f.exists;
    folder += f.name;
    folder += '/';
    relative /= f.name;
  }
  return relative;
}

std::optional<fs::path> resolve_path(const fs::path& root, std::string_view game_path,
                                     Links links) {
  std::optional<fs::path> relative = resolve_relative(root, game_path, links);
  if (!relative) return std::nullopt;
  return relative->empty() ? root : root / *relative;
}

}  // namespace os
