// The game's event road and its frame clock (see io/dispatch.h).
#include "io/dispatch.h"

#include "io/app_probe.h"
#include "io/video.h"

namespace {

// One instance, g; io_dispatch_begin replaces it whole, so nothing from an earlier run survives.
struct State {
  io_kernel_entry kernel{};
  int period = 0;        // ms between ticks; 0 turns the clock off
  bool open = false;     // events reach the kernel
  bool started = false;  // the kernel's init ran
  uint32_t clock_start = 0;
  int tick_count = 0;
  int game_time = 0;
  uint32_t result = 0;  // what the kernel asked of the shell in this dispatch
};
State g;

}  // namespace

void io_dispatch_begin(const io_kernel_entry* kernel, int frame_period) {
  g = State{};
  g.kernel = *kernel;
  g.period = frame_period;
  io_clock_restart();
  g.started = true;
  // The road opens only after init returns, so any event dispatched from inside init is dropped.
  if (g.kernel.init != nullptr) g.kernel.init();
  g.open = true;
}

void io_dispatch_hold() { g.open = false; }

void io_dispatch_end() {
  g.open = false;
  if (g.started && g.kernel.done != nullptr) g.kernel.done();
  g.started = false;
}

int io_dispatch_open() { return g.open ? 1 : 0; }

uint32_t io_frame_due() { return g.clock_start + static_cast<uint32_t>((g.tick_count + 1) * g.period); }

void io_dispatch_event(int type, intptr_t a, intptr_t b, intptr_t c) {
  if (!g.open) return;
  if (type == EV_FRAME) io_video_begin_paint();
  // The kernel sets bits through io_kernel_result_set while it handles the event; bit 1 closes the
  // app once the event and its painting are done.
  g.result = 0;
  io_event event = {type, a, b, c};
  if (g.kernel.event != nullptr) g.kernel.event(&event);
  if (type == EV_FRAME) io_video_end_paint();
  if (g.result & 1) io_close_app();
}

void io_frame_step() {
  const int period = g.period;
  if (period == 0) {
    g.game_time = 0;
    io_dispatch_event(EV_FRAME, 0, 0, 0);
    return;
  }
  // Whole periods elapsed minus the ticks already run. With period 33, 100 ms since the start and
  // one tick run, lag is 3 - 1 = 2: one tick runs and the frame is skipped, so a late clock
  // catches up one tick per step before drawing again.
  int lag = static_cast<int32_t>(io_now() - g.clock_start) / period - g.tick_count;
  bool draw = lag <= 1;
  if (lag > 0) {
    g.tick_count++;
    g.game_time += period;
    io_dispatch_event(EV_TICK, g.game_time, 0, 0);
  }
  if (draw) io_dispatch_event(EV_FRAME, 0, 0, 0);
}

void io_clock_restart() {
  g.clock_start = io_now();
  g.tick_count = 0;
}

int io_game_time() { return g.game_time; }
void io_kernel_result_set(uint32_t bits) { g.result |= bits; }
