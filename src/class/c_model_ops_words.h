#pragma once
// What the model operations share: where the words they rewrite sit in a part's packets, and
// the index checks that turn a bad index into one report and no change.
#include <cstdint>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"

namespace model_ops {

inline constexpr const char* kModule = "class\\c_model";

// Sites of a bad index or a damaged record: every operation's part index past the parts is
// one site, the other faults one a kind.
inline constexpr int kLineBadModel = 3001;
inline constexpr int kLineBadJoint = 3002;
inline constexpr int kLineBadPart = 3003;
inline constexpr int kLineBadTexture = 3004;
inline constexpr int kLineBadScroll = 3005;
inline constexpr int kLineScrollOwnCoords = 3006;
inline constexpr int kLineBadLight = 3008;
inline constexpr int kLineBadMorph = 3009;
inline constexpr int kLineBadVertex = 3010;
inline constexpr int kLineBadList = 3011;
inline constexpr int kLineBadVariant = 3012;
inline constexpr int kLineBadWeightsFormat = 3013;
inline constexpr int kLineBadBuffer = 3014;
// The weight check's own report.
inline constexpr int kLineBadWeight = 2058;

inline constexpr uint32_t kRenderRemoveStripBlock = 11;
inline constexpr uint32_t kRenderLayer = 0;

// Word index of each field in the material packet (7 quadwords).
inline constexpr int kTestWord = 4, kAlphaWord = 8, kPrimWord = 12, kIdWord = 20, kColourWord = 24;
// And in a strip texture packet (4 quadwords).
inline constexpr int kTex0Word = 4, kTex1Word = 8;

inline constexpr uint32_t kTestDefault = 0x517fd;
inline constexpr uint32_t kPrimAbe = 0x40;
inline constexpr uint32_t kTex0TccHigh = 1u << 2;  // TEX0 bit 34 in the upper word
inline constexpr uint32_t kAlphaBlendId = 128;
inline constexpr uint32_t kPartTranslucent = 0x10000;
inline constexpr uint32_t kRecordCloth = 0x2000;
inline constexpr uint32_t kProgramCount = 17;

template <typename T>
T* at(uint32_t addr) {
  return emu::to_ptr<T>(addr);
}

// Part i of the model, or null with one report.
ModelPart* part_or_report(const Model* model, uint32_t i);

// Strip s's texture packet.
inline uint32_t* strip_packet(const ModelPart* part, uint32_t s) {
  return at<uint32_t>(at<uint32_t>(part->strip_textures)[s]);
}

// TCC (TEX0 bit 34) on or off in every strip texture packet of the part.
void set_tcc(ModelPart* part, bool on);

// The chunk's own descriptor of strip s (the base that frame-buffer copies start from).
inline StripDescriptor* chunk_strip(const ModelPart* part, uint32_t s) {
  return at<StripDescriptor>(model_part_record(part)->strips) + s;
}

// The system object's frame buffer index, which the operations of "the current frame buffer"
// follow.
uint32_t current_buffer();

}  // namespace model_ops
