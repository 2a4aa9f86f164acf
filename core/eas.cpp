/*
 * Wraps the platform layer's calls for file times, volume data and extended attributes, and shows
 * failures in message boxes where that is wanted. Attribute values pass as raw bytes through
 * ReadEA and WriteEA; the string versions put a four-byte header on top of these or take it off.
 * CopyExtAttributes lists the names of the source and then copies one attribute at a time, going
 * on to the next after a failure. EditLongName reads one attribute, prompts for it and writes it
 * back.
 */
#include "core/eas.h"

#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "platform/fs.h"

namespace qor {

namespace {

void ErrorBox(std::string_view Text, std::initializer_list<FmtArg> Params) {
  ShowMessageBox(Text, Params, kErrorOK);
}

}  // namespace

int32_t GetFileTimes(std::string_view Name, uint32_t& Creation, uint32_t& LastAccess, uint32_t& LastWrite) {
  os::FileStatus st;
  const int32_t e = os::QueryPathInfo(Name, st);
  Creation = e ? 0 : st.Creation;
  LastAccess = e ? 0 : st.LastAccess;
  LastWrite = e ? 0 : st.LastWrite;
  return e;
}

int32_t SetFileTimes(std::string_view Name, uint32_t Creation, uint32_t LastAccess, uint32_t LastWrite) {
  return os::SetPathTimes(Name, Creation, LastAccess, LastWrite);
}

String FsName(char Letter) {
  std::string name;
  const int d = DriveNumberOf(Letter);
  // A character that is no drive letter gives drive 0 and stops here, before the query.
  if (!d || os::QueryFsAttach(d, name)) return String();
  return String(name);
}

void GetVolumeInfo(char Letter, uint32_t& Serial, String& Label, String& FsNameOut) {
  FsNameOut = FsName(Letter);
  os::VolumeInfo v;
  const int d = DriveNumberOf(Letter);
  // Independent of the file system query above: FsNameOut may be filled although Serial and Label
  // come back empty.
  const bool ok = d && os::QueryVolumeInfo(d, v) == 0;
  Serial = ok ? v.Serial : 0;
  Label = ok ? std::string_view(v.Label).substr(0, 11) : std::string_view();
}

int32_t EnumEAs(TCollection& List, std::string_view Path) {
  uint32_t size = 0;
  const int32_t e = os::QueryEaListSize(Path, size);
  if (e || size == 0) return e;
  std::vector<os::EaEntry> names;
  os::EnumEAs(Path, names);
  for (const auto& ea : names) List.AtInsert(List.Count, NewStr(ea.Name));
  return e;
}

int32_t ReadEA(bool Quiet, std::string& Data, std::string_view EAName, std::string_view Path) {
  Data.clear();
  uint32_t size = 0;
  if (int32_t e = os::QueryEaListSize(Path, size)) {
    if (!Quiet) ErrorBox("Failed to QUERY EA SIZE for %s , rc ::= %d.", {Path, e});
    return e;
  }
  // Having no attributes at all is no failed query, so no box appears here even when Quiet is
  // false.
  if (size == 0) return kEaEmpty;
  const int32_t e = os::QueryEA(Path, EAName, Data);
  if (e && !Quiet) ErrorBox("Failed to QUERY EAS FROM LIST , rc ::= %d.", {e});
  return e;
}

int32_t WriteEA(std::string_view Data, std::string_view EAName, std::string_view Path) {
  os::FileStatus before;
  if (int32_t e = os::QueryPathInfo(Path, before)) return e;
  const bool readOnly = before.Attr & os::FILE_READONLY;
  if (readOnly) {
    // The read-only bit is taken off for the duration of the write. If that fails, nothing has
    // been changed yet.
    if (int32_t e = os::SetPathAttributes(Path, before.Attr & ~os::FILE_READONLY)) return e;
  }
  int32_t e = os::SetEA(Path, EAName, Data);
  if (readOnly) {
    const int32_t r = os::SetPathAttributes(Path, before.Attr);
    // The error of the write itself takes precedence; a failed restore is reported only when the
    // write succeeded.
    if (!e) e = r;
  }
  // The times go back only where they moved: putting back what they were
  // already would drop the parts finer than two seconds.
  os::FileStatus after;
  if (os::QueryPathInfo(Path, after) == 0 &&
      (after.LastAccess != before.LastAccess || after.LastWrite != before.LastWrite)) {
    // The creation stamp is passed as 0, which leaves it alone.
    os::SetPathTimes(Path, 0, before.LastAccess, before.LastWrite);
  }
  return e;
}

int32_t ReadEAString(bool Quiet, String& Value, std::string_view EAName, std::string_view Path) {
  Value.clear();
  std::string data;
  const int32_t e = ReadEA(Quiet, data, EAName, Path);
  const auto byte = [&](std::size_t I) { return static_cast<uint8_t>(data[I]); };
  // Both header words are little-endian: "abc" is stored as FD FF 03 00 61 62 63. A value of
  // another type leaves Value empty while the result is still 0.
  if (!e && data.size() >= 4 && (byte(0) | byte(1) << 8) == kEaAscii) {
    const std::size_t len = byte(2) | byte(3) << 8;
    // A stored length beyond the end of the data does no harm, since substr stops at the end.
    Value = std::string_view(data).substr(4, len);
  }
  return e;
}

int32_t WriteEAString(std::string_view Value, std::string_view EAName, std::string_view Path) {
  // Going through String limits the length, so it fits the low length byte and the high one can be
  // a constant 0.
  const String v(Value);
  std::string data{static_cast<char>(kEaAscii & 0xFF), static_cast<char>(kEaAscii >> 8),
                   static_cast<char>(v.size()), '\0'};
  data.append(v.view());
  return WriteEA(data, EAName, Path);
}

void CopyExtAttributes(std::string_view Src, std::string_view Dst) {
  Local<TUnsortedStringCollection> names(16, 16);
  if (int32_t e = EnumEAs(names, Src)) {
    // A source file system that cannot list attributes has nothing to copy, so this code stays
    // silent.
    if (e != kEaNoEnum) ErrorBox(LangText(1229) + "\r(RC=%d)", {e});
    return;
  }
  for (int32_t i = names.Count - 1; i >= 0; --i) {
    const std::string_view name = PStrView(static_cast<PString>(names.At(i)));
    std::string value;
    if (int32_t e = ReadEA(false, value, name, Src)) {
      ErrorBox(LangText(1230) + " \"%s\"\r(RC=%d)", {name, e});
      continue;
    }
    const int32_t e = WriteEA(value, name, Dst);
    // Reported as information, not as an error, and the loop goes on with the other names.
    if (e == kEaNeedEA) {
      ShowMessageBox(LangText(1232) + "%s", {Src}, kInformationOK);
    } else if (e && e != kEaNotSupported) {
      ErrorBox(LangText(1231) + " \"%s\"\r(RC=%d)", {name, e});
    }
  }
}

void EditLongName(std::string_view Path) {
  String value;
  const int32_t e = ReadEAString(true, value, kLongNameEA, Path);
  // Only an attribute that could be read is offered for editing; an absent one ends with this
  // notice.
  if (e == kEaEmpty) {
    ShowMessageBox(LangText(1236), {}, kInformationOK);
  } else if (e) {
    ErrorBox("\3Failed to read .LONGNAME extended attribute\r\3(RC=%d)", {e});
  } else if (CoreSeams.Ui.InputBox(LangText(1233), LangText(1234), value, 255) == kCmOK) {
    if (int32_t w = WriteEAString(value, kLongNameEA, Path)) {
      ErrorBox("\3Failed to write .LONGNAME extended attribute\r\3(RC=%d)", {w});
    }
  }
}

}  // namespace qor
