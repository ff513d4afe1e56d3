// Many clients at once: jobs sent together by separate ipptool processes reach each printer
// one after the other, every one whole and once, in the order the server numbered them, and
// each is reported as it ended.
#include <map>
#include <set>
#include <vector>

#include "tests/app/server.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libpappl.so\n"; }

namespace {

class Concurrency : public Server {
 protected:
  void SetUp() override {
    if (!Installed("ipptool")) GTEST_SKIP() << "ipptool (cups-ipp-utils) is not installed";
    Server::SetUp();
    if (!app->texts) GTEST_SKIP() << "no font set in " GP_BUILD_DIR "/fontset";
  }

  // A short text of its own for job n: the job's number among Chinese and pinyin lines.
  static std::string Text(int n) {
    std::string text = "第 " + std::to_string(n) + " 个任务 job " + std::to_string(n) + "\n";
    for (int line = 0; line < n % 4 + 1; ++line) text += "床前明月光，疑是地上霜。 jìng yè sī\n";
    return text;
  }

  // What glyphlp sends for the text at path to a printer of the kind (laser, pro).
  std::string Glyphlp(const std::string& kind, const std::string& path) {
    const std::string out = path + "." + kind;
    const Ran r = Shell(std::string(GP_BUILD_DIR "/glyphlp -P ") + kind + " --fonts " +
                        GP_BUILD_DIR "/fontset -o " + out + " " + path);
    EXPECT_EQ(r.status, 0) << r.out;
    return Slurp(out);
  }

  // Sends texts 1 to count to the printer, all at once, one ipptool process each; jobs are
  // named NAMEn. Returns false when a client failed.
  bool Sendall(const std::string& printer, const std::string& name, int count) {
    Spill(dir / "send.test",
          "{\n NAME \"Print $jobname\"\n OPERATION Print-Job\n"
          " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
          " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n"
          " ATTR name requesting-user-name $user\n ATTR name job-name $jobname\n"
          " ATTR mimeMediaType document-format text/plain\n FILE $filename\n"
          " STATUS successful-ok\n}\n");
    std::string list;
    for (int n = 1; n <= count; ++n) list += std::to_string(n) + "\n";
    Spill(dir / "numbers", list);
    const std::string one = "ipptool -T 60 -d jobname=" + name + "$0 -f " + dir.path() + "/" +
                            name + "$0.txt -t " + Uri(printer) + " " + dir / "send.test";
    const Ran r = Shell("xargs -P " + std::to_string(count) + " -I{} sh -c '" + one + "' {} < " +
                            dir / "numbers",
                        180);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.status == 0;
  }

