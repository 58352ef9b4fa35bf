#pragma once
// What every routine of family 12 shares: the random draws, the categories, instance creation,
// frame lists, alpha and the area colour slots.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx12 {

inline constexpr uint8_t kFamily = 12;
inline constexpr const char* kModule = "fx12";
// Report sites.
inline constexpr int kLineJoint = 1;      // a joint index at or past the model's joints
inline constexpr int kLineFrameList = 2;  // a frame list or record the effect data lacks

// Banks of the family's effect data.
inline constexpr uint8_t kBankPlain = 0;
inline constexpr uint8_t kBankSmoke = 2;
inline constexpr uint8_t kBankWater = 6;

inline constexpr uint32_t kCategory = 0x4000;
inline constexpr uint32_t kCategoryEvent = 0x2;
inline constexpr uint32_t kSplashSound = 0x0C06080F;
inline constexpr float kNoWater = -65536.0f;

// R: a fresh step of the first in-place random word, shifted right by 8.
uint32_t rand_r();
// F: the fraction table at the low six bits of a fresh R.
float rand_f();

// State word A says an event runs.
bool event_mode();
// The category of point bursts, impacts and the joint emitters: 0x4000, 0x4002 in event mode.
uint32_t plain_category();
// The category of hit trackers by their owner's class; 2 in event mode.
uint32_t tracker_category(uint8_t owner_class);

// Kind `kind` of family 12 from entry 0 of `bank`.
EffectInstance* create(uint8_t kind, uint8_t bank, uint32_t category);
inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline bool killed(const EffectInstance* e) { return e->flags & kEffectKillAfter; }

// The frame cursor on record `record` of frame list `list` of the instance's data, with that
// record's frames; a list or record the data lacks leaves the cursor where it is (one report).
void frame_list(EffectInstance* e, uint32_t list, uint32_t record = 0);

inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
// Area colour word n (0-3); its alpha byte is the largest alpha of the particles it colours.
uint32_t slot_colour(uint32_t n);
inline uint8_t slot_alpha(uint32_t n) { return uint8_t(slot_colour(n) >> 24); }

// Water surfaces among the material codes.
inline bool water_material(uint8_t m) { return m == 7 || m == 8 || m == 25 || m == 26; }
// The length of the (x, z) difference.
float horizontal_distance(const Vec4& a, const Vec4& b);

// Scales x, y and z.
inline void scale3(Vec4& v, float s) {
  v.x *= s;
  v.y *= s;
  v.z *= s;
}

// Alpha falls by `step` while above it (with `or_equal`, while at least it); else an alpha of 0
// kills the instance (false) and any other loses 1.
bool fade_alpha(EffectInstance* e, uint8_t step, bool or_equal);
// Droplets and drops: state 0 counts the counter (byte 0) down and then turns to state 1, which
// fades by `step` (or_equal); false when killed.
bool wait_then_fade(EffectInstance* e, uint8_t step);

// Velocity of the axes whose velocity and acceleration have the same sign loses factor x the
// acceleration; `y` says whether the y axis is damped too.
void damp(EffectInstance* e, float factor, bool y);

}  // namespace fx12
