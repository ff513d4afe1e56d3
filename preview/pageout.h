#pragma once
// Sheets to files: a PNG of each, or one PDF with a page of its physical size for each.
// Every output goes through base/outfile.h: a regular file appears whole or not at all,
// devices and FIFOs are written in place, and "-" is standard output.
#include <string>

#include "preview/preview.h"

// Writes page to path as a 1-bit grey PNG, ink black, with the page's resolution across and
// down recorded.
// Returns an error text, empty when the file is written.
std::string Writepagepng(const Page& page, const std::string& path);

// A PDF being written, one page per sheet.
struct Pdf;

// Starts the PDF at path; null, with the reason in error, when it cannot be written.
Pdf* Openpdf(const std::string& path, std::string& error);

// Adds page as the next page, of the sheet's physical size (its pixels at its resolution).
// Returns an error text.
std::string Addpdfpage(Pdf* pdf, const Page& page);

// Finishes the file and frees pdf. With keep false the file is given up (a regular file is
// left as it was). Returns an error text, empty when the file is complete.
std::string Closepdf(Pdf* pdf, bool keep = true);
