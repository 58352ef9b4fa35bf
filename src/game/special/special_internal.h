#pragma once
// Small helpers the special area's files share: the links' calls with their null checks, the pad
// words, the texts of group 0 of the main bank and the progress bits of the running stage.
#include <cstdint>

struct WarpRecord;

namespace special {

inline constexpr uint32_t kSoundCursor = 0x30f, kSoundBack = 0x100030f, kSoundChoose = 0x200030f,
                          kSoundRefused = 0x300030f, kSoundLevelReturn = 0x600030f;
inline constexpr uint32_t kButtonDecide = 0x1, kButtonCancel = 0x2, kButtonUp = 0x4,
                          kButtonDown = 0x8, kButtonStart = 0x80;
inline constexpr uint32_t kFlagExtraMode = 0x1000;      // of the system flag word
inline constexpr uint32_t kFlagBackground = 0x800000;   // of the system flag word
inline constexpr uint32_t kFlagAreaChange = 0x400;      // of the system flag word
inline constexpr uint32_t kSAStageRuns = 0x1000;        // of state word A
inline constexpr uint32_t kSAAreaChange = 0x1000000;    // of state word A
inline constexpr uint32_t kFreezeObjects = 0x0ff00000;  // of the mode freeze word
inline constexpr uint32_t kFreezeHold = 0x40000000;     // of the mode freeze word
inline constexpr int32_t kModeLeaveArea = 7;
inline constexpr int32_t kCentreX = 256;
inline constexpr uint32_t kExplanationSeen = 31;  // of the progress word
inline constexpr uint32_t kDepth = 0xfffc;

WarpRecord& record();
bool extra_mode();

void sound(uint32_t id);
void fade_in(uint32_t frames);
void fade_out(uint32_t frames);
bool fading();
void message_open(int32_t message);
bool message_active();
int32_t message_choice();

uint32_t pressed();
uint32_t repeat();

// String n of group 0 of the main bank centred on x with the record's glyph width; nothing
// when the bank lacks it.
void print_string(int32_t n, int32_t y, int32_t colour, int32_t alpha);
void print_string_xy(int32_t n, int32_t y, int32_t colour, int32_t alpha);

// Progress bit first + n of the running stage (n 0-2).
bool progress(const WarpRecord& w, uint32_t n);
void progress_set(WarpRecord& w, uint32_t n);

// The cursor pulse of the list and the level choice: 0x2F-0x80 in steps of 3.
void pulse_step(WarpRecord& w);
// The banner texture's sprites of the list and the level choice.
void bar(int32_t x, int32_t y, bool open);
void cursor(int32_t x, int32_t y, uint32_t colour);

// The area change the controller and the screens end with: warp_leave and the mode-7 request
// towards the record's target area.
void leave_to_target(WarpRecord& w, uint8_t visit_mode);

}  // namespace special
