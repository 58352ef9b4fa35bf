#include "platform/video/movie_sound.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio/device.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace video {
namespace {

constexpr uint32_t kFrameBytes = 4;  // 16-bit stereo
// What the decoding thread may write ahead of the play cursor: one second, less a margin so that
// the writer never reaches the bytes being mixed.
constexpr uint32_t kRingSeconds = 1;

class SoundImpl final : public MovieSound {
 public:
  SoundImpl(AVCodecContext* decoder, SwrContext* swr, std::unique_ptr<audio::Buffer> buffer)
      : decoder_(decoder), swr_(swr), buffer_(std::move(buffer)) {
    frame_ = av_frame_alloc();
    if (buffer_) size_ = buffer_->buffer_bytes();
  }
  ~SoundImpl() override {
    if (buffer_) buffer_->stop();
    av_frame_free(&frame_);
    swr_free(&swr_);
    avcodec_free_context(&decoder_);
  }

  void Decode(const AVPacket* packet, const std::function<bool()>& stopping) override {
    if (!frame_ || avcodec_send_packet(decoder_, packet) < 0) return;
    while (avcodec_receive_frame(decoder_, frame_) >= 0) {
      Convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples, stopping);
      av_frame_unref(frame_);
    }
    if (!packet) {
      Convert(nullptr, 0, stopping);  // what the resampler still holds
      FillSilence();
    }
  }

  void Play(bool playing) override {
    if (!buffer_) return;
    if (playing)
      buffer_->play(0, 0, audio::kPlayLooping);
    else
      buffer_->stop();
  }

  void SetVolume(int32_t volume) override {
    if (buffer_) buffer_->set_volume(volume);
  }

 private:
  void Convert(const uint8_t** in, int count, const std::function<bool()>& stopping) {
    const int room = swr_get_out_samples(swr_, count);
    if (room <= 0) return;
    pcm_.resize(size_t(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(pcm_.data());
    const int made = swr_convert(swr_, &out, room, in, count);
    if (made > 0)
      Write(reinterpret_cast<const uint8_t*>(pcm_.data()), uint32_t(made) * kFrameBytes, stopping);
  }

  // Bytes written and not yet played, after accounting for how far the play cursor has moved.
  void Account() {
    uint32_t play = 0;
    if (audio::failed(buffer_->get_current_position(&play, nullptr))) return;
    const uint32_t moved = (play + size_ - last_play_) % size_;
    last_play_ = play;
    if (moved >= filled_) {
      // Ran dry: the cursor passed what was written; go on from where it plays now.
      filled_ = 0;
      write_ = play;
    } else {
      filled_ -= moved;
    }
  }

  uint32_t Free() const {
    const uint32_t margin = size_ / 8;
    return filled_ + margin >= size_ ? 0 : size_ - margin - filled_;
  }

  void Write(const uint8_t* bytes, uint32_t count, const std::function<bool()>& stopping) {
    if (!buffer_) return;
    while (count > 0) {
      Account();
      const uint32_t n = std::min(count, Free()) / kFrameBytes * kFrameBytes;
      if (n == 0) {
        if (stopping()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      Put(bytes, n);
      bytes += n;
      count -= n;
    }
  }

  // The free part of the buffer turns to silence, so that the end of the sound is not followed
  // by what played a lap before.
  void FillSilence() {
    if (!buffer_) return;
    Account();
    const uint32_t n = Free() / kFrameBytes * kFrameBytes;
    if (n == 0) return;
    std::vector<uint8_t> zeros(n, 0);
    Put(zeros.data(), n);
  }

  void Put(const uint8_t* bytes, uint32_t n) {
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    if (audio::failed(buffer_->lock(write_, n, &p1, &b1, &p2, &b2, 0))) return;
    std::memcpy(p1, bytes, b1);
    if (p2) std::memcpy(p2, bytes + b1, b2);
    buffer_->unlock(p1, b1, p2, b2);
    write_ = (write_ + n) % size_;
    filled_ += n;
  }

  AVCodecContext* decoder_;
  SwrContext* swr_;
  std::unique_ptr<audio::Buffer> buffer_;
  AVFrame* frame_ = nullptr;
  std::vector<int16_t> pcm_;
  uint32_t size_ = 0, write_ = 0, filled_ = 0, last_play_ = 0;
};

}  // namespace

std::unique_ptr<MovieSound> MovieSound::Create(AVCodecContext* decoder, audio::Device* device,
                                               int32_t volume) {
  // A rate past any real recording's is a damaged header: the resampler would spend seconds
  // (or all memory) building filters for the ratio. The movie plays without its sound.
  constexpr int kMaxSourceRate = 384'000;
  if (decoder->sample_rate > kMaxSourceRate) {
    avcodec_free_context(&decoder);
    return nullptr;
  }
  const uint32_t rate = device ? device->output_rate() : 44'100;
  AVChannelLayout in_layout{};
  if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in_layout, decoder->ch_layout.nb_channels);
  else
    av_channel_layout_copy(&in_layout, &decoder->ch_layout);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* swr = nullptr;
  const int made = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, int(rate), &in_layout,
                                       decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in_layout);
  if (made < 0 || swr_init(swr) < 0) {
    swr_free(&swr);
    avcodec_free_context(&decoder);
    return nullptr;
  }
  std::unique_ptr<audio::Buffer> buffer;
  if (device) {
    audio::WaveFormat format;
    format.channels = 2;
    format.samples_per_sec = rate;
    format.bits_per_sample = 16;
    format.block_align = kFrameBytes;
    format.avg_bytes_per_sec = rate * kFrameBytes;
    audio::BufferDesc desc;
    desc.flags = audio::caps::kCtrlVolume | audio::caps::kGetCurrentPosition2;
    desc.buffer_bytes = rate * kFrameBytes * kRingSeconds;
    desc.format = &format;
    if (audio::failed(device->create_sound_buffer(desc, &buffer))) buffer.reset();
    if (buffer) buffer->set_volume(volume);
  }
  return std::make_unique<SoundImpl>(decoder, swr, std::move(buffer));
}

}  // namespace video
