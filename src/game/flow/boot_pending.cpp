/*
 * A root task that does nothing but sleep and never returns.
 */
#include "class/c_task.h"
#include "game/flow/boot.h"

void boot_loop(void*) {
  for (;;) task_sleep(1);
}
