#pragma once
// Screen overlays: the effect manager's eight screen-layer rectangles, prepared as numbered
// presets (0-11) by area scripts and character set-ups, requested per frame through the overlay
// mask and handed to the scroll-layer list after the draw pass; and the screen capture that
// effect routines request through the condition bits.
#include <cstdint>

#include "game/effect/uv_rect.h"

inline constexpr uint32_t kOverlayLayers = 8;
inline constexpr uint32_t kOverlayPresets = 12;

// Condition bits that request a capture this frame: into the first list's farthest bucket, and
// into bucket 0 of the second list.
inline constexpr uint32_t kCondCaptureFirst = 0x1, kCondCaptureSecond = 0x2;

// The eight layer rectangles, in console memory (the scroll-layer list links them).
UvRect* effect_overlay_layers();

// Sets preset 0-11's layers up with the texture of its key; nothing for a key that is not
// registered or a preset above 11.
void effect_overlay_setup(uint32_t preset);
// The presets of a character by its class, kind and variant bytes.
void effect_overlay_for_character(int32_t object_class, int32_t kind, int32_t variant);
// Once a frame after the draw pass: the requested capture packets, then the requested layers.
void effect_overlay_draw();
// Hands the requested presets' layers to the scroll-layer list; each layer at most once, with
// the texture of the highest requested preset that uses it.
void effect_overlay_update();
