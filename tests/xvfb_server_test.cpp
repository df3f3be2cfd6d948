// The tests' X server launcher, against stand-ins for Xvfb and the real one: it starts only a server that
// says it accepts clients, in time, on a number far from other programs' displays, leaves no process
// behind when it does not, and after a server it killed takes away only that server's own files.
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_runtime.h"

namespace {

// Puts a shell script named Xvfb first on PATH for the life of the object. Xvfb is started as
// `Xvfb :N -displayfd FD -screen 0 ...`, so the script finds its display in $1 and the descriptor to
// answer on in $3.
class StandInXvfb {
 public:
  explicit StandInXvfb(const std::string& body) : folder_(test_support::TempDir()), path_(std::getenv("PATH")) {
    const std::string script = folder_ + "Xvfb";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    chmod(script.c_str(), 0755);
    setenv("PATH", (folder_ + ":" + path_).c_str(), 1);
  }
  ~StandInXvfb() { setenv("PATH", path_.c_str(), 1); }

 private:
  std::string folder_, path_;
};

TEST(XvfbServerTest, StartsOnlyAServerThatSaysItAcceptsClients) {
  const struct {
    const char* what;
    const char* body;
    bool starts;
  } kCases[] = {
      {"answers with its display number", "eval \"echo ${1#:} >&$3\"\nexec sleep 60", true},
      {"never answers", "exec sleep 60", false},
      {"ends at once, on every number", "exit 1", false},
      {"closes its end without a number", "eval \"exec $3>&-\"\nexec sleep 60", false},
      {"answers with another number", "eval \"echo 7${1#:} >&$3\"\nexec sleep 60", false},
      {"answers with something else", "eval \"echo display >&$3\"\nexec sleep 60", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StandInXvfb standIn(c.body);
    test_support::XvfbServer server;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.Start("8x8x24", 500), c.starts);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited past its time";
    if (!c.starts) {
      EXPECT_EQ(server.Display(), "");
      EXPECT_EQ(server.Pid(), -1) << "a server that failed is still running";
      continue;
    }
    // A display of its own: no lock or socket of another server's number.
    const std::string display = server.Display();
    ASSERT_EQ(display.rfind(':', 0), 0u) << display;
    EXPECT_GE(std::atoi(display.c_str() + 1), test_support::XvfbServer::kFirstDisplay) << display;
    const pid_t pid = server.Pid();
    ASSERT_GT(pid, 0);
    server.Stop();
    EXPECT_NE(kill(pid, 0), 0) << "still running after Stop";
  }
}

std::vector<int> NumbersIn(const std::string& log) {
  std::vector<int> numbers;
  std::ifstream in(log);
  std::string display;
  while (in >> display) numbers.push_back(std::atoi(display.c_str() + 1));
  return numbers;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string LockPath(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }
std::string SocketPath(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

// A lock file this test makes, in the form an X server writes, and removes again.
class PlantedLock {
 public:
  PlantedLock(int number, pid_t owner) : path_(LockPath(number)) {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
    if (fd < 0) return;
    const std::string text = std::string(10 - std::to_string(owner).size(), ' ') + std::to_string(owner) + "\n";
    made_ = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fstat(fd, &made_as_) == 0;
    close(fd);
    if (!made_) unlink(path_.c_str());
  }
  // Only the file it made: once that is gone, another server may have made its own under the name.
  ~PlantedLock() {
    struct stat st;
    if (made_ && lstat(path_.c_str(), &st) == 0 && st.st_ino == made_as_.st_ino && st.st_dev == made_as_.st_dev) {
      unlink(path_.c_str());
    }
  }
  bool Made() const { return made_; }

 private:
  std::string path_;
  struct stat made_as_ {};
  bool made_ = false;
};

TEST(XvfbServerTest, OffersOnlyHighNumbersThatNoLockFileClaims) {
  const std::string log = test_support::TempDir() + "tried";
  StandInXvfb standIn("echo $1 >> " + log + "\nexit 1");
  test_support::XvfbServer server;
  ASSERT_FALSE(server.Start("8x8x24", 500));
  const std::vector<int> first = NumbersIn(log);
  ASSERT_GE(first.size(), 3u);
  for (int n : first) EXPECT_GE(n, test_support::XvfbServer::kFirstDisplay);

  // Numbers that a server claims with its lock file are passed over.
  PlantedLock a(first[0], 1), b(first[1], 1);
  ASSERT_TRUE(a.Made() && b.Made());
  std::remove(log.c_str());
  ASSERT_FALSE(server.Start("8x8x24", 500));
  const std::vector<int> second = NumbersIn(log);
  ASSERT_FALSE(second.empty());
  for (int n : second) EXPECT_TRUE(n != first[0] && n != first[1]) << n << " has another's lock file";
  EXPECT_EQ(second[0], first[2]);
}

// Starts `server` on a number beside whose server a lock file naming `owner` (0: the server itself) can
// be planted. Other suites' servers and this suite's other tests plant and make lock files too, and one
// may claim the number between the start and the planting; then another number is taken.
std::unique_ptr<PlantedLock> StartWithLock(test_support::XvfbServer& server, pid_t owner, int& number) {
  std::unique_ptr<PlantedLock> lock;
  for (int i = 0; i < 5 && !(lock && lock->Made()); ++i) {
    if (!server.Start("8x8x24")) return nullptr;
    number = std::atoi(server.Display().c_str() + 1);
    lock = std::make_unique<PlantedLock>(number, owner ? owner : server.Pid());
  }
  return lock && lock->Made() ? std::move(lock) : nullptr;
}

TEST(XvfbServerTest, AfterAKilledServerTakesAwayOnlyItsOwnFiles) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb not installed";
  test_support::XvfbServer server;
  // Its own socket file goes with it. (Another suite's server may take the number at once and make a
  // socket file of its own there.)
  ASSERT_TRUE(server.Start("8x8x24"));
  int number = std::atoi(server.Display().c_str() + 1);
  struct stat own;
  ASSERT_EQ(lstat(SocketPath(number).c_str(), &own), 0);
  server.Kill();
  struct stat after;
  const bool same = lstat(SocketPath(number).c_str(), &after) == 0 && after.st_ino == own.st_ino &&
                    after.st_dev == own.st_dev && after.st_ctim.tv_sec == own.st_ctim.tv_sec &&
                    after.st_ctim.tv_nsec == own.st_ctim.tv_nsec;
  EXPECT_FALSE(same) << "a killed server's socket file stayed";

  // A lock file naming its process goes too; a socket file and a lock file another server has made
  // under the same number since stay.
  {
    const std::unique_ptr<PlantedLock> ownLock = StartWithLock(server, 0, number);
    ASSERT_TRUE(ownLock) << "no number where a lock file could be planted";
    server.Kill();
    EXPECT_FALSE(Exists(LockPath(number))) << "the lock file of the killed server stayed";
  }
  const std::unique_ptr<PlantedLock> another = StartWithLock(server, 1, number);
  ASSERT_TRUE(another) << "no number where a lock file could be planted";
  const std::string socket = SocketPath(number);
  ASSERT_EQ(unlink(socket.c_str()), 0);
  std::ofstream(socket) << "another server's";
  server.Kill();
  EXPECT_TRUE(Exists(socket)) << "another server's socket file was taken away";
  EXPECT_TRUE(Exists(LockPath(number))) << "another server's lock file was taken away";
  // Ours to take away, unless a server of another suite has taken the number since.
  struct stat st;
  if (lstat(socket.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(socket.c_str());
}

// An X server resets when its last client leaves, and a client that connects while it does is cut off
// in its handshake: a game started just after the launcher's own check of the server would find the
// display not answering. The launcher's servers keep going as a desktop's does.
TEST(XvfbServerTest, KeepsItsStateWhenItsLastClientLeaves) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xprop >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb or xprop not installed";
  test_support::XvfbServer server;
  ASSERT_TRUE(server.Start("8x8x24"));
  const std::string display = "DISPLAY=" + server.Display() + " ";
  ASSERT_EQ(std::system((display + "xprop -root -f KOLORUNDELL_MARK 8s -set KOLORUNDELL_MARK kept").c_str()), 0);
  // Time for the server to see the client go.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::string said;
  if (FILE* p = popen((display + "xprop -root KOLORUNDELL_MARK 2>&1").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) said += buf;
    pclose(p);
  }
  EXPECT_NE(said.find("\"kept\""), std::string::npos) << "the server reset when its last client left: " << said;
}

// A test process that dies leaves no server behind, and its server never held the files it had open.
TEST(XvfbServerTest, AServerEndsWithTheProcessThatStartedItAndHoldsNoneOfItsFiles) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb not installed";
  const std::string held = test_support::TempDir() + "held";
  int started[2], done[2];
  ASSERT_EQ(pipe(started), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t starter = fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    // Open across exec, as a lock of whatever ran the tests would be: below the descriptor the server
    // answers on and far above it.
    const int file = open(held.c_str(), O_CREAT | O_RDWR, 0600);
    if (file >= 0) dup2(file, 200);
    test_support::XvfbServer* server = new test_support::XvfbServer;  // never stopped: the process dies
    const pid_t pid = file >= 0 && server->Start("8x8x24") ? server->Pid() : -1;
    ssize_t ignored = write(started[1], &pid, sizeof pid);
    char c;
    ignored = read(done[0], &c, 1);
    (void)ignored;
    _exit(0);
  }
  pid_t server = -1;
  ASSERT_EQ(read(started[0], &server, sizeof server), ssize_t(sizeof server));
  ASSERT_GT(server, 0);
  int holding = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(server) + "/fd")) {
    std::error_code ec;
    holding += std::filesystem::read_symlink(fd.path(), ec).string() == held;
  }
  EXPECT_EQ(holding, 0) << "the server holds a file of the process that started it";
  ASSERT_EQ(write(done[1], "x", 1), 1);
  ASSERT_EQ(waitpid(starter, nullptr, 0), starter);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (kill(server, 0) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(kill(server, 0), 0) << "the server outlived the process that started it";
  if (kill(server, 0) == 0) kill(server, SIGKILL);
  for (int fd : {started[0], started[1], done[0], done[1]}) close(fd);
}

}  // namespace
