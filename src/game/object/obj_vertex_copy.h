#pragma once
// A private copy of a model's vertex data (positions, the second array and, for skinned models,
// the strip words of every strip of the visible parts) that a kind may deform or cut, kept in the object's dispose record. The copy lives on
// the work heap; both frame buffers' packets are pointed at it, the second one a frame later,
// once that buffer's packets are no longer being sent.
#include <cstdint>

struct GameObject;

// 1 when the copy is ready (made now or before), 0 without a model, without a visible vertex
// block or without work-heap room (reported once).
int32_t obj_vertex_copy_init(GameObject* o);
// Registers the copy with the frame buffer still waiting for it once that buffer is current.
// 1 when both buffers draw the copy.
int32_t obj_vertex_copy_flip(GameObject* o);
// Points the packets back at the model's own arrays and gives the copy back to the work heap.
void obj_vertex_copy_free(GameObject* o);

// Whether a vertex at this model-space position (three floats) is to be hidden.
using VertexPick = bool (*)(const float* position, void* user);
// Sets bit 0x800 (not drawn) in the strip word of every vertex of the copy that pick chooses;
// the number of vertices it chose. Only skinned models keep strip words in the copy; nothing
// without a copy.
uint32_t obj_vertex_copy_hide(GameObject* o, VertexPick pick, void* user);
