// The game's settings: the one options record, their defaults and the apply that turns them
// into the state of the text, sound, input and display modules.
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/menu/options_menu.h"
#include "game/menu/text_system.h"
#include "game/menu/title_link.h"
#include "game/sound/sound_manager.h"
#include "game/sound/stream_channel.h"

OptionsRecord g_OptionsRecord;
// A second name for the same storage, not a copy: a write through either is seen by the other at
// once.
uint32_t& g_OptionsMenuFlags = g_OptionsRecord.settings.option_flags;

namespace {

constexpr const char* kModule = "options";
constexpr int kLineSavedOutOfRange = 40;

constexpr uint32_t kFlagSwitchA = 0x10;       // of the system flag word
constexpr uint32_t kFlagOutputMode3 = 0x800;  // of the system flag word
constexpr uint32_t kFlagNoVibration = 0x200000;
constexpr uint32_t kLargestTextureMemory = 0x12800000;
// Indexed by the sound output mode, so it needs one entry for each mode. Modes 0, 2 and 3 share
// stream mode 0; mode 3 is told apart by a system flag in options_apply.
constexpr uint8_t kStreamOutputModes[kOutputModes] = {0, 1, 0, 0};

constexpr OptionsApplyCalls kModuleCalls = {moji_set_quiet,         bgm_mute_all,
                                            bgm_volume_restore,     snd_set_output_mode,
                                            stream_set_output_mode, se_set_listener};
const OptionsApplyCalls* g_calls = &kModuleCalls;

// The flag goes into the live system flag word and into the word the menu restores on closing.
void system_flag(OptionsRecord* r, uint32_t bit, bool on) {
  // With the live word alone changed, the new setting would be lost as soon as the menu's last
  // state copies saved_system_flags back.
  if (on) {
    state_word_0() |= bit;
    r->saved_system_flags |= bit;
  } else {
    state_word_0() &= ~bit;
    r->saved_system_flags &= ~bit;
  }
}

// Does nothing unless the link can supply the entry's size. The entry comes from
// options_resolution_in_use, so light mode and an entry not on offer are already settled here.
void apply_resolution(const OptionSettings& s) {
  const TitleLink& link = title_link();
  int32_t w = 0, h = 0;
  if (!link.resolution_entry || !link.resolution_entry(options_resolution_in_use(s), &w, &h))
    return;
  // Stays 0 x 0 when the link cannot tell the current size, so a real size then counts as a
  // change.
  int32_t old_w = 0, old_h = 0;
  if (link.full_screen_size) link.full_screen_size(&old_w, &old_h);
  if (link.set_full_screen_size) link.set_full_screen_size(w, h);
  // Told after the new size is stored, and only when it differs: applying 800 x 600 over 800 x 600
  // sets the size again but reports no change.
  if ((w != old_w || h != old_h) && link.resolution_changed) link.resolution_changed();
}

}  // namespace

// Keeps the pointer and copies nothing, so the caller's struct must outlive its use here.
void options_apply_calls_set(const OptionsApplyCalls* calls) {
  g_calls = calls ? calls : &kModuleCalls;
}

OptionSettings* options_settings_ptr() { return &g_OptionsRecord.settings; }

bool options_european() {
  const uint8_t code = g_System.language_code;
  return code >= 3 && code <= 7;
}

// Both questions must have an answer: a link that lacks either function means the largest size is
// not offered.
bool options_largest_offered() {
  const TitleLink& link = title_link();
  return link.texture_memory && link.large_textures &&
         link.texture_memory() >= kLargestTextureMemory && link.large_textures();
}

// Leaves the stored setting alone and only works out what to use. With light mode off, a stored 9
// gives 2, and a stored 6 gives 5 on a device that is not offered it; the 6 stays stored and takes
// effect where it is offered.
uint32_t options_resolution_in_use(const OptionSettings& s) {
  if (s.light_mode == kLightModeOn) return 0;
  uint32_t index = s.resolution_index;
  if (index > kResolutionLargest) index = kResolutionDefault;
  if (index == kResolutionLargest && !options_largest_offered()) index = kResolutionLargest - 1;
  return index;
}

// Changes the record and the display offset only; sound, text and resolution follow at the next
// options_apply. The default flags are "off" bits, so clearing them turns subtitles, vibration,
// music and effects on. The European switches are reset only when the menu came from the title.
void options_menu_reset(OptionsRecord* r) {
  OptionSettings& s = r->settings;
  s.option_flags &= ~kOptDefaultBits;
  s.sound_output_mode = 0;
  s.light_mode = kLightModeOff;
  s.resolution_index = kResolutionDefault;
  if (options_european() && r->from_title) s.option_flags &= ~kOptEuropeanBits;
  sys_set_display_offset_b(1, 2);
}

// Can be called again at any time, since each module is set from the record and not toggled. The
// transient bit is cleared before the flags are copied to f, so it does not outlast an apply.
void options_apply(OptionsRecord* r) {
  OptionSettings& s = r->settings;
  s.option_flags &= ~kOptTransient;
  const uint32_t f = s.option_flags;
  const OptionsApplyCalls& c = *g_calls;
  c.set_quiet((f & kOptSubtitlesOff) ? 1 : 0);
  system_flag(r, kFlagNoVibration, f & kOptVibrationOff);
  SoundManager& m = sound_manager();
  if (f & kOptMusicOff) {
    m.music_option = 0;
    c.music_mute();
  } else {
    m.music_option = 1;
    c.music_restore();
  }
  m.effects_option = (f & kOptEffectsOff) ? 0 : 1;
  // An output mode out of range is taken as 0 here, which keeps the stream table's index within
  // its four entries.
  const uint8_t mode = s.sound_output_mode < kOutputModes ? s.sound_output_mode : 0;
  c.output_mode(mode);
  c.stream_output_mode(kStreamOutputModes[mode]);
  system_flag(r, kFlagOutputMode3, mode == 3);
  // Joins two values in one code: from the title (128) with the player listener on gives 129, from
  // the pause menu 1. The menu must therefore clear from_title only after this call.
  c.listener(r->from_title | ((f & kOptPlayerListener) ? 1 : 0));
  apply_resolution(s);
  // Switches B and C are read where they act (the hit-effect families).
  if (options_european()) system_flag(r, kFlagSwitchA, f & kOptSwitchA);
}

void options_apply_saved(OptionsRecord* r, const OptionSettings* saved) {
  OptionSettings& s = r->settings;
  s.option_flags = saved->option_flags;
  // Bytes out of range would index past the resolution and stream tables: that field takes its
  // default.
  bool bad = false;
  // Each field is checked by itself, so one bad byte does not cost the others: an output mode of 7
  // becomes 0 while a resolution of 3 saved beside it is kept.
  s.sound_output_mode = saved->sound_output_mode;
  if (s.sound_output_mode >= kOutputModes) s.sound_output_mode = 0, bad = true;
  s.light_mode = saved->light_mode;
  if (s.light_mode > kLightModeOff) s.light_mode = kLightModeOff, bad = true;
  s.resolution_index = saved->resolution_index;
  if (s.resolution_index > kResolutionLargest) s.resolution_index = kResolutionDefault, bad = true;
  if (bad) DbgReportOnce(kModule, kLineSavedOutOfRange);
  options_apply(r);
}

// A null pointer leaves the record untouched and applies nothing.
void options_apply_saved(const OptionSettings* saved) {
  if (saved) options_apply_saved(&g_OptionsRecord, saved);
}
