/*
 * Hands the command line to app::Main and returns its result as the exit code.
 */
#include "app/Cli.h"

int main(int argc, char** argv) { return tiltyard::app::Main(argc, argv); }
