#pragma once
// The settings file that stands for the registry: keys under four roots, each key holding named
// values that are either a string or a 32-bit number.
//
// The file is plain text a player may edit by hand:
//
//   ; comment (also '#'); blank lines and comments are kept as they are
//   [HKEY_LOCAL_MACHINE\SOFTWARE\KORVEL\VALDERAN3 PC\1.00.000]
//   "Language"="English"
//   "Count"=dword:0000000a
//   @="the key's unnamed value"
//
// - A section header names a key: a root (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
//   HKEY_LOCAL_MACHINE, HKEY_USERS), then the key's path with '\' between its names. A section
//   also makes every key above it exist. Root, key and value names compare without regard to
//   ASCII case, and keep the case they were first written with.
// - A value line is a quoted name (or @ for the unnamed value), '=', then either a quoted string
//   or dword: followed by 1 to 8 hexadecimal digits. Spaces around '=' and around the line are
//   allowed.
// - In quoted text \\ is a back-slash, \" a quote and \xHH a byte (01 to ff); a back-slash before
//   any other character stands for itself, so "C:\Games" reads as written. The program writes
//   every back-slash as \\ and every control byte as \xHH.
// - A line that is none of these (or a whole section whose header is not understood) is ignored
//   when reading and written back unchanged when the program rewrites the file. When one key
//   holds a value name twice, the last line counts.
//
// Every operation reads the file afresh, so hand edits are seen at once. Reads never write. A
// change rewrites the whole file atomically (a temporary file in the same folder, flushed to
// disk, renamed over the old one; the copy a killed write left is removed by the next change,
// and by the program's start through remove_stale_copies);
// lines the change does not touch keep their bytes. A missing file reads as empty and is
// created by the first change, with its folder. A file that exists but cannot be read (no
// permission, not a regular file, too large) also reads as empty, and every change is refused
// so that the player's file is never replaced.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace os {

enum class SettingsRoot : uint8_t { ClassesRoot, CurrentUser, LocalMachine, Users };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS".
const char* settings_root_name(SettingsRoot root);

// The registry's own numbers for its string and 32-bit number types.
enum class SettingsType : uint32_t { String = 1, Number = 4 };

struct SettingsValue {
  SettingsType type = SettingsType::String;
  std::string text;     // String: holds no NUL byte
  uint32_t number = 0;  // Number

  static SettingsValue of_text(std::string text) {
    return {SettingsType::String, std::move(text), 0};
  }
  static SettingsValue of_number(uint32_t number) { return {SettingsType::Number, {}, number}; }
  bool operator==(const SettingsValue&) const = default;
};

enum class SettingsStatus {
  Ok,
  NotFound,    // the key does not exist
  HasSubkeys,  // a key with keys below it is not deleted
  BadName,     // an empty name in a key path, a NUL or line break in a key path, a NUL in a
               // value name or text, deleting a root
  Unwritable,  // the file could not be read before the change, or not be rewritten
};

class SettingsFile {
 public:
  explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

  // What stands in the file's place when it is there but no regular file ("a folder, not a
  // regular file", ...); nullopt for a regular file or none at all.
  std::optional<std::string> not_a_file() const;
  // Removes the temporary copies that changes killed before their rename left beside the file.
  // Only for a program that holds its instance lock: no change of another may be running.
  void remove_stale_copies() const;

  // Key paths are relative to the root, names separated by '\'; "" is the root itself, which
  // always exists. One trailing '\' is ignored.
  bool key_exists(SettingsRoot root, std::string_view key) const;
  // Ok when the key existed already (the file is then left alone) or was added.
  SettingsStatus create_key(SettingsRoot root, std::string_view key);
  // Removes the key and its values; the key above it goes on existing.
  SettingsStatus delete_key(SettingsRoot root, std::string_view key);

  // Empty when the key or the value does not exist. Value names may be "" (the unnamed value).
  std::optional<SettingsValue> query_value(SettingsRoot root, std::string_view key,
                                           std::string_view name) const;
  // The key must exist. Storing the value it already has leaves the file alone.
  SettingsStatus set_value(SettingsRoot root, std::string_view key, std::string_view name,
                           const SettingsValue& value);

 private:
  std::filesystem::path path_;
};

}  // namespace os
