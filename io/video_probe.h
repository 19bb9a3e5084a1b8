// Probes of io/video.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/video.h"

// Number of rectangles listed in the open frame.
int io_video_rect_count();
// Rectangles shown by the last frame that showed anything, for tests and benchmarks.
int io_video_last_shown(int32_t (*out)[4], int max);
// Writes the frame buffer as a 24-bit BMP; 1 on success.
int io_video_save_bmp(const char* path);
