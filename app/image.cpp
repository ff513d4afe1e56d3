#include "app/image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/picture.h"

namespace {

bool Fail(pappl_job_t* job, const std::string& why) {
  papplJobSetMessage(job, "%s", why.c_str());
  papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", why.c_str());
  return false;
}

// The file's bytes, at most maxbytes of them. False when it cannot be read whole.
bool Readfile(const char* name, std::vector<uint8_t>& bytes) {
  // A job canceled before it started has no file any more.
  std::FILE* f = name ? std::fopen(name, "rb") : nullptr;
  if (!f) return false;
  struct stat st {};
  bool ok = fstat(fileno(f), &st) == 0 && st.st_size >= 0 &&
            static_cast<size_t>(st.st_size) <= maxbytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok;
}

}  // namespace

bool Printimage(pappl_job_t* job, pappl_device_t* device, void*) {
  std::vector<uint8_t> bytes;
  if (!Readfile(papplJobGetFilename(job), bytes))
    return Fail(job, "The picture cannot be read (or is over 64 MB).");
  Picture picture;
  std::string error;
  if (!Decodepicture(bytes.data(), bytes.size(), picture, error))
    return Fail(job, "The picture cannot be decoded: " + error + ".");
  bytes = {};
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, false);
  const int xdpi = static_cast<int>(options->header.HWResolution[0]);
  const int ydpi = static_cast<int>(options->header.HWResolution[1]);
  const int rows = std::max(1, static_cast<int>((static_cast<long>(picture.height) * ydpi +
                                                 xdpi / 2) / xdpi));
  const Picture squeezed = Squeeze(picture, rows);
  const bool ok = papplJobFilterImage(job, device, options, squeezed.grey.data(), squeezed.width,
                                      squeezed.height, 1, 0, true);
  papplJobDeletePrintOptions(options);
  return ok;
}
