/*
 * Keeps registry-style settings in a settings file, in two layers. The RegSys operations turn a
 * handle into a root and a path, act on the file and answer with a status code. The other
 * operations work on one current key, held in RegCurrentKey, RegCurrentRoot and RegCurrentPath,
 * and mostly answer 1 or 0. A caller selects a root, descends with RegOpenPath, reads or writes
 * values and then selects root 0 to let the key go. The language and shell folder readers are such
 * walks, so they replace whatever key was current before.
 */
#include "shell/reg_settings.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/os/settings_file.h"
#include "platform/os/user_folders.h"

RegKey RegCurrentKey = 0;
uint32_t RegCurrentRoot = 0;
char RegCurrentPath[kRegPathSize] = {};

const RegLanguage kRegLanguageTable[10] = {
    {1, "Italian", 7},
    {2, "German", 4},
    {3, "Spanish", 6},
    {4, "French", 5},
    {5, "English", 3},
    {6, "Japanese", 1},
    {7, "Korean", 8},
    {8, "Simplified Chinese", 10},
    {9, "Traditional Chinese", 9},
    {0, nullptr, 1},
};

namespace {

constexpr const char* kGameKeyPath = "SOFTWARE\\KORVEL\\VALDERAN3 PC\\1.00.000";
constexpr const char* kExplorerPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";

// A handle stands for a root and a path by name, not for anything held open in the file, so it can
// outlive its key; deleted() finds that out.
struct OpenKey {
  os::SettingsRoot root;
  std::string path;
};

// Keys opened through the pass-through operations, by handle. Handles count up from 1 and stay
// below the predefined roots.
std::map<RegKey, OpenKey> g_open_keys;
RegKey g_next_handle = 1;

os::SettingsFile settings() { return os::SettingsFile(os::settings_file_path()); }

// Relies on the four root handles being consecutive numbers.
bool is_predefined(RegKey key) { return key >= kRegClassesRoot && key <= kRegUsers; }

std::optional<OpenKey> resolve(RegKey key) {
  // The distance from the first root picks the SettingsRoot: 0x80000002 gives 2. The enum must
  // therefore keep the order of the root handles.
  if (is_predefined(key)) return OpenKey{os::SettingsRoot(key - kRegClassesRoot), {}};
  auto it = g_open_keys.find(key);
  if (it == g_open_keys.end()) return std::nullopt;
  return it->second;
}

// An empty side adds no separator, so a key directly below a root gets no leading backslash and an
// empty sub names the parent itself.
std::string join(const std::string& path, const char* sub) {
  if (path.empty()) return sub;
  if (!*sub) return path;
  return path + "\\" + sub;
}

// A handle whose key was deleted since it was opened.
bool deleted(const OpenKey& k) { return !k.path.empty() && !settings().key_exists(k.root, k.path); }

// Takes the next free number, skipping handles still in use. On reaching 0x80000000 the count
// starts again from 1, so a new handle is never 0 or a predefined root.
RegKey new_handle(OpenKey key) {
  while (g_next_handle == 0 || is_predefined(g_next_handle) || g_open_keys.count(g_next_handle)) {
    g_next_handle =
        (g_next_handle == 0 || g_next_handle >= kRegClassesRoot) ? 1 : g_next_handle + 1;
  }
  RegKey h = g_next_handle++;
  g_open_keys.emplace(h, std::move(key));
  return h;
}

// Keys with sub-keys and an unwritable file share kRegAccessDenied, so a caller can't tell them
// apart by the code.
int32_t status_of(os::SettingsStatus s) {
  switch (s) {
    case os::SettingsStatus::Ok:
      return kRegOk;
    case os::SettingsStatus::NotFound:
      return kRegFileNotFound;
    case os::SettingsStatus::HasSubkeys:
      return kRegAccessDenied;
    case os::SettingsStatus::BadName:
      return kRegInvalidParameter;
    case os::SettingsStatus::Unwritable:
      return kRegAccessDenied;
  }
  return kRegInvalidParameter;
}

bool is_root_number(uint32_t root) { return root >= 1 && root <= 4; }

// The text is read before root 0 is selected, because that closes the key. When the folders can't
// be opened, RegOpenShellFolders has already selected root 0.
int32_t read_shell_folder(const char* name, char* buffer, uint32_t size) {
  if (!RegOpenShellFolders()) return 0;
  int32_t ok = RegReadString(name, buffer, size);
  RegSelectRoot(0);
  return ok;
}

}  // namespace

