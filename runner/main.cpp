/*
 * Runs RunnerMain and passes its return value on as the exit code.
 */
#include "runner/RunnerMain.h"

int main(int argc, char **argv) {
    return runner::RunnerMain(argc, argv);
}
