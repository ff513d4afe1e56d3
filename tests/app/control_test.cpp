// The program as its users run it: "server" in the foreground, the other sub-commands as its
// clients over the state directory's control socket or the URI -u names, never starting a
// server of their own; a server that stops within seconds whatever its jobs, and prints the
// job it was printing again after the next start.
#include <fcntl.h>
#include <sys/stat.h>

#include "tests/app/process.h"
#include "tests/app/server.h"

namespace {

const std::string program = GP_BUILD_DIR "/glyphprint-app";

// A server run as the program, with its state in a directory of the test's.
struct Appserver {
  Appserver(const std::string& state, int port) : state(state), port(port) {}
  // Starts it with the settings.
  void Launch(const std::vector<std::string>& settings = {}) {
    std::vector<std::string> words = {program, "server", "-o", "state-directory=" + state,
                                      "-o", "listen-hostname=localhost", "-o",
                                      "server-port=" + std::to_string(port), "-o", "dnssd=off",
                                      "-o", "tls=off", "-o", "log-file=" + state + ".log", "-o",
                                      "fonts=" GP_BUILD_DIR "/fontset"};
    // The tests' clients are the server's user.
    words.insert(words.end(), {"-o", "auth=owner"});
    for (const std::string& s : settings) words.insert(words.end(), {"-o", s});
    process = std::make_unique<Process>(words, state + ".out",
                                        std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"});
  }
  // Starts it; false when it does not answer on its control socket.
  bool Start(const std::vector<std::string>& settings = {}) {
    Launch(settings);
    for (int i = 0; i < 200; ++i) {
      if (!process->Running()) return false;
      if (Cli("printers").status == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  // A sub-command run against this server (its state directory).
  Ran Cli(const std::string& words) const {
    return Shell("env ASAN_OPTIONS=detect_leaks=0 " + program + " " + words +
                 " -o state-directory=" + state);
  }
  std::string state;
  int port;
  std::unique_ptr<Process> process;
};

class Control : public testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure())
      for (const char* log : {"a.log", "a.out", "b.log", "b.out"})
        if (std::filesystem::exists(dir / log)) std::cerr << log << ":\n" << Slurp(dir / log);
  }
  std::string Glyphlp(const std::string& text) {
    const Ran r = Shell(std::string(GP_BUILD_DIR "/glyphlp -P laser --fonts ") +
                        GP_BUILD_DIR "/fontset -o " + text + ".laser " + text);
    EXPECT_EQ(r.status, 0) << r.out;
    return Slurp(text + ".laser");
  }
  Tempdir dir;
};

// Which processes run the program with the state directory in their command line (read with
// read(2): a process may end while its line is read).
int Serversof(const std::string& state) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const int fd = open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    const std::string cmdline(buf, n > 0 ? static_cast<size_t>(n) : 0);
    count += cmdline.find(program) != std::string::npos && cmdline.find(state) != std::string::npos;
  }
  return count;
}

TEST_F(Control, SubcommandsNeverStartAServer) {
  const std::string state = dir / "none";
  Spill(dir / "t.txt", "hello\n");
  for (const std::string& words :
       std::vector<std::string>{"printers", "submit " + dir / "t.txt", dir / "t.txt", "jobs",
                                "status", "shutdown", "add -d x -m laser -v file:///tmp"}) {
    SCOPED_TRACE(words);
    const Ran r = Shell("env ASAN_OPTIONS=detect_leaks=0 " + program + " " + words +
                        " -o state-directory=" + state);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("no server runs with the state directory " + state +
                         " (glyphprint-app server starts one)"),
              std::string::npos)
        << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(state));
  EXPECT_EQ(Serversof(state), 0);
}

