// DNS-SD: without an avahi-daemon every command and page works; with one (in a network
// namespace of the test's own, with its own D-Bus and avahi-daemon) the printers are
// announced as IPP Everywhere printers, found with avahi-browse and printed to at the address
// found, with ipptool.
#include <map>
#include <memory>
#include <sstream>

#include "tests/app/process.h"
#include "tests/app/rasters.h"
#include "tests/app/server.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libpappl.so\n"; }

namespace {

constexpr const char* deadbus = "unix:path=/nonexistent/glyphprint-test-bus";

// A server in this process that finds no avahi-daemon: its D-Bus leads nowhere.
class Withoutavahi : public Server {
 protected:
  static void SetUpTestSuite() {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", deadbus, 1);
    Server::SetUpTestSuite();
  }
};

// Listing the devices browses for network printers; PAPPL hands Avahi a null client then.
TEST_F(Withoutavahi, TheAddPrinterPageLoads) {
  if (!Installed("chromium")) GTEST_SKIP() << "chromium is not installed";
  const Ran dom = Shell("chromium " + Chromiumflags(dir / "chromium") +
                            " --dump-dom http://localhost:" + std::to_string(port) + "/addprinter",
                        60);
  ASSERT_EQ(dom.status, 0) << dom.out;
  EXPECT_NE(dom.out.find("Add Printer"), std::string::npos) << dom.out;
  EXPECT_NE(dom.out.find("name=\"device_uri\""), std::string::npos) << dom.out;
  EXPECT_TRUE(Connects(port));
}

TEST(Dnssd, TheDevicesSubcommandRunsWithoutAvahi) {
  const Ran r = Shell(std::string("env DBUS_SYSTEM_BUS_ADDRESS=") + deadbus +
                      " ASAN_OPTIONS=detect_leaks=0 " GP_BUILD_DIR "/glyphprint-app devices");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Assertion"), std::string::npos) << r.out;
}

// A network namespace with a veth pair (10.213.0.1 and .2, both ends inside), a D-Bus system
// bus of its own and an avahi-daemon on the pair's first end, with /run private to it.
class Avahinet : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a network namespace of the test's own needs root";
    for (const char* program : {"ip", "unshare", "dbus-daemon", "avahi-daemon", "avahi-browse",
                                "ipptool"})
      if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
    ns = "gpdnssd" + std::to_string(getpid());
    const std::string in = "ip netns exec " + ns + " ";
    const Ran made = Shell("sh -c 'ip netns add " + ns + " && ip link add " + ns +
                           "a type veth peer name " + ns + "b && ip link set " + ns + "a netns " +
                           ns + " && ip link set " + ns + "b netns " + ns + " && " + in +
                           "ip addr add 10.213.0.1/24 dev " + ns + "a && " + in +
                           "ip addr add 10.213.0.2/24 dev " + ns + "b && " + in + "ip link set " +
                           ns + "a up && " + in + "ip link set " + ns + "b up && " + in +
                           "ip link set lo up'");
    ASSERT_EQ(made.status, 0) << made.out;
    bus = "unix:path=" + dir / "bus";
    Spill(dir / "bus.conf",
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>\n"
          " <type>system</type>\n <listen>" + bus + "</listen>\n <auth>EXTERNAL</auth>\n"
          " <policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
          "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/></policy>\n"
          "</busconfig>\n");
    Spill(dir / "avahi.conf", "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=" + ns +
                                  "a\nenable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                                  "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
    dbus = std::make_unique<Process>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + dir / "bus.conf", "--nofork"},
        dir / "dbus.log");
    for (int i = 0; i < 100 && !std::filesystem::exists(dir / "bus"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(dir / "bus")) << Slurp(dir / "dbus.log");
    avahi = std::make_unique<Process>(
        std::vector<std::string>{"ip", "netns", "exec", ns, "unshare", "-m", "sh", "-c",
                                 "mount -t tmpfs tmpfs /run && exec avahi-daemon -f " +
                                     dir / "avahi.conf" + " --no-drop-root --no-chroot --no-rlimits"},
        dir / "avahi.log", Environment());
    for (int i = 0; i < 200 && Slurp(dir / "avahi.log").find("Server startup complete") ==
                                   std::string::npos;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(Slurp(dir / "avahi.log").find("Server startup complete"), std::string::npos)
        << Slurp(dir / "avahi.log");
  }
  void TearDown() override {
    if (HasFailure())
      std::cerr << "avahi-daemon:\n" << Slurp(dir / "avahi.log") << "server:\n"
                << Slurp(dir / "server.log");
    server.reset();
    avahi.reset();
    dbus.reset();
    if (!ns.empty()) Shell("ip netns del " + ns);
  }
  std::vector<std::string> Environment() const { return {"DBUS_SYSTEM_BUS_ADDRESS=" + bus}; }
  // A command run in the namespace, on its bus.
  Ran In(const std::string& command, int seconds = 30) {
    return Shell("env DBUS_SYSTEM_BUS_ADDRESS=" + bus + " ip netns exec " + ns + " " + command,
                 seconds);
  }

  Tempdir dir;
  std::string ns, bus;
  std::unique_ptr<Process> dbus, avahi, server;
};