int32_t RegSysCreateKey(RegKey key, const char* sub, RegKey* result) {
  if (!sub || !result) return kRegInvalidParameter;
  auto parent = resolve(key);
  if (!parent) return kRegInvalidHandle;
  if (deleted(*parent)) return kRegKeyDeleted;
  std::string path = join(parent->path, sub);
  int32_t status = status_of(settings().create_key(parent->root, path));
  // A handle is made only on success; otherwise the caller's result stays untouched. The caller
  // must close it with RegSysCloseKey, or its entry stays in the table.
  if (status == kRegOk) *result = new_handle({parent->root, path});
  return status;
}

int32_t RegSysDeleteKey(RegKey key, const char* sub) {
  // An empty sub would join to the parent's own path, so it is refused here, though create and
  // open accept it.
  if (!sub || !*sub) return kRegInvalidParameter;
  auto parent = resolve(key);
  if (!parent) return kRegInvalidHandle;
  return status_of(settings().delete_key(parent->root, join(parent->path, sub)));
}

int32_t RegSysOpenKey(RegKey key, const char* sub, RegKey* result) {
  if (!result) return kRegInvalidParameter;
  auto parent = resolve(key);
  if (!parent) return kRegInvalidHandle;
  // A null or empty sub gives a second, independent handle to the same key.
  std::string path = join(parent->path, sub ? sub : "");
  if (!settings().key_exists(parent->root, path)) return kRegFileNotFound;
  *result = new_handle({parent->root, path});
  return kRegOk;
}

int32_t RegSysCloseKey(RegKey key) {
  // Predefined roots have no entry in the table, so closing one succeeds and changes nothing.
  if (is_predefined(key)) return kRegOk;
  return g_open_keys.erase(key) ? kRegOk : kRegInvalidHandle;
}

int32_t RegSysQueryValue(RegKey key, const char* name, uint32_t* type, uint8_t* data,
                         uint32_t* size) {
  if (data && !size) return kRegInvalidParameter;
  auto k = resolve(key);
  if (!k) return kRegInvalidHandle;
  if (deleted(*k)) return kRegKeyDeleted;
  auto value = settings().query_value(k->root, k->path, name ? name : "");
  if (!value) return kRegFileNotFound;
  std::string bytes;
  if (value->type == os::SettingsType::Number) {
    // Lowest byte first: 0x12345678 is handed out as 78 56 34 12. RegReadDword puts it together in
    // the same order.
    for (int i = 0; i < 4; ++i) bytes += char(value->number >> (8 * i));
  } else {
    bytes = value->text;
    // The terminator counts towards the size, so "English" reports 8 bytes.
    bytes += '\0';
  }
  // The type is given even when the data then doesn't fit. RegReadString and RegReadDword compare
  // it with kRegSz and kRegDword, so the SettingsType values must equal those numbers.
  if (type) *type = uint32_t(value->type);
  if (!size) return kRegOk;
  // The caller's room is saved first, since *size is overwritten with the needed size even when
  // the call ends in kRegMoreData.
  uint32_t room = *size;
  *size = uint32_t(bytes.size());
  if (!data) return kRegOk;
  if (room < bytes.size()) return kRegMoreData;
  std::memcpy(data, bytes.data(), bytes.size());
  return kRegOk;
}

