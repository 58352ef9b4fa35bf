#pragma once
// The sound path of a movie graph: the file's audio decoded, resampled to the mixer's rate as
// 16-bit stereo and written ahead into a looping buffer of the audio device, as a DirectShow
// audio renderer streams into a DirectSound buffer. Internal to the video layer.
#include <cstdint>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVPacket;

namespace audio {
class Device;
}

namespace video {

class MovieSound {
 public:
  // Takes the opened decoder. Null when the sound cannot be resampled or the buffer not made;
  // without a device the sound is decoded and dropped.
  static std::unique_ptr<MovieSound> Create(AVCodecContext* decoder, audio::Device* device,
                                            int32_t volume);
  virtual ~MovieSound() = default;

  // On the decoding thread: one packet of the sound stream, null at the end of the file (the
  // rest of the buffer turns to silence). Waits while the buffer is full, until stopping().
  virtual void Decode(const AVPacket* packet, const std::function<bool()>& stopping) = 0;
  // On the caller's thread.
  virtual void Play(bool playing) = 0;
  virtual void SetVolume(int32_t volume) = 0;
};

}  // namespace video
