// Mail over xdg-email. Its exit status is mapped onto the game's mail result
// codes, whose texts the present builder shows. xdg-email returns once the
// mail program has the message; a mail program that keeps it waiting longer
// than kSendWaitMs is taken to have it.
#include "io/mail.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/paths.h"
#include "io/process.h"
#include "io/text.h"

namespace {

constexpr int kSendWaitMs = 10000;
constexpr long kOutboxKeepSeconds = 24 * 60 * 60;
constexpr const char* kOutbox = "sfiles/outbox";

// Result codes of a send.
enum {
  MAIL_SUCCESS = 0,
  MAIL_FAILURE = 2,
  MAIL_ATTACHMENT_NOT_FOUND = 11,
  MAIL_ATTACHMENT_OPEN_FAILURE = 12,
};

struct ResultText {
  int code;
  const char* text;
};
constexpr ResultText kResults[] = {
    {0, "The call succeeded and the message was sent."},
    {1, "The user canceled one of the dialog boxes. No message was sent."},
    {2, "One or more unspecified errors occurred. No message was sent."},
    {3,
     "There was no default logon, and the user failed to log on successfully when the logon dialog "
     "box was displayed. No message was sent."},
    {5, "There was insufficient memory to proceed. No message was sent."},
    {9, "There were too many file attachments. No message was sent."},
    {10, "There were too many recipients. No message was sent."},
    {11, "The specified attachment was not found. No message was sent."},
    {12, "The specified attachment could not be opened. No message was sent."},
    {14, "A recipient did not appear in the address list. No message was sent."},
    {15, "The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent."},
    {18, "The text in the message was too large. No message was sent."},
    {21,
     "A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not "
     "set. No message was sent."},
    {25, "One or more recipients were invalid or did not resolve to any address."},
};

struct State {
  bool available = false;
  char program[IO_PATH_SIZE] = "";
  char result[512] = "";
};
State g;

// xdg-email's exit statuses: 1 bad arguments, 2 a file missing, 3 no mail
// program, 4 it failed, 5 a file not readable.
int code_of_status(int status) {
  switch (status) {
    case 0:
      return MAIL_SUCCESS;
    case 2:
      return MAIL_ATTACHMENT_NOT_FOUND;
    case 5:
      return MAIL_ATTACHMENT_OPEN_FAILURE;
    default:
      return MAIL_FAILURE;
  }
}

int finish(int code) {
  const char* text = "The unknown error code.";
  for (const ResultText& r : kResults)
    if (r.code == code) text = r.text;
  std::snprintf(g.result, sizeof g.result, "%s\nResult code:%i", text, code);
  log_message("io_mail_send: result %i\n", code);
  return code == MAIL_SUCCESS ? 1 : 0;
}

void outbox_dir(char* out, size_t size) {
  char base[IO_PATH_SIZE] = "";
  if (io_game_dir()[0] != 0)
    std::snprintf(base, sizeof base, "%s", io_game_dir());
  else if (getcwd(base, sizeof base) == nullptr)
    base[0] = 0;
  std::snprintf(out, size, "%s/%s", base, kOutbox);
}

// Copies from last day's sends are no longer needed by any mail program.
void sweep_outbox() {
  char dir[IO_PATH_SIZE + 32];
  outbox_dir(dir, sizeof dir);
  DIR* d = opendir(dir);
  if (d == nullptr) return;
  std::time_t now = std::time(nullptr);
  while (dirent* e = readdir(d)) {
    char path[sizeof dir + 256];
    std::snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kOutboxKeepSeconds) unlink(path);
  }
  closedir(d);
}

// The mail program may read the attachment long after xdg-email returned, so
// it gets a copy of its own. Falls back to the file itself.
void keep_copy(const char* attachment, char* out, size_t size) {
  char dir[IO_PATH_SIZE + 32];
  outbox_dir(dir, sizeof dir);
  const char* slash = std::strrchr(attachment, '/');
  const char* name = slash != nullptr ? slash + 1 : attachment;
  if (io_mkdir_all(dir) && std::snprintf(out, size, "%s/%s", dir, name) < static_cast<int>(size) &&
      io_copy(attachment, out))
    return;
  if (realpath(attachment, out) == nullptr) std::snprintf(out, size, "%s", attachment);
}

}  // namespace

void io_mail_init() {
  g.available = io_find_program("xdg-email", g.program, sizeof g.program) != 0;
  log_message("io_mail_init: %s\n", g.available ? g.program : "no xdg-email, mail is off");
  if (g.available) sweep_outbox();
}

int io_mail_available() { return g.available ? 1 : 0; }

int io_mail_send(const char* subject, const char* text, const char* attachment) {
  if (!g.available) return finish(MAIL_FAILURE);
  char copy[PATH_MAX + IO_PATH_SIZE];
  const char* argv[12] = {g.program, "--utf8"};
  int n = 2;
  // Subject and text are the game's text; the mail program is told they are UTF-8.
  char* subject_utf8 = io_text_to_utf8_new(subject);
  char* text_utf8 = io_text_to_utf8_new(text);
  if (subject_utf8[0] != 0) {
    argv[n++] = "--subject";
    argv[n++] = subject_utf8;
  }
  if (text_utf8[0] != 0) {
    argv[n++] = "--body";
    argv[n++] = text_utf8;
  }
  if (attachment != nullptr && attachment[0] != 0) {
    struct stat st;
    int refused = stat(attachment, &st) != 0 || !S_ISREG(st.st_mode) ? MAIL_ATTACHMENT_NOT_FOUND
                  : access(attachment, R_OK) != 0                    ? MAIL_ATTACHMENT_OPEN_FAILURE
                                                                     : MAIL_SUCCESS;
    if (refused != MAIL_SUCCESS) {
      io_mem_free(subject_utf8);
      io_mem_free(text_utf8);
      return finish(refused);
    }
    keep_copy(attachment, copy, sizeof copy);  // a path: its bytes as they are
    argv[n++] = "--attach";
    argv[n++] = copy;
  }
  argv[n] = nullptr;
  int status = -1;
  int run = io_run(argv, kSendWaitMs, &status);
  io_mem_free(subject_utf8);
  io_mem_free(text_utf8);
  switch (run) {
    case IO_RUN_DONE:
      return finish(code_of_status(status));
    case IO_RUN_STARTED:
      return finish(MAIL_SUCCESS);  // the mail program still has it open
    default:
      return finish(MAIL_FAILURE);
  }
}

const char* io_mail_result() { return g.result; }

void io_mail_done() { g = State{}; }
