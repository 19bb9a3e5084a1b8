// A stand-in force-feedback mouse library: it writes down every call, so the
// platform tests can see what the game asked of the device.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
char g_log[4096];

void add(const char* format, ...) {
  size_t n = std::strlen(g_log);
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_log + n, sizeof g_log - n, format, args);
  va_end(args);
}
}  // namespace

extern "C" {
intptr_t fbmouse_init(void*, void*, void*) {
  add("init;");
  return 42;
}
void fbmouse_pop_start(int strength) { add("pop %d;", strength); }
void fbmouse_bound_start() { add("bound_start;"); }
void fbmouse_bound_set(const int32_t* r, const int32_t* screen) {
  add("bound_set %d %d %d %d in %dx%d;", r[0], r[1], r[2], r[3], screen[0], screen[1]);
}
void fbmouse_bound_stop() { add("bound_stop;"); }
void fbmouse_applause_start(int count) { add("applause %d;", count); }
void fbmouse_done(intptr_t handle) { add("done %d;", static_cast<int>(handle)); }
const char* fake_fbmouse_log() { return g_log; }
void fake_fbmouse_clear() { g_log[0] = 0; }
}
