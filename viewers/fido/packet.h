// The mail packet viewer: a packet of the FTS-0001 kind 2 (a 58-byte header,
// then packed messages one after another) listed by sender, addressee and
// subject; a message opens in a window with its four header rows above its
// text, F2 in the list shows the packet's header, F2 in a message window
// appends the message to a text file (docs/viewers.md, The mail viewers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"
#include "ui/controls/listbox.h"
#include "ui/dialogs/dialogs.h"

namespace qor::viewers {

class TFidoTextView;

inline constexpr std::size_t kPacketHeaderSize = 58;
inline constexpr std::size_t kPackedMsgHeaderSize = 34;
// The buffer a message's text is read into, its NUL included.
inline constexpr std::size_t kPktMsgTextBuffer = 65501;

// One message of the list.
class TFidoPktMsg : public TBaseObject {
 public:
  uint32_t Position = 0;  // of its 34-byte header
  PString FromName = nullptr, ToName = nullptr, Subject = nullptr, Date = nullptr;
  uint32_t OrigAddr = 0;  // net in the low 16 bits, node in the high 16
  uint32_t DestAddr = 0;

  // An empty subject is kept as one blank.
  TFidoPktMsg(uint32_t APosition, std::string_view AFromName, std::string_view AToName, std::string_view ASubject,
              std::string_view ADate, uint32_t AOrigAddr, uint32_t ADestAddr);
  void Done(bool Free) override;
  void GetStrings(String& From, String& To, String& Subj, String& Dt) const;
};

// The packet's messages in file order.
class TFidoPktList : public TCollection {
 public:
  PString FileName = nullptr;

  explicit TFidoPktList(std::string_view AFileName);
  void Done(bool Free) override;
  TFidoPktMsg* Msg(int32_t I) { return static_cast<TFidoPktMsg*>(At(I)); }
};

// A packet: the header reads, its date and time fields lie in their
// ranges and its kind is 2.
bool IsPacket(std::string_view FileName);
// The summary box's texts; false ("Unknown ...") when the header cannot be
// read.
bool ReadPacketSummary(std::string_view FileName, uint32_t& PacketType, String& DateText, String& FromText,
                       String& ToText);
// The text of Msg from PacketName into Buffer (at most Capacity - 1 bytes
// and a NUL); Length counts the bytes stored, the NUL included. True when
// the text was longer than the buffer and is cut.
bool ReadPktMsgText(const TFidoPktMsg& Msg, uint32_t& Length, char* Buffer, std::size_t Capacity);

// The list box over a TFidoPktList, which it never frees.
class TFidoMsgList : public TListBox {
 public:
  using TListBox::TListBox;
  void Done(bool Free) override;
  void NewList(TCollection* AList) override;
  String GetText(int32_t Item, int32_t MaxLen) override;
};

// The list window.
class TFidoMsgViewer : public TDialog {
 public:
  TFidoMsgList* List = nullptr;

  TFidoMsgViewer(TFidoPktList* AList, std::string_view FileName);
  void Done(bool Free) override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
};

// A packet message's window.
class TFidoPktMsgWindow : public TDialog {
 public:
  TFidoTextView* TextView = nullptr;
  PString HeaderPlain[4] = {};

  // Cut: the text did not fit its buffer (a last line says so).
  TFidoPktMsgWindow(const char* Text, std::size_t Length, bool Cut, std::string_view From, std::string_view To,
                    std::string_view Subj, std::string_view Dt, int32_t MsgNumber, int32_t MsgCount, uint32_t OrigAddr,
                    uint32_t DestAddr);
  void Done(bool Free) override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
};

// The packet header's summary box.
void ShowPacketInfo(int32_t Count);
// F2 of a message window.
void SavePktMsg(TFidoPktMsgWindow& W);
// The area name of a message's lines: the word after the first "AREA".
String AreaNameOf(TCollection* Lines);
// The summary box's text.
std::string PacketInfoText(int32_t Count);

// The shell's route for a packet: true when the file is one and was shown.
bool OpenPacket(std::string_view FileName);

}  // namespace qor::viewers
