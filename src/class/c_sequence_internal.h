#pragma once
// What the sequence files share: the data formats' fields and the report sites.
#include <cstdint>

inline constexpr const char* kSeqModule = "class\\c_sequence";
inline constexpr int kLineSeqPoolFull = 4601;
inline constexpr int kLineSeqHeapFull = 4602;
inline constexpr int kLineSeqBadData = 4603;
inline constexpr int kLineSeqBadPart = 4604;
inline constexpr int kLineSeqChannels = 4605;

inline constexpr const char* kSeqLettersSsq = "SSQ";
inline constexpr const char* kSeqLettersFce = "FCE";
bool seq_has_letters(uint32_t data, const char* letters);

// 'SSQ': the sequence table's offset; entries of 12 bytes, channels of 8, keys of 8.
inline constexpr uint32_t kSsqTableOffset = 8;
inline constexpr uint32_t kSsqEntrySize = 12;
inline constexpr uint32_t kSsqChannelSize = 8;
inline constexpr uint32_t kSsqKeySize = 8;
// 'FCE': channel count, face key count and offset, the channel table; keys of 4 bytes.
inline constexpr uint32_t kFceChannelCount = 4;
inline constexpr uint32_t kFceFaceKeyCount = 16;
inline constexpr uint32_t kFceFaceKeys = 20;
inline constexpr uint32_t kFceChannels = 24;
inline constexpr uint32_t kFceKeySize = 4;

inline constexpr float kSeqWeightFloor = 0.01f;

// Little-endian reads of sequence data; 0 (and one report) when the bytes are not in console
// memory.
uint8_t seq_u8(uint32_t addr);
int8_t seq_s8(uint32_t addr);
uint16_t seq_u16(uint32_t addr);
int16_t seq_s16(uint32_t addr);
uint32_t seq_u32(uint32_t addr);
float seq_f32(uint32_t addr);

struct Model;
struct ModelPart;
struct SequencePlayer;
// Part i of the model, or null (reported) when i is not below its part count.
ModelPart* seq_part(const Model* model, uint32_t i);
// The morph weight array of a part and how many there are.
float* seq_weights(const ModelPart* part, uint32_t* count);
// |w| below 0.01 becomes 0.
inline float seq_floor_weight(float w) {
  return (w < kSeqWeightFloor && w > -kSeqWeightFloor) ? 0 : w;
}

// 'FCE' evaluation.
void seq_face_set_frame(SequencePlayer* p, int32_t f);
void seq_face_step(SequencePlayer* p);
int32_t seq_face_length(uint32_t data);
