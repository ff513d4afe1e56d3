#include "driver/driver.h"
#include "printers/printer.h"

int main(int argc, char** argv) {
  const int status = Runprint(argc, argv);
  // Whatever could not reach the printer makes the run a failure.
  return Closeprinter() == 0 ? status : 1;
}
