// The game as the kill test runs it, hundreds of starts in a row: started on
// the tests' clock, so the splash does not hold each start for four seconds,
// then played on the real clock like the game itself.
#include "io/app.h"
#include "kernel/startup.h"

int main(int argc, char** argv) {
  io_clock_manual(1);
  int code = 0;
  if (!kernel_start(argc, argv, &code)) return code;
  io_clock_manual(0);
  io_clock_restart();
  return io_app_run();
}
