// The gallery walk: a small closed room of eighteen walls seen in the first
// person through the "ViewWin" window. One ray per screen column finds the
// nearest wall; walls, floor and ceiling are textured, and the gallery's
// pictures hang in the wall cells, two frames to a wall. The same rays tell
// which frame lies under the mouse.
#pragma once

// Corners and walls of the room; a wall runs from corner i to corner i + 1.
constexpr int G3D_VERTICES = 18;
constexpr int G3D_WALLS = 18;
// Walls are this many units high and hold a frame every this many units.
constexpr int G3D_WALL_HEIGHT = 64;
constexpr int G3D_CELL = 64;
// Texels of a cell across and down in the textures' space.
constexpr int G3D_CELL_TEXELS = 256;
// Widest view, and the zoom levels of the window.
constexpr int G3D_MAX_WIDTH = 2048;
constexpr int G3D_ZOOM_LEVELS = 5;
// The camera keeps at least this far from every wall.
constexpr double G3D_WALL_CLEARANCE = 10.0;
// Where the view lies inside its window.
constexpr int G3D_VIEW_X = 5, G3D_VIEW_Y = 23;
// Where the walk starts.
constexpr double G3D_START_X = 128.0, G3D_START_Y = 31.0;
constexpr int G3D_START_HEADING = 90;

// What the ray of one view column hit.
struct g3d_column {
  int height;    // projected wall height in pixels, even; 0 for no wall
  int wall;      // the wall hit, -1 for none
  double along;  // distance along the wall from its first corner
  int side;      // 1 when the camera stands behind the wall
};

// View width and height for a screen width and a zoom level (0..4).
void g3d_view_size(int screen_width, int zoom, int* width, int* height);
// The room's walls measured, the camera at the start and standing still.
void g3d_world_reset();

// Loads floor, ceiling and wall pictures and colours the four wall textures.
void g3dscene_init();
// Frees the textures.
void g3dscene_done();

// The view window on the room window, with its zoom and help icons (start-up).
int g3d_view_create(int room);
// Sizes the window to the zoom level and lays out its icon bar.
void g3d_view_layout();
// Called after every layout of the view, so that the room keeps its windows in order.
void g3d_set_layout_hook(void (*after)());
// Sets the zoom level (0..4) and lays the window out again.
void g3d_set_zoom(int zoom);
// The view window.
int g3d_view_window();

// Casts every column of the view from the camera.
void g3d_cast();
// The slot a column shows (-1 when none is valid) and the position across its cell (0..64).
int g3d_column_slot(const g3d_column* column, double* cell_x);
// The picture column a position in a cell shows for a picture pw wide; -1 when none.
int g3d_picture_column(double cell_x, int picture_width);

// Draws the view inside the repaint area, at the view area of its window.
void g3d_render();
// Draws the view with its top-left corner at screen (x, y), inside the repaint area.
void g3d_render_at(int x, int y);

// Turns by whole degrees and walks distance units (backwards when negative),
// stopping short of walls and sliding along them.
void g3d_move(int turn, double distance);
// One tick: the camera's speeds follow the arrow keys as they are, and it moves.
void g3d_tick();

// Finds the frame under the mouse (or the view centre) and tells the gallery.
void g3d_pick();
// The same for a point of the view area.
void g3d_pick_at(int x, int y);
// Picks again at the same place and tells the gallery even if nothing moved
// (what hangs in the pointed frame has changed).
void g3d_repick();
// The slot pointed at (-1 for none).
int g3d_pointed_slot();

// Walk mode: the mouse held in the view and steering; the cross-hair shows.
void g3d_walk_on();
void g3d_walk_off();
// Walk mode off, nothing pointed at, the view cast again (entering the room).
void g3d_reset();