int32_t RegSysSetValue(RegKey key, const char* name, uint32_t type, const uint8_t* data,
                       uint32_t size) {
  if (!data && size) return kRegInvalidParameter;
  auto k = resolve(key);
  if (!k) return kRegInvalidHandle;
  os::SettingsValue value;
  if (type == kRegSz) {
    const char* text = reinterpret_cast<const char*>(data);
    // strnlen stops at the given size, so text without a terminator is stored whole; null data
    // with size 0 stores an empty text.
    value = os::SettingsValue::of_text(std::string(text, data ? strnlen(text, size) : 0));
  } else if (type == kRegDword && size == 4) {
    value = os::SettingsValue::of_number(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                         uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
  } else {
    return kRegInvalidParameter;
  }
  os::SettingsStatus s = settings().set_value(k->root, k->path, name ? name : "", value);
  // The handle itself resolved, so a missing key here means it was deleted after it was opened.
  return s == os::SettingsStatus::NotFound ? kRegKeyDeleted : status_of(s);
}

RegKey RegRootKey(uint32_t root) { return is_root_number(root) ? kRegClassesRoot + (root - 1) : 0; }

// An invalid number, usually 0, closes the current key and leaves no root; that path returns 0
// even though it did what the caller wanted.
int32_t RegSelectRoot(uint32_t root) {
  if (RegCurrentKey) RegClosePath();
  if (!is_root_number(root)) {
    RegCurrentRoot = 0;
    return 0;
  }
  RegCurrentKey = RegRootKey(root);
  RegCurrentRoot = root;
  std::memset(RegCurrentPath, 0, sizeof RegCurrentPath);
  return 1;
}

// RegCurrentRoot is left as it is; RegOpenPath counts on that when it swaps one key for another
// under the same root.
void RegClosePath() {
  if (RegCurrentKey && !is_predefined(RegCurrentKey)) RegSysCloseKey(RegCurrentKey);
  std::memset(RegCurrentPath, 0, sizeof RegCurrentPath);
  RegCurrentKey = 0;
}

// The new path is built in a local copy and its key opened before the current one is given up,
// which is why a failure leaves the current key in place.
int32_t RegOpenPath(const char* sub) {
  char work[kRegPathSize];
  std::memcpy(work, RegCurrentPath, sizeof work);
  work[kRegPathSize - 1] = '\0';
  if (!is_root_number(RegCurrentRoot) || !sub) return 0;
  if (std::strcmp(sub, "..") == 0) {
    if (!work[0]) return 0;
    char* slash = std::strrchr(work, '\\');
    // A single name such as "SOFTWARE" has no parent path, so going up means selecting the root
    // again.
    if (!slash) return RegSelectRoot(RegCurrentRoot);
    *slash = '\0';
    if (!work[0]) return 0;
  } else {
    // RegSysCreateKey below would create a missing key, so existence is checked first. The sub may
    // hold several levels; ".." later removes just the last one.
    if (!RegSubkeyExists(sub)) return 0;
    size_t len = std::strlen(work);
    // The separator counts towards the limit: a path of 200 characters takes a sub of 58 (259 in
    // all), but not one of 59.
    size_t sep = (len && work[len - 1] != '\\') ? 1 : 0;
    size_t sub_len = std::strlen(sub);
    // Refused rather than cut: a cut path would name another key.
    if (len + sep + sub_len >= kRegPathSize) return 0;
    if (sep) work[len++] = '\\';
    std::memcpy(work + len, sub, sub_len + 1);
  }
  RegKey key = 0;
  if (RegSysCreateKey(RegRootKey(RegCurrentRoot), work, &key) != kRegOk) return 0;
  // The old key must be closed before the new handle is stored, or the new one would be closed
  // instead. This also clears RegCurrentPath, so the path is copied afterwards.
  RegClosePath();
  RegCurrentKey = key;
  std::memcpy(RegCurrentPath, work, sizeof RegCurrentPath);
  return 1;
}

// Opens a temporary handle and closes it at once, so the probe leaves no entry in the table.
int32_t RegSubkeyExists(const char* sub) {
  if (!RegCurrentKey || !sub) return 0;
  RegKey key = 0;
  if (RegSysOpenKey(RegCurrentKey, sub, &key) != kRegOk) return 0;
  RegSysCloseKey(key);
  return 1;
}

int32_t RegCreateSubkey(const char* sub) {
  if (!RegCurrentKey || !sub) return 0;
  RegKey key = 0;
  if (RegSysCreateKey(RegCurrentKey, sub, &key) != kRegOk) return 0;
  RegSysCloseKey(key);
  return 1;
}

// Reports whether the sub-key is gone, so a missing one counts as success, as does having no
// current key. A sub-key with children of its own gives 0.
int32_t RegDeleteSubkey(const char* sub) {
  if (!RegCurrentKey || !sub) return 1;
  int32_t status = RegSysDeleteKey(RegCurrentKey, sub);
  return (status == kRegOk || status == kRegFileNotFound) ? 1 : 0;
}

int32_t RegValueHasType(const char* name, uint32_t type) {
  if (!RegCurrentKey || !name) return 0;
  uint32_t actual = 0;
  return RegSysQueryValue(RegCurrentKey, name, &actual, nullptr, nullptr) == kRegOk &&
         actual == type;
}

int32_t RegReadString(const char* name, char* buffer, uint32_t size) {
  if (!RegCurrentKey || !name || !buffer) return 0;
  // Type and size first, so that a value of another type never lands in the caller's buffer.
  uint32_t type = 0;
  uint32_t needed = 0;
  if (RegSysQueryValue(RegCurrentKey, name, &type, nullptr, &needed) != kRegOk) return 0;
  // The needed size includes the terminator: "English" takes a buffer of 8 bytes, and one of 7 is
  // refused unwritten.
  if (type != kRegSz || needed > size) return 0;
  uint32_t got = size;
  if (RegSysQueryValue(RegCurrentKey, name, &type, reinterpret_cast<uint8_t*>(buffer), &got) !=
      kRegOk) {
    return 0;
  }
  // A text without its terminator is refused rather than cut.
  return (type == kRegSz && std::memchr(buffer, 0, got) != nullptr) ? 1 : 0;
}

int32_t RegReadDword(const char* name, uint32_t* dest) {
  if (!RegCurrentKey || !name || !dest) return 0;
  uint32_t type = 0;
  uint32_t needed = 0;
  if (RegSysQueryValue(RegCurrentKey, name, &type, nullptr, &needed) != kRegOk) return 0;
  // The destination is written only after type and size have matched, so a caller's default
  // survives a failed read.
  if (type != kRegDword || needed != 4) return 0;
  uint8_t b[4];
  uint32_t got = sizeof b;
  if (RegSysQueryValue(RegCurrentKey, name, &type, b, &got) != kRegOk || got != 4) return 0;
  *dest = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return 1;
}

int32_t RegWriteDword(const char* name, uint32_t value) {
  if (!RegCurrentKey || !name) return 0;
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                        uint8_t(value >> 24)};
  return RegSysSetValue(RegCurrentKey, name, kRegDword, b, sizeof b) == kRegOk;
}

