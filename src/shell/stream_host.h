#pragma once
// The stream player's calls carried to the sound device's stream channels and to frame pacing.
#include "shell/sound_device.h"

// Registers a host over device with the stream player; null removes it. The device stays the
// caller's and must outlive the registration.
void SoundRegisterStreamHost(SoundDeviceInterface* device);
