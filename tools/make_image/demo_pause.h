#pragma once
// What the pause menu shows in the made area, carried by the area's file: the entries' frame
// (texture set 14, which the area's sets put in VRAM area 1), the entries' texts (messages 11-13
// of group 1 of the area's main message bank) and the questions asked in the area (group 2 of
// the secondary bank: ending the game, continuing after a game over, and saving at a save point).
#include <array>
#include <cstdint>
#include <string_view>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kPauseFrameSetId = 14;
// The frame's texture: 64 x 32 texels; its left cap, its middle and its right cap are the
// 16 x 24 pieces from u 0, 16 and 32.
inline constexpr uint32_t kPauseFrameWidth = 64, kPauseFrameHeight = 32;
inline constexpr uint32_t kPauseFramePiece = 16, kPauseFramePieceHeight = 24;
// The frame's border and fill (R, G, B, A).
inline constexpr std::array<uint8_t, 4> kPauseFrameBorder = {150, 150, 170, 0x80};
inline constexpr std::array<uint8_t, 4> kPauseFrameFill = {30, 40, 90, 0x80};

// The entries' texts, by entry.
inline constexpr std::string_view kPauseEntries[3] = {"RESUME", "END GAME", "OPTIONS"};
inline constexpr uint32_t kPauseFirstMessage = 11;
inline constexpr std::string_view kQuitQuestion = "END THE GAME";
inline constexpr uint32_t kQuitMessage = 0x1f;
inline constexpr std::string_view kContinueQuestion = "CONTINUE";
inline constexpr uint32_t kOfferMessage = 0x31, kContinueMessage = 0x32, kContinueLowMessage = 0x33;
// The save point's question, the first time and later (its first answer saves).
inline constexpr std::string_view kSaveQuestion = "SAVE THE GAME";
inline constexpr uint32_t kSaveFirstMessage = 5, kSaveAgainMessage = 6;
// The save screen's texts in the area (group 1 of the main bank): its prompt, its questions for
// an empty and a used slot, and its word once the save is written.
inline constexpr uint32_t kSavePromptMessage = 47, kSaveEmptyMessage = 48, kSavedMessage = 51,
                          kSaveOverMessage = 55;

fixture::Chunk pause_frame_chunk();
// Type 30: the area's main bank; type 40: the area's secondary bank.
fixture::Chunk area_main_bank_chunk();
fixture::Chunk area_secondary_bank_chunk();

}  // namespace demo_image
