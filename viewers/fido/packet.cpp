/*
 * Lists the messages of a mail packet, shows a chosen one in its own window and appends it to a
 * file on request. OpenPacket checks the packet header, scans the file once into a TFidoPktList
 * and runs the list window modally. The list keeps only names, dates, addresses and file
 * positions; a message's text is read from the packet again when it is opened. PacketName must
 * therefore keep naming the scanned file, and that file must exist until the list window has
 * closed. OpenPacket owns the list, while the window and its list box merely borrow it.
 */
#include "viewers/fido/packet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "platform/osfile.h"
#include "ui/controls/buttons.h"
#include "ui/controls/labels.h"
#include "ui/controls/statictext.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/fido/fidotext.h"
#include "viewers/fido/pktreader.h"

namespace qor::viewers {

namespace {

String Num(uint32_t N) { return String(std::to_string(N)); }

// The 58 header bytes of a packet; false when they cannot be read.
bool ReadPacketHeader(std::string_view FileName, uint8_t (&H)[kPacketHeaderSize]) {
  std::memset(H, 0, sizeof H);
  Local<TFileStream> s(FileName, stOpenReadShared);
  if (s.Status != stOk) return false;
  // The result depends on the stream's status after the read, not just on the file having been
  // opened.
  s.Read(H, sizeof H);
  return s.Status == stOk;
}

void AddHead(TGroup& G, int32_t Row, std::string_view Text) {
  G.Insert(new TLabel(TRect(1, Row, 79, Row + 1), Text, nullptr));
}

}  // namespace

// ---- Messages and the list ------------------------------------------------------------

TFidoPktMsg::TFidoPktMsg(uint32_t APosition, std::string_view AFromName, std::string_view AToName,
                         std::string_view ASubject, std::string_view ADate, uint32_t AOrigAddr, uint32_t ADestAddr)
    : Position(APosition),
      FromName(NewStr(AFromName)),
      ToName(NewStr(AToName)),
      Subject(NewStr(ASubject.empty() ? std::string_view(" ") : ASubject)),
      Date(NewStr(ADate)),
      OrigAddr(AOrigAddr),
      DestAddr(ADestAddr) {}

// The pointers are cleared after disposal, so GetStrings has no freed string to read from.
void TFidoPktMsg::Done(bool Free) {
  DisposeStr(FromName);
  DisposeStr(ToName);
  DisposeStr(Subject);
  DisposeStr(Date);
  FromName = ToName = Subject = Date = nullptr;
  TBaseObject::Done(Free);
}

void TFidoPktMsg::GetStrings(String& From, String& To, String& Subj, String& Dt) const {
  From = PStrView(FromName);
  To = PStrView(ToName);
  Subj = PStrView(Subject);
  Dt = PStrView(Date);
}

// Walks the packet from its header to the first message header that cannot be read in full. A file
// that cannot be opened, or whose packet header cannot be read, leaves an empty list and no other
// sign of failure.
TFidoPktList::TFidoPktList(std::string_view AFileName) : TCollection(0, 1), FileName(NewStr(AFileName)) {
  TPktReader r(AFileName);
  if (!r.Ok()) return;
  uint8_t header[kPacketHeaderSize];
  if (!r.Read(header, sizeof header)) return;
  char to[255], from[255], subject[255];
  for (;;) {
    // The position of the message header is what ReadPktMsgText seeks to later. It is kept in 32
    // bits, so the scan stops at a message that starts beyond that range.
    const int64_t at = r.Pos();
    uint8_t h[kPackedMsgHeaderSize];
    if (at > int64_t{UINT32_MAX} || !r.Read(h, sizeof h)) break;
    // ReadString can report more characters than the buffer holds, so each length is limited to
    // the buffer size. The strings have to be read in file order: recipient, sender, subject, then
    // the text, which is only skipped.
    const std::size_t nt = std::min<std::size_t>(r.ReadString(to, sizeof to), sizeof to);
    const std::size_t nf = std::min<std::size_t>(r.ReadString(from, sizeof from), sizeof from);
    const std::size_t ns = std::min<std::size_t>(r.ReadString(subject, sizeof subject), sizeof subject);
    r.ReadString(nullptr, 0);
    auto* m = new TFidoPktMsg(static_cast<uint32_t>(at), std::string_view(from, nf), std::string_view(to, nt),
                              std::string_view(subject, ns), FieldText(h + 14, 20),
                              WordAt(h, 6) | WordAt(h, 2) << 16, WordAt(h, 8) | WordAt(h, 4) << 16);
    if (!Insert(m)) {
      // The collection did not take the message, so it is freed here. The messages read before it
      // stay in the list.
      FreeObject(m);
      break;
    }
  }
}

void TFidoPktList::Done(bool Free) {
  DisposeStr(FileName);
  FileName = nullptr;
  TCollection::Done(Free);
}

bool IsPacket(std::string_view FileName) {
  uint8_t h[kPacketHeaderSize];
  if (!ReadPacketHeader(FileName, h)) return false;
  // InRange takes the upper bound first. The month is stored from 0, so 11 is its highest value,
  // while the day starts at 1.
  return InRange(11, 0, WordAt(h, 6)) && InRange(31, 1, WordAt(h, 8)) && InRange(23, 0, WordAt(h, 10)) &&
         InRange(59, 0, WordAt(h, 12)) && InRange(59, 0, WordAt(h, 14)) && WordAt(h, 18) == 2;
}

bool ReadPacketSummary(std::string_view FileName, uint32_t& PacketType, String& DateText, String& FromText,
                       String& ToText) {
  uint8_t h[kPacketHeaderSize];
  if (!ReadPacketHeader(FileName, h)) {
    // The texts are filled in on failure too, so PacketInfoText can show them without looking at
    // the result.
    PacketType = 0;
    DateText = "Unknown date and time";
    FromText = ToText = "Unknown";
    return false;
  }
  PacketType = WordAt(h, 18);
  // The month gets 1 added because it is stored from 0: a day of 7, a month of 0 and a year of
  // 1995 give "07-01-1995".
  DateText = "Date: " + TwoDigits(WordAt(h, 8)) + "-" + TwoDigits(WordAt(h, 6) + 1) + "-" + Num(WordAt(h, 4)) +
             "  Time: " + TwoDigits(WordAt(h, 10)) + ":" + TwoDigits(WordAt(h, 12)) + ":" + TwoDigits(WordAt(h, 14));
  FromText = "From: 2:" + Num(WordAt(h, 20)) + "/" + Num(WordAt(h, 0));
  ToText = "To  : 2:" + Num(WordAt(h, 22)) + "/" + Num(WordAt(h, 2));
  return true;
}

// The result says whether the text was cut, not whether reading worked: a failure also returns
// false, but with Length 0. After a successful read Length counts the closing NUL. With Capacity
// 10 and a text of 12 characters, 9 are kept, Length is 10 and the result is true.
bool ReadPktMsgText(const TFidoPktMsg& Msg, uint32_t& Length, char* Buffer, std::size_t Capacity) {
  Length = 0;
  if (!Buffer || Capacity == 0) return false;
  Buffer[0] = '\0';
  TPktReader r(PacketName.view());
  if (!r.Ok()) return false;
  r.Seek(Msg.Position);
  uint8_t h[kPackedMsgHeaderSize];
  if (!r.Read(h, sizeof h)) return false;
  // Skips recipient, sender and subject, which stand between the message header and the text.
  for (int i = 0; i < 3; ++i) r.ReadString(nullptr, 0);
  const std::size_t total = r.ReadString(Buffer, Capacity - 1);
  const std::size_t kept = std::min(total, Capacity - 1);
  Buffer[kept] = '\0';
  Length = static_cast<uint32_t>(kept + 1);
  return total > kept;
}

// ---- The list window ------------------------------------------------------------------

void TFidoMsgList::Done(bool Free) {
  // The list is only borrowed, so it is let go before the base class cleans up; OpenPacket frees
  // it after the viewer.
  List = nullptr;
  TListBox::Done(Free);
}

void TFidoMsgList::NewList(TCollection* AList) {
  List = AList;
  // A former list is not freed here, since the box does not own it. A null list gives a range of
  // 0, and then no item is focused.
  SetRange(AList ? AList->Count : 0);
  if (Range > 0) FocusItem(0);
  DrawView();
}

String TFidoMsgList::GetText(int32_t Item, int32_t MaxLen) {
  if (!List || Item < 0 || Item >= List->Count) return String();
  const auto* m = static_cast<TFidoPktMsg*>(List->Items[Item]);
  // Each column is cut or padded to 26 characters, so recipient and subject start at offsets 26
  // and 52 whatever the length of the names.
  const String row = AlignText(2, 26, PStrView(m->FromName)) + AlignText(2, 26, PStrView(m->ToName)).view() +
                     AlignText(2, 26, PStrView(m->Subject)).view();
  // Cut at its end to what the box shows, so the columns stay in place.
  std::string_view shown = row.view();
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  // Two columns of the box stay free: for a Size.X of 78 and a MaxLen of 255, at most 76
  // characters are returned.
  const int32_t width = std::min(MaxLen, Size.X > 2 ? Size.X - 2 : MaxLen);
  return String(shown.substr(0, static_cast<std::size_t>(std::clamp(width, 0, 255))));
}

TFidoMsgViewer::TFidoMsgViewer(TFidoPktList* AList, std::string_view FileName)
    : TDialog(FidoDesktopExtent(), (GetString(kFidoListTitleText) + FileName).view()) {
  HelpCtx = hcFidoMsgViewer;
  // The bar starts one row lower because row 1 holds the column labels and the list begins at row
  // 2.
  TScrollBar* bar = LoweredScrollBar(*this, 1, 0);
  const int32_t w = Size.X, h = Size.Y;
  List = new TFidoMsgList(TRect(1, 2, w - 1, h - 1), 1, bar);
  Insert(List);
  List->NewList(AList);
  Insert(new TLabel(TRect(2, 1, 8, 2), "~From~", nullptr));
  Insert(new TLabel(TRect(31, 1, 35, 2), "~To~", nullptr));
  Insert(new TLabel(TRect(52, 1, 58, 2), "~Subj~", nullptr));
  // The labels are inserted after the list, so it is selected explicitly at the end to receive the
  // keys.
  List->Select();
}

void TFidoMsgViewer::Done(bool Free) {
  // Only the pointer is dropped here; the list box was inserted into the dialog.
  List = nullptr;
  TDialog::Done(Free);
}

TPalette TFidoMsgViewer::GetPalette() { return FidoWindowPalette(); }

void TFidoMsgViewer::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown) {
    const uint32_t key = E.Key.KeyCode;
    auto* list = List ? static_cast<TFidoPktList*>(List->List) : nullptr;
    if (key == os::kbEnter || key == os::kbKpEnter || key == os::kbF3) {
      // Without a list box the index is -1, which fails the range check below just as an empty
      // list does.
      const int32_t i = List ? List->Focused : -1;
      if (list && i >= 0 && i < list->Count) {
        const TFidoPktMsg& m = *list->Msg(i);
        auto buffer = std::make_unique<char[]>(kPktMsgTextBuffer);
        uint32_t length = 0;
        const bool cut = ReadPktMsgText(m, length, buffer.get(), kPktMsgTextBuffer);
        String from, to, subject, date;
        m.GetStrings(from, to, subject, date);
        auto* w = new TFidoPktMsgWindow(buffer.get(), length, cut, from.view(), to.view(), subject.view(),
                                        date.view(), i + 1, list->Count, m.OrigAddr, m.DestAddr);
        // The window has already split the text into its own lines, so the large buffer can be
        // released before the modal run.
        buffer.reset();
        if (Framework.Desktop) Framework.Desktop->ExecView(w);
        FreeObject(w);
      } else {
        // With no message to open, the key is used up here and does not reach the dialog's own
        // handling.
        ClearEvent(E);
      }
    } else if (key == os::kbF2) {
      ShowPacketInfo(list ? list->Count : 0);
    }
  }
  TDialog::HandleEvent(E);
}

