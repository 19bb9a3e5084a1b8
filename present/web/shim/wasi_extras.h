// Calls the browser's system interface has no room for: a page has no file
// modes, no process mask and no second folder to make. Each one answers as a
// system would that refuses it, so the callers take their usual failure road.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif
static inline mode_t umask(mode_t mask) { return mask & 0; }
static inline int chmod(const char* path, mode_t mode) { return 0; }
static inline int fchmod(int fd, mode_t mode) { return 0; }
static inline char* mkdtemp(char* pattern) {
  errno = ENOSYS;
  return NULL;
}
// A new file of a unique name: the X's are numbered until a name is free.
static inline int mkstemp(char* pattern) {
  static unsigned counter = 0;
  size_t n = strlen(pattern);
  if (n < 6 || strcmp(pattern + n - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  for (int tries = 0; tries < 1000; tries++) {
    char digits[8];
    snprintf(digits, sizeof digits, "%06u", ++counter % 1000000u);
    memcpy(pattern + n - 6, digits, 6);
    int fd = open(pattern, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}
// Paths in the page are already absolute or plain names under the one folder.
static inline char* realpath(const char* path, char* out) {
  if (path == NULL || out == NULL || strlen(path) >= PATH_MAX) return NULL;
  return strcpy(out, path);
}
#ifdef __cplusplus
}
#endif
