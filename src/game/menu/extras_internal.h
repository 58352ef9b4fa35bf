#pragma once
// What the extras screen, its menu and the extra-mode screens share: the title's fade, the pad
// words, the full-screen pictures of the extras file and the choice pictures.
#include <cstdint>

struct TitleRecord;

namespace extras {

inline constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kUp = 0x4, kDown = 0x8, kLeft = 0x10,
                          kRight = 0x20;
inline constexpr uint32_t kSoundMove = 0x7080f, kSoundDecide = 0x207080f, kSoundBack = 0x107080f,
                          kSoundUnlock = 0x600030f;
inline constexpr uint32_t kFadeFrames = 18;
inline constexpr uint32_t kChoiceSet = 0x2000c;  // VRAM area 1: the choice pictures
inline constexpr uint32_t kChoiceOn = 0x80808080, kChoiceOff = 0x80404040;
inline constexpr uint32_t kChoiceDepth = 0xfffb;

bool fading();
void fade_in(uint32_t frames);
void fade_out(uint32_t frames);
uint32_t pressed();
uint32_t repeat();

// Chunk k of the extras file as the 512 x 448 background; a chunk this load did not bring
// shows none.
void show_chunk(TitleRecord* t, int32_t k);
// The choice pictures' set looked up again.
void find_choice_set(TitleRecord* t);
// A 200 x 32 alpha-tested choice picture of the choice set.
void choice_sprite(const TitleRecord* t, int32_t x, int32_t y, int32_t u, int32_t v,
                   uint32_t colour, uint32_t depth = kChoiceDepth);
// The cursor moved within 0..last by up and down (with its sound); true when it moved.
bool choice_move(uint8_t* choice, int32_t last);

// The mode screens' shared states: 3 ends back to the menu and 4 starts the mode, each once the
// fade has ended.
inline constexpr uint8_t kStateBack = 3, kStateStart = 4;
bool confirm_or_cancel();
// States 3 and 4: 0 while the fade runs, then 1 or 2.
int32_t screen_end(const TitleRecord* t);
// Once the fade has ended, confirm or cancel: the decide sound, a fade out and the next state;
// true when it was pressed.
bool press_on(TitleRecord* t, uint8_t next);

}  // namespace extras
