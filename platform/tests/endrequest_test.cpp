// SIGTERM and SIGHUP as requests to end, SIGINT as a break: noted, not
// fatal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/runner.h"

namespace qor::os {
namespace {

bool DefaultAction(int Sig) {
  struct sigaction sa {};
  sigaction(Sig, nullptr, &sa);
  return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_DFL;
}

TEST(EndRequest, TheFirstSignalIsNotedUntilReset) {
  EXPECT_EQ(EndRequest(), 0);
  InstallEndRequest();
  raise(SIGHUP);
  raise(SIGTERM);
  EXPECT_EQ(EndRequest(), SIGHUP);
  ResetEndRequest();
  EXPECT_EQ(EndRequest(), 0);
  EXPECT_TRUE(DefaultAction(SIGTERM));
  EXPECT_TRUE(DefaultAction(SIGHUP));
}

// SIGINT breaks off what runs instead of ending the program.
TEST(EndRequest, AnInterruptSetsTheBreakFlag) {
  InstallEndRequest();
  EXPECT_EQ(CtrlBreakFlag, 0);
  raise(SIGINT);
  EXPECT_EQ(CtrlBreakFlag, 1);
  EXPECT_EQ(EndRequest(), 0);
  ResetEndRequest();
  EXPECT_EQ(CtrlBreakFlag, 0);
  EXPECT_TRUE(DefaultAction(SIGINT));
}

// A terminal that goes away is noted as its hang-up would be, even when the
// signal itself never arrives (here it is blocked): the console's wait for
// input would otherwise return at once for ever.
TEST(EndRequest, ATerminalThatWentAwayIsAnEndRequest) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(master);
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(3);
    dup2(fd, 0), dup2(fd, 1);
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    sigprocmask(SIG_BLOCK, &hup, nullptr);
    InstallEndRequest();
    ConsoleBackend* con = OpenTerminalConsole();
    if (!con) _exit(4);
    for (int i = 0; i < 200 && EndRequest() == 0; ++i) con->WaitForInput(100);
    _exit(EndRequest() == SIGHUP ? 0 : 6);
  }
  // The console asks the terminal what it can do: answering nothing, the
  // terminal closes once the child has read the question.
  char buf[256];
  for (int i = 0; i < 50 && read(master, buf, sizeof buf) <= 0; ++i) usleep(20000);
  close(master);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 300 && (done = waitpid(child, &status, WNOHANG)) == 0; ++i) usleep(50000);
  if (done == 0) kill(child, SIGKILL), waitpid(child, &status, 0);
  ASSERT_EQ(done, child) << "the console kept waiting on a terminal that went away";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A Ctrl+C typed after the program gave the terminal back but before the
// child took it reaches the program: the child it was meant for still
// gets it, instead of running on as if nothing was typed.
TEST(EndRequest, ABreakBeforeTheChildTookTheTerminalReachesTheChild) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(master);
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(3);
    dup2(fd, 0), dup2(fd, 1);
    InstallEndRequest();
    if (!OpenTerminalConsole()) _exit(4);
    SuspendTerminalConsole();
    raise(SIGINT);
    const RunResult r = RunOnConsole({"/bin/sleep", "30"});
    _exit(r.Signal == SIGINT ? 0 : 5);
  }
  // The terminal's output is read away until the child ends.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  char buf[256];
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 400 && (done = waitpid(child, &status, WNOHANG)) == 0; ++i) {
    while (read(master, buf, sizeof buf) > 0) {
    }
    usleep(50000);
  }
  if (done == 0) kill(child, SIGKILL), waitpid(child, &status, 0);
  close(master);
  ASSERT_EQ(done, child) << "the child ran on after the break";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace qor::os
