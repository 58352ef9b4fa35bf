/*
 * Puts samples from a wave source into device buffers, plays them, and keeps a stream's buffer
 * filled while it runs. The manager creates the device and the buffers and hands them to a sound,
 * whose constructor loads buffer 0. A copied sound shares those samples and turns to the sound it
 * came from when a lost buffer must be loaded again. A streaming sound starts with its buffer
 * fully loaded, then replaces one piece per Refill, moving its write offset round the buffer.
 * Refill also counts the bytes behind PlayedSeconds, so it must succeed at least once per lap.
 */
#include "shell/shell_sound.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "platform/os/event.h"

namespace {

constexpr uint32_t kDescBytes = 36;

bool Succeeded(audio::HResult r) { return !audio::failed(r); }

// Fills bytes with the source from its loop start again and again, until they are full or the
// source gives nothing right after going back to its loop start (a loop start at or past the
// end of its data): that rest becomes silence. A failure is returned as it came.
HRESULT FillRepeating(WaveSource* source, uint8_t* area, uint32_t bytes, uint32_t done,
                      uint8_t silence) {
  // With 300 of 1000 bytes done and a source that gives 200 bytes from its loop start, done goes
  // 300, 500, 700, 900, 1000. The last read takes just 100 bytes, so the source stays inside its
  // loop and the next Refill reads on from there without a jump.
  while (done < bytes) {
    HRESULT hr = source->Reset(1);
    if (FAILED(hr)) return hr;
    uint32_t got = 0;
    hr = source->Read(area + done, bytes - done, &got);
    if (FAILED(hr)) return hr;
    // Without this exit done would stop growing and the loop would never end.
    if (got == 0) {
      std::memset(area + done, silence, bytes - done);
      break;
    }
    done += got;
  }
  return S_OK;
}

}  // namespace

// ---- ShellSound --------------------------------------------------------------------------------

ShellSound::ShellSound(std::unique_ptr<audio::Buffer>* buffers, uint32_t buffer_bytes,
                       uint32_t count, WaveSource* source, uint32_t creation_flags,
                       ShellSound* source_sound)
    : buffer_bytes_(buffer_bytes),
      source_(source),
      creation_flags_(creation_flags),
      source_sound_(source_sound) {
  buffers_.reserve(count);
  // The buffers are moved out of the caller's array, which is left holding null pointers.
  for (uint32_t i = 0; i < count; ++i) buffers_.push_back(std::move(buffers[i]));
  // A copy shares samples that its source sound has loaded, and it has no wave source of its own,
  // so it skips this step.
  if (source_sound_ == nullptr && !buffers_.empty()) LoadBuffer(buffers_[0].get(), false);
}

// Frees the buffers and the wave source. source_sound_ is a plain pointer that Play and
// PlayedSeconds follow, so the source sound must outlive the sounds copied from it.
ShellSound::~ShellSound() = default;

uint8_t ShellSound::SilenceValue() const {
  const WaveSource* source = source_         ? source_.get()
                             : source_sound_ ? source_sound_->source_.get()
                                             : nullptr;
  // PCM samples of 8 bits are unsigned and rest at 128; wider ones are signed and rest at 0.
  // Without a source or a format the answer is 0.
  return source && source->format && source->format->bits_per_sample == 8 ? 128 : 0;
}

// A restored buffer has its memory back but not its samples, so a caller that needs them must ask
// for *restored and load the buffer again.
HRESULT ShellSound::RecoverBuffer(audio::Buffer* buffer, bool* restored) {
  if (buffer == nullptr) return CO_E_NOTINITIALIZED;
  if (restored) *restored = false;
  uint32_t status = 0;
  if (const auto r = buffer->get_status(&status); audio::failed(r)) return r;
  // S_FALSE counts as a success for FAILED, so callers that test for failure simply go on.
  if ((status & audio::status::kBufferLost) == 0) return S_FALSE;
  // A result other than kBufferLost ends the loop. While the device keeps refusing, the calling
  // thread stays here.
  for (;;) {
    if (buffer->restore() == audio::kBufferLost)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (buffer->restore() != audio::kBufferLost) break;
  }
  if (restored) *restored = true;
  return S_OK;
}

