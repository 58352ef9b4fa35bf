#pragma once
// The card sequences that read and write the save file's parts, the bonus probes of the other
// titles' files and the judging routine of every card operation. Each sequence is polled once
// per frame on the record's current port: 0 while it runs, 1 once finished; a failure leaves
// the error mode and an error index in the record and applies nothing.
#include <cstdint>

inline constexpr const char* kSaveFileName = "SAVE";
// The save the last replacement of "SAVE" kept, and a damaged one kept aside.
inline constexpr const char* kSavePreviousName = "SAVE.bak";
inline constexpr const char* kSaveDamagedName = "SAVE.bad";
inline constexpr const char* kSavePath = "/SAVE/";

// Error indices of the screens' error table.
inline constexpr int16_t kSaveErrNoCard = 1, kSaveErrUnformatted = 2, kSaveErrCreate = 3,
                         kSaveErrNoFile = 4, kSaveErrDamaged = 5, kSaveErrNoSpace = 6,
                         kSaveErrPulled = 7;

// Judges the current port's last result: 0 success; else -1 with the error mode and index set.
int32_t save_io_check();

int32_t save_read_header();
int32_t save_read_directory();
int32_t save_read_block(int32_t n);
int32_t save_write_slot(int32_t n);
int32_t save_write_header();
// Makes "SAVE" when there is none, puts the previous save back when only it is there, and keeps
// a file that is there: one with a damaged header but a whole directory gets a new header on its
// next write (save_header_fresh); one the screens cannot use is kept aside as "SAVE.bad" and
// made anew.
int32_t save_file_create();
// The header buffer built anew from the profile, for a file whose header is damaged with no
// previous save holding it: the file's slots stay reachable and the next write gives it a whole
// header, keeping the damaged file aside.
void save_header_fresh();

// The bonus probes: 0 while running, 1 once finished with the record's probe result 0 (found)
// or -1 (failed, nothing changed). Each ends with the port's path at "/SAVE/".
int32_t save_probe_own_dir();
int32_t save_probe_title_a();
int32_t save_probe_title_b();
