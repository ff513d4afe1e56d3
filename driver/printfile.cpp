#include "driver/codetext.h"
#include "driver/driver.h"
#include "driver/printjob.h"
#include "printers/prnstream.h"

bool printfailed = false;

int16_t Printfile(const char* name) {
  if (Openread(name) != statusok) {
    std::printf("File %s not found\n", name);
    printfailed = true;
    return 0;
  }
  std::printf("Now printing %s...\n", name);
  prnstream = Printerstream();
  Catchstops();
  Printjob job{&Kindof(printerkind), &fontset, prnstream, &stopsignal};
  job.threads = Linethreads();
  Codereader reader = Readerof(codefile);
  Printsource(job, [&reader](Jobline& line) {
    line.codes = linebuf;
    return Readline(reader, linebuf, codelinesize, line.report);
  });
  if (job.failed) printfailed = true;
  std::fflush(prnstream);
  Closefile();
  return 0;
}
