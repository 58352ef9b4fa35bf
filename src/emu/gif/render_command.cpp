/*
 * Decodes one display-list command and routes it to the render, texture or vertex manager. The
 * operands are read from console memory first, then the waiting batch is broken, and only then
 * does the chosen manager act. List markers take a separate path that changes the render manager's
 * list state, which persists between calls. A command whose manager pointer is null does nothing.
 */
#include "emu/gif/render_command.h"

#include "diag/dbg_output.h"
#include "emu/gs/render_manager.h"
#include "emu/gs/texture_manager.h"
#include "emu/gs/vertex_manager.h"
#include "emu/memory/console_loads.h"

namespace {
constexpr const char* kModule = "render";
}  // namespace

namespace {

// Render command numbers, in the port's order.
enum RenderCmd : uint32_t {
  kBlurFilterTarget = 1,
  kPictureFromMemory = 2,
  kShowMemoryPicture = 3,
  kDropTexturesAtBlock = 4,
  kDropTexturesByKey = 5,
  kAddVertexType = 6,
  kDuplicateTex = 7,
  kDuplicateRgbf = 8,
  kReleaseVertexRange = 9,
  kReleaseTextureRange = 10,
  kRemoveStripBlock = 11,
  kListMarker = 12,
  kTextureToFrame = 13,
  kCaptureFrame = 14,
  kTextureToFrameFiltered = 15,
  kCaptureAndRedraw = 16,
};

// Markers work as brackets: antialiasing is on from marker 2 until 9 or 0, mipmap from 0 until 15,
// and list12 from 12 until 15 or 0. The batch is broken after list_number changes but before these
// switches do. Other numbers, such as 5, only set list_number and break the batch.
void list_marker(RenderManager& rm, uint32_t list) {
  rm.lists.list_number = list;
  rm.RenderBreakBatch();
  switch (list) {
    case 0:
      rm.RenderSetAntialias(false);
      rm.lists.mipmap = true;
      rm.lists.list12 = false;
      break;
    case 2:
      rm.RenderSetAntialias(true);
      break;
    case 9:
      rm.RenderSetAntialias(false);
      break;
    case 12:
      rm.lists.list12 = true;
      break;
    case 15:
      rm.lists.list12 = false;
      rm.lists.mipmap = false;
      break;
    default:
      break;
  }
}

}  // namespace

void RenderCommand(uint32_t command, uint32_t item) {
  RenderManager* rm = g_render_manager;
  // P is the low word of the command's own item; the item after it (register 127) carries the
  // two arguments. A pair cut off by the end of memory passes zero arguments.
  const uint32_t p = EmuLoad32(item);
  uint32_t a1 = 0, a2 = 0;
  // Two 16-byte items must be readable; with only 16 bytes left, a1 and a2 stay 0 and the command
  // still runs.
  if (EmuReadableBytes(item, 32) == 32) {
    a1 = EmuLoad32(item + 16);
    a2 = EmuLoad32(item + 20);
  }
  // list_marker breaks the batch itself, after storing the new list number, so markers are left
  // out here.
  if (command != kListMarker && rm) rm->RenderBreakBatch();
  TextureManager* tex = g_texture_manager;
  VertexManager* vtx = g_vertex_manager;
  switch (command) {
    // Goes to the device side even in a skipped frame, unlike the group below, which is dropped
    // then.
    case kPictureFromMemory:
      if (rm) rm->RenderDeviceCommand(command, p, a1, a2);
      break;
    case kBlurFilterTarget:
    case kShowMemoryPicture:
    case kTextureToFrame:
    case kCaptureFrame:
    case kTextureToFrameFiltered:
    case kCaptureAndRedraw:
      if (rm && !rm->RenderFrameSkipped()) rm->RenderDeviceCommand(command, p, a1, a2);
      break;
    case kDropTexturesAtBlock:
      if (tex) tex->TexClear2(p, 0, a1);
      break;
    case kDropTexturesByKey:
      if (tex) tex->TexClear1(p, 0);
      break;
    case kAddVertexType:
      if (vtx) vtx->VtxAddVertexType(p);
      break;
    case kDuplicateTex:
      if (vtx) vtx->VtxDuplicateTex(p, a1, a2);
      break;
    case kDuplicateRgbf:
      if (vtx) vtx->VtxDuplicateRgbf(p, a1, a2);
      break;
    case kReleaseVertexRange:
      if (vtx) vtx->VtxReleaseRange(p, a1);
      break;
    case kReleaseTextureRange:
      if (tex) tex->TexReleaseRange(p, a1);
      break;
    case kRemoveStripBlock:
      if (vtx) vtx->VtxRemoveBlock(p);
      break;
    case kListMarker:
      if (rm) list_marker(*rm, p);
      break;
    default:
      DbgPrintf("no = %x\n", command);
      DbgReportOnce(kModule, 2168);
      break;
  }
}
