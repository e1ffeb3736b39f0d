#include "kaldor/kaldor.h"
#include "programs/launch.h"

int main(int argc, char** argv) {
    return vnotebook::launch(argc, argv, kaldor::main);
}
