// file: devices as clients meet them: made with Create-Printer (ipptool) only inside the
// server's file directory, one file per job named by its id, nothing left by a job that does
// not complete, a regular file replaced whole, a FIFO written in place.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/app/rasters.h"
#include "tests/app/server.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libpappl.so\n"; }

namespace {

class Filedevice : public Server {
 protected:
  void SetUp() override {
    if (!Installed("ipptool")) GTEST_SKIP() << "ipptool (cups-ipp-utils) is not installed";
    Server::SetUp();
  }

  // Create-Printer for a laser printer on the device; ipptool's report.
  Ran Create(const std::string& name, const std::string& device) {
    Spill(dir / "create.test",
          "{\n NAME \"Create\"\n OPERATION Create-Printer\n GROUP operation-attributes-tag\n"
          " ATTR charset attributes-charset utf-8\n"
          " ATTR naturalLanguage attributes-natural-language en\n"
          " ATTR uri system-uri $uri\n ATTR name requesting-user-name $user\n"
          " ATTR keyword printer-service-type print\n ATTR keyword smi55357-driver laser\n"
          " ATTR uri smi55357-device-uri $device\n GROUP printer-attributes-tag\n"
          " ATTR name printer-name $name\n STATUS successful-ok\n}\n");
    return Shell("ipptool -T 20 -d name=" + name + " -d device=" + device +
                 " -t ipp://localhost:" + std::to_string(port) + "/ipp/system " +
                 dir / "create.test");
  }

  // Print-Job of a file, named job; ipptool's report.
  Ran Print(const std::string& printer, const std::string& job, const std::string& file,
            const std::string& format = "text/plain") {
    Spill(dir / "print.test",
          "{\n NAME \"Print\"\n OPERATION Print-Job\n GROUP operation-attributes-tag\n"
          " ATTR charset attributes-charset utf-8\n"
          " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
          " ATTR name requesting-user-name $user\n ATTR name job-name $job\n"
          " ATTR mimeMediaType document-format $format\n FILE $filename\n"
          " STATUS successful-ok\n}\n");
    return Shell("ipptool -T 20 -d job=" + job + " -d format=" + format + " -f " + file +
                 " -t " + Uri(printer) + " " + dir / "print.test");
  }

  // A raster of two pages cut in the second: the job prints the first, then aborts.
  std::string Cutraster() {
    const cups_page_header2_t h = Letterheader("black_1", 75, 75);
    const size_t one = Writeraster({Framepage(h)}).size();
    Rasterbytes bytes = Writeraster({Framepage(h), Framepage(h)});
    constexpr size_t header = 1796;  // a PWG page header's bytes
    bytes.resize(one + header + (bytes.size() - one - header) / 2);
    Spill(dir / "cut.pwg", std::string(bytes.begin(), bytes.end()));
    return dir / "cut.pwg";
  }

  std::string Glyphlp(const std::string& path) {
    const Ran r = Shell(std::string(GP_BUILD_DIR "/glyphlp -P laser --fonts ") +
                        GP_BUILD_DIR "/fontset -o " + path + ".laser " + path);
    EXPECT_EQ(r.status, 0) << r.out;
    return Slurp(path + ".laser");
  }

