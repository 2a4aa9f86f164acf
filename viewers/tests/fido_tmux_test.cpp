// The packet viewer in qor on a real terminal: a desktop file whose
// pending action opens a packet by its extension (as a panel's Enter
// does) brings up the list; Enter opens the focused message, Esc goes back
// to the list.
#include <gtest/gtest.h>

#include <string>

#include "core/fileapi.h"
#include "core/progfiles.h"
#include "platform/fs.h"
#include "shell/desktopfile.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

// Low byte first; V has to fit in 16 bits.
std::string Word(uint32_t V) { return {static_cast<char>(V & 0xFF), static_cast<char>(V >> 8)}; }

// Twelve words and 34 zero bytes make the 58-byte header; two messages and a closing zero word
// follow. The second message names node 9 in its MSGID while its packed header says node 1, so
// 2:5020/9 on the screen cannot come from the header.
std::string Packet() {
  std::string p;
  for (uint32_t v : {1u, 2u, 2024u, 0u, 5u, 9u, 8u, 7u, 0u, 2u, 5020u, 5030u}) p += Word(v);
  p.append(34, '\0');
  const auto message = [&](const std::string& From, const std::string& Text) {
    for (uint32_t v : {2u, 1u, 2u, 5020u, 5030u, 0u, 0u}) p += Word(v);
    p += std::string("05 Jan 24  09:08:07") + '\0';
    p += std::string("Bob Reader") + '\0' + From + '\0' + "Greetings" + '\0' + Text + '\0';
  };
  message("Ann Sender", "First text line\r");
  message("Carl Sender", "\x01MSGID: 2:5020/9 1\rSecond message body\r");
  return p + std::string(2, '\0');
}

class FidoTerminal : public test::AppTest {
 protected:
  // HomeDir is changed before the base class starts up, so that it starts with the temporary home.
  // TearDown goes the other way round and restores the old value last.
  void SetUp() override {
    HomeHost = test::MakeTempDir("qor-home");
    test::MapDrive('H', HomeHost);
    SavedHome_ = HomeDir;
    HomeDir = "H:\\";
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    HomeDir = SavedHome_;
  }
  std::string HomeHost;

 private:
  String SavedHome_;
};

TEST_F(FidoTerminal, EnterOnAPacketListsItsMessagesInTmux) {
  test::RequireTmux();
  const std::string work = test::MakeTempDir("qor-mail");
  test::WriteHostFile(work + "/mail.pkt", Packet());
  std::string program;
  ASSERT_EQ(os::HostToProgramPath(work + "/mail.pkt", program), 0);
  // The desktop file as this application writes it, its pending action
  // "+" (open by extension) on the packet.
  SaveDesktopNow();
  std::string bytes = test::ReadHostFile(HomeHost + "/qor.dsk");
  // The offset of the pending action, a string stored behind a length byte. The check below makes
  // sure that the byte is there and that the string is empty before it is replaced.
  const std::size_t field5 = kDesktopSignature.size() + 1 + kDesktopVersion.size() + 4 + 1;
  ASSERT_EQ(bytes[field5], '\0');
  const std::string action = "+" + program;
  // One byte holds the length, so the action may have at most 255 characters.
  bytes.replace(field5, 1, static_cast<char>(action.size()) + action);
  test::WriteHostFile(HomeHost + "/qor.dsk", bytes);
  test::WriteHostFile(HomeHost + "/qor.ini", "[Startup Defaults]\nLoad=2\n");

  test::TmuxServer tmux;
  // The variables point qor at the directory holding the two files just written. The sleep keeps
  // the terminal open after qor ends, so its screen can still be captured.
  const std::string run = "cd " + test::Quote(work) + "; HOME=" + test::Quote(HomeHost) + " QOR=" +
                          test::Quote(HomeHost) + " XDG_CONFIG_HOME=" + test::Quote(HomeHost) + " " +
                          test::Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; exec sleep 30";
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  // The program draws in its own time, so each step waits for its screen before the next key is
  // sent.
  ASSERT_TRUE(test::WaitFor([&] { return shows("mail.pkt") && shows("Ann Sender") && shows("Carl Sender"); }))
      << tmux.Capture();
  tmux.Keys("Down");
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Msg  :    2/2") && shows("Second message body"); })) << tmux.Capture();
  EXPECT_TRUE(shows("2:5020/9")) << tmux.Capture();
  tmux.Keys("Escape");
  // Both conditions are needed: the open message also shows its sender's name, so that name alone
  // would not prove that the list is back.
  ASSERT_TRUE(test::WaitFor([&] { return !shows("Second message body") && shows("Carl Sender"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(test::WaitFor([&] { return !shows("Carl Sender"); })) << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
}

}  // namespace
}  // namespace qor
