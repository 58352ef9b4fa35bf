// The screen of extra mode 5: three options with their previews, or back; after a run its grade
// picture, sound and the result value in big digits.
#include "class/c_draw2d.h"
#include "class/c_vram.h"
#include "game/menu/extras_internal.h"
#include "game/menu/extras_link.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/title_task.h"

namespace {

using namespace extras;

constexpr uint32_t kPreviewSet = 0x211, kDigitSet = 0x10211;  // VRAM area 1
constexpr uint8_t kFull = 128;

enum State : uint8_t {
  kShow,
  kChoose,
  kBack = kStateBack,
  kStart,
  kToPicture,
  kPicture,
  kGrade,
  kResult
};
static_assert(kStart == kStateStart);

// The grade sound of a result value; 0 below 30.
uint32_t grade_sound(uint8_t value) {
  static constexpr struct {
    uint8_t at_least;
    uint32_t sound;
  } kGrades[] = {{150, 0x1a06080f}, {125, 0x1b06080f}, {100, 0x1c06080f},
                 {75, 0x1d06080f},  {50, 0x1e06080f},  {30, 0x1f06080f}};
  // The table runs from high to low and the first match wins, so 130 fails 150 and takes the sound
  // of 125. A new grade must keep this order.
  for (const auto& g : kGrades)
    if (value >= g.at_least) return g.sound;
  return 0;
}

void show(TitleRecord* t) {
  fade_in(kFadeFrames);
  t->screen_alpha = kFull;
  const uint8_t m = t->screen_mode;
  // Classes 1 to 4 show chunk 13, 5 and 6 chunk 14, 7 to 9 chunk 15. Class 0 and those above 9
  // give 0, which here means no result: the choices open instead.
  const int32_t chunk = m >= 1 && m <= 4 ? 13 : m >= 5 && m <= 6 ? 14 : m >= 7 && m <= 9 ? 15 : 0;
  if (chunk != 0) {
    // draw_choices is called while this is non-zero, so 0 hides the choices behind the grade
    // picture.
    t->screen_alpha = 0;
    show_chunk(t, chunk);
    t->screen_step = 0;
    t->screen_state = kGrade;
  } else {
    show_chunk(t, 11);
    t->screen_state = kChoose;
  }
}

void choose(TitleRecord* t) {
  if (fading()) return;
  const uint32_t p = pressed();
  // Choices 0 to 2 are the options and 3 is back, which falls through to the cancel branch.
  if ((p & kConfirm) && t->screen_choice < 3) {
    fade_out(kFadeFrames);
    sound(kSoundDecide);
    // The option goes into both the settings and the extra-mode bytes; they must agree when the
    // run starts.
    g_Settings.special_mode = t->screen_choice;
    g_ExtraModeBytes.mode_option = t->screen_choice;
    t->screen_state = kToPicture;
  } else if (p & (kConfirm | kCancel)) {
    fade_out(kFadeFrames);
    sound(kSoundBack);
    t->screen_state = kBack;
  } else {
    choice_move(&t->screen_choice, 3);
  }
}

// Three digits are drawn, leading zeros included: 7 shows as 007, and a byte's limit of 255 always
// fits. The digit picture has four cells to a row, 50 by 85 apart, so 7 lies in column 3 of row 1,
// at u = 151 and v = 85.
void draw_digits(const TitleRecord* t, uint8_t value) {
  static constexpr int32_t kX[3] = {293, 343, 394};
  const int32_t digits[3] = {value / 100, value / 10 % 10, value % 10};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t d = digits[i];
    draw2d_sprite_alpha_test(kX[i], 104, kChoiceDepth, 49, 84, kChoiceOn, t->screen_set_a, 0, 0,
                             1 + 50 * (d % 4), 85 * (d / 4), 0);
  }
}

void draw_choices(const TitleRecord* t) {
  static constexpr int32_t kSourceV[4] = {160, 192, 224, 64};
  for (int32_t i = 0; i < 4; ++i)
    choice_sprite(t, 48, 240 + 32 * i, 0, kSourceV[i],
                  t->screen_choice == i ? kChoiceOn : kChoiceOff);
  // Back has no preview. The others lie 170 lines apart, so option 2 starts at v = 340.
  if (t->screen_choice < 3)
    draw2d_sprite(264, 186, 0xfffa, 220, 168, kChoiceOn, t->screen_set_b, 0, 0, 0,
                  170 * t->screen_choice, 0);
}

}  // namespace

void extras_kind5_prepare(TitleRecord* t, int32_t after_run) {
  t->screen_state = t->screen_step = t->screen_choice = 0;
  t->screen_set_b = vram_find_texture(1, kPreviewSet);
  t->screen_set_a = vram_find_texture(1, kDigitSet);
  t->screen_mode = 0;
  // The class is taken only after a run that left a result; otherwise 0 leads show to the choices.
  if (after_run && g_ExtraModeBytes.result_present) t->screen_mode = g_ExtraModeBytes.result_class;
}

int32_t extras_kind5_screen(TitleRecord* t) {
  int32_t result = 0;
  switch (t->screen_state) {
    case kShow:
      show(t);
      break;
    case kChoose:
      choose(t);
      break;
    case kBack:
    case kStart:
      result = screen_end(t);
      break;
    case kToPicture:
      if (fading()) break;
      // The choices are kept until the fade out has ended, then go together with their picture.
      t->screen_alpha = 0;
      fade_in(kFadeFrames);
      show_chunk(t, 12);
      t->screen_state = kPicture;
      // press_on runs in the same call, but the fade in just begun normally makes it refuse the
      // press.
      [[fallthrough]];
    case kPicture:
      press_on(t, kStart);
      break;
    case kGrade:
      if (fading()) break;
      // The sound waits for the picture to be fully faded in, and leaving kGrade here makes it
      // play once. Below 30 there is no sound.
      t->screen_state = kResult;
      if (const uint32_t s = grade_sound(g_ExtraModeBytes.result_value)) sound(s);
      break;
    case kResult:
      // No fade test is needed: kGrade has already waited for the fade in to end.
      if (confirm_or_cancel()) {
        sound(kSoundDecide);
        fade_out(kFadeFrames);
        t->screen_state = kShow;
        t->screen_mode = 0;
      }
      // The digits need their texture set, so they are left out when the lookup gave 0.
      if (t->screen_set_a) draw_digits(t, g_ExtraModeBytes.result_value);
      break;
    default:
      t->screen_state = kShow;  // no such state: the screen starts over
      break;
  }
  if (t->screen_alpha != 0) draw_choices(t);
  return result;
}
