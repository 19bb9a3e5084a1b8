// Probes of rooms/gallery3d.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "rooms/gallery3d.h"

// Sets the view size without a window (the window's layout does it otherwise),
// and the view size as it is.
void g3d_set_view_width(int width);
int g3d_view_width();
int g3d_view_height();
// Puts the camera somewhere (heading in whole degrees, 0 along +x, 90 along +y),
// and where it is.
void g3d_set_camera(double x, double y, int heading);
void g3d_get_camera(double* x, double* y, int* heading);
// Corner i of the room (map units).
void g3d_vertex(int i, int* x, int* y);
// The zoom level.
int g3d_zoom();
// The columns of the last cast, and the smallest wall height among them.
const g3d_column* g3d_columns();
int g3d_min_height();
// The camera's speeds after the last tick.
void g3d_get_speed(double* forward, double* turn);
// 1 when the pointed frame's picture itself is under the probe.
int g3d_picture_hit();
// 1 in walk mode.
int g3d_walking();
