// Buttons: push buttons with a label or a skin icon, check boxes, radio
// buttons in groups, the icon buttons of caption bars and sliders, and
// buttons whose face the caller paints. A button is a child window; it is
// pressed by the left mouse button going down or by its hot key, and tells
// its parent (or another chosen window) with a posted WE_BUTTON.
#pragma once
#include <cstdint>

struct font;

// Button styles; the lowest three bits pick the kind.
enum : int {
  BS_PUSH = 0x001,     // no state of its own, highlighted under the mouse, face centred; always notifies
  BS_TOGGLE = 0x002,   // check box: each press inverts the state
  BS_RADIO = 0x004,    // a press clears the group and selects this one
  BS_TEXT = 0x008,     // a label (the window title)
  BS_PHASES = 0x010,   // phase images "%s_0.img" .. "%s_2.img"
  BS_PAINTER = 0x020,  // face painted by the caller
  BS_NOTIFY = 0x040,   // posts WE_BUTTON when pressed
  BS_RGFIRST = 0x080,  // first button of a radio group
  BS_RGLAST = 0x100,   // last button of a radio group
  BS_ICON = 0x200,     // a skin element: n when inactive, n + 1 when active
  BS_FRAME = 0x400,    // a skinned frame under the face
  BS_SHADOW = 0x800,   // casts a drop shadow
};

// Paints the face of a BS_PAINTER button; the drawing origin is the button's corner.
typedef void (*button_painter)(int index);

// A new button on parent; a width or height of 0 takes the natural size.
// text is the label (BS_TEXT) or the base name of the phase images (BS_PHASES).
int button_register(int parent, int style, int x, int y, int width, int height, int icon, const char* text,
                    int frame_style, int hot_key);
// As button_register, for a BS_PAINTER button whose face painter draws.
int button_register_painted(int parent, int style, int x, int y, int width, int height, int icon,
                            button_painter painter, int frame_style, int hot_key);
// Font and the colours of labels: normal, disabled, under the mouse, and their shadow.
void button_set_font(const font* f, int32_t normal, int32_t disabled, int32_t hover, int32_t shadow);
// Sets the state of a check box or radio button (push buttons have none).
void button_set_state(int index, int state);
int button_get_state(int index);
// A disabled button neither highlights nor presses.
void button_enable(int index, int enabled);
int button_is_enabled(int index);
void button_set_frame(int index, int frame_style);
// The window told of presses; -1 for the button's parent.
void button_set_target(int index, int window);
// Forgets a radio group still being registered (the window table was emptied).
void button_reset_group();

// Clears every button of the radio group that starts at first.
void radio_clear(int first);
// Offset from first of the selected button of the group, or -1.
int radio_get(int first);
// Selects the button at offset from first; a negative offset or one past the group is ignored.
void radio_set(int first, int offset);