// ---- A message's window ---------------------------------------------------------------

TFidoPktMsgWindow::TFidoPktMsgWindow(const char* Text, std::size_t Length, bool Cut, std::string_view From,
                                     std::string_view To, std::string_view Subj, std::string_view Dt,
                                     int32_t MsgNumber, int32_t MsgCount, uint32_t OrigAddr, uint32_t DestAddr)
    : TDialog(FidoDesktopExtent(), GetString(kFidoMsgTitleText).view()) {
  (void)OrigAddr;
  Options |= ofCentered;
  HelpCtx = hcFidoPktMsgWindow;
  TScrollBar* bar = LoweredScrollBar(*this, 5, sbHandleKeyboard);
  const int32_t w = Size.X, h = Size.Y;
  // The view must be built before the rows below: splitting the text sets MsgIdAddress, which the
  // From row shows as the sender's address. A null Text is replaced by "", so that the view
  // creates its Lines and the insertion for a cut text has a collection to go to.
  TextView = new TFidoTextView(TRect(1, 6, w - 1, h - 1), nullptr, bar, Text ? Text : "", Text ? Length : 0);
  if (Cut) {
    TextView->Lines->Insert(NewStr(GetString(kFidoCutText).view()));
    // The limits were set from the split text, so they are set again to let the added last line be
    // scrolled to.
    TextView->ApplyLimits();
  }
  Insert(TextView);
  // Message 3 of 12 is shown as "    3/12   ", both numbers padded to five characters so that the
  // date stays in place. The recipient's address is unpacked as the list packed it, net in the low
  // half and node in the high half.
  const String rows[4] = {
      "~Msg~  :" + AlignText(1, 5, Num(static_cast<uint32_t>(MsgNumber)).view()) + "/" +
          AlignText(2, 5, Num(static_cast<uint32_t>(MsgCount)).view()).view() + Spaces(30).view() + "~Date~ :" + Dt,
      "~From~ :" + AlignText(2, 50, From) + MsgIdAddress.view(),
      "~To~   :" + AlignText(2, 50, To) + "2:" + Num(DestAddr & 0xFFFF).view() + "/" + Num(DestAddr >> 16).view(),
      "~Subj~ :" + String(Subj),
  };
  for (int r = 0; r < 4; ++r) {
    AddHead(*this, r + 1, rows[r].view());
    // The rows are also kept without their tilde marks, as SavePktMsg writes them to the file.
    HeaderPlain[r] = NewStr(StripChar('~', rows[r].view()).view());
  }
  TextView->Select();
}

