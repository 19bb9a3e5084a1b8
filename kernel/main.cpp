// The game's entry point.
#include "kernel/startup.h"

int main(int argc, char** argv) { return kernel_main(argc, argv); }
