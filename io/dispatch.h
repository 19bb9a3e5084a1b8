// The game's event road and its frame clock, shared by the desktop's platform
// layer and the page's: both hand events to the kernel the same way and step
// the same 33 ms clock, only their loops differ.
#pragma once
#include <cstdint>

#include "io/app.h"

// Keeps the kernel's entry points and the clock's period (0: no clock), starts
// the clock from now with game time 0, runs the kernel's init and opens the
// road to events.
void io_dispatch_begin(const io_kernel_entry* kernel, int frame_period);
// Closes the road: no event reaches the kernel any more.
void io_dispatch_hold();
// Runs the kernel's done once, when its init ran; closes the road too.
void io_dispatch_end();
// 1 while events reach the kernel.
int io_dispatch_open();
// When the next tick is due, on the io_now clock.
uint32_t io_frame_due();
