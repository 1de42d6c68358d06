/*
 * Passes the command line to RunTirvel and returns its exit code.
 */
#include "Startup.h"

int main(int argc, char** argv) { return tirvel::RunTirvel(argc, argv); }