  static std::vector<std::string> Files(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Every way out of the file directory is refused at Create-Printer; the server makes no
// printer and writes nothing there.
TEST_F(Filedevice, OnlyTheFileDirectoryIsTaken) {
  Tempdir outside;
  const std::string inside = dir / "inside";
  std::filesystem::create_directory(inside);
  std::filesystem::create_directory_symlink(outside.path(), inside + "/link");
  Spill(inside + "/plain.prn", "");
  struct Case {
    std::string name, device;
    bool taken;
    std::string says;  // the status message of a refusal: the reason, given to the client
  };
  const std::string away = " is outside the directory " + dir.path() + " that this server writes in.";
  const Case cases[] = {
      {"indir", "file://" + inside, true, ""},
      {"infile", "file://" + inside + "/plain.prn", true, ""},
      // PAPPL 1.3 itself takes a file: path only when the server may write it now.
      {"innew", "file://" + inside + "/new.prn", false, "Unsupported smi55357-device-uri uri value."},
      {"out", "file://" + outside.path(), false, "The device " + outside.path() + away},
      {"outfile", "file://" + outside.path() + "/x.prn", false,
       "The device " + outside.path() + "/x.prn" + away},
      {"dotdot", "file://" + inside + "/../../" + outside.path().substr(5), false,
       "The device " + inside + "/../../" + outside.path().substr(5) + away},
      {"link", "file://" + inside + "/link", false, "The device " + inside + "/link" + away},
      {"linkfile", "file://" + inside + "/link/x.prn", false,
       "The device " + inside + "/link/x.prn" + away},
      {"nodir", "file://" + inside + "/none/x.prn", false,
       "The device " + inside + "/none/x.prn is in no directory there is."},
      {"root", "file:///", false, "The device /" + away},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const Ran r = Create(c.name, c.device);
    EXPECT_EQ(r.status == 0, c.taken) << r.out;
    if (!c.taken) {
      EXPECT_NE(r.out.find("status-message=\"" + c.says), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("client-error-attributes-or-values-not-supported"), std::string::npos)
          << r.out;
    }
    EXPECT_EQ(Printer(c.name) != nullptr, c.taken);
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

// Two jobs of one name are two files; a job that aborts part-way leaves none.
TEST_F(Filedevice, EachJobItsOwnFileAndNoneForAnAbortedJob) {
  if (!app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  const std::string out = dir / "own";
  std::filesystem::create_directory(out);
  ASSERT_EQ(Create("own", "file://" + out).status, 0);
  Spill(dir / "a.txt", "第一 one\n");
  Spill(dir / "b.txt", "第二 two\n");
  ASSERT_EQ(Print("own", "same", dir / "a.txt").status, 0);
  ASSERT_NE(Endedjob(Printer("own")), nullptr);
  ASSERT_EQ(Print("own", "same", dir / "b.txt").status, 0);
  ASSERT_NE(Endedjob(Printer("own")), nullptr);
  ASSERT_EQ(Print("own", "bad", Cutraster(), "image/pwg-raster").status, 0);
  pappl_job_t* bad = Endedjob(Printer("own"));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(papplJobGetState(bad), IPP_JSTATE_ABORTED);
  EXPECT_GT(papplJobGetImpressionsCompleted(bad), 0) << "it printed a page first";
  EXPECT_EQ(Files(out), (std::vector<std::string>{"1-same.prn", "2-same.prn"}));
  EXPECT_TRUE(Slurp(out + "/1-same.prn") == Glyphlp(dir / "a.txt"));
  EXPECT_TRUE(Slurp(out + "/2-same.prn") == Glyphlp(dir / "b.txt"));
}

// A job canceled while it prints leaves nothing, its half-written file included.
TEST_F(Filedevice, ACanceledJobLeavesNothing) {
  if (!app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  const std::string out = dir / "cancel";
  std::filesystem::create_directory(out);
  ASSERT_EQ(Create("cancel", "file://" + out).status, 0);
  std::string text;  // 467 pages, under the printer's 500
  for (int i = 0; i < 14000; ++i) text += "床前明月光，疑是地上霜。举头望明月，低头思故乡。\n";
  Spill(dir / "long.txt", text);
  ASSERT_EQ(Print("cancel", "long", dir / "long.txt").status, 0);
  // The job's file appears under its temporary name, then is canceled.
  bool writing = false;
  for (int i = 0; i < 400 && !writing; ++i) {
    writing = !std::filesystem::is_empty(out);
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(writing);
  pappl_job_t* job = papplPrinterFindJob(Printer("cancel"), 1);
  ASSERT_NE(job, nullptr);
  papplJobCancel(job);
  ASSERT_NE(Endedjob(Printer("cancel")), nullptr);
  EXPECT_EQ(papplJobGetState(job), IPP_JSTATE_CANCELED);
  EXPECT_EQ(Files(out), std::vector<std::string>{});
}

// A regular file is replaced whole by each completed job and kept by one that aborts; a FIFO
// is written in place.
TEST_F(Filedevice, AFileIsReplacedWholeAndAFifoWrittenInPlace) {
  if (!app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  const std::string out = dir / "targets";
  std::filesystem::create_directory(out);
  Spill(out + "/one.prn", "old");
  ASSERT_EQ(mkfifo((out + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(Create("onefile", "file://" + out + "/one.prn").status, 0);
  ASSERT_EQ(Create("pipe", "file://" + out + "/pipe").status, 0);
  Spill(dir / "c.txt", "第三 three\n");
  const std::string expect = Glyphlp(dir / "c.txt");
  ASSERT_EQ(Print("onefile", "c", dir / "c.txt").status, 0);
  ASSERT_NE(Endedjob(Printer("onefile")), nullptr);
  EXPECT_TRUE(Slurp(out + "/one.prn") == expect);
  ASSERT_EQ(Print("onefile", "bad", Cutraster(), "image/pwg-raster").status, 0);
  pappl_job_t* bad = Endedjob(Printer("onefile"));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(papplJobGetState(bad), IPP_JSTATE_ABORTED);
  EXPECT_TRUE(Slurp(out + "/one.prn") == expect);
  std::string piped;
  std::thread reader([&] { piped = Slurp(out + "/pipe"); });
  ASSERT_EQ(Print("pipe", "c", dir / "c.txt").status, 0);
  pappl_job_t* job = Endedjob(Printer("pipe"));
  // A job that never opened the FIFO leaves the reader waiting for a writer: this one.
  if (const int w = open((out + "/pipe").c_str(), O_WRONLY | O_NONBLOCK); w >= 0) close(w);
  reader.join();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(papplJobGetState(job), IPP_JSTATE_COMPLETED);
  EXPECT_TRUE(piped == expect);
  EXPECT_EQ(Files(out), (std::vector<std::string>{"one.prn", "pipe"}));
}

}  // namespace