// Works from the sound's own wave source: on a copied sound it returns CO_E_NOTINITIALIZED, which
// is why Play loads through the source sound. The source is left where the reading stopped, and a
// stream's next Refill reads on from that point.
HRESULT ShellSound::LoadBuffer(audio::Buffer* buffer, bool repeat) {
  if (buffer == nullptr) return CO_E_NOTINITIALIZED;
  if (const HRESULT hr = RecoverBuffer(buffer, nullptr); FAILED(hr)) return hr;
  if (!source_) return CO_E_NOTINITIALIZED;
  void* ptr = nullptr;
  void* ptr2 = nullptr;
  uint32_t bytes = 0, bytes2 = 0;
  // The lock starts at offset 0 and covers the full size, so the samples go into one unbroken
  // area.
  if (const auto r = buffer->lock(0, buffer_bytes_, &ptr, &bytes, &ptr2, &bytes2, 0);
      audio::failed(r))
    return r;
  auto* area = static_cast<uint8_t*>(ptr);
  const uint8_t silence = SilenceValue();
  uint32_t got = 0;
  HRESULT hr = source_->Reset(0);
  if (SUCCEEDED(hr)) hr = source_->Read(area, bytes, &got);
  if (SUCCEEDED(hr) && got < bytes) {
    // A source that gives nothing from its start is not tried again from its loop start, even with
    // repeat; the buffer becomes silence.
    if (got == 0 || !repeat)
      std::memset(area + got, silence, bytes - got);
    else
      hr = FillRepeating(source_.get(), area, bytes, got, silence);
  }
  // The unlock comes before the result is returned, so a failed read does not leave the buffer
  // locked.
  buffer->unlock(ptr, bytes, ptr2, bytes2);
  return FAILED(hr) ? hr : S_OK;
}

// A buffer whose status cannot be read is passed over in the search, but the random choice may
// still fall on it. With one buffer the choice is always buffer 0, so a stream plays the same
// buffer on each call.
audio::Buffer* ShellSound::PickBuffer() {
  if (buffers_.empty()) return nullptr;
  for (auto& b : buffers_) {
    uint32_t status = 0;
    if (b && Succeeded(b->get_status(&status)) && (status & audio::status::kPlaying) == 0)
      return b.get();
  }
  return buffers_[uint32_t(std::rand()) % buffers_.size()].get();
}

audio::Buffer* ShellSound::BufferAt(uint32_t index) {
  return index < buffers_.size() ? buffers_[index].get() : nullptr;
}

// Recovers and reloads the picked buffer before it sets the controls and starts it; the other way
// round, a lost buffer would start without its samples. The creation flags stored in the sound
// decide which controls are touched, so they must match what the buffers were created with.
HRESULT ShellSound::Play(uint32_t priority, uint32_t play_flags, int32_t volume, int32_t frequency,
                         int32_t pan) {
  if (buffers_.empty()) return CO_E_NOTINITIALIZED;
  audio::Buffer* b = PickBuffer();
  if (b == nullptr) return E_FAIL;
  bool restored = false;
  if (const HRESULT hr = RecoverBuffer(b, &restored); FAILED(hr)) return hr;
  if (restored) {
    // A copied sound has no wave source, so the sound it came from fills the buffer.
    ShellSound* loader = source_sound_ ? source_sound_ : this;
    if (const HRESULT hr = loader->LoadBuffer(b, false); FAILED(hr)) return hr;
  }
  // DirectSound refuses values outside its ranges; those results change nothing and are not
  // the caller's concern.
  if (creation_flags_ & audio::caps::kCtrlVolume) b->set_volume(volume);
  if (frequency != -1 && (creation_flags_ & audio::caps::kCtrlFrequency))
    b->set_frequency(uint32_t(frequency));
  if (creation_flags_ & audio::caps::kCtrlPan) b->set_pan(pan);
  return b->play(0, priority, play_flags);
}

HRESULT ShellSound::Stop() {
  if (buffers_.empty()) return CO_E_NOTINITIALIZED;
  HRESULT hr = S_OK;
  // The results are joined bit by bit: one failure makes the whole a failure, but the joined value
  // need not be a code that any buffer gave. Test it with FAILED and do not compare it with single
  // codes.
  for (auto& b : buffers_)
    if (b) hr |= b->stop();
  return hr;
}