void TFidoPktMsgWindow::Done(bool Free) {
  for (PString& s : HeaderPlain) {
    DisposeStr(s);
    s = nullptr;
  }
  TextView = nullptr;
  TDialog::Done(Free);
}

TPalette TFidoPktMsgWindow::GetPalette() { return FidoWindowPalette(); }

void TFidoPktMsgWindow::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown && E.Key.KeyCode == os::kbF2) SavePktMsg(*this);
  TDialog::HandleEvent(E);
}

String AreaNameOf(TCollection* Lines) {
  String name;
  // The search passes over a line with nothing behind "AREA" and ends at the first one that yields
  // a name. Null Lines or no such line gives an empty name.
  for (int32_t i = 0; Lines && i < Lines->Count && name.empty(); ++i) {
    std::string_view s = LineAt(Lines, i);
    const std::size_t at = s.find("AREA");
    if (at == std::string_view::npos) continue;
    s = TrimView(s.substr(at + 4));
    name += s.substr(0, std::min(s.find(' '), s.size()));
  }
  return name;
}

void SavePktMsg(TFidoPktMsgWindow& W) {
  TCollection* lines = W.TextView ? W.TextView->Lines : nullptr;
  const std::string separator = GetString(kFidoSeparatorText).str() + "\r\n";
  // The AREA line is written even when no name was found. A window without a text view still saves
  // its head, because SavedLines returns an empty text for null.
  std::string head = separator + "AREA: " + AreaNameOf(lines).str() + "\r\n";
  for (const PString s : W.HeaderPlain) head += std::string(PStrView(s)) + "\r\n";
  head += separator;
  SaveToAskedFile(head, lines);
}

