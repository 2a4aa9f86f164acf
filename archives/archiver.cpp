/*
 * Moves an archiver's settings between the object and its section of the INI file. One field
 * number ties the parts together: it indexes the key table, a kind's default texts and Field, so a
 * single loop can load, release or save the strings. The kind number picks the section in the same
 * way. WriteArchiverIni flushes the file once, after the last section is written.
 */
#include "archives/archiver.h"

#include "archives/kinds.h"
#include "core/ini.h"
#include "core/langtext.h"
#include "core/progfiles.h"
#include "shell/config/config.h"
#include "shell/base/seams.h"
#include "ui/resources/msgwindow.h"

namespace qor {

// Indexed by the kind number without a range check, so the rows must stay in the order of
// ArchiverKind; a row out of place would give a kind another's section and tag.
const TArchiverKindInfo kArchiverKindInfo[kArchiverKinds] = {
    {"ACE", false}, {"AIN", true},  {"ARC", false}, {"ARJ", false}, {"BSA", false}, {"BS2", false},
    {"CAB", false}, {"CHZ", false}, {"HA", false},  {"HAP", false}, {"HPK", false}, {"HYP", false},
    {"LHA", false}, {"LIM", false}, {"QRK", false}, {"RAR", false}, {"SQZ", false}, {"TAR", false},
    {"UC2", true},  {"UFA", false}, {"ZIP", false}, {"ZOO", false}, {"ZXZ", false}, {"INS", false},
    {"IS3", false}, {"TGZ", false}, {"JAR", true},  {"7Z", true},   {"UHA", true},  {"WIM", true},
    {"ISO", true},  {"XZ", true},   {"RPM", true},  {"BIX", true},  {"LZO", true},  {"BZ2", true},
    {"Q", false},   {"ZPQ", true},  {"AI", false},  {"VHD", true},  {"CPI", true},  {"RK", true},
    {"CFB", true},  {"EXE", true},  {"YBS", false}, {"SBC", true},  {"IMP", true},  {"BSN", false},
};

const std::string_view kArchiverKeys[kArchiverStringFields + 1] = {
    "Packer",           "Unpacker",         "Extract",        "ExtractWithPathnames",
    "Add",              "Move",             "Delete",         "Garble",
    "Test",             "IncludePaths",     "ExcludePaths",   "ForceMode",
    "RecoveryRecord",   "SFX",              "Solid",          "StoreCompression",
    "FastestCompression", "FastCompression", "NormalCompression", "GoodCompression",
    "BestCompression",  "ListChar",
};

namespace {

// WriteIni's order of the string keys.
constexpr ArchiverField kWriteOrder[kArchiverStringFields] = {
    afBestCompression, afGoodCompression, afNormalCompression, afFastCompression, afFastestCompression,
    afStoreCompression, afSolid, afRecoveryRecord, afSFX, afForceMode, afExcludePaths, afIncludePaths,
    afTest, afDelete, afGarble, afMove, afAdd, afExtractWithPathnames, afExtract, afUnpacker, afPacker,
};

}  // namespace

PString& TArchiver::Field(int F) {
  // Follows ArchiverField, where Delete stands before Garble, not the order of the members in the
  // class. An F of 21 (afListChar) or more would index past the end.
  PString* fields[kArchiverStringFields] = {
      &Packer, &Unpacker, &Extract, &ExtractWithPathnames, &Add, &Move, &Delete,
      &Garble, &Test, &IncludePaths, &ExcludePaths, &ForceMode, &RecoveryRecord, &SFX,
      &Solid, &StoreCompression, &FastestCompression, &FastCompression, &NormalCompression, &GoodCompression,
      &BestCompression,
  };
  return *fields[F];
}

String TArchiver::GetTag() const {
  String tag = kArchiverKindInfo[GetKind()].Id;
  tag.push_back(':');
  return tag;
}

void TArchiver::Init(const TArchiverDefaults& Defaults) {
  const std::string_view section = kArchiverKindInfo[GetKind()].Id;
  const String file = ArchiverIniName();
  for (int f = 0; f < kArchiverStringFields; ++f) {
    String value;
    IniGetValue(file.view(), section, kArchiverKeys[f], value, Defaults.Text[f]);
    // The old string is released first, so a second Init on the same object replaces the texts
    // instead of leaking them.
    DisposeStr(Field(f));
    Field(f) = NewStr(value.view());
  }
  String list;
  IniGetValue(file.view(), section, kArchiverKeys[afListChar], list, Defaults.Text[afListChar]);
  // Only the first character counts: "*+" gives '*', and an empty value gives a blank.
  ListChar = list.empty() ? ' ' : list[0];
  int32_t options = 0;
  IniGetInt(file.view(), section, "Options", options, Defaults.Options);
  // The field is one byte, so higher bits of the INI number are dropped: 0x123 becomes 0x23.
  Options = static_cast<uint8_t>(options & 0xFF);
}

void TArchiver::Done(bool Free) {
  for (int f = 0; f < kArchiverStringFields; ++f) {
    DisposeStr(Field(f));
    // Set to nil so that Field cannot hand out a released string after this.
    Field(f) = nullptr;
  }
  TBaseObject::Done(Free);
}

void TArchiver::WriteIni() const {
  const String file = ArchiverIniName();
  const std::string_view section = kArchiverKindInfo[GetKind()].Id;
  IniSetInt(file.view(), section, "Options", Options);
  // ListChar is zero until Init has run; a blank is written for it, never a zero byte.
  IniSetValue(file.view(), section, kArchiverKeys[afListChar], std::string(1, ListChar ? ListChar : ' '));
  for (ArchiverField f : kWriteOrder) IniSetValue(file.view(), section, kArchiverKeys[f], PStrView(Field(f)));
}

String ArchiverIniName() {
  return LocateDataFile(ConfigSets[1].Archives.view(), ConfigSets[0].Archives.view(), "", true);
}

void WriteArchiverIni(TArchiver* Archiver) {
  if (Archiver) {
    Archiver->WriteIni();
  } else {
    TMessageWindow* window = ShowMessageWindow(LangText(1002));
    for (int kind = 0; kind < kArchiverKinds; ++kind) {
      // One archiver exists at a time: made, written and freed before the next. A kind that yields
      // nil is skipped.
      if (TArchiver* a = CreateArchiver(kind)) {
        a->WriteIni();
        FreeObject(a);
      }
    }
    FreeObject(window);
  }
  IniFlush();
}

void InstallArchiveSeams() { ShellSeams.Archives.WriteArchiverIni = WriteArchiverIni; }

}  // namespace qor