// Moves the buffers' cursors and leaves the wave source where it is. To play from the start of the
// data again, the caller must also call LoadBuffer, as SoundRestartStream does.
HRESULT ShellSound::Rewind() {
  if (buffers_.empty()) return CO_E_NOTINITIALIZED;
  HRESULT hr = S_OK;
  for (auto& b : buffers_)
    if (b) hr |= b->set_current_position(0);
  return hr;
}

// True as soon as one buffer plays. A buffer whose status cannot be read counts as not playing.
bool ShellSound::IsPlaying() {
  for (auto& b : buffers_) {
    uint32_t status = 0;
    if (b && Succeeded(b->get_status(&status)) && (status & audio::status::kPlaying)) return true;
  }
  return false;
}

// Reads the counters without changing them, so it may be called at any time between refills.
// *seconds is written only on success.
HRESULT ShellSound::PlayedSeconds(float* seconds) {
  if (buffers_.empty() || !buffers_[0]) return CO_E_NOTINITIALIZED;
  uint32_t p = 0;
  if (const auto r = buffers_[0]->get_current_position(&p, nullptr); audio::failed(r)) return r;
  // A play cursor below the last position has gone round the end once. With a buffer of 400 bytes,
  // a last position of 350 and a cursor at 50, the distance is 400 - 350 + 50 = 100.
  const uint32_t delta =
      p >= last_play_position_ ? p - last_play_position_ : buffer_bytes_ - last_play_position_ + p;
  const uint64_t total = bytes_played_ + delta;
  const WaveSource* source = source_         ? source_.get()
                             : source_sound_ ? source_sound_->source_.get()
                                             : nullptr;
  if (source == nullptr || source->format == nullptr) return CO_E_NOTINITIALIZED;
  const audio::WaveFormat& f = *source->format;
  // For 16 bits, 2 channels and 44100 samples this is 1411200, so 176400 bytes played give 1
  // second. The 64-bit type on the first factor keeps the product from overflowing.
  const uint64_t bits_per_second = uint64_t(f.bits_per_sample) * f.channels * f.samples_per_sec;
  if (bits_per_second == 0) return E_FAIL;
  *seconds = float(double(total * 8) / double(bits_per_second));
  return S_OK;
}

// ---- ShellStreamingSound -----------------------------------------------------------------------

ShellStreamingSound::ShellStreamingSound(std::unique_ptr<audio::Buffer> buffer,
                                         uint32_t buffer_bytes, WaveSource* source,
                                         uint32_t notify_bytes, uint32_t creation_flags)
    : ShellSound(&buffer, buffer_bytes, 1, source, creation_flags, nullptr),
      notify_bytes_(notify_bytes) {}

