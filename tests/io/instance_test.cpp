// The single-instance socket under a flood: silent, slow, endless and garbled
// clients never hold up the loop, and only a well-formed line is acted on.
#include "io/instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/paths.h"

namespace {

std::vector<std::string> g_texts;

void rec_event(io_event* e) {
  if (e->type == EV_TEXT) g_texts.emplace_back(reinterpret_cast<const char*>(e->b));
}

class Instance : public ::testing::Test {
 protected:
  void SetUp() override {
    g_texts.clear();
    io_clock_manual(1);
    startup_ = app_startup{"Test", "TESTCLASS", 0x99F0, 640, 480, 24, 1, 33, 0};
    static const io_kernel_entry kernel = {nullptr, nullptr, rec_event};
    ASSERT_EQ(io_app_open(&startup_, &kernel), 1);
    class_ = "vindral-instance-test-" + std::to_string(getpid());
    ASSERT_EQ(io_instance_claim(class_.c_str()), 1);
  }
  void TearDown() override {
    io_instance_release();
    io_app_close();
    io_clock_manual(0);
  }
  // A client connected to the game's socket (the address a second start uses).
  int connect_client() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    socklen_t len = address(&addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  socklen_t address(sockaddr_un* addr);
  // The reply a client got: "OK\n", or "" when the game hung up on it.
  static std::string reply(int fd) {
    char buf[8] = "";
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return "(none)";
    ssize_t n = read(fd, buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
  }
  app_startup startup_;
  std::string class_;
};

// The abstract address the instance module makes: class name, user, game directory hash.
socklen_t Instance::address(sockaddr_un* addr) {
  uint32_t hash = 2166136261u;
  for (const char* p = io_game_dir(); *p != 0; p++) hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
  int n = std::snprintf(addr->sun_path + 1, sizeof addr->sun_path - 1, "%s-%u-%08x", class_.c_str(),
                        static_cast<unsigned>(getuid()), hash);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

TEST_F(Instance, OnlyWellFormedLinesAreActedOn) {
  const std::string lines[] = {
      std::string(2000, 'A') + "\n",             // over-long
      std::string("TEXT a\0b\n", 9),             // a zero byte inside
      "TEXT \x01\x02\x7f\n",                     // control characters
      "TEXT \n",                                 // nothing to hand over
      "HELLO\n",                                 // no such request
      "RAISE please\n",                          // more than the request
      "TEXT never ends",                         // no line break, then hung up
      "TEXT Harbour at Dusk.pzl\n",              // well-formed
      "RAISE\n",                                 // well-formed
      "TEXT /home/player/Pictures/Été 2.pzl\n",  // well-formed, UTF-8
  };
  // Five at once (the waiting list of the socket holds a few), then the game's loop takes them.
  std::vector<int> fds;
  for (size_t i = 0; i < std::size(lines); i++) {
    const std::string& l = lines[i];
    int fd = connect_client();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, l.data(), l.size(), MSG_NOSIGNAL), static_cast<ssize_t>(l.size()));
    if (l.back() != '\n') shutdown(fd, SHUT_WR);
    fds.push_back(fd);
    if (i % 5 == 4)
      for (int k = 0; k < 5; k++) io_instance_poll();
  }
  for (size_t i = 0; i < fds.size(); i++) {
    EXPECT_EQ(reply(fds[i]), i >= 7 ? "OK\n" : "") << "line " << i;
    close(fds[i]);
  }
  EXPECT_EQ(g_texts, (std::vector<std::string>{"Harbour at Dusk.pzl", "/home/player/Pictures/Été 2.pzl"}));
}

TEST_F(Instance, AFloodOfSilentAndSlowClientsDoesNotHoldUpTheLoop) {
  // A client that drips its line a byte at a time for a long while, then many that say nothing.
  std::atomic<bool> dripped{false};
  int drip = connect_client();
  ASSERT_GE(drip, 0);
  std::thread dripper([&] {
    for (int i = 0; i < 100; i++) {
      if (send(drip, "x", 1, MSG_NOSIGNAL) != 1) return;  // hung up on: no more to say
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    dripped = true;  // two seconds of dripping went by
  });
  std::vector<int> silent;
  for (int i = 0; i < 6; i++) silent.push_back(connect_client());
  // One pass of the loop ends long before the dripping client has finished
  // (a pass that waited on a client's whole line took seconds).
  io_instance_poll();
  EXPECT_FALSE(dripped) << "one pass of the loop waited for the whole slow client";
  // The next passes work through the silent ones; a well-formed client behind them is served.
  int good = connect_client();
  ASSERT_GE(good, 0);
  ASSERT_EQ(send(good, "TEXT after the flood\n", 21, MSG_NOSIGNAL), 21);
  for (int i = 0; i < 6 && g_texts.empty(); i++) io_instance_poll();
  EXPECT_FALSE(dripped);
  EXPECT_EQ(reply(good), "OK\n");
  EXPECT_EQ(g_texts, std::vector<std::string>{"after the flood"});
  dripper.join();
  for (int fd : silent) close(fd);
  close(drip);
  close(good);
}

TEST_F(Instance, ASecondStartTellsAnsweringBusyAndGoneGamesApart) {
  // A client that says its line and hangs up before the reply must not take
  // the game down with it (a write to a closed socket raises SIGPIPE).
  int gone = connect_client();
  ASSERT_GE(gone, 0);
  ASSERT_EQ(send(gone, "RAISE\n", 6, MSG_NOSIGNAL), 6);
  close(gone);
  io_instance_poll();

  // Nobody serves the socket while this thread waits: the game is busy.
  EXPECT_EQ(io_instance_send(class_.c_str(), "late.pzl", 100), -1);
  // Served from the loop while the second start waits: acknowledged.
  int sent = 0;
  std::thread second([&] { sent = io_instance_send(class_.c_str(), "Harbour.pzl", 5000); });
  for (int i = 0; i < 800 && g_texts.size() < 2; i++) {  // up to four seconds on a loaded machine
    io_instance_poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  second.join();
  EXPECT_EQ(sent, 1);
  // The busy game's late request is served too, once it gets round to it.
  EXPECT_EQ(g_texts, (std::vector<std::string>{"late.pzl", "Harbour.pzl"}));
  // No game listens: the second start may become the game.
  io_instance_release();
  EXPECT_EQ(io_instance_send(class_.c_str(), nullptr, 100), 0);
}

}  // namespace
