// The system object's start-up and frame are not built yet: the host's frames run no game frame
// and draw empty ordering tables.
#include "class/c_system.h"

void sys_init() {}
void sys_frame() {}
void sys_frame_end() {}
