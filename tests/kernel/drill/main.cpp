// The game with the save drill: the shipped game's start, then the drill,
// then the game's loop. The kill test starts and kills it.
#include "io/app.h"
#include "kernel/startup.h"
#include "options/splash_probe.h"
#include "tests/kernel/drill/save_drill.h"

int main(int argc, char** argv) {
  // The drill restarts the game hundreds of times: the splash need not linger.
  splash_set_no_wait(1);
  int code = 0;
  if (!kernel_start(argc, argv, &code)) return code;
  save_drill_start();
  return io_app_run();
}
