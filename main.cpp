/*
 * Hands the command line to run_program and returns its exit code.
 */
#include "ui/startup/app_startup.h"

int main(int argc, char** argv) { return ui::startup::run_program(argc, argv); }