// Locks, fills and unlocks one piece, then moves the clock and the write offset. On a failed read
// both stay as they were, so the next call takes the same piece.
HRESULT ShellStreamingSound::Refill(bool looping) {
  if (buffers_.empty() || !buffers_[0] || !source_) return CO_E_NOTINITIALIZED;
  audio::Buffer* buffer = buffers_[0].get();
  uint32_t play = 0, write = 0;
  if (audio::failed(buffer->get_current_position(&play, &write))) return E_FAIL;
  const auto s = int32_t(buffer_bytes_);
  const auto n = int32_t(notify_bytes_);
  const auto o = int32_t(next_write_offset_);
  const auto p = int32_t(play);
  // A write cursor that has already wrapped is put one lap ahead, so that it compares as after the
  // play cursor. With s = 400, p = 390 and write = 10, w is 410: the piece at 300 is refused,
  // since 400 < 390 and 410 < 300 both fail, while the piece at 0 passes with 100 < 390.
  const int32_t w = p > int32_t(write) ? int32_t(write) + s : int32_t(write);
  // The piece must end before the play cursor or begin after the write cursor; otherwise it
  // is still to be played and is tried again at the next notification.
  if (!(o + n < p || w < o)) return E_FAIL;

  bool restored = false;
  if (const HRESULT hr = RecoverBuffer(buffer, &restored); FAILED(hr)) return hr;
  if (restored) return LoadBuffer(buffer, false);

  void* ptr = nullptr;
  void* ptr2 = nullptr;
  uint32_t bytes = 0, bytes2 = 0;
  if (const auto r =
          buffer->lock(next_write_offset_, notify_bytes_, &ptr, &bytes, &ptr2, &bytes2, 0);
      audio::failed(r))
    return r;
  // A second area means that the piece runs over the end of the buffer. CreateStreamingSound makes
  // the buffer a whole number of pieces, so this is not expected; the unlock reports 0 bytes
  // written.
  if (ptr2 != nullptr) {
    buffer->unlock(ptr, 0, ptr2, 0);
    return E_UNEXPECTED;
  }
  auto* area = static_cast<uint8_t*>(ptr);
  const uint8_t silence = SilenceValue();
  uint32_t got = 0;
  HRESULT hr = S_OK;
  // Once a source without looping has run out, later pieces are filled with silence. The buffer
  // itself plays round and round and would otherwise repeat old samples.
  if (!end_of_data_) {
    hr = source_->Read(area, bytes, &got);
  } else {
    std::memset(area, silence, bytes);
    got = bytes;
  }
  if (SUCCEEDED(hr) && got < bytes) {
    if (!looping) {
      std::memset(area + got, silence, bytes - got);
      end_of_data_ = true;
    } else {
      hr = FillRepeating(source_.get(), area, bytes, got, silence);
    }
  }
  buffer->unlock(ptr, bytes, ptr2, bytes2);
  if (FAILED(hr)) return hr;

  // The clock takes the distance since the last refill, with the same wrap as in PlayedSeconds.
  // Two laps between refills would look like a shorter distance.
  if (const auto r = buffer->get_current_position(&play, nullptr); audio::failed(r)) return r;
  bytes_played_ += play >= last_play_position_ ? play - last_play_position_
                                               : buffer_bytes_ - last_play_position_ + play;
  last_play_position_ = play;
  // At the end of the data the buffer plays on: the owner stops or deletes it.
  next_write_offset_ = (next_write_offset_ + bytes) % buffer_bytes_;
  return S_OK;
}

// ---- ShellSoundManager -------------------------------------------------------------------------

ShellSoundManager::~ShellSoundManager() = default;

// Drops an old device before making the new one. When set_cooperative_level fails the new device
// stays in place, so judge by the result and not by device().
HRESULT ShellSoundManager::Init(SDL_Window* window, uint32_t cooperative_level) {
  device_.reset();
  std::unique_ptr<audio::Device> device;
  if (const auto r = audio::create_device(&device); audio::failed(r)) return r;
  device_ = std::move(device);
  if (const auto r = device_->set_cooperative_level(window, cooperative_level); audio::failed(r))
    return r;
  return S_OK;
}

HRESULT ShellSoundManager::SetPrimaryFormat(uint16_t channels, uint32_t samples_per_sec,
                                            uint16_t bits_per_sample) {
  if (!device_) return CO_E_NOTINITIALIZED;
  // DirectSound wants a primary buffer described without a size or a format; the format is set on
  // the buffer afterwards.
  audio::BufferDesc desc;
  desc.size = kDescBytes;
  desc.flags = audio::caps::kPrimaryBuffer;
  std::unique_ptr<audio::Buffer> primary;
  if (const auto r = device_->create_sound_buffer(desc, &primary); audio::failed(r)) return r;
  audio::WaveFormat format;
  format.format_tag = audio::kFormatPcm;
  format.channels = channels;
  format.samples_per_sec = samples_per_sec;
  format.bits_per_sample = bits_per_sample;
  // With 16 bits and 2 channels a block is 4 bytes, and 44100 blocks make 176400 bytes per second.
  format.block_align = uint16_t(bits_per_sample / 8 * channels);
  format.avg_bytes_per_sec = samples_per_sec * format.block_align;
  format.extra_size = 0;
  if (const auto r = primary->set_format(format); audio::failed(r)) return r;
  return S_OK;
}