int32_t RegWriteString(const char* name, const char* text) {
  if (!RegCurrentKey || !name || !text) return 0;
  size_t len = std::strlen(text);
  // At this length the terminator would make the 32-bit size wrap to 0.
  if (len >= UINT32_MAX) return 0;
  return RegSysSetValue(RegCurrentKey, name, kRegSz, reinterpret_cast<const uint8_t*>(text),
                        uint32_t(len + 1)) == kRegOk;
}

uint32_t RegGetRootType() { return RegCurrentRoot; }

int32_t RegGetPath(char* buffer, uint32_t size) {
  if (!buffer) return 0;
  size_t len = strnlen(RegCurrentPath, kRegPathSize - 1);
  // Equal lengths are refused as well, since the terminator needs one more byte. With the path
  // empty, any buffer of at least 1 byte gets "".
  if (len >= size) return 0;
  std::memcpy(buffer, RegCurrentPath, len);
  buffer[len] = '\0';
  return 1;
}

int32_t RegOpenShellFolders() {
  if (RegCurrentKey) RegClosePath();
  RegSelectRoot(2);
  // Goes down in two steps, the second relative to the key the first made current. On success that
  // key stays open, and the caller ends the walk with RegSelectRoot(0).
  if (!RegOpenPath(kExplorerPath) || !RegOpenPath("Shell Folders")) {
    RegSelectRoot(0);
    return 0;
  }
  return 1;
}

int32_t RegReadLanguage() {
  if (!RegSelectRoot(3)) return 0;
  if (!RegOpenPath(kGameKeyPath)) return 0;
  char text[256];
  int32_t ok = RegReadString("Language", text, sizeof text);
  // The text is already in the local buffer, so the key can be released before the comparison.
  RegSelectRoot(0);
  if (!ok) return 0;
  const RegLanguage* e = kRegLanguageTable;
  for (; e->id != 0; ++e) {
    if (std::strcmp(text, e->text) == 0) return e->id;
  }
  return 0;
}

uint8_t RegLanguageGameCode(int32_t id) {
  const RegLanguage* e = kRegLanguageTable;
  while (e->id != 0 && e->id != id) ++e;
  // The walk can't pass the closing entry, so the pointer is valid here: id 5 gives 3, and an
  // unknown id such as 42 gives the closing entry's 1.
  return e->game_code;
}

// This and the getters below differ only in the value name they pass.
int32_t RegGetDesktopFolder(char* buffer, uint32_t size) {
  return read_shell_folder("Desktop", buffer, size);
}
int32_t RegGetPersonalFolder(char* buffer, uint32_t size) {
  return read_shell_folder("Personal", buffer, size);
}
int32_t RegGetSendToFolder(char* buffer, uint32_t size) {
  return read_shell_folder("SendTo", buffer, size);
}
int32_t RegGetStartMenuFolder(char* buffer, uint32_t size) {
  return read_shell_folder("Start Menu", buffer, size);
}
int32_t RegGetProgramsFolder(char* buffer, uint32_t size) {
  return read_shell_folder("Programs", buffer, size);
}
int32_t RegGetStartupFolder(char* buffer, uint32_t size) {
  return read_shell_folder("Startup", buffer, size);
}
int32_t RegGetFontsFolder(char* buffer, uint32_t size) {
  return read_shell_folder("Fonts", buffer, size);
}
