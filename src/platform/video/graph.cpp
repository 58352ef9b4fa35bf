/*
 * Plays an AVI file by decoding it on one worker thread that passes pictures to the caller's
 * renderer and sound to a MovieSound. The calls build on each other: the renderer and the source
 * are added first, Render then opens the decoders and agrees on the picture format, and Run starts
 * the worker. The worker reads packets in file order and holds each picture until it is due. Stop
 * wakes and joins it, keeping the position so that a later Run goes on from there. The run state,
 * the clock and the event queue are shared between the threads under one mutex.
 */
#include "platform/video/graph.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/video/movie_sound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace video {
namespace {

using Clock = std::chrono::steady_clock;
constexpr AVRational k100ns{1, 10'000'000};

// The FFmpeg free functions used by these closers take the address of a pointer in order to null
// it; here that is the closer's own copy.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;

// Gives null when the codec is unknown or will not open; the CodecPtr frees a half-made context on
// those paths.
CodecPtr OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  CodecPtr c(avcodec_alloc_context3(codec));
  if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0) return nullptr;
  // No threads of the codec's own: decoding stays on the thread that calls it.
  c->thread_count = 1;
  if (avcodec_open2(c.get(), codec, nullptr) < 0) return nullptr;
  return c;
}

// Owns the open demuxer as well as the pin. Render recognises the pin by its address, so a Pin of
// the same name made elsewhere is refused.
class AviSource final : public SourceFilter {
 public:
  AviSource(FormatPtr format) : format_(std::move(format)), output_("Output") {}
  HResult FindPin(const std::string& name, Pin** out) override {
    if (!out) return kPointer;
    *out = name == output_.name() ? &output_ : nullptr;
    return *out ? kOk : kNotFound;
  }
  AVFormatContext* format() const { return format_.get(); }
  Pin* output() { return &output_; }

 private:
  FormatPtr format_;
  Pin output_;
};

}  // namespace

class GraphImpl final : public Graph {
 public:
  explicit GraphImpl(audio::Device* mixer) : mixer_(mixer) {}
  ~GraphImpl() override {
    // The worker must be joined before the scaler and the other members it uses go away;
    // destroying a thread that is still joinable would also end the program.
    Stop();
    if (sws_) sws_freeContext(sws_);
  }

  HResult AddRenderer(VideoRenderer* renderer, const std::string& name) override {
    if (!renderer) return kPointer;
    if (renderer_) return kDuplicateName;  // one video path per graph
    renderer_ = renderer;
    renderer_name_ = name;
    return kOk;
  }

