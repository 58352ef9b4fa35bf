/*
 * Forwards the stream player's calls to one sound device through a single static host, dropping
 * the HRESULTs, so the player never learns that an open or restart failed. The frame clock reset
 * goes to frame pacing instead.
 */
#include "shell/stream_host.h"

#include "sdk/stream_player.h"
#include "shell/frame_pacing.h"

namespace {

class DeviceStreamHost final : public AdxtStreamHost {
 public:
  SoundDeviceInterface* device = nullptr;

  void StreamOpen(uint32_t channel, const char* path, bool loop, float fraction) override {
    device->SoundOpenStream(channel, path, loop, fraction);
  }
  void StreamRestart(uint32_t channel) override { device->SoundRestartStream(channel, 0); }
  void StreamStop(uint32_t channel) override { device->SoundStopStream(channel); }
  void StreamPause(uint32_t channel) override { device->SoundPauseStream(channel); }
  void StreamResume(uint32_t channel) override { device->SoundResumeStream(channel); }
  void StreamSetVolume(uint32_t channel, int32_t tenths_db) override {
    device->SoundSetStreamVolume(channel, tenths_db);
  }
  void ResetFrameClock() override { AppResetFrameClock(); }
};

DeviceStreamHost g_host;

}  // namespace

void SoundRegisterStreamHost(SoundDeviceInterface* device) {
  g_host.device = device;
  // The forwarding methods do not test device, so a null one unregisters the host.
  AdxtSetStreamHost(device ? &g_host : nullptr);
}