HRESULT ShellSoundManager::CreateSound(ShellSound** out, WaveSource* source,
                                       uint32_t creation_flags, const audio::Guid* algorithm_3d,
                                       uint32_t count) {
  if (!device_) return CO_E_NOTINITIALIZED;
  if (out == nullptr || count == 0) return E_INVALIDARG;
  std::vector<std::unique_ptr<audio::Buffer>> buffers(count);
  HRESULT result = S_OK;
  const uint32_t bytes = source ? source->Size() : 0;
  audio::BufferDesc desc;
  desc.size = kDescBytes;
  desc.flags = creation_flags;
  desc.buffer_bytes = bytes;
  desc.format = source ? source->format : nullptr;
  desc.algorithm_3d = algorithm_3d;
  HRESULT hr = device_->create_sound_buffer(desc, &buffers[0]);
  // Kept apart from hr, which the next buffers overwrite, so that the caller still learns of it at
  // the end.
  if (hr == audio::kNoVirtualization) result = hr;
  for (uint32_t i = 1; i < count && !FAILED(hr); ++i) {
    // A duplicate shares the sample memory of buffer 0. DirectSound does not duplicate buffers
    // with effects, so those are created one by one.
    hr = (creation_flags & audio::caps::kCtrlFx)
             ? device_->create_sound_buffer(desc, &buffers[i])
             : device_->duplicate_sound_buffer(buffers[0].get(), &buffers[i]);
  }
  // The source is deleted here, so the caller must not touch it after this failure. Buffers
  // already made are freed by the vector.
  if (FAILED(hr)) {
    delete source;
    return hr;
  }
  *out =
      new (std::nothrow) ShellSound(buffers.data(), bytes, count, source, creation_flags, nullptr);
  return result;
}

// The duplicates take their abilities from the source sound's buffer. creation_flags is just
// stored in the new sound, where it tells Play which controls to set.
HRESULT ShellSoundManager::DuplicateSound(ShellSound** out, ShellSound* source_sound,
                                          uint32_t creation_flags, const audio::Guid*,
                                          uint32_t count) {
  if (!device_) return CO_E_NOTINITIALIZED;
  if (out == nullptr || count == 0 || source_sound == nullptr) return E_INVALIDARG;
  std::vector<std::unique_ptr<audio::Buffer>> buffers(count);
  HRESULT hr = device_->duplicate_sound_buffer(source_sound->BufferAt(0), &buffers[0]);
  if (FAILED(hr)) return hr;
  const HRESULT result = hr == audio::kNoVirtualization ? hr : S_OK;
  uint32_t made = 1;
  if ((creation_flags & audio::caps::kCtrlFx) == 0) {
    for (; made < count; ++made) {
      hr = device_->duplicate_sound_buffer(buffers[0].get(), &buffers[made]);
      if (FAILED(hr)) return hr;
    }
  }
  // With effects the extra buffers are not made (every caller asks for one); the sound holds
  // only those that exist.
  *out = new (std::nothrow) ShellSound(buffers.data(), source_sound->buffer_bytes(), made, nullptr,
                                       creation_flags, source_sound);
  return result;
}

// The constructor loads the whole buffer at once, so the sound can be played as soon as it is
// returned. The event is passed on as a plain pointer and stays the caller's.
HRESULT ShellSoundManager::CreateStreamingSound(ShellStreamingSound** out, WaveSource* source,
                                                uint32_t creation_flags,
                                                const audio::Guid* algorithm_3d,
                                                uint32_t notify_count, uint32_t notify_bytes,
                                                os::Event* event) {
  if (!device_) return CO_E_NOTINITIALIZED;
  if (out == nullptr || event == nullptr) return E_INVALIDARG;
  audio::BufferDesc desc;
  desc.size = kDescBytes;
  desc.flags =
      creation_flags | audio::caps::kCtrlPositionNotify | audio::caps::kGetCurrentPosition2;
  desc.buffer_bytes = notify_count * notify_bytes;
  desc.format = source ? source->format : nullptr;
  desc.algorithm_3d = algorithm_3d;
  std::unique_ptr<audio::Buffer> buffer;
  if (const auto r = device_->create_sound_buffer(desc, &buffer); audio::failed(r)) return r;
  std::unique_ptr<audio::Notify> notify;
  if (const auto r = buffer->query_notify(&notify); audio::failed(r)) return r;
  std::vector<audio::PositionNotify> positions(notify_count);
  // With pieces of 100 bytes the positions are 99, 199, 299 and so on: the last byte of each
  // piece.
  for (uint32_t i = 0; i < notify_count; ++i)
    positions[i] = {notify_bytes * i + notify_bytes - 1, event};
  if (const auto r = notify->set_notification_positions(notify_count, positions.data());
      audio::failed(r))
    return r;
  notify.reset();
  *out = new (std::nothrow) ShellStreamingSound(std::move(buffer), notify_count * notify_bytes,
                                                source, notify_bytes, creation_flags);
  return S_OK;
}
