// The single-instance rule over a Unix-domain socket in the abstract namespace,
// named after the window class, the user and the game directory. An abstract
// name vanishes with its process, so a crashed game never blocks the next start.
// Requests are one line of at most 1024 bytes, from the same user only. A
// client gets a few milliseconds in all to say its line, and one pass serves
// clients for a few milliseconds at most: silent, slow or endless clients
// never hold up the game's loop; whoever waits is served by a later pass.
#include "io/instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "io/app.h"
#include "io/log.h"
#include "io/paths.h"

namespace {

constexpr int kRequestSize = 1024;
constexpr int kMaxPerPoll = 8;     // a flood of clients cannot stall a frame
constexpr int kClientWaitMs = 20;  // how long in all a connected client may take to speak
constexpr int kPollBudgetMs = 30;  // how long one pass may spend on clients

struct State {
  int listener = -1;
  char text[kRequestSize + 1];
};
State g;

socklen_t make_address(const char* class_name, sockaddr_un* addr) {
  // FNV-1a of the game directory keeps games with separate homes apart.
  uint32_t hash = 2166136261u;
  for (const char* p = io_game_dir(); *p != 0; p++) hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  int n = std::snprintf(addr->sun_path + 1, sizeof addr->sun_path - 1, "%s-%u-%08x", class_name,
                        static_cast<unsigned>(getuid()), hash);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

int64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Reads one line before the deadline; false on silence, overflow or garbage
// (a zero byte or any other control character inside the line).
bool read_line(int fd, char* out, int64_t deadline) {
  int n = 0;
  while (n < kRequestSize) {
    // Past the deadline a line already waiting is still taken.
    int64_t left = deadline - now_ms();
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, left > 0 ? static_cast<int>(left) : 0) <= 0) return false;
    ssize_t got = read(fd, out + n, static_cast<size_t>(kRequestSize - n));
    if (got <= 0) return false;
    for (ssize_t i = 0; i < got; i++) {
      unsigned char c = static_cast<unsigned char>(out[n + i]);
      if (c == '\n') {
        out[n + i] = 0;
        return true;
      }
      if (c < 0x20 || c == 0x7F) return false;
    }
    n += static_cast<int>(got);
  }
  return false;
}

bool same_user(int fd) {
  ucred cred;
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

void serve(int fd, int64_t deadline) {
  char line[kRequestSize + 1];
  if (!same_user(fd) || !read_line(fd, line, deadline)) return;
  bool text = std::strncmp(line, "TEXT ", 5) == 0 && line[5] != 0;
  if (std::strcmp(line, "RAISE") != 0 && !text) return;
  // The client may have given up and gone: its hang-up must not end the game.
  (void)!send(fd, "OK\n", 3, MSG_NOSIGNAL);
  io_app_raise();
  if (line[0] == 'T') {
    std::snprintf(g.text, sizeof g.text, "%s", line + 5);
    io_dispatch_event(EV_TEXT, 0, reinterpret_cast<intptr_t>(g.text), 0);
  }
}

}  // namespace

int io_instance_claim(const char* class_name) {
  io_instance_release();
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return 1;  // no sockets at all: run without the rule
  sockaddr_un addr;
  socklen_t len = make_address(class_name, &addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return 0;
  }
  g.listener = fd;
  return 1;
}

int io_instance_send(const char* class_name, const char* text, int wait_ms) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_un addr;
  socklen_t len = make_address(class_name, &addr);
  char request[kRequestSize + 8];
  int n = text != nullptr && text[0] != 0
              ? std::snprintf(request, sizeof request, "TEXT %.1000s\n", text)
              : std::snprintf(request, sizeof request, "RAISE\n");
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    close(fd);
    return 0;  // the game that held the name has just ended
  }
  // A busy game (cutting a large puzzle, say) serves the socket only between
  // frames: it is given a good while before it counts as not answering.
  char reply[8] = "";
  bool ok = send(fd, request, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
  if (ok) {
    pollfd p = {fd, POLLIN, 0};
    ok = poll(&p, 1, wait_ms) > 0 && read(fd, reply, 3) == 3 && std::strncmp(reply, "OK\n", 3) == 0;
  }
  close(fd);
  return ok ? 1 : -1;
}

void io_instance_poll() {
  if (g.listener < 0) return;
  const int64_t end = now_ms() + kPollBudgetMs;
  for (int i = 0; i < kMaxPerPoll && now_ms() < end; i++) {
    int fd = accept4(g.listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int64_t deadline = now_ms() + kClientWaitMs;
    serve(fd, deadline < end ? deadline : end);
    close(fd);
  }
}

void io_instance_release() {
  if (g.listener >= 0) close(g.listener);
  g.listener = -1;
}
