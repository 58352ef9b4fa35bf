#pragma once
// Registry settings: one current key walked like a folder (choose a root, descend, read or
// write values, go back up, close), the language the start-up reads and the user's shell
// folders. The registry is the settings file (platform/os/settings_file.h). Main thread only.
#include <cstdint>

// A key handle: one of the four predefined roots, or a key opened here; 0 is none.
using RegKey = uint32_t;

inline constexpr RegKey kRegClassesRoot = 0x80000000u;
inline constexpr RegKey kRegCurrentUser = 0x80000001u;
inline constexpr RegKey kRegLocalMachine = 0x80000002u;
inline constexpr RegKey kRegUsers = 0x80000003u;

// Value types (the registry's numbers); only these two are stored.
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegDword = 4;

// Status codes of the pass-through operations (the system's numbers).
inline constexpr int32_t kRegOk = 0;
inline constexpr int32_t kRegFileNotFound = 2;
inline constexpr int32_t kRegAccessDenied = 5;
inline constexpr int32_t kRegInvalidHandle = 6;
inline constexpr int32_t kRegInvalidParameter = 87;
inline constexpr int32_t kRegMoreData = 234;
inline constexpr int32_t kRegKeyDeleted = 1018;

// Room of RegCurrentPath: 259 characters and the terminator.
inline constexpr uint32_t kRegPathSize = 260;

// Module state.
extern RegKey RegCurrentKey;     // 0 when none; may be a predefined root itself
extern uint32_t RegCurrentRoot;  // 1 classes root, 2 current user, 3 local machine, 4 users, 0 none
extern char RegCurrentPath[kRegPathSize];  // below the root, '\' separated; "" at the root

int32_t RegSelectRoot(uint32_t root);
// ".." goes up one level; anything else must be an existing sub-key. A path that would not fit
// in RegCurrentPath is refused. 1 on success; on failure the current key stays.
int32_t RegOpenPath(const char* sub);
void RegClosePath();
int32_t RegSubkeyExists(const char* sub);
int32_t RegCreateSubkey(const char* sub);
int32_t RegDeleteSubkey(const char* sub);
int32_t RegValueHasType(const char* name, uint32_t type);
// A text whose data, terminator included, does not fit in `size` bytes is refused (0).
int32_t RegReadString(const char* name, char* buffer, uint32_t size);
int32_t RegReadDword(const char* name, uint32_t* dest);
int32_t RegWriteDword(const char* name, uint32_t value);
int32_t RegWriteString(const char* name, const char* text);
uint32_t RegGetRootType();
int32_t RegGetPath(char* buffer, uint32_t size);
RegKey RegRootKey(uint32_t root);
int32_t RegOpenShellFolders();

// The language id of HKEY_LOCAL_MACHINE "SOFTWARE\KORVEL\VALDERAN3 PC\1.00.000" "Language":
// 1 Italian, 2 German, 3 Spanish, 4 French, 5 English, 6 Japanese, 7 Korean, 8 Simplified
// Chinese, 9 Traditional Chinese; 0 when missing, not a string, or any other text (exact case).
int32_t RegReadLanguage();
// The game's language code for a language id (7, 4, 6, 5, 3, 1, 8, 10, 9); 1 for id 0 and for
// any id not in the table.
uint8_t RegLanguageGameCode(int32_t id);

struct RegLanguage {
  int32_t id;
  const char* text;
  uint8_t game_code;
};
// In comparison order, closed by the entry with id 0 (which gives the default game code).
extern const RegLanguage kRegLanguageTable[10];

// The current user's "Shell Folders" values; 1 when read, 0 otherwise. Each leaves no current
// key and root 0.
int32_t RegGetDesktopFolder(char* buffer, uint32_t size);
int32_t RegGetPersonalFolder(char* buffer, uint32_t size);
int32_t RegGetSendToFolder(char* buffer, uint32_t size);
int32_t RegGetStartMenuFolder(char* buffer, uint32_t size);
int32_t RegGetProgramsFolder(char* buffer, uint32_t size);
int32_t RegGetStartupFolder(char* buffer, uint32_t size);
int32_t RegGetFontsFolder(char* buffer, uint32_t size);

// Pass-through operations on an explicit key; they return the status code. Create opens the key
// when it exists. Query follows the system's rules: `type` and `data` may be null; `size` gets
// the data's size, and a buffer too small gives kRegMoreData. A REG_SZ's data holds its
// terminator. Set stores REG_SZ (the text up to its first NUL) and REG_DWORD (exactly 4 bytes);
// other types give kRegInvalidParameter.
int32_t RegSysCreateKey(RegKey key, const char* sub, RegKey* result);
int32_t RegSysDeleteKey(RegKey key, const char* sub);
int32_t RegSysOpenKey(RegKey key, const char* sub, RegKey* result);
int32_t RegSysCloseKey(RegKey key);
int32_t RegSysQueryValue(RegKey key, const char* name, uint32_t* type, uint8_t* data,
                         uint32_t* size);
int32_t RegSysSetValue(RegKey key, const char* name, uint32_t type, const uint8_t* data,
                       uint32_t size);
