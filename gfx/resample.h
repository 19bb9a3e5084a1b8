// Scaling pictures: nearest neighbour for speed, and a separable filter with
// the Hermite or the Lanczos kernel for quality, all in 16.16 fixed point.
#pragma once

struct IMG;
struct img_view;

// Resampling modes.
enum : int { RESAMPLE_NEAREST = 0, RESAMPLE_HERMITE = 3, RESAMPLE_LANCZOS = 7 };

// Fills dst (its width and height are the new size) from src; both views are
// format 1 or both 3, else nothing happens; so does an unknown mode. 1 when dst
// was filled; 0 when nothing was done, or when the scaler's working memory
// could not be had (told to the imaging error hook): dst then holds no picture.
int img_resample(img_view* dst, const img_view* src, int mode);
// The same on whole images: Hermite when smooth is non-zero, else nearest neighbour.
int img_resample(IMG* dst, const IMG* src, int smooth);