// avahi-browse's parsable lines for a resolved service: the fields and the TXT keys.
struct Found {
  std::string name, address, port;
  std::map<std::string, std::string> txt;
};
std::vector<Found> Resolved(const std::string& report) {
  std::vector<Found> found;
  std::stringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("=;", 0) != 0) continue;
    std::vector<std::string> fields;
    size_t at = 0;
    for (int f = 0; f < 9; ++f) {
      const size_t semi = line.find(';', at);
      fields.push_back(line.substr(at, semi - at));
      at = semi + 1;
    }
    Found f{fields[3], fields[7], fields[8], {}};
    for (size_t q = line.find('"', at); q != std::string::npos; q = line.find('"', q + 1)) {
      const size_t end = line.find('"', q + 1);
      const std::string entry = line.substr(q + 1, end - q - 1);
      const size_t equals = entry.find('=');
      f.txt[entry.substr(0, equals)] = equals == std::string::npos ? "" : entry.substr(equals + 1);
      q = end;
    }
    found.push_back(f);
  }
  return found;
}

TEST_F(Avahinet, PrintersAreAnnouncedAndFoundAndPrintedTo) {
  const std::string state = dir / "state";
  const std::string out = state + "/files/laser";
  std::filesystem::create_directories(out);
  std::filesystem::permissions(state, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  std::vector<std::string> words = {"ip", "netns", "exec", ns, GP_BUILD_DIR "/glyphprint-app",
                                    "server", "-o", "state-directory=" + state, "-o",
                                    "server-port=18631", "-o", "tls=off", "-o", "auth=owner", "-o",
                                    "log-file=" + dir / "server.log", "-o", "log-level=debug"};
  std::vector<std::string> env = Environment();
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  server = std::make_unique<Process>(words, dir / "server.out", env);
  Spill(dir / "create.test",
        "{\n NAME \"Create\"\n OPERATION Create-Printer\n GROUP operation-attributes-tag\n"
        " ATTR charset attributes-charset utf-8\n"
        " ATTR naturalLanguage attributes-natural-language en\n ATTR uri system-uri $uri\n"
        " ATTR name requesting-user-name $user\n ATTR keyword printer-service-type print\n"
        " ATTR keyword smi55357-driver laser\n ATTR uri smi55357-device-uri file://" + out +
        "\n GROUP printer-attributes-tag\n ATTR name printer-name laser\n"
        " STATUS successful-ok\n}\n");
  Ran created{-1, ""};
  for (int i = 0; i < 100 && created.status != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    created = In("ipptool -T 5 -t ipp://localhost:18631/ipp/system " + dir / "create.test");
  }
  ASSERT_EQ(created.status, 0) << created.out;
  // The printer is announced at once, with its subtypes and the TXT keys clients look for.
  std::vector<Found> found;
  for (int i = 0; i < 50 && found.empty(); ++i) {
    for (const Found& f : Resolved(In("avahi-browse -rpt _ipp._tcp").out))
      if (f.name == "laser") found.push_back(f);
    if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(found.size(), 1u);
  const Found& laser = found[0];
  EXPECT_EQ(laser.address, "10.213.0.1");
  EXPECT_EQ(laser.port, "18631");
  const std::map<std::string, std::string> fixed = {
      {"txtvers", "1"}, {"qtotal", "1"}, {"rp", "ipp/print/laser"}, {"kind", "document"},
      {"Color", "F"}, {"Duplex", "F"}};
  for (const auto& [key, value] : fixed)
    EXPECT_EQ(laser.txt.count(key) ? laser.txt.at(key) : "(none)", value) << key;
  for (const char* key : {"ty", "product", "UUID", "adminurl", "PaperMax", "URF", "note", "priority"})
    EXPECT_TRUE(laser.txt.count(key)) << key;
  const std::string pdl = laser.txt.count("pdl") ? laser.txt.at("pdl") : "";
  for (const char* format : {"image/pwg-raster", "image/urf", "image/jpeg"})
    EXPECT_NE(pdl.find(format), std::string::npos) << pdl;
  for (const char* subtype : {"_print._sub._ipp._tcp", "_universal._sub._ipp._tcp"})
    EXPECT_NE(In(std::string("avahi-browse -pt ") + subtype).out.find(";laser;"),
              std::string::npos)
        << subtype;
  // A client prints to what it found.
  ASSERT_TRUE(Writepng(dir / "doc.png", 300, 200, 100));
  const std::string uri = "ipp://" + laser.address + ":" + laser.port + "/" + laser.txt.at("rp");
  const Ran job = In("ipptool -T 20 -f " + dir / "doc.png" + " -t " + uri + " print-job.test");
  ASSERT_EQ(job.status, 0) << job.out;
  bool landed = false;
  for (int i = 0; i < 100 && !landed; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(out))
      landed = landed || entry.path().filename().string().find(".prn") != std::string::npos;
    if (!landed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(landed);
}

}  // namespace
