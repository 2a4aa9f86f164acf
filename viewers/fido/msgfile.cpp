/*
 * Recognises a message stored in a file of its own, parses it and shows it in a modal window that
 * can step to neighbouring files, delete the message or save it. OpenMsgFile checks the file and
 * runs the window; the window's text view does the reading and keeps the header texts, from which
 * the labels and the saved head are built. The view therefore has to exist before the labels are
 * made. Moving to another message replaces the view and the labels but keeps the window and its
 * scroll bar. Freeing a view also erases a flagged temporary file, so no separate cleanup follows
 * the window.
 */
#include "viewers/fido/msgfile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/regexp.h"
#include "core/search.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/labels.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/fido/pktreader.h"

namespace qor::viewers {

namespace {

// The zone is fixed at 2: net 5020 and node 7 give ",( 2:5020/7 )", which is put directly behind a
// name.
std::string Address(uint32_t Net, uint32_t Node) {
  return ",( 2:" + std::to_string(Net) + "/" + std::to_string(Node) + " )";
}

bool IsDigits(std::string_view S) {
  return !S.empty() && std::all_of(S.begin(), S.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of a directory entry named as the neighbour lookup names a
// file: the decimal number without leading zeros, then ".msg" in any case.
bool NumberedEntry(std::string_view Name, uint32_t& N) {
  // Five characters is the shortest possible name, one digit and ".msg".
  if (Name.size() < 5) return false;
  const std::string_view ext = Name.substr(Name.size() - 4), digits = Name.substr(0, Name.size() - 4);
  std::string e(ext);
  std::transform(e.begin(), e.end(), e.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  // "12.msg" and "0.msg" pass, "012.msg" does not. The limit of ten digits keeps stoull within its
  // range; a ten-digit value such as 4294967296 is then refused by the comparison with UINT32_MAX.
  if (e != ".msg" || !IsDigits(digits) || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return false;
  const uint64_t v = std::stoull(std::string(digits));
  if (v > UINT32_MAX) return false;
  N = static_cast<uint32_t>(v);
  return true;
}

String DirOf(std::string_view FileName) {
  String dir, name, ext;
  LfnFSplit(FileName, dir, name, ext);
  return dir;
}

// One read of the directory of FileName: the entry numbered Wanted, or
// with Below the highest number below Wanted.
String FindNumbered(std::string_view FileName, uint32_t Wanted, bool Below) {
  const String dir = DirOf(FileName);
  String found;
  // Starting at -1 in a signed 64-bit type lets number 0 count as an improvement.
  int64_t best = -1;
  LfnSearchRec sr;
  for (LfnSearchFirst(MakePath(dir.view(), "*").view(), 0x1F, sr); SearchError == 0; LfnSearchNext(sr)) {
    uint32_t n = 0;
    if ((sr.Attr & faDirectory) || !NumberedEntry(sr.Name.view(), n)) continue;
    // The directory may list its entries in any order, so the lower search looks at all of them:
    // for 1, 7, 3 and Wanted 7 it takes 1, then 3. The exact search stops at its first match.
    if (Below ? (n < Wanted && int64_t{n} > best) : n == Wanted) {
      best = n;
      found = sr.Name;
      if (!Below) break;
    }
  }
  LfnSearchClose(sr);
  // The loop normally ends with a search error set, which is cleared so that it does not remain
  // after the lookup.
  ClearIOErrors();
  return found.empty() ? String() : MakePath(dir.view(), found.view());
}

void StoreLine(TCollection& Lines, std::string& Line) {
  Lines.Insert(NewStr(Line));
  Line.clear();
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------

bool IsMsgFile(std::string_view FileName) {
  Local<TFileStream> s(FileName, stOpenReadShared);
  if (s.Status != stOk) return false;
  // A match needs the character 1 directly before the keyword. MSGID and PID must be followed by a
  // colon and a blank, the other three by a blank alone.
  Local<TRegExp> re("\\x01(?:MSGID: |FMPT |INTL |TOPT |PID: )", 0);
  if (re.Failed) return false;
  std::string pattern = re.Pattern.str();
  return SearchStream(s, pattern, 1, true, false, false, false, true, &re, nullptr, nullptr, false, nullptr, -1) >
         0;
}

void ReadMsgFile(TCollection& Lines, std::string_view FileName, String& DateText, String& Subject, String& ToText,
                 String& FromText) {
  // The four texts are emptied first, so an unreadable file leaves them empty and Lines unchanged.
  DateText.clear();
  Subject.clear();
  ToText.clear();
  FromText.clear();
  Local<TBufFileStream> s(FileName, stOpenReadShared, 4096);
  if (s.Status != stOk) return;
  uint8_t h[kStoredMsgHeaderSize];
  s.Read(h, sizeof h);
  // Net and node stand apart in the header: the sender's are at 172 and 168, the recipient's at
  // 174 and 166.
  FromText = String(FieldText(h, 36)) + Address(WordAt(h, 172), WordAt(h, 168));
  ToText = String(FieldText(h + 36, 36)) + Address(WordAt(h, 174), WordAt(h, 166));
  Subject = FieldText(h + 72, 72);
  DateText = FieldText(h + 144, 20);
  std::string line;
  while (s.Status == stOk) {
    char c = '\0';
    s.Read(&c, 1);
    const bool atEnd = s.Status != stOk;
    // With 76 characters collected, the next one is added and the line stored, which makes 77; if
    // the next one is a carriage return, the 76 are stored alone. A line feed does not end a line
    // here, unlike in SplitMsgText.
    if (c == '\r' || line.size() > 75) {
      if (c != '\r') line += c;
      StoreLine(Lines, line);
    } else {
      line += c;
    }
    if (atEnd) break;
  }
}

bool MsgFileNumber(std::string_view FileName, uint32_t& N) {
  String dir, name, ext;
  LfnFSplit(FileName, dir, name, ext);
  // Removing the zeros first means that the ten-digit limit applies to significant digits only.
  // "007" becomes "7", and "000" becomes empty and is then read as "0".
  std::string_view digits = name.view();
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty()) digits = "0";
  if (!IsDigits(digits) || digits.size() > 10) return false;
  const uint64_t v = std::stoull(std::string(digits));
  if (v > UINT32_MAX) return false;
  N = static_cast<uint32_t>(v);
  return true;
}

// Only the direct successor counts, so a gap in the numbering ends the way forward, and the
// highest number it can reach is 1000. PrevMsgFile, in contrast, skips gaps.
String NextMsgFile(std::string_view FileName) {
  uint32_t n = 0;
  if (!MsgFileNumber(FileName, n) || n >= 1000) return String();
  return FindNumbered(FileName, n + 1, false);
}

String PrevMsgFile(std::string_view FileName) {
  uint32_t n = 0;
  if (!MsgFileNumber(FileName, n) || n == 0) return String();
  return FindNumbered(FileName, n, true);
}

// ---- The text view and the window ------------------------------------------------------

TFidoMsgTextView::TFidoMsgTextView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar,
                                   std::string_view FileName)
    : TFidoTextView(Bounds, AHScrollBar, AVScrollBar, nullptr, 0) {
  HelpCtx = hcFidoMsgFileWindow;
  EventMask = 0xFFFF;
  // The base constructor got no text, so it neither made Lines nor set Loaded. Both are done here;
  // without Loaded, Valid would return false.
  Lines = new TUnsortedStringCollection(5, 5);
  String date, subject, to, from;
  ReadMsgFile(*Lines, FileName, date, subject, to, from);
  FromText = NewStr(from.view());
  ToText = NewStr(to.view());
  DateText = NewStr(date.view());
  Subject = NewStr(subject.view());
  Loaded = 1;
  ApplyLimits();
}

void TFidoMsgTextView::Done(bool Free) {
  for (PString* p : {&FromText, &ToText, &DateText, &Subject}) {
    DisposeStr(*p);
    *p = nullptr;
  }
  // The file was read completely in the constructor, so the temporary copy is no longer needed.
  // This also runs when the window moves to another message.
  EraseFidoTempFile();
  TFidoTextView::Done(Free);
}

TFidoMsgFileWindow::TFidoMsgFileWindow(std::string_view AFileName)
    : TDialog(FidoDesktopExtent(), (GetString(kFidoMsgFileTitleText) + LfnFExpand(AFileName).view()).view()) {
  Options |= ofCentered;
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask = 0xFFFF;
  HelpCtx = hcFidoMsgFileWindow;
  Bar = LoweredScrollBar(*this, 5, sbHandleKeyboard);
  FileName = NewStr(AFileName);
  // MakeTextView uses Bar and FileName, and MakeHeads uses the texts of the new view, so these
  // steps must stay in this order.
  MakeTextView();
  MakeHeads(false);
  TextView->Select();
}

void TFidoMsgFileWindow::MakeTextView() {
  TextView = new TFidoMsgTextView(TRect(1, 6, Size.X - 1, Size.Y - 1), nullptr, Bar, PStrView(FileName));
  Insert(TextView);
}

void TFidoMsgFileWindow::MakeHeads(bool Relabelled) {
  // These views borrow the strings of TextView; the rows and labels have to be built while it is
  // alive.
  const std::string_view date = PStrView(TextView->DateText), from = PStrView(TextView->FromText),
                         to = PStrView(TextView->ToText), subject = PStrView(TextView->Subject);
  const String rows[4] = {
      (Relabelled ? "~Msg  ~:Private " : "~Msg~  :Private ") + Spaces(30) + "~Date~ :" + date,
      String(Relabelled ? "~From ~:" : "~From~ :") + from,
      String(Relabelled ? "~To   ~:" : "~To  ~ :") + to,
      String(Relabelled ? "~Subj ~:" : "~Subj~ :") + subject,
  };
  for (int r = 0; r < 4; ++r) {
    HeaderLabels[r] = new TLabel(TRect(1, r + 1, 79, r + 2), rows[r].view(), nullptr);
    Insert(HeaderLabels[r]);
  }
}

void TFidoMsgFileWindow::Reload() {
  SetTitle((GetString(kFidoMsgFileTitleText) + PStrView(FileName)).view());
  // FileName already names the new message at this point. The old view goes first, then the new
  // one reads the file, and the labels follow because their texts come from the new view.
  FreeAndClear(TextView);
  MakeTextView();
  for (TView*& l : HeaderLabels) FreeAndClear(l);
  MakeHeads(true);
  TextView->Select();
  DrawView();
}

void TFidoMsgFileWindow::Done(bool Free) {
  FreeAndClear(TextView);
  for (TView*& l : HeaderLabels) FreeAndClear(l);
  DisposeStr(FileName);
  FileName = nullptr;
  TDialog::Done(Free);
}

TPalette TFidoMsgFileWindow::GetPalette() { return FidoWindowPalette(); }

void TFidoMsgFileWindow::MoveTo(const String& Name) {
  DisposeStr(FileName);
  FileName = NewStr(Name.view());
  Reload();
}

void TFidoMsgFileWindow::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown) {
    const uint32_t key = E.Key.KeyCode;
    if (key == os::kbRight || key == os::kbShiftRight || key == os::KeyCodeOf(os::PcKey::KpPlus)) {
      const String next = NextMsgFile(PStrView(FileName));
      if (next.empty()) ErrorBoxLng(kFidoNoNextText);
      else MoveTo(next);
    } else if (key == os::kbLeft || key == os::kbShiftLeft || key == os::KeyCodeOf(os::PcKey::KpMinus)) {
      const String prev = PrevMsgFile(PStrView(FileName));
      if (prev.empty()) ErrorBoxLng(kFidoNoPrevText);
      else MoveTo(prev);
    } else if (key == os::KeyCodeOf(os::PcKey::F8) || key == os::kbDel) {
      // A copy is needed because MoveTo disposes of FileName, while the old name is still used for
      // the deletion afterwards.
      const String shown = PStrView(FileName);
      const String full = LfnFExpand(shown.view());
      if (MessageBox(GetString(kFidoDeleteText).str() + "%s?", {FmtArg(full)}, 0x10403) == cmOK) {
        // The lower neighbour is preferred: deleting 4 among 3, 4 and 5 shows 3. The window moves
        // before the file is erased; with no neighbour left, it erases the file and closes.
        String to = PrevMsgFile(shown.view());
        if (to.empty()) to = NextMsgFile(shown.view());
        if (!to.empty()) {
          MoveTo(to);
          EraseFile(shown.view());
        } else {
          EraseFile(shown.view());
          EndModal(cmCancel);
        }
      }
    } else if (key == os::kbF2) {
      SaveMsgFile(*this);
    }
  }
  TDialog::HandleEvent(E);
}

// ---- Saving and the entry ----------------------------------------------------------------

String SavedMsgHeadLine(std::string_view FileName) {
  return String(std::string(9, '\xC4')) + "[" + CenterOver(Spaces(17).view(), GetFileNameOnly(FileName).view()) +
         "]" + std::string(47, '\xC4');
}

void SaveMsgFile(TFidoMsgFileWindow& W) {
  // The head is built from the view's own strings, not from the labels, so no tilde marks have to
  // be removed.
  const TFidoMsgTextView* v = W.TextView;
  if (!v) return;
  std::string head = SavedMsgHeadLine(PStrView(W.FileName)).str() + "\r\n";
  head += "Msg  : Private " + Spaces(30).str() + "Date : " + std::string(PStrView(v->DateText)) + "\r\n";
  head += "From : " + std::string(PStrView(v->FromText)) + "\r\n";
  head += "To   : " + std::string(PStrView(v->ToText)) + "\r\n";
  head += "Subj : " + std::string(PStrView(v->Subject)) + "\r\n";
  head += GetString(kFidoSeparatorText).str() + "\r\n";
  SaveToAskedFile(head, v->Lines);
}

bool OpenMsgFile(std::string_view FileName) {
  // The check comes before TakeFidoTempFile, so a refused file leaves the pending temporary name
  // as it was.
  if (!Framework.Desktop || !IsMsgFile(FileName)) return false;
  TakeFidoTempFile(FileName);
  auto* w = new TFidoMsgFileWindow(FileName);
  Framework.Desktop->ExecView(w);
  FreeObject(w);
  return true;
}

}  // namespace qor::viewers
