/*
 * Answers two questions from the text of the kernel's mount table: which folders have a file
 * system mounted on them, and what label the device behind one of them carries. The table is read
 * afresh on each call and split into device and root pairs, which both answers share. For a label,
 * the device is then matched against the links in /dev/disk/by-label, whose names are the labels
 * in escaped form. Nothing is kept between calls.
 */
#include "platform/os/volumes.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace os {
namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mounts table writes space, tab, newline and backslash as "\" and three octal digits.
std::string UnescapeOctal(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is copied as it stands. "\040" gives 0 * 64
    // + 4 * 8 + 0 = 32, a space.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// udev names a label's link with "\x" and two hex digits for the bytes a file name cannot hold.
std::string UnescapeHex(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // "My\x20Disk" becomes "My Disk", as 2 * 16 + 0 = 32.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        HexValue(name[i + 2]) >= 0 && HexValue(name[i + 3]) >= 0) {
      out += char(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

struct MountEntry {
  std::string device, root;
};

std::vector<MountEntry> ParseMounts(std::string_view text) {
  std::vector<MountEntry> out;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, root;
    // Split first, unescape after: a decoded space would otherwise cut the path in two. The later
    // columns are ignored, and a line with fewer than two fields is skipped.
    if (fields >> device >> root) out.push_back({UnescapeOctal(device), UnescapeOctal(root)});
  }
  return out;
}

std::string ReadMounts() {
  std::ifstream in("/proc/self/mounts");
  std::ostringstream text;
  // If the table cannot be opened nothing is inserted, so callers get an empty text and find no
  // mounts.
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<std::filesystem::path> parse_mount_roots(std::string_view mounts) {
  std::vector<std::filesystem::path> out;
  for (const MountEntry& e : ParseMounts(mounts))
    if (std::find(out.begin(), out.end(), e.root) == out.end()) out.emplace_back(e.root);
  return out;
}

std::vector<std::filesystem::path> mounted_roots() { return parse_mount_roots(ReadMounts()); }

// root is compared as text, so it must be spelled as the table has it, without an added slash at
// the end.
std::string volume_label(const std::filesystem::path& root) {
  std::string device;
  for (const MountEntry& e : ParseMounts(ReadMounts()))
    if (e.root == root.string()) device = e.device;  // the last mount over root is the one seen
  // File systems without a device node, such as tmpfs or proc, have a plain word here and so no
  // label.
  if (device.empty() || device.front() != '/') return {};
  std::error_code ec;
  // Both sides are resolved to the real node, because the table and the label link may reach one
  // device through different links.
  const auto target = std::filesystem::canonical(device, ec);
  if (ec) return {};
  // With ec given, a missing by-label folder makes an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
    std::error_code ec2;
    if (std::filesystem::canonical(entry.path(), ec2) == target && !ec2)
      return UnescapeHex(entry.path().filename().string());
  }
  return {};
}

}  // namespace os
