/*
 * Runs the tests under a QCoreApplication, without widgets or their prompts.
 */
#include "support/test_support.h"

int main(int argc, char** argv) { return testsupport::run_all(argc, argv, false); }
