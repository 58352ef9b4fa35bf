/*
 * Provides the driver's entry points without any effect: commands and runs are accepted and
 * dropped, and both servers answer 0.
 */
#include "DRIVER/drv_servers.h"

#include "sdk/sif.h"

int32_t drv_queue_command(uint32_t, uint32_t, uint32_t) { return 0; }

void drv_queue_run() {}

uint32_t drv_rpc_dispatch(uint32_t, uint32_t, uint32_t) { return 0; }

void drv_register_sif_servers() {
  SifDriverServers servers;
  servers.queue_command = drv_queue_command;
  servers.queue_run = drv_queue_run;
  servers.rpc_dispatch = drv_rpc_dispatch;
  SifSetDriverServers(servers);
}