// ---- The summary box and the entry ------------------------------------------------------

std::string PacketInfoText(int32_t Count) {
  uint32_t type = 0;
  String date, from, to;
  ReadPacketSummary(PacketName.view(), type, date, from, to);
  return GetString(kFidoInfoPathText).str() + LfnFExpand(PacketName.view()).str() + "\r" + date.str() + "\r" +
         from.str() + "\r" + to.str() + "\r" + GetString(kFidoInfoCountText).str() + std::to_string(Count);
}

void ShowPacketInfo(int32_t Count) {
  if (!Framework.Desktop) return;
  auto* d = new TDialog(TRect(13, 6, 66, 17), GetString(kFidoInfoTitleText).view());
  d->Options |= ofCentered;
  d->Insert(new TStaticText(TRect(2, 1, 51, 8), PacketInfoText(Count)));
  auto* ok = new TButton(TRect(20, 8, 32, 10), "Ok", cmOK, bfDefault);
  ok->Options |= ofCenterX;
  d->Insert(ok);
  d->SelectNext(false);
  Framework.Desktop->ExecView(d);
  FreeObject(d);
}

bool OpenPacket(std::string_view FileName) {
  if (!Framework.Desktop) return false;
  // PacketName is set before the check, so it names the file even when that file is refused.
  PacketName = FileName;
  if (!IsPacket(FileName)) return false;
  // Only a file accepted as a packet takes over the pending temporary name; a refused one leaves
  // it alone.
  TakeFidoTempFile(FileName);
  TMessageWindow* wait = NewMessageWindow("\r\r\x03" + GetString(kFidoWaitText).str());
  PollMessageWindow(wait);
  auto* list = new TFidoPktList(FileName);
  FreeObject(wait);
  auto* viewer = new TFidoMsgViewer(list, FileName);
  Framework.Desktop->ExecView(viewer);
  // The viewer goes first because its list box still refers to the list. The temporary file is
  // erased last, as every message opened from the list is read from it.
  FreeObject(viewer);
  FreeObject(list);
  EraseFidoTempFile();
  return true;
}

}  // namespace qor::viewers
