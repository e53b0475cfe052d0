/*
 * Hands the command line to editor_main and returns its result as the exit status.
 */
#include "command/startup.h"

int main(int argc, char **argv) { return norvik::editor_main(argc, argv); }
