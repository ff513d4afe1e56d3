// The server safe by default, as unprivileged local users meet it: a root server makes,
// changes and deletes printers only for a client that authenticates (PAM: a service of the
// test's own, whose password check is a script) and is in the admin group, local clients
// included; anyone may print; the control socket is out of their reach; a server that is its
// user's own takes that user alone. Clients are ipptool and the program, run as nobody.
#include <pwd.h>
#include <sys/stat.h>

#include "tests/app/process.h"
#include "tests/app/server.h"

namespace {

const std::string program = GP_BUILD_DIR "/glyphprint-app";
constexpr const char* password = "sesame";

// Runs the command as nobody, with no terminal to ask a password on.
Ran Asnobody(const std::string& command) {
  return Shell("setpriv --reuid=nobody --regid=nogroup --clear-groups setsid -w env "
               "ASAN_OPTIONS=detect_leaks=0 " + command);
}

// A root server in a state directory of the test's, with a PAM service of the test's own that
// takes nobody and daemon with the password above.
class Security : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "making a PAM service and running clients as nobody need root";
    for (const char* program : {"ipptool", "setpriv", "setsid"})
      if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
    if (!std::filesystem::exists("/lib/x86_64-linux-gnu/security/pam_exec.so") &&
        !std::filesystem::exists("/usr/lib/x86_64-linux-gnu/security/pam_exec.so"))
      GTEST_SKIP() << "pam_exec is not installed";
    // nobody's files; sticky, as a state directory in it is refused otherwise.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    service = "glyphprint-test-" + std::to_string(getpid());
    Spill(dir / "check.sh",
          "#!/bin/sh\nsecret=$(head -c 256 | tr -d '\\000')\n"
          "case \"$PAM_USER\" in nobody|daemon) ;; *) exit 1 ;; esac\n"
          "[ \"$secret\" = \"" + std::string(password) + "\" ]\n");
    chmod((dir / "check.sh").c_str(), 0755);
    Spill("/etc/pam.d/" + service, "auth required pam_exec.so expose_authtok quiet " +
                                       dir / "check.sh" + "\naccount required pam_permit.so\n");
    state = dir / "state";
    port = Freeport();
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << "server:\n" << Slurp(dir / "server.log") << Slurp(dir / "server.out");
    server.reset();
    if (!service.empty()) std::filesystem::remove("/etc/pam.d/" + service);
  }
  bool Start(const std::string& auth) {
    server = std::make_unique<Process>(
        std::vector<std::string>{program, "server", "-o", "state-directory=" + state, "-o",
                                 "listen-hostname=localhost", "-o", "server-port=" + std::to_string(port),
                                 "-o", "dnssd=off", "-o", "tls=off", "-o", "auth=" + auth, "-o",
                                 "auth-service=" + service, "-o", "admin-group=nogroup", "-o",
                                 "log-file=" + dir / "server.log", "-o", "fonts=" GP_BUILD_DIR "/fontset"},
        dir / "server.out", std::vector<std::string>{"ASAN_OPTIONS=detect_leaks=0"});
    for (int i = 0; i < 200; ++i) {
      if (Shell("env ASAN_OPTIONS=detect_leaks=0 " + program + " printers -o state-directory=" + state).status == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  // The server's system URI with the credentials (USER:PASSWORD, or none).
  std::string Uri(const std::string& credentials, const std::string& path = "/ipp/system") const {
    return "ipp://" + (credentials.empty() ? "" : credentials + "@") + "localhost:" +
           std::to_string(port) + path;
  }
  // An ipptool test of one request, its attributes given; STATUS successful-ok.
  std::string Test(const std::string& name, const std::string& operation, const std::string& attributes) {
    Spill(dir / (name + ".test"),
          "{\n OPERATION " + operation + "\n GROUP operation-attributes-tag\n"
          " ATTR charset attributes-charset utf-8\n"
          " ATTR naturalLanguage attributes-natural-language en\n" + attributes +
          " STATUS successful-ok\n}\n");
    chmod((dir / (name + ".test")).c_str(), 0644);
    return dir / (name + ".test");
  }

  Tempdir dir;
  std::string service, state;
  int port = 0;
  std::unique_ptr<Process> server;
};

// Create-Printer, Set-Printer-Attributes and Delete-Printer from ipptool as nobody: refused
// without credentials, with a wrong password, and for an authenticated user outside the admin
// group; taken from an administrator.
TEST_F(Security, AdministrationNeedsAnAdministrator) {
  ASSERT_TRUE(Start("pam"));
  const std::string files = "file://" + state + "/files";
  const std::string create = Test("create", "Create-Printer",
                                  " ATTR uri system-uri $uri\n ATTR keyword printer-service-type print\n"
                                  " ATTR keyword smi55357-driver laser\n"
                                  " ATTR uri smi55357-device-uri " + files + "\n"
                                  " GROUP printer-attributes-tag\n ATTR name printer-name $name\n");
  const std::string modify = Test("modify", "Set-Printer-Attributes",
                                  " ATTR uri printer-uri $uri\n GROUP printer-attributes-tag\n"
                                  " ATTR text printer-location Upstairs\n");
  const std::string remove = Test("delete", "Delete-Printer",
                                  " ATTR uri system-uri $uri\n ATTR integer printer-id $id\n");
  struct Who {
    std::string credentials;
    bool admin;
    const char* refusal;  // in ipptool's report
  };
  const std::string right = std::string(":") + password;
  const Who who[] = {{"", false, "not-authenticated"},
                     {"nobody:guess", false, "not-authenticated"},
                     {"daemon" + right, false, "forbidden"},
                     {"nobody" + right, true, ""}};
  int id = 0;
  for (const Who& w : who) {
    SCOPED_TRACE(w.credentials);
    const std::string name = "p" + std::to_string(id + 1);
    const Ran made = Asnobody("ipptool -T 10 -d name=" + name + " -t " + Uri(w.credentials) + " " + create);
    EXPECT_EQ(made.status == 0, w.admin) << made.out;
    if (!w.admin) {
      EXPECT_NE(made.out.find(w.refusal), std::string::npos) << made.out;
      continue;
    }
    ++id;
    const std::string printer = "/ipp/print/" + name;
    for (const Who& other : who) {
      SCOPED_TRACE("then " + other.credentials);
      const Ran changed = Asnobody("ipptool -T 10 -t " + Uri(other.credentials, printer) + " " + modify);
      EXPECT_EQ(changed.status == 0, other.admin) << changed.out;
      if (other.admin) continue;
      const Ran deleted = Asnobody("ipptool -T 10 -d id=" + std::to_string(id) + " -t " +
                                   Uri(other.credentials) + " " + remove);
      EXPECT_NE(deleted.status, 0) << deleted.out;
    }
    const Ran deleted = Asnobody("ipptool -T 10 -d id=" + std::to_string(id) + " -t " +
                                 Uri(w.credentials) + " " + remove);
    EXPECT_EQ(deleted.status, 0) << deleted.out;
  }
  EXPECT_EQ(id, 1);
}

// The program as nobody: refused without credentials (and no terminal to ask on), taken with
// them; printing needs none; the control socket cannot be reached; a file: device outside the
// file directory is refused to an administrator too.
TEST_F(Security, TheProgramAsAnotherUser) {
  ASSERT_TRUE(Start("pam"));
  const std::string admin = "nobody:" + std::string(password);
  const std::string files = "file://" + state + "/files";
  struct Step {
    std::string words;
    int status;
    const char* says;
  };
  const Step steps[] = {
      {"add -u " + Uri("") + " -d laser -m laser -v " + files, 1, "Unauthorized"},
      {"add -u " + Uri(admin) + " -d laser -m laser -v " + files, 0, ""},
      {"add -u " + Uri(admin) + " -d out -m laser -v file:///tmp", 1, "The device /tmp is outside the directory"},
      {"modify -u " + Uri("") + " -d laser -o printer-location=Hall", 1, "Unauthorized"},
      {"modify -u " + Uri(admin) + " -d laser -o printer-location=Hall", 0, ""},
      {"submit -u " + Uri("", "/ipp/print/laser") + " " + dir / "note.txt", 0, "laser-1"},
      {"printers -o state-directory=" + state, 1, "Permission denied"},
      {"shutdown -u " + Uri(""), 1, "Unauthorized"},
      {"delete -u " + Uri("") + " -d laser", 1, "Unauthorized"},
      {"delete -u " + Uri(admin) + " -d laser", 0, ""},
  };
  Spill(dir / "note.txt", "anyone may print\n");
  chmod((dir / "note.txt").c_str(), 0644);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.words);
    const Ran r = Asnobody(program + " " + s.words);
    EXPECT_EQ(r.status, s.status) << r.out;
    EXPECT_NE(r.out.find(s.says), std::string::npos) << r.out;
  }
  struct stat st {};
  ASSERT_EQ(stat(state.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The web interface as nobody, through curl and headless chromium: PAPPL's administrative
// pages ask for an administrator's password, and every form (adding a printer, pausing one
// from its home page) is taken from an administrator alone, with the page's form token.
TEST_F(Security, TheWebInterfaceNeedsAnAdministrator) {
  for (const char* program : {"curl", "chromium"})
    if (!Installed(program)) GTEST_SKIP() << program << " is not installed";
  ASSERT_TRUE(Start("pam"));
  const std::string admin = "nobody:" + std::string(password), outsider = "daemon:" + std::string(password);
  const Ran added = Asnobody(program + " add -u " + Uri(admin) + " -d laser -m laser -v file://" + state + "/files");
  ASSERT_EQ(added.status, 0) << added.out;
  const std::string web = "http://localhost:" + std::to_string(port);
  // The HTTP status of a request as nobody, with the credentials (USER:PASSWORD) and form.
  const auto status = [&](const std::string& credentials, const std::string& path,
                          const std::string& form = "") {
    const Ran r = Asnobody("curl -s -o /dev/null -w '%{http_code}'" +
                           (credentials.empty() ? "" : " -u " + credentials) +
                           (form.empty() ? "" : " --data '" + form + "'") + " " + web + path);
    return r.out;
  };
  for (const char* page : {"/addprinter", "/laser/config", "/laser/delete", "/laser/media"}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(status("", page), "401");
    EXPECT_EQ(status("nobody:guess", page), "401");
    EXPECT_EQ(status(outsider, page), "403");
    EXPECT_EQ(status(admin, page), "200");
  }
  for (const char* page : {"/", "/laser", "/jobs"}) EXPECT_EQ(status("", page), "200") << page;
  // The form token is in every form; anyone may read it off a page everyone sees.
  const Ran home = Asnobody("curl -s " + web + "/laser");
  const std::string field = "name=\"session\" value=\"";
  const size_t at = home.out.find(field);
  ASSERT_NE(at, std::string::npos) << home.out;
  const size_t from = at + field.size();
  const std::string token = home.out.substr(from, home.out.find('"', from) - from);
  const std::string make = "printer_name=webmade&driver_name=laser&device_uri=socket&hostname=127.0.0.1";
  EXPECT_EQ(status("", "/addprinter", "session=" + token + "&" + make), "401");
  EXPECT_EQ(status(outsider, "/addprinter", "session=" + token + "&" + make), "403");
  EXPECT_EQ(status(admin, "/addprinter", make), "200");  // no token: the form again
  const auto printers = [&] { return Asnobody(program + " printers -u " + Uri(admin)).out; };
  EXPECT_EQ(printers().find("webmade"), std::string::npos) << printers();
  EXPECT_EQ(status(admin, "/addprinter", "session=" + token + "&" + make), "302");
  EXPECT_NE(printers().find("webmade"), std::string::npos) << printers();
  // The home page's forms pause the printer: the token alone is not enough.
  const auto paused = [&] {
    return Asnobody(program + " status -u " + Uri("", "/ipp/print/laser")).out.find("stopped") != std::string::npos;
  };
  for (const std::string& who : {std::string(), outsider}) {
    EXPECT_EQ(status(who, "/laser", "session=" + token + "&action=pause-printer"), "200");
    EXPECT_FALSE(paused()) << who;
  }
  EXPECT_EQ(status(admin, "/laser", "action=pause-printer"), "200");
  EXPECT_FALSE(paused());
  EXPECT_EQ(status(admin, "/laser", "session=" + token + "&action=pause-printer"), "200");
  EXPECT_TRUE(paused());
  // A browser: the page fails to load without credentials, and shows its form with them.
  const std::string profile = dir / "chromium";
  std::filesystem::create_directory(profile);
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ASSERT_EQ(chown(profile.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const std::string chromium = "env HOME=" + profile + " chromium " + Chromiumflags(profile) + " --dump-dom ";
  EXPECT_EQ(Asnobody(chromium + web + "/addprinter").out.find("printer_name"), std::string::npos);
  const Ran shown = Asnobody(chromium + "http://" + admin + "@localhost:" + std::to_string(port) + "/addprinter");
  EXPECT_NE(shown.out.find("name=\"printer_name\""), std::string::npos) << shown.out;
}

// A server that is its user's own: that user (here root) administers it with no password,
// anyone else is refused, credentials or not; anyone may still print.
TEST_F(Security, AnOwnersServerTakesItsOwnerAlone) {
  ASSERT_TRUE(Start("owner"));
  const std::string create = Test("create", "Create-Printer",
                                  " ATTR uri system-uri $uri\n ATTR keyword printer-service-type print\n"
                                  " ATTR keyword smi55357-driver laser\n"
                                  " ATTR uri smi55357-device-uri file://" + state + "/files\n"
                                  " GROUP printer-attributes-tag\n ATTR name printer-name $name\n");
  for (const std::string& credentials : {std::string(), "nobody:" + std::string(password)}) {
    const Ran theirs = Asnobody("ipptool -T 10 -d name=theirs -t " + Uri(credentials) + " " + create);
    EXPECT_NE(theirs.status, 0) << theirs.out;
    EXPECT_NE(theirs.out.find("forbidden"), std::string::npos) << theirs.out;
  }
  const Ran mine = Shell("ipptool -T 10 -d name=mine -t " + Uri("") + " " + create);
  EXPECT_EQ(mine.status, 0) << mine.out;
  Spill(dir / "note.txt", "anyone may print\n");
  chmod((dir / "note.txt").c_str(), 0644);
  const Ran job = Asnobody(program + " submit -u " + Uri("", "/ipp/print/mine") + " " + dir / "note.txt");
  EXPECT_EQ(job.status, 0) << job.out;
}

}  // namespace
