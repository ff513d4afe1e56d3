#include "text/textprint.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "text/fontset.h"

namespace {

void Setfonts(Textset& set) {
  Setencoding(set.encoding, set.map);
  Measurewith(set.encoding.wrapping, &set.fonts);
  set.encoding.pagebreaks = true;
}

}  // namespace

Textset* Newtextset(const std::string& dir, std::string& error) {
  auto* set = new Textset;
  const std::string map = (std::filesystem::path(dir) / mapfile).string();
  if (!Readmap(map, set->map, error) || !Matchset(set->map, map, dir, error) ||
      !Loadset(dir, set->fonts, error)) {
    delete set;
    return nullptr;
  }
  Setfonts(*set);
  return set;
}

Textset* Newtextset(const FontSet& fonts, Charmap map) {
  auto* set = new Textset{fonts, std::move(map), {}};
  Setfonts(*set);
  return set;
}

void Freetextset(Textset* set) {
  if (!set) return;
  Freeset(set->fonts);
  delete set;
}

int16_t Linewidth(PrinterKind kind) { return kind == 0 ? laserwidth : printwidth; }

std::string Fontdirectory(const std::string& named, const char* environment,
                          const std::string& installed) {
  if (!named.empty()) return named;
  if (environment && *environment) return environment;
  std::error_code ec;
  if (!installed.empty() && std::filesystem::exists(std::filesystem::path(installed) / mapfile, ec))
    return installed;
  return ".";
}

std::FILE* Rereadable(std::FILE* f, int& error) {
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) return f;
  std::FILE* copy = std::tmpfile();
  if (!copy) return error = errno, nullptr;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    if (std::fwrite(buf, 1, n, copy) != n) break;
  if (std::ferror(f) || std::ferror(copy) || std::fflush(copy) != 0) {
    error = errno;
    std::fclose(copy);
    return nullptr;
  }
  std::rewind(copy);
  return copy;
}

int16_t Printtext(const Textset& set, PrinterKind kind, std::FILE* text, std::FILE* out,
                  const std::atomic<int>* stop, int& readerror, long* pages) {
  // A copy for the job's width; the set stays as it is for the other jobs reading it.
  Encoding encoding = set.encoding;
  encoding.wrapping.lastcolumn = static_cast<int16_t>(Linewidth(kind) - 1);
  Encoder e;
  Openencoder(e, text);
  std::array<GlyphCode, codelinesize> buffer{};
  Codeline line;
  const Linesource source = [&](Jobline& job) -> int16_t {
    switch (Nextline(encoding, e, line)) {
      case Next::end:
        return statuseof;
      case Next::failed:
        readerror = e.in.error;
        return statuserror;
      case Next::line:
        break;
    }
    std::copy(line.codes.begin(), line.codes.end(), buffer.begin());
    buffer[line.codes.size()] = 0;
    job.codes = buffer.data();
    job.newpage = line.newpage;
    return statusok;
  };
  Printjob job;
  job.kind = kind;
  job.fonts = &set.fonts;
  job.out = out;
  job.stop = stop;
  job.threads = Linethreads();
  const int16_t status = Printsource(job, source);
  if (pages) *pages = job.pages;
  return status;
}
