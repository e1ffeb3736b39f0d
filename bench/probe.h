// A tiny platform program for the bench and the process tests: it reaches the product data
// area through the embedded controller as a DOS tool would.
//   probe dump                 the 256 bytes as hex, 16 a line
//   probe fill START END XX    writes XX from START to END, "ok OFF" after each accepted byte
//   probe key                  waits for one key and prints its code on the console
#pragma once

#include "pc/pc.h"

namespace bench {

int probe(pc::Pc& pc, int argc, char** argv);

}  // namespace bench
