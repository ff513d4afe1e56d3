// Writing a built set: into a temporary directory, each file checked, then moved into place.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/outfile.h"
#include "base/stops.h"
#include "fonts/font.h"
#include "fontsrc/buildset.h"
#include "fontsrc/sourcefont.h"
#include "text/charmap.h"
#include "text/fontset.h"
#include "text/utf8.h"

namespace fs = std::filesystem;

namespace {

const Font& Setfont(const Builtset& set, int k) { return *Fontat(set.fonts, k); }

// The length Writefont gives the font's file.
long Filelength(const Font& f) {
  const long n = f.last - f.first + 1;
  return 36 + 4 * n + static_cast<long>(f.height) * f.rowbytes;
}

// Writefont tells only whether the file opened; a write that failed shows in its length.
bool Writeone(const Font& f, const std::string& temp, const std::string& name,
              std::string& error) {
  errno = 0;
  if (Writefont(f, temp.c_str()) != 1) {
    error = name + ": cannot write the font: " + std::strerror(errno);
    return false;
  }
  std::string bytes, why;
  if (!Readbytes(temp, 1L << 20, bytes, why)) {
    error = name + ": cannot check the font written: " + why.substr(why.rfind(": ") + 2);
    return false;
  }
  if (static_cast<long>(bytes.size()) != Filelength(f)) {
    error = name + ": cannot write the font: " + std::to_string(bytes.size()) + " of " +
            std::to_string(Filelength(f)) + " bytes reached the disk";
    return false;
  }
  return true;
}

bool Writeall(const Builtset& set, const fs::path& temp, const fs::path& out, std::string& error) {
  for (int k = 0; k < setsize; ++k)
    if (!Writeone(Setfont(set, k), temp / Fontfile(k), out / Fontfile(k), error)) return false;
  Setidentity identity = set.identity;
  if (!Setdigest(temp, identity.fonts, error)) return false;
  identity.hasfonts = true;
  if (!Writemap(temp / mapfile, set.entries, identity)) {
    error = (out / mapfile).string() + ": cannot write the character map: " + std::strerror(errno);
    return false;
  }
  return true;
}

// A directory beside (or, when it exists, inside) outdir, on its file system.
bool Maketemp(const fs::path& out, bool exists, std::string& temp, std::string& error) {
  fs::path parent = out.parent_path();
  if (parent.empty()) parent = ".";
  std::error_code ec;
  if (!exists) fs::create_directories(parent, ec);
  std::string name = ((exists ? out : parent) / ".glyphfont-XXXXXX").string();
  if (!mkdtemp(name.data())) {
    error = out.string() + ": cannot make a directory for the set: " + std::strerror(errno);
    return false;
  }
  // mkdtemp makes the directory private; a new set gets the mode mkdir would give it, so that
  // other users (a printer application's account) can read it.
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    if (chmod(name.c_str(), 0777 & ~mask) != 0) {
      error = out.string() + ": cannot set the set's mode: " + std::strerror(errno);
      fs::remove(name, ec);
      return false;
    }
  }
  temp = name;
  return true;
}

// The files go in one by one into a directory that exists (it may hold other files), the map
// last; a new directory goes in whole.
bool Moveinto(const fs::path& temp, const fs::path& out, bool exists, std::string& error) {
  if (!exists) {
    if (std::rename(temp.c_str(), out.c_str()) == 0) return true;
    error = out.string() + ": cannot put the set in place: " + std::strerror(errno);
    return false;
  }
  // A directory in the way would stop the renames half-way: found before the first.
  for (int k = 0; k <= setsize; ++k) {
    const fs::path name = out / (k < setsize ? Fontfile(k) : mapfile);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(name, ec))) {
      error = name.string() + ": is a directory";
      return false;
    }
  }
  for (int k = 0; k <= setsize; ++k) {
    const std::string name = k < setsize ? Fontfile(k) : mapfile;
    if (std::rename((temp / name).c_str(), (out / name).c_str()) != 0) {
      error = (out / name).string() + ": cannot put the file in place: " + std::strerror(errno);
      return false;
    }
  }
  fs::remove(temp);
  return true;
}

}  // namespace

