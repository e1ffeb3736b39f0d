/*
 * Runs kordu::main through programs::launch and exits with the status it returns.
 */
#include "kordu/kordu.h"

#include "programs/launch.h"

int main(int argc, char** argv) {
    return programs::launch(argc, argv, kordu::main);
}
