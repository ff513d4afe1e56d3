#pragma once
// A PAPPL device as a printer stream: a FILE* whose writes go to papplDeviceWrite, for the
// back-ends, which print to a FILE*. A write the device refuses fails the stream's write
// (errno EIO) and sets its error flag, so the back-ends see a short write as from any printer.
#include <pappl/pappl.h>

#include <cstdio>

// Null when the stream cannot be made.
FILE* Opendevice(pappl_device_t* device);
// Flushes the stream and the device, then closes the stream. False when any write failed.
bool Closedevice(FILE* stream);
