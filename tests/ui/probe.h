// The whole game headless, with windows whose procedures write down every
// event they see and answer as each test tells them. Input goes through the
// shell's event road (SDL events, the kernel, the window manager).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "io/app.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/harness/harness.h"
#include "ui/window.h"

namespace probe {

struct Seen {
  int index;
  int type;
  intptr_t a, b, c;
  int32_t data[4];  // what c points at for the drag and band events
};

struct Behaviour {
  std::set<int> takes;                     // event types answered with 1
  std::function<void(int, io_event*)> on;  // runs before answering
};

inline std::vector<Seen>& seen() {
  static std::vector<Seen> list;
  return list;
}

inline std::map<int, Behaviour>& behaviours() {
  static std::map<int, Behaviour> map;
  return map;
}

inline int proc(int index, io_event* e) {
  Seen s{index, e->type, e->a, e->b, e->c, {}};
  if (e->type == WE_DRAG_MOVE) {
    const int32_t* p = reinterpret_cast<const int32_t*>(e->c);
    s.data[0] = p[0];
    s.data[1] = p[1];
  } else if (e->type == WE_BAND_CHANGE || e->type == WE_BAND_END) {
    const int32_t* p = reinterpret_cast<const int32_t*>(e->c);
    for (int i = 0; i < 4; i++) s.data[i] = p[i];
  }
  if (e->type != WE_DESTROY) seen().push_back(s);
  auto it = behaviours().find(index);
  if (it == behaviours().end()) return 0;
  if (it->second.on) it->second.on(index, e);
  return it->second.takes.count(e->type) ? 1 : 0;
}

// A game of 800 x 600 with a desktop window as the background root.
class Game : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness::start());
    seen().clear();
    behaviours().clear();
    window_set_modal_host(nullptr);
    desktop = add(-1, TWS_DESKTOP, 0, 0, 0, 0);
    window_focus(desktop);
  }
  void TearDown() override {
    harness::stop();
    behaviours().clear();
    EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind";
  }

  int add(int parent, int style, int x, int y, int w, int h) {
    return window_register(parent, style, x, y, w, h, proc, nullptr);
  }
  void frame() { io_dispatch_event(EV_FRAME, 0, 0, 0); }
  void tick() { io_dispatch_event(EV_TICK, 0, 0, 0); }
  // held: 1 left, 2 right button kept down while moving.
  void move(int x, int y, int held = 0) {
    harness::mouse_move(x, y, (held & 1) != 0, (held & 2) != 0);
    harness::step();
  }
  void down(int x, int y, int button = 1) {
    harness::mouse_down(x, y, button);
    harness::step();
  }
  void up(int x, int y, int button = 1) {
    harness::mouse_up(x, y, button);
    harness::step();
  }
  void click(int x, int y, int button = 1) {
    move(x, y);
    down(x, y, button);
    up(x, y, button);
  }
  // The events of one type, in the order they came.
  std::vector<Seen> of(int type) const {
    std::vector<Seen> out;
    for (const Seen& s : seen())
      if (s.type == type) out.push_back(s);
    return out;
  }
  // The windows that saw events of one type, in order.
  std::vector<int> order(int type) const {
    std::vector<int> out;
    for (const Seen& s : of(type)) out.push_back(s.index);
    return out;
  }
  // The windows that take a mouse press at (x, y) first: index of the first EV_MOUSE_DOWN.
  int hit(int x, int y) {
    seen().clear();
    click(x, y);
    auto downs = order(EV_MOUSE_DOWN);
    return downs.empty() ? -1 : downs.front();
  }

  int desktop = -1;
};

}  // namespace probe