// Every sub-command of a printer's life, over the control socket.
TEST_F(Control, APrintersLifeOverTheControlSocket) {
  Appserver a(dir / "a", Freeport());
  ASSERT_TRUE(a.Start());
  struct stat st {};
  ASSERT_EQ(lstat((a.state + "/glyphprint-app.sock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  const std::string out = a.state + "/files/out";
  std::filesystem::create_directory(out);
  Spill(dir / "poem.txt", "床前明月光\njìng yè sī\n");
  struct Step {
    std::string words;
    int status;
    std::string says;  // in the output
  };
  const Step steps[] = {
      {"add -d laser -m laser -v file://" + out + " -o printer-location=Office", 0, ""},
      {"add -d bad -m laser -v file://" + out + " -o color=red", 1,
       "the add sub-command takes no option -o color"},
      {"add -d elsewhere -m laser -v file:///tmp", 1, "The device /tmp is outside the directory"},
      {"printers", 0, "laser\n"},
      {"default", 0, "laser\n"},
      {"drivers", 0, "laser-300 PCL laser printer, 75, 150 and 300 dpi\n"},
      {"submit -o print-quality=sharp " + dir / "poem.txt", 1, "is no value it takes"},
      {"submit " + dir / "poem.txt", 0, "laser-1\n"},
      {dir / "poem.txt", 0, "laser-2\n"},
      {"modify -d laser -o print-quality-default=high -o printer-location=Lab", 0, ""},
      {"modify -d laser -o copies=2", 1, "the modify sub-command takes no option -o copies"},
      {"options -d laser", 0, "print-quality (default high)"},
      {"status -d laser", 0, "idle"},
      {"cancel -d laser -j 99", 1, "job"},
      {"delete -d nosuch", 1, "not found"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.words);
    const Ran r = a.Cli(s.words);
    EXPECT_EQ(r.status, s.status) << r.out;
    EXPECT_NE(r.out.find(s.says), std::string::npos) << r.out;
  }
  // Both jobs landed, as glyphlp prints the text.
  for (int i = 0; i < 100 && !std::filesystem::exists(out + "/2-poem.txt.prn"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string expect = Glyphlp(dir / "poem.txt");
  EXPECT_TRUE(Slurp(out + "/1-poem.txt.prn") == expect);
  EXPECT_TRUE(Slurp(out + "/2-poem.txt.prn") == expect);
  const Ran status = a.Cli("status -d laser -j 2");
  EXPECT_NE(status.out.find("completed"), std::string::npos) << status.out;
  EXPECT_EQ(a.Cli("delete -d laser").status, 0);
  EXPECT_EQ(a.Cli("printers").out, "");
  EXPECT_EQ(a.Cli("shutdown").status, 0);
  EXPECT_NE(a.process->Wait(10), -1);
  EXPECT_FALSE(std::filesystem::exists(a.state + "/glyphprint-app.sock"));
}

// modify -v and -m change the printer's device and driver and keep the rest: its id, its next
// job's, its description and defaults; delete right after works.
TEST_F(Control, ModifyChangesTheDeviceAndTheDriverAndKeepsTheRest) {
  Appserver a(dir / "a", Freeport());
  ASSERT_TRUE(a.Start());
  const std::string one = a.state + "/files/one", two = a.state + "/files/two";
  std::filesystem::create_directories(one);
  std::filesystem::create_directories(two);
  Spill(dir / "poem.txt", "床前明月光\n");
  ASSERT_EQ(a.Cli("add -d p -m laser -v file://" + one +
                  " -o printer-location=Hall -o printer-organization=Us -o print-quality-default=high")
                .status,
            0);
  const auto landed = [](const std::string& path) {
    for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Slurp(path);
  };
  ASSERT_EQ(a.Cli("submit -d p " + dir / "poem.txt").status, 0);
  EXPECT_TRUE(landed(one + "/1-poem.txt.prn") == Glyphlp(dir / "poem.txt"));
  const Ran moved = a.Cli("modify -d p -v file://" + two);
  ASSERT_EQ(moved.status, 0) << moved.out;
  ASSERT_EQ(a.Cli("submit -d p " + dir / "poem.txt").status, 0);
  EXPECT_TRUE(landed(two + "/2-poem.txt.prn") == Glyphlp(dir / "poem.txt"));
  EXPECT_FALSE(std::filesystem::exists(one + "/2-poem.txt.prn"));
  ASSERT_EQ(a.Cli("modify -d p -m dots").status, 0);
  ASSERT_EQ(a.Cli("submit -d p " + dir / "poem.txt").status, 0);
  const Ran pro = Shell(std::string(GP_BUILD_DIR "/glyphlp -P pro --fonts ") + GP_BUILD_DIR +
                        "/fontset -o " + dir / "poem.pro " + dir / "poem.txt");
  ASSERT_EQ(pro.status, 0) << pro.out;
  EXPECT_TRUE(landed(two + "/3-poem.txt.prn") == Slurp(dir / "poem.pro"));
  // The description, asked over the control socket with ipptool.
  char uri[1024];
  httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr,
                  (a.state + "/glyphprint-app.sock").c_str(), 0, "/ipp/print/p");
  const Ran attributes = Shell(std::string("ipptool -tv '") + uri + "' get-printer-attributes.test");
  for (const char* text : {"printer-location (textWithoutLanguage) = Hall",
                           "printer-organization (textWithoutLanguage) = Us",
                           "printer-make-and-model (textWithoutLanguage) = 8-pin dot-matrix printer"})
    EXPECT_NE(attributes.out.find(text), std::string::npos) << text << "\n" << attributes.out;
  EXPECT_NE(a.Cli("options -d p").out.find("print-quality (default high)"), std::string::npos);
  // Refused: a printer with a job waiting, a device outside the file directory.
  ASSERT_EQ(a.Cli("submit -d p -o job-hold-until=indefinite " + dir / "poem.txt").status, 0);
  const Ran busy = a.Cli("modify -d p -v file://" + one);
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.out.find("The printer has jobs waiting or printing"), std::string::npos) << busy.out;
  ASSERT_EQ(a.Cli("cancel -d p -j 4").status, 0);
  const Ran outside = a.Cli("modify -d p -v file:///etc");
  EXPECT_EQ(outside.status, 1);
  EXPECT_NE(outside.out.find("The device /etc is outside the directory " + a.state + "/files"),
            std::string::npos) << outside.out;
  const Ran deleted = a.Cli("delete -d p");
  EXPECT_EQ(deleted.status, 0) << deleted.out;
  EXPECT_EQ(a.Cli("printers").out, "");
}

// A printer's URI names the printer for every sub-command that takes -d, add's new printer
// too; a -d of another printer beside it is refused before anything is sent.
TEST_F(Control, APrinterUriNamesThePrinterAsDashDDoes) {
  Appserver a(dir / "a", Freeport());
  ASSERT_TRUE(a.Start());
  const std::string out = a.state + "/files/out", q = "-u ipp://localhost:" +
                                                      std::to_string(a.port) + "/ipp/print/q";
  std::filesystem::create_directory(out);
  struct Step {
    std::string words;
    int status;
    std::string says;  // in the output
  };
  const Step steps[] = {
      {"add -d other " + q + " -m laser -v file://" + out, 1, "-d other and " + q + " name two printers"},
      {"add " + q + " -m laser -v file://" + out, 0, ""},
      {"add -d r -m laser -v file://" + out, 0, ""},
      {"default", 0, "q\n"},
      {"default -d r", 0, ""},
      {"default", 0, "r\n"},
      {"default " + q, 0, ""},
      {"default", 0, "q\n"},
      {"modify " + q + " -o printer-location=Attic", 0, ""},
      {"status " + q, 0, "idle"},
      {"delete -d q " + q, 0, ""},
      {"printers", 0, "r\n"},
      {"delete " + q, 1, "not found"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.words);
    const Ran r = a.Cli(s.words);
    EXPECT_EQ(r.status, s.status) << r.out;
    EXPECT_NE(r.out.find(s.says), std::string::npos) << r.out;
  }
}

TEST_F(Control, ASecondServerOnOneStateDirectoryIsRefused) {
  Appserver a(dir / "a", Freeport()), b(dir / "a", Freeport());
  ASSERT_TRUE(a.Start());
  b.Launch();
  const int status = b.process->Wait(10);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(Slurp(dir / "a.out").find("a server runs already with the state directory"),
            std::string::npos);
  EXPECT_TRUE(a.process->Running());
  EXPECT_EQ(a.Cli("printers").status, 0);
}

// A port another program listens on, on one of the addresses the server would listen on
// (localhost's IPv4 one here), is refused: the server does not start on the others alone,
// where its clients would reach either server by chance.
TEST_F(Control, APortInUseIsRefused) {
  Sink other;  // listens on 127.0.0.1 at a port of the kernel's
  const int port = std::stoi(other.Uri().substr(other.Uri().rfind(':') + 1));
  Appserver a(dir / "a", port);
  a.Launch();
  const int status = a.process->Wait(10);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(Slurp(dir / "a.out").find("port " + std::to_string(port) + " is in use"),
            std::string::npos) << Slurp(dir / "a.out");
}

// Two servers side by side: shutdown -u stops the one it names.
TEST_F(Control, ShutdownStopsTheServerItNames) {
  Appserver a(dir / "a", Freeport()), b(dir / "b", Freeport());
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  const Ran r = Shell("env ASAN_OPTIONS=detect_leaks=0 " + program + " shutdown -u ipp://localhost:" +
                      std::to_string(a.port) + "/ipp/system");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(a.process->Wait(10), -1) << "the server named is still running";
  EXPECT_TRUE(b.process->Running());
  EXPECT_EQ(b.Cli("printers").status, 0);
  EXPECT_EQ(b.Cli("shutdown").status, 0);
  EXPECT_NE(b.process->Wait(10), -1);
}

// SIGTERM with a job held ends the server in seconds (PAPPL alone took 60 s); the job is
// there again after the next start.
TEST_F(Control, SigtermWithAHeldJobEndsInSeconds) {
  Appserver a(dir / "a", Freeport());
  ASSERT_TRUE(a.Start());
  std::filesystem::create_directory(a.state + "/files/out");
  ASSERT_EQ(a.Cli("add -d laser -m laser -v file://" + a.state + "/files/out").status, 0);
  Spill(dir / "t.txt", "held\n");
  ASSERT_EQ(a.Cli("submit -o job-hold-until=indefinite " + dir / "t.txt").status, 0);
  const auto start = std::chrono::steady_clock::now();
  kill(a.process->Pid(), SIGTERM);
  const int status = a.process->Wait(30);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(took, 10.0);
  ASSERT_TRUE(a.Start());
  const Ran jobs = a.Cli("jobs");
  EXPECT_NE(jobs.out.find("1 pending-held t.txt"), std::string::npos) << jobs.out;
}

// SIGTERM while a job prints to a printer that has stopped taking data: the server ends
// after its grace, and after the next start the job prints again, whole.
TEST_F(Control, AJobCutBySigtermPrintsAgainAfterTheNextStart) {
  // A printer that takes the connection and reads nothing.
  const int stalled = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(stalled, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof at;
  ASSERT_EQ(bind(stalled, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(stalled, 4), 0);
  getsockname(stalled, reinterpret_cast<sockaddr*>(&at), &len);
  const int printerport = ntohs(at.sin_port);
  Appserver a(dir / "a", Freeport());
  ASSERT_TRUE(a.Start());
  ASSERT_EQ(a.Cli("add -d net -m laser -v socket://127.0.0.1:" + std::to_string(printerport)).status, 0);
  std::string text;
  for (int i = 0; i < 8000; ++i) text += "床前明月光，疑是地上霜。举头望明月，低头思故乡。\n";
  Spill(dir / "long.txt", text);
  const std::string expect = Glyphlp(dir / "long.txt");
  ASSERT_EQ(a.Cli("submit " + dir / "long.txt").status, 0);
  for (int i = 0; i < 100 && a.Cli("jobs").out.find("processing") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  kill(a.process->Pid(), SIGTERM);
  ASSERT_NE(a.process->Wait(30), -1);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 15.0);
  close(stalled);
  Sink printer(std::chrono::milliseconds(0), printerport);
  ASSERT_TRUE(a.Start());
  for (int i = 0; i < 300 && printer.Taken() < expect.size(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(printer.Taken(), expect.size());
  EXPECT_TRUE(printer.Bytes() == expect);
  const Ran job = a.Cli("job -d net");
  EXPECT_NE(job.out.find("1 completed"), std::string::npos) << job.out;
}

}  // namespace