bool Writeset(const Builtset& set, const std::string& outdir, std::string& error) {
  // "-" means standard output everywhere, which a set of files cannot go to.
  if (outdir == "-") {
    error = "a font set is a directory; name one, not -";
    return false;
  }
  const fs::path out(outdir);
  std::error_code ec;
  const bool exists = fs::exists(out, ec);
  if (exists && !fs::is_directory(out, ec)) {
    error = outdir + ": is not a directory";
    return false;
  }
  // A stop (Ctrl-C) while the files go in would leave some replaced, the map not, and the
  // temporary directory behind: it waits until the set is whole or gone, a matter of
  // milliseconds, and then ends the run as it would have.
  Holdstops();
  std::string temp;
  bool ok = Maketemp(out, exists, temp, error);
  if (ok) ok = Writeall(set, temp, out, error) && Moveinto(temp, out, exists, error);
  if (!ok && !temp.empty()) fs::remove_all(temp, ec);
  Releasestops();
  return ok;
}

namespace {

constexpr std::size_t shown = 10;  // missing characters named on the terminal

bool Writemissing(const std::vector<char32_t>& missing, const std::string& path,
                  std::string& error) {
  Outfile out;
  if (!Openout(out, path)) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  for (char32_t c : missing) std::fprintf(out.f, "%s\n", Describe(c).c_str());
  if (!Closeout(out)) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return true;
}

void Summary(const Builtset& set, const std::string& source, const std::string& outdir,
             const std::string& missingfile) {
  std::size_t perfont[setsize] = {}, hanzi = 0;
  int used = 0;
  for (const Mapentry& e : set.entries) {
    const int k = Fontindex(e.code);
    ++perfont[k];
    if (k >= 2) ++hanzi, used += perfont[k] == 1;
  }
  std::printf(
      "glyphfont: %zu glyphs in %s: pinyin font %zu, punctuation font %zu, %zu in %d of 21 "
      "numbered fonts; height %d, ascent %d, gap %d\n",
      set.entries.size(), outdir.c_str(), perfont[0], perfont[1], hanzi, used, set.height,
      set.ascent, set.gap);
  if (!set.note.empty()) std::printf("glyphfont: %s\n", set.note.c_str());
  if (!set.missing.empty()) {
    std::string first;
    for (std::size_t i = 0; i < set.missing.size() && i < shown; ++i)
      first += (i ? ", " : "") + Describe(set.missing[i]);
    std::printf("glyphfont: %zu wanted characters are not in %s: %s%s\n", set.missing.size(),
                source.c_str(), first.c_str(),
                set.missing.size() <= shown ? ""
                : missingfile.empty()       ? " ... (--missing FILE lists them all)"
                                            : (" ... (all of them in " + missingfile + ")").c_str());
  }
  if (!set.leftout.empty())
    std::printf("glyphfont: %zu characters left out for want of room\n", set.leftout.size());
}

// The input among the source font and the character sources that out would replace: writing
// the list of missing characters there would take the place of the user's font or document.
std::string Inputat(const std::string& out, const std::string& source, const Charsource& chars) {
  std::vector<std::string> inputs = {source, chars.chars, chars.frequency};
  inputs.insert(inputs.end(), chars.documents.begin(), chars.documents.end());
  for (const std::string& in : inputs)
    if (!in.empty() && in != "-" && Samefile(out.c_str(), in.c_str())) return in;
  return {};
}

}  // namespace

int Buildset(const std::string& source, const std::string& outdir, const Buildoptions& options,
             const std::string& missingfile) {
  Builtset set;
  std::string error;
  if (!missingfile.empty()) {
    const std::string in = Inputat(missingfile, source, options.chars);
    if (!in.empty()) {
      std::fprintf(stderr, "glyphfont: the output %s is also the input %s; name another output\n",
                   missingfile == "-" ? "standard output" : missingfile.c_str(), in.c_str());
      return 1;
    }
  }
  if (!Newbuiltset(source, options, set, error)) {
    std::fprintf(stderr, "glyphfont: %s\n", error.c_str());
    return 1;
  }
  const bool ok = Writeset(set, outdir, error) &&
                  (missingfile.empty() || Writemissing(set.missing, missingfile, error));
  if (ok) Summary(set, source, outdir, missingfile);
  Freebuiltset(set);
  if (!ok) std::fprintf(stderr, "glyphfont: %s\n", error.c_str());
  return ok ? 0 : 1;
}
