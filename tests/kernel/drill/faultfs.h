// The fault injector of the drills: every call the game makes that changes
// the disk (open for writing, write, flush, fsync of a file or a directory,
// rename, unlink, mkdir) is counted once armed, and the N-th can fail with a
// chosen errno or end the process (_exit) right before or after it. It lives
// only in programs linked with the wrapping options of faultfs_wrap (the
// drill and its tests): the linker sends the game's own calls of those
// functions here, and the shipped game links none of it.
#pragma once

// What happens at the chosen call.
enum fault_kind {
  FAULT_COUNT = 0,        // nothing: the calls are only counted
  FAULT_ERRNO = 1,        // the call fails with the errno given
  FAULT_EXIT_BEFORE = 2,  // the process ends before the call is made
  FAULT_EXIT_AFTER = 3,   // the process ends once the call is made
};

// The process end of FAULT_EXIT_BEFORE and FAULT_EXIT_AFTER.
constexpr int FAULT_EXIT_CODE = 86;

// Starts counting from zero; call number at (from 1) gets the fault.
void fault_arm(int at, int kind, int err);
// Stops counting and injecting.
void fault_disarm();
// The calls counted since fault_arm.
int fault_calls();
// 1 when the fault was injected since fault_arm.
int fault_hit();
// What the faulted call was ("rename puzzles/A.pzl"), empty before one is.
const char* fault_what();
// Every call counted since fault_arm, one line each ("3 rename puzzles/A.pzl"),
// cut short when long: what a drill prints beside a loss.
const char* fault_trace();