  HResult AddSourceFilter(const std::filesystem::path& path, const std::string& name,
                          SourceFilter** out) override {
    if (!out) return kPointer;
    *out = nullptr;
    if (source_) return kDuplicateName;
    std::error_code ec;
    // Checked ahead of opening so that a missing path, or a folder, is told apart from a file that
    // is not an AVI.
    if (!std::filesystem::is_regular_file(path, ec)) return kFileNotFound;
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi) return kUnknownFileType;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), avi, nullptr) < 0) return kUnknownFileType;
    // Owned only once opening has succeeded: on failure FFmpeg has already freed the context.
    FormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return kUnknownFileType;
    // Set only after every check has passed, so a failed call leaves the graph free to take
    // another file.
    source_ = std::make_unique<AviSource>(std::move(format));
    source_name_ = name;
    *out = source_.get();
    return kOk;
  }

  HResult Render(Pin* pin) override {
    if (!pin) return kPointer;
    if (!source_ || pin != source_->output()) return kNotConnected;
    if (video_decoder_ || sound_) return kOk;  // already rendered
    AVFormatContext* f = source_->format();
    bool left_out = false;
    // A negative index means that the file has no such stream, which does not count as left out.
    const int v = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0 && renderer_) {
      const HResult r = ConnectVideo(f->streams[v]);
      // A refused picture ends the call before the sound is tried.
      if (failed(r)) return r;
      video_index_ = v;
    } else if (v >= 0) {
      left_out = true;
    }
    const int a = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (a >= 0) {
      auto decoder = OpenDecoder(f->streams[a]);
      // Create takes the decoder over and frees it itself on failure, hence release(). The volume
      // goes along so that one set before Render still applies.
      if (decoder) sound_ = MovieSound::Create(decoder.release(), mixer_, volume_);
      if (sound_)
        audio_index_ = a;
      else
        left_out = true;
    }
    // Tested before left_out: a file with only video and no renderer gives kCannotRender, while
    // one that also has playable sound gives kPartialRender.
    if (video_index_ < 0 && audio_index_ < 0) return kCannotRender;
    return left_out ? kPartialRender : kOk;
  }

  HResult Run() override {
    std::unique_lock lock(mutex_);
    if (state_ == FilterState::Running) return kOk;
    if (!source_) {
      state_ = FilterState::Running;  // an empty graph runs and does nothing
      return kOk;
    }
    if (worker_.joinable()) worker_.join();  // a worker that reached the end of the file
    stop_ = false;
    // The start is moved back by what was already played. Resuming at 2 s puts run_start_ 2 s in
    // the past, so a picture stamped 2.5 s is due half a second from now.
    run_start_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(position_);
    state_ = FilterState::Running;
    // at_end_ stays set once the file has been read through, so a later Run starts no worker.
    if (!at_end_) worker_ = std::thread([this] { Stream(); });
    if (sound_) sound_->Play(true);
    return kOk;
  }

  // Must not be called from the renderer's DoRenderSample: that runs on the worker, which would
  // then be joining itself.
  HResult Stop() override {
    std::unique_lock lock(mutex_);
    stop_ = true;
    // Cuts short a worker that is waiting for a picture's time.
    cv_.notify_all();
    std::thread worker = std::move(worker_);
    // The worker takes mutex_ to see stop_, so joining with the lock held would deadlock.
    lock.unlock();
    if (worker.joinable()) worker.join();
    lock.lock();
    if (sound_) sound_->Play(false);
    state_ = FilterState::Stopped;
    return kOk;
  }

  HResult GetState(int32_t, FilterState* out) override {
    if (!out) return kPointer;
    std::lock_guard lock(mutex_);
    *out = state_;  // every change completes inside Run and Stop
    return kOk;
  }

  HResult GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2, int32_t timeout_ms) override {
    if (!code || !param1 || !param2) return kPointer;
    std::unique_lock lock(mutex_);
    // A timeout of zero or less only polls. The predicate keeps the wait going when Stop signals
    // the same cv_ without an event.
    if (events_.empty() && timeout_ms > 0)
      cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !events_.empty(); });
    if (events_.empty()) return kAbort;
    *code = events_.front();
    *param1 = *param2 = 0;
    events_.pop_front();
    return kOk;
  }
  // GetEvent hands out zero for both parameters, so there is nothing to release.
  HResult FreeEventParams(int32_t, intptr_t, intptr_t) override { return kOk; }

  HResult put_Volume(int32_t volume) override {
    if (volume > 0 || volume < -10'000) return kInvalidArg;
    std::lock_guard lock(mutex_);
    volume_ = volume;
    if (sound_) sound_->SetVolume(volume);
    return kOk;
  }
  HResult get_Volume(int32_t* out) override {
    if (!out) return kPointer;
    std::lock_guard lock(mutex_);
    *out = volume_;
    return kOk;
  }

  HResult SetSyncSource(bool use_clock) override {
    std::lock_guard lock(mutex_);
    // Read anew for each picture; one that is already waiting for its time keeps waiting.
    use_clock_ = use_clock;
    return kOk;
  }

 private:
  HResult ConnectVideo(const AVStream* stream) {
    auto decoder = OpenDecoder(stream);
    // The size is needed now, before any picture is decoded, because the renderer is offered a
    // fixed format.
    if (!decoder || decoder->width <= 0 || decoder->height <= 0) return kCannotRender;
    MediaType type;
    type.major = MajorType::Video;
    type.subtype = Subtype::Rgb32;
    type.format_type = FormatType::VideoInfo;
    type.video.width = decoder->width;
    type.video.height = decoder->height;  // positive: bottom-up rows
    type.video.bit_count = 32;
    const AVRational rate =
        av_guess_frame_rate(source_->format(), const_cast<AVStream*>(stream), nullptr);
    // At 25 frames a second this gives 10,000,000 * 1 / 25 = 400,000 units. An unknown rate leaves
    // 0.
    if (rate.num > 0 && rate.den > 0)
      type.video.avg_time_per_frame = av_rescale(10'000'000, rate.den, rate.num);
    // Compared with kOk and not tested with failed(), since kFalse is a refusal too but is not
    // negative.
    if (renderer_->CheckMediaType(&type) != kOk) return kCannotConnect;
    const HResult r = renderer_->SetMediaType(&type);
    if (failed(r)) return r;
    width_ = decoder->width;
    height_ = decoder->height;
    // Four bytes a pixel and no padding: 320 x 240 has rows of 1,280 bytes and a buffer of
    // 307,200.
    pitch_ = width_ * 4;
    frame_bytes_.assign(size_t(pitch_) * height_, 0);
    frame_duration_ = type.video.avg_time_per_frame;
    time_base_ = stream->time_base;
    // Subtracted from each timestamp, so that a stream starting late still begins at time 0.
    start_pts_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    video_decoder_ = std::move(decoder);
    return kOk;
  }

  // The decoding thread: reads the file, hands each picture to the renderer when its time has
  // come, feeds the sound, and posts the completion event after the last frame.
  void Stream() {
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    if (!packet || !frame) return;
    AVFormatContext* f = source_->format();
    while (!Stopping()) {
      const int read = av_read_frame(f, packet.get());
      // A read error ends the loop just as the end of the file does, and what was decoded so far
      // still plays out.
      if (read < 0) break;
      if (packet->stream_index == video_index_) {
        // A packet the decoder refuses is skipped and playing goes on.
        if (avcodec_send_packet(video_decoder_.get(), packet.get()) >= 0) DrainVideo(frame.get());
      } else if (packet->stream_index == audio_index_ && sound_) {
        // Decode blocks while the sound buffer is full; the callback lets it give up when Stop is
        // called.
        sound_->Decode(packet.get(), [this] { return Stopping(); });
      }
      av_packet_unref(packet.get());
    }
    if (Stopping()) return;
    // A null packet makes the decoder give out the pictures it was still holding back.
    if (video_decoder_ && avcodec_send_packet(video_decoder_.get(), nullptr) >= 0)
      DrainVideo(frame.get());
    if (sound_) sound_->Decode(nullptr, [this] { return Stopping(); });
    std::lock_guard lock(mutex_);
    // Looked at again under the lock that posts the event, as Stop may have come since the last
    // check; a stopped graph must not report completion.
    if (stop_) return;
    at_end_ = true;
    events_.push_back(kEventComplete);
    cv_.notify_all();
  }

  void DrainVideo(AVFrame* frame) {
    // One packet may yield no picture or several.
    while (avcodec_receive_frame(video_decoder_.get(), frame) >= 0) {
      int64_t pts = frame->best_effort_timestamp;
      // Without a timestamp the time is counted: after 10 delivered pictures of 400,000 units the
      // next starts at 4,000,000, or 0.4 s. With a time base of 1/25, a pts 50 past the start
      // gives 20,000,000, or 2 s.
      const int64_t start = pts == AV_NOPTS_VALUE
                                ? frames_delivered_ * frame_duration_
                                : av_rescale_q(pts - start_pts_, time_base_, k100ns);
      if (WaitUntil(start)) Deliver(frame, start);
      av_frame_unref(frame);
      if (Stopping()) return;
    }
  }

  // False when the graph stopped while waiting.
  bool WaitUntil(int64_t start_100ns) {
    std::unique_lock lock(mutex_);
    // Recorded even when no clock is used, because Run works out its start from it.
    position_ = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>(start_100ns);
    if (!use_clock_) return !stop_;
    const auto due = run_start_ + std::chrono::duration_cast<Clock::duration>(position_);
    // A picture that is already late returns at once and is still delivered; none is dropped to
    // catch up.
    cv_.wait_until(lock, due, [&] { return stop_; });
    return !stop_;
  }

  void Deliver(const AVFrame* frame, int64_t start) {
    if (frame->width != width_ || frame->height != height_) return;  // the size is fixed at connect
    // The context is reused while the source format stays the same. Both sizes are equal, so only
    // the pixel format changes and point sampling loses nothing.
    sws_ = sws_getCachedContext(sws_, frame->width, frame->height, AVPixelFormat(frame->format),
                                width_, height_, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                nullptr);
    if (!sws_) return;
    // Bottom-up rows, as a DirectShow RGB32 sample has them: start at the last row and step
    // backwards.
    uint8_t* dst[4] = {frame_bytes_.data() + size_t(height_ - 1) * pitch_, nullptr, nullptr,
                       nullptr};
    int dst_stride[4] = {-pitch_, 0, 0, 0};
    sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dst_stride);
    MediaSample sample(frame_bytes_.data(), int32_t(frame_bytes_.size()), start);
    // Called without mutex_ held, so the renderer may query the state or volume from here.
    renderer_->DoRenderSample(&sample);
    ++frames_delivered_;
  }

  // Takes mutex_, which is not recursive: code that already holds the lock must read stop_
  // directly.
  bool Stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  audio::Device* mixer_;
  VideoRenderer* renderer_ = nullptr;
  std::string renderer_name_, source_name_;
  std::unique_ptr<AviSource> source_;

  CodecPtr video_decoder_;
  int video_index_ = -1, audio_index_ = -1;
  int width_ = 0, height_ = 0, pitch_ = 0;
  // frames_delivered_ is touched by the worker alone and carries on across Stop and Run.
  int64_t frame_duration_ = 0, frames_delivered_ = 0, start_pts_ = 0;
  AVRational time_base_{1, 1};
  SwsContext* sws_ = nullptr;
  std::vector<uint8_t> frame_bytes_;
  std::unique_ptr<MovieSound> sound_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable cv_;
  FilterState state_ = FilterState::Stopped;
  bool stop_ = false, at_end_ = false, use_clock_ = true;
  int32_t volume_ = 0;
  Clock::time_point run_start_;
  std::chrono::duration<int64_t, std::ratio<1, 10'000'000>> position_{0};
  std::deque<int32_t> events_;
  std::thread worker_;
};

std::unique_ptr<Graph> Graph::Create(audio::Device* mixer) {
  return std::make_unique<GraphImpl>(mixer);
}

}  // namespace video
