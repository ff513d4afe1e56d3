#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "printers/device.h"
#include "printers/prnstream.h"
#include "tests/support/tempdir.h"

namespace {

class Standardstream : public testing::Test {
 protected:
  void TearDown() override {
    Closeprinter();
    unsetenv("GLYPHPRINT_PRINTER");
  }
  Tempdir dir;
};

TEST_F(Standardstream, FileOpenedOnFirstUseTruncatedBufferedAndClosed) {
  const std::string out = dir / "printer";
  Spill(out, "old contents");
  setenv("GLYPHPRINT_PRINTER", out.c_str(), 1);
  EXPECT_EQ(Slurp(out), "old contents");  // nothing opened yet
  FILE* f = Openprinter();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Openprinter(), f);  // opened once
  EXPECT_EQ(Slurp(out), "");
  std::fwrite("\x1B" "E\r\n\x00\x1A\n", 1, 7, f);
  EXPECT_EQ(Slurp(out), "");  // fully buffered
  EXPECT_EQ(Closeprinter(), 0);
  EXPECT_EQ(Slurp(out), std::string("\x1B" "E\r\n\x00\x1A\n", 7));
}

TEST_F(Standardstream, CommandReadsTheStream) {
  const std::string out = dir / "spooled";
  const std::string cmd = "|cat > " + out;
  setenv("GLYPHPRINT_PRINTER", cmd.c_str(), 1);
  std::fputs("\r\n\f", Openprinter());
  EXPECT_EQ(Closeprinter(), 0);
  EXPECT_EQ(Slurp(out), "\r\n\f");
}

TEST_F(Standardstream, FailingCommandIsReportedAtClose) {
  setenv("GLYPHPRINT_PRINTER", "|cat >/dev/null; exit 3", 1);
  std::fputs("x", Openprinter());
  testing::internal::CaptureStderr();
  EXPECT_EQ(Closeprinter(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Printer command cat >/dev/null; exit 3 ended with status 3\n");
}

// The device says why and leaves the program running; the print utility's stream ends it.
TEST_F(Standardstream, CannotOpenIsSaidAndNothingIsLeftOpen) {
  const std::string missing = dir / "no/such/dir";
  const struct {
    std::string printer, said;
  } cases[] = {
      {missing, "Cannot open printer " + missing + ": No such file or directory\n"},
      {"| ", "Cannot open printer | : no command after '|'\n"},
      {"-", "Cannot open printer -: Bad file descriptor\n"},  // standard output not kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer);
    setenv("GLYPHPRINT_PRINTER", c.printer.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Openprinter(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(Closeprinter(), 0);  // nothing to close
  }
}

TEST_F(Standardstream, CannotOpenEndsTheProgram) {
  const std::string out = dir / "no/such/dir";
  setenv("GLYPHPRINT_PRINTER", out.c_str(), 1);
  EXPECT_EXIT(Printerstream(), testing::ExitedWithCode(1),
              "^Cannot open printer " + out + ": No such file or directory\n$");
}

TEST_F(Standardstream, DefaultDevice) {
  if (std::filesystem::exists("/dev/usb/lp0")) GTEST_SKIP() << "a printer is attached";
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value)
      setenv("GLYPHPRINT_PRINTER", value, 1);
    else
      unsetenv("GLYPHPRINT_PRINTER");
    EXPECT_EXIT(Printerstream(), testing::ExitedWithCode(1),
                "^Cannot open printer /dev/usb/lp0: No such file or directory\n$");
  }
}

TEST_F(Standardstream, StreamPutInPlaceIsFlushedNotClosed) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  Setprinterstream(mem);
  EXPECT_EQ(Openprinter(), mem);
  std::fputs("abc", Openprinter());
  EXPECT_EQ(Closeprinter(), 0);
  EXPECT_EQ(std::string(buf, len), "abc");
  std::fputs("d", mem);  // still open
  std::fclose(mem);
  EXPECT_EQ(std::string(buf, len), "abcd");
  std::free(buf);
}

}  // namespace
