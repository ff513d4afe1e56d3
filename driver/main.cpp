#include <cstdio>
#include <new>

#include "driver/driver.h"
#include "printers/device.h"

int main(int argc, char** argv) {
  try {
    const int status = Runprint(argc, argv);
    // Whatever could not reach the printer makes the run a failure; a stop keeps its status.
    return Closeprinter() == 0 || status > 128 ? status : 1;
  } catch (const std::bad_alloc&) {
    // Only the few strings and tables of the run's set-up come from the C++ heap.
    std::fputs("glyphprint: out of memory\n", stderr);
    Closeprinter();
    return 1;
  }
}
