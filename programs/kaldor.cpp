/*
 * Runs kaldor::main through programs::launch and exits with the status it returns.
 */
#include "kaldor/kaldor.h"

#include "programs/launch.h"

int main(int argc, char** argv) {
    return programs::launch(argc, argv, kaldor::main);
}