  // The printer's jobs by id once count of them have ended (at most a minute), else empty.
  std::map<int, pappl_job_t*> Ended(pappl_printer_t* printer, int count) {
    std::map<int, pappl_job_t*> jobs;
    for (int i = 0; i < 600; ++i) {
      jobs.clear();
      papplPrinterIterateAllJobs(
          printer,
          [](pappl_job_t* j, void* data) {
            (*static_cast<std::map<int, pappl_job_t*>*>(data))[papplJobGetID(j)] = j;
          },
          &jobs, 1, 0);
      int ended = 0;
      for (const auto& [id, job] : jobs) ended += papplJobGetState(job) >= IPP_JSTATE_CANCELED;
      if (ended == count && static_cast<int>(jobs.size()) == count) return jobs;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the jobs did not all end";
    return {};
  }
};

constexpr int count = 50;

// A file device: each job's own file holds exactly what glyphlp makes of its text.
TEST_F(Concurrency, FiftyJobsAtOnceToAFileDeviceLandWholeAndOnce) {
  const std::string out = dir / "out-many";
  std::filesystem::create_directory(out);
  pappl_printer_t* printer = Addprinter("many", "laser", "file://" + out);
  ASSERT_NE(printer, nullptr);
  std::map<std::string, std::string> expect;  // job name: bytes
  for (int n = 1; n <= count; ++n) {
    const std::string name = "file" + std::to_string(n);
    Spill(dir / (name + ".txt"), Text(n));
    expect[name] = Glyphlp("laser", dir / (name + ".txt"));
  }
  ASSERT_TRUE(Sendall("many", "file", count));
  const std::map<int, pappl_job_t*> jobs = Ended(printer, count);
  ASSERT_EQ(jobs.size(), static_cast<size_t>(count));
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(out))
    files.insert(entry.path().filename());
  for (const auto& [id, job] : jobs) {
    const std::string name = papplJobGetName(job);
    SCOPED_TRACE(name);
    EXPECT_EQ(papplJobGetState(job), IPP_JSTATE_COMPLETED) << papplJobGetMessage(job);
    const std::string file = std::to_string(id) + "-" + name + ".prn";
    EXPECT_TRUE(Slurp(out + "/" + file) == expect[name]);
    files.erase(file);
  }
  EXPECT_TRUE(files.empty()) << "more files than jobs, " << *files.begin() << " first";
}

// The jobs a stream holds, in the order it holds them: at each point the bytes of one job not
// seen yet, whole (expect: job name to bytes). Fails when the stream is anything else.
std::vector<std::string> Cut(const std::string& stream, std::map<std::string, std::string> expect) {
  std::vector<std::string> order;
  for (size_t at = 0; at < stream.size();) {
    auto next = expect.end();
    for (auto it = expect.begin(); it != expect.end(); ++it)
      if (stream.compare(at, it->second.size(), it->second) == 0) next = it;
    if (next == expect.end()) {
      ADD_FAILURE() << "no job's bytes at byte " << at << " of " << stream.size() << ", after "
                    << order.size() << " jobs";
      return order;
    }
    order.push_back(next->first);
    at += next->second.size();
    expect.erase(next);
  }
  EXPECT_TRUE(expect.empty()) << expect.size() << " jobs missing, " << expect.begin()->first;
  return order;
}

// A network printer: one stream, each job's bytes once and whole, every job reported completed.
TEST_F(Concurrency, FiftyJobsAtOnceToANetworkPrinterArriveOnce) {
  Sink sink;
  pappl_printer_t* printer = Addprinter("netmany", "dots", sink.Uri());
  ASSERT_NE(printer, nullptr);
  std::map<std::string, std::string> expect;
  size_t total = 0;
  for (int n = 1; n <= count; ++n) {
    const std::string name = "net" + std::to_string(n);
    Spill(dir / (name + ".txt"), Text(n));
    total += (expect[name] = Glyphlp("pro", dir / (name + ".txt"))).size();
  }
  ASSERT_TRUE(Sendall("netmany", "net", count));
  const std::map<int, pappl_job_t*> jobs = Ended(printer, count);
  ASSERT_EQ(jobs.size(), static_cast<size_t>(count));
  for (const auto& [id, job] : jobs)
    EXPECT_EQ(papplJobGetState(job), IPP_JSTATE_COMPLETED)
        << papplJobGetName(job) << ": " << papplJobGetMessage(job);
  // The last job's bytes may still be on their way.
  for (int i = 0; i < 100 && sink.Taken() < total; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Cut(sink.Bytes(), expect).size(), static_cast<size_t>(count));
}

// Jobs waiting together print in the order the server took them (PAPPL 1.3 alone starts the
// newest first).
TEST_F(Concurrency, WaitingJobsPrintInTheOrderTheyCame) {
  Sink sink;
  pappl_printer_t* printer = Addprinter("ordered", "laser", sink.Uri());
  ASSERT_NE(printer, nullptr);
  constexpr int waiting = 20;
  std::map<std::string, std::string> expect;
  for (int n = 1; n <= waiting; ++n) {
    const std::string name = "order" + std::to_string(n);
    Spill(dir / (name + ".txt"), Text(n));
    expect[name] = Glyphlp("laser", dir / (name + ".txt"));
  }
  papplPrinterPause(printer);
  ASSERT_TRUE(Sendall("ordered", "order", waiting));
  papplPrinterResume(printer);
  const std::map<int, pappl_job_t*> jobs = Ended(printer, waiting);
  ASSERT_EQ(jobs.size(), static_cast<size_t>(waiting));
  std::vector<std::string> byid;
  size_t total = 0;
  for (const auto& [id, job] : jobs) {
    byid.push_back(papplJobGetName(job));
    total += expect[byid.back()].size();
  }
  for (int i = 0; i < 100 && sink.Taken() < total; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Cut(sink.Bytes(), expect), byid);
}

}  // namespace
