// End-to-end tests on a real terminal: a program runs in a tmux pane of a
// server of its own; what the pane shows is read back with capture-pane
// and keys are typed with send-keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qor::test {

// S in single quotes for the shell.
std::string Quote(const std::string& S);
// Runs a command line; answers its standard output, Ok its success.
std::string Shell(const std::string& Command, bool* Ok = nullptr);
// Polls Done every 50 ms for up to Seconds.
bool WaitFor(const std::function<bool()>& Done, int Seconds = 20);
// tmux is one of the packages the tests need: without it they fail.
void RequireTmux();

// A tmux server of one test alone, ended whatever happens. The pane stays
// after its program ended, so what the program left behind can be read.
// The programs read the files beside them, whatever the tests that ran
// before in this process set (QORDLG and QORLNG are not passed on).
class TmuxServer {
 public:
  TmuxServer();
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;
  std::string Tmux() const;
  bool Start(const std::string& Command, int Cols, int Rows);
  std::string Capture(bool Escapes = false) const;
  void Keys(const std::string& Keys) const;
  // A value of the pane's state ("#{keypad_flag}", ...).
  std::string Format(const std::string& F) const;
  void Resize(int Cols, int Rows) const;

 private:
  std::string Socket_;
};

// The pane's lines as characters (capture-pane gives UTF-8).
std::vector<std::u32string> Lines(const std::string& Utf8);

}  // namespace qor::test
