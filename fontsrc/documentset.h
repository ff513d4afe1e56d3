#pragma once
// A font set for documents, built in memory and ready to print them with (text/textprint.h):
// exactly ASCII, the pinyin letters and the characters the documents use (fontsrc/buildset.h,
// --for), from the source font and size that a set's character map names, so that the
// documents print in the look of that set.
#include <string>
#include <vector>

#include "text/textprint.h"

// The set for documents (UTF-8 files, read by path), from the source font the map of setdir
// names, else from fallback at 16 pixels. Null with a message naming the file at fault.
Textset* Newdocumentset(const std::string& setdir, const std::string& fallback,
                        const std::vector<std::string>& documents, std::string& error);
