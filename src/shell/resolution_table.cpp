#include "shell/resolution_table.h"

// Kept whole and in this order in the file: the patcher looks for these 56 bytes.
[[gnu::used]] const ResolutionEntry ResolutionTable[kResolutionCount] = {
    {640, 480}, {800, 450}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1600, 1200},
};
