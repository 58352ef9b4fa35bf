#include "platform/os/path_resolve.h"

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

// The name in folder that equals part: the exact spelling when it is there, else the first
// match ignoring case in byte order (so the choice does not depend on the listing's order),
// else part itself.
std::string match_part(const fs::path& folder, const std::string& part) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / part, ec))) return part;
  std::string best;
  bool found = false;
  fs::directory_iterator it(folder, ec);
  if (ec) return part;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (equal_ignoring_case(name, part) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  return found ? best : part;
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
  fs::path folder = root;
  fs::path relative;
  for (const std::string& part : parts) {
    std::string name = match_part(folder, part);
    folder /= name;
    relative /= name;
    // Checked part by part, so a folder is searched for the next part only once it is known to
    // be no link.
    std::error_code ec;
    if (links == Links::Refuse && fs::is_symlink(fs::symlink_status(folder, ec)))
      return std::nullopt;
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
