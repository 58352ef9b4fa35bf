#pragma once
// The send's shared steps: writing a voice command for a started or updated voice.
#include <cstdint>

#include "game/sound/sound_manager.h"

// Re-aims the voices that play the request's (id, param), from the highest down.
void se_voice_update(SoundManager& m, const SeRequest& request);
// Starts voice v as voice index of the entry: record, key mask and voice command.
void se_voice_start(SoundManager& m, SeRequest& request, const uint8_t* entry, uint32_t v,
                    uint32_t index, uint8_t priority);
void se_random_pitch(const uint8_t* entry, int8_t* coarse, int8_t* fine);
// Distance from the listener to a point.
float se_listener_distance(const Vec4& point);
const SoundWorldLink& se_world_link();
