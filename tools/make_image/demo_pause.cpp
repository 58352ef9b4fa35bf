/*
 * Builds the pause menu's frame texture and the area's two message banks as chunks. The frame is
 * drawn as palette indices and then given its colours, while the banks place texts at fixed
 * message numbers inside fixed groups. Helpers shared with the load screen and the in-game menu
 * add their own texts to the same banks.
 */
#include "demo_pause.h"

#include "demo_image.h"
#include "demo_ingame_menu.h"
#include "demo_palette.h"
#include "demo_text.h"
#include "fixtures/message_bank_builder.h"

namespace demo_image {
namespace {

constexpr uint8_t kPsmt8 = 0x13;
enum : uint8_t { kClear, kBorder, kFill };
constexpr uint32_t kBorderWidth = 2;

}  // namespace

// The three pieces side by side: each has the border along its top and bottom; the caps also
// along their outer side, so stretched middles join the caps into one frame.
fixture::Chunk pause_frame_chunk() {
  // Texels outside the three pieces keep index 0, whose palette entry stays all zero, alpha
  // included.
  fixture::Bytes texels(size_t(kPauseFrameWidth) * kPauseFrameHeight, kClear);
  for (uint32_t y = 0; y < kPauseFramePieceHeight; ++y)
    for (uint32_t x = 0; x < 3 * kPauseFramePiece; ++x) {
      const bool edge = y < kBorderWidth || y >= kPauseFramePieceHeight - kBorderWidth ||
                        x < kBorderWidth || x >= 3 * kPauseFramePiece - kBorderWidth;
      texels[size_t(y) * kPauseFrameWidth + x] = edge ? kBorder : kFill;
    }
  Palette8 palette{};
  palette[kBorder] = kPauseFrameBorder;
  palette[kFill] = kPauseFrameFill;
  fixture::TexSetSpec set;
  // 6 and 5 are powers of two, for 64 x 32 texels; the texel buffer must have that size.
  set.textures = {{6, 5, kPsmt8, 0, 1}};
  set.images = {texels};
  set.seed = kPauseFrameSetId;
  return {
      .type = 128, .id = kPauseFrameSetId, .bytes = texture_set_with_palettes(set, {{palette}})};
}

fixture::Chunk area_main_bank_chunk() {
  // Sized by the highest number written directly here, since indexing does not grow the vector.
  fixture::MessageGroupSpec entries(kSaveOverMessage + 1);
  for (uint32_t e = 0; e < 3; ++e) entries[kPauseFirstMessage + e] = latin_codes(kPauseEntries[e]);
  entries[kSavePromptMessage] = latin_codes("CHOOSE A SLOT");
  entries[kSaveEmptyMessage] = question_codes("SAVE IN THIS SLOT", "YES", "NO");
  entries[kSavedMessage] = latin_codes("SAVED");
  entries[kSaveOverMessage] = question_codes("SAVE OVER THIS SLOT", "YES", "NO");
  add_load_texts(entries);
  // The empty first group puts the entries in group 1.
  return {.type = 30, .id = 0, .bytes = fixture::message_bank({{}, entries})};
}

fixture::Chunk area_secondary_bank_chunk() {
  fixture::MessageGroupSpec group(kContinueLowMessage + 1);
  group[kQuitMessage] = question_codes(kQuitQuestion, "YES", "NO");
  group[kOfferMessage] = latin_codes("AN EASIER GAME IS OFFERED");
  group[kContinueMessage] = question_codes(kContinueQuestion, "YES", "NO");
  group[kContinueLowMessage] = question_codes(kContinueQuestion, "YES", "YES ON EASY");
  group[kSaveFirstMessage] = group[kSaveAgainMessage] = question_codes(kSaveQuestion, "YES", "NO");
  // The group must sit at index 2 before the call below, which adds the in-game menu's messages to
  // that same group at 11, 12, 14, 30 and 38 to 40. A number used by both would lose its text here
  // to the menu's.
  std::vector<fixture::MessageGroupSpec> groups = {{}, {}, group};
  add_ingame_menu_texts(groups);
  return {.type = 40, .id = 0, .bytes = fixture::message_bank(groups)};
}

}  // namespace demo_image
