#pragma once
// A movie graph in the shape of a DirectShow filter graph, over FFmpeg: a source filter for an
// AVI file whose "Output" pin the graph renders, a video renderer of the caller's own that is
// offered the picture as 32-bit RGB and receives every decoded frame with bottom-up rows on the
// graph's decoding thread (the streaming thread), paced by presentation time, and the sound
// decoded into a stream of the mixer whose volume the basic-audio calls set. Run, Stop, the
// state query and the completion event behave as the graph's media control and media event do.
//
// Only the AVI demuxer is opened: movies may come from a removable disc, and every movie the
// program plays is an AVI file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace audio {
class Device;
}

namespace video {

using HResult = int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kFail = int32_t(0x80004005u);
inline constexpr HResult kPointer = int32_t(0x80004003u);
inline constexpr HResult kInvalidArg = int32_t(0x80070057u);
inline constexpr HResult kOutOfMemory = int32_t(0x8007000Eu);
inline constexpr HResult kAbort = int32_t(0x80004004u);         // no event pending
inline constexpr HResult kFileNotFound = int32_t(0x80070002u);  // the source's file is missing
inline constexpr HResult kNotFound = int32_t(0x80040216u);      // no pin of that name
inline constexpr HResult kCannotConnect = int32_t(0x80040217u);
inline constexpr HResult kCannotRender = int32_t(0x80040218u);
inline constexpr HResult kTypeNotAccepted = int32_t(0x8004022Au);
inline constexpr HResult kUnknownFileType = int32_t(0x80040240u);
inline constexpr HResult kNotConnected = int32_t(0x80040209u);
inline constexpr HResult kDuplicateName = int32_t(0x8004022Cu);
inline constexpr HResult kStateIntermediate = int32_t(0x00040237u);  // success: still changing
inline constexpr HResult kPartialRender = int32_t(0x00040242u);  // success: a stream is left out
inline bool failed(HResult r) { return r < 0; }

// Event codes of the media event queue.
inline constexpr int32_t kEventComplete = 0x01;

enum class MajorType : uint8_t { Video, Audio, Other };
enum class Subtype : uint8_t { Rgb32, Rgb24, Rgb565, Rgb555, Yuy2, Other };
enum class FormatType : uint8_t { VideoInfo, WaveFormatEx, None };

// The bitmap header of a video-info format. A positive height means bottom-up rows.
struct VideoInfoHeader {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bit_count = 0;
  int64_t avg_time_per_frame = 0;  // 100 ns units
};

struct MediaType {
  MajorType major = MajorType::Other;
  Subtype subtype = Subtype::Other;
  FormatType format_type = FormatType::None;
  VideoInfoHeader video;  // meaningful for FormatType::VideoInfo
};

// One decoded frame handed to a renderer; valid only during the call.
class MediaSample {
 public:
  MediaSample(uint8_t* data, int32_t length, int64_t start_time)
      : data_(data), length_(length), start_(start_time) {}
  HResult GetPointer(uint8_t** out) const {
    if (!out) return kPointer;
    *out = data_;
    return kOk;
  }
  int32_t GetActualDataLength() const { return length_; }
  int64_t GetStartTime() const { return start_; }  // 100 ns units from the start of the movie

 private:
  uint8_t* data_;
  int32_t length_;
  int64_t start_;
};

// What a video renderer filter forwards to its owner. CheckMediaType and SetMediaType run while
// the graph connects the pin (on the caller's thread), DoRenderSample on the decoding thread.
class VideoRenderer {
 public:
  virtual HResult CheckMediaType(const MediaType* type) = 0;
  virtual HResult SetMediaType(const MediaType* type) = 0;
  virtual HResult DoRenderSample(MediaSample* sample) = 0;

 protected:
  ~VideoRenderer() = default;
};

enum class FilterState : uint8_t { Stopped = 0, Paused = 1, Running = 2 };

// An output pin of a source filter; owned by its filter.
class Pin {
 public:
  explicit Pin(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class SourceFilter {
 public:
  virtual ~SourceFilter() = default;
  // kNotFound for a pin the filter does not have; the filter's one pin is "Output".
  virtual HResult FindPin(const std::string& name, Pin** out) = 0;
};

class Graph {
 public:
  // The audio device whose mixer the sound goes to; null plays the movies silent (the basic
  // audio still answers). The device must outlive the graph.
  static std::unique_ptr<Graph> Create(audio::Device* mixer);
  virtual ~Graph() = default;

  // The renderer stays the caller's and must outlive the graph.
  virtual HResult AddRenderer(VideoRenderer* renderer, const std::string& name) = 0;
  // Opens the file as an AVI; kFileNotFound when it does not exist, kUnknownFileType when it is
  // not an AVI file. The filter belongs to the graph.
  virtual HResult AddSourceFilter(const std::filesystem::path& path, const std::string& name,
                                  SourceFilter** out) = 0;
  // Connects the video to the renderer (offered as 32-bit RGB, bottom-up) and the sound to the
  // mixer. kPartialRender when a stream has no path (no renderer, or sound that cannot be
  // decoded); kCannotRender when nothing connects.
  virtual HResult Render(Pin* pin) = 0;

  // Media control.
  virtual HResult Run() = 0;
  virtual HResult Stop() = 0;
  // The state, waiting up to timeout_ms for it to settle; kStateIntermediate while it changes.
  virtual HResult GetState(int32_t timeout_ms, FilterState* out) = 0;

  // Media event: the oldest pending event, waiting up to timeout_ms; kAbort when none came.
  virtual HResult GetEvent(int32_t* code, intptr_t* param1, intptr_t* param2,
                           int32_t timeout_ms) = 0;
  virtual HResult FreeEventParams(int32_t code, intptr_t param1, intptr_t param2) = 0;

  // Basic audio: volume in hundredths of a decibel, 0 (full) down to -10,000 (silent). It
  // answers whether or not the file has sound.
  virtual HResult put_Volume(int32_t volume) = 0;
  virtual HResult get_Volume(int32_t* out) = 0;

  // Media filter: without a reference clock the frames are delivered as fast as they decode.
  virtual HResult SetSyncSource(bool use_clock) = 0;
};

}  // namespace video
