// The number converter through dialog 176: the value read from each kind
// of field and the seven others rewritten, "?" after a refused text, the
// value kept from one opening to the next, and every field's text read
// back into the same value.
#include "viewers/converter/converter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/keycodes.h"
#include "shell/executor.h"
#include "shell/tests/scriptkit.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/views/commands.h"
#include "viewers/install.h"

namespace qor {
namespace {

using Texts = std::array<std::string, kConverterFields>;

// Fixture with the viewer services installed. A test either calls Load and drives the dialog
// through D, or queues script steps and opens it with Exec, in which case D stays null.
class Converter : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    InstallViewerServices();
  }
  void TearDown() override {
    FreeObject(D);
    ScriptedAppTest::TearDown();
  }
  void Load() {
    D = static_cast<TConverterDialog*>(LoadConverterDialog(176));
    ASSERT_NE(D, nullptr);
  }
  // Text typed into field F: its new text and the change notice.
  void Type(TConverterField F, std::string_view Text) {
    TInputLine* line = D->Fields[static_cast<int>(F)];
    const String s(Text);
    line->SetData(&s);
    // The notice carries the line as its source, which tells the dialog which field to read and
    // which seven to rewrite.
    Message(D, evBroadcast, cmLineChanged, line);
  }
  static Texts Shown(TConverterDialog* Dialog) {
    Texts t;
    for (int i = 0; i < kConverterFields; ++i) t[i] = std::string(Dialog->Fields[i]->Data.view());
    return t;
  }
  // The value is kept outside the dialog, so it can still be read after the dialog has closed.
  uint64_t Value() const {
    uint64_t v = 0;
    std::memcpy(&v, ConverterValue, 8);
    return v;
  }
  // The dialog runs inside this call until a step closes it, so the script steps must be queued
  // beforehand.
  static bool Exec(uint32_t Command) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    return ExecuteAppCommand(e);
  }

  TConverterDialog* D = nullptr;
};

TEST_F(Converter, LoadsItsOwnTypesWithTheLabelsOnTheNewFields) {
  Load();
  for (TInputLine* f : D->Fields) EXPECT_NE(dynamic_cast<TConverterInputLine*>(f), nullptr);
  int labels = 0;
  for (TView* v = D->First(); v; v = v->NextView())
    if (auto* l = dynamic_cast<TLabel*>(v)) {
      // A label linked to nothing or to a plain input line fails here, because the cast then gives
      // null.
      EXPECT_NE(dynamic_cast<TConverterInputLine*>(l->Link), nullptr);
      ++labels;
    }
  EXPECT_EQ(labels, kConverterFields);
  EXPECT_EQ(D->Current, D->Fields[0]);
}

TEST_F(Converter, EachFieldSetsTheValueAndTheOthersFollow) {
  using F = TConverterField;
  struct Case {
    F Field;
    std::string Text;
    Texts Want;  // the typed field keeps Text
  };
  const std::string ones(64, '1');
  // Code is read from the value's bytes, lowest first, with the high zero bytes dropped. "mov
  // eax,1" assembles to B8 01 00 00 00, which is the value 1B8 hex or 440; only B8 01 is left to
  // decode, so the other two code fields end in "incomplete". "extra bytes" is the opposite case:
  // "AB" is 41 42, and in 32-bit code 41 alone is already "inc ecx".
  const Case cases[] = {
      {F::Hex, "FF",
       {"FF", "255", "377", "11111111", "\xFF", "inc word [bx+si] incomplete", "inc dword [eax] incomplete",
        "inc dword [rax] incomplete"}},
      {F::Decimal, "-1",
       {"FFFFFFFFFFFFFFFF", "-1", "1777777777777777777777", ones, std::string(8, '\xFF'), "db 0xFF extra bytes",
        "db 0xFF extra bytes", "db 0xFF extra bytes"}},
      {F::Code32, "nop", {"90", "144", "220", "10010000", "\x90", "nop", "nop", "nop"}},
      {F::Hex, "", {"", "0", "0", "0", std::string(1, '\0'), "add [bx+si],al incomplete",
                    "add [eax],al incomplete", "add [rax],al incomplete"}},
      {F::Code32, "mov eax,1",
       {"1B8", "440", "670", "110111000", "\xB8\x01", "mov ax,0x01 incomplete", "mov eax,1",
        "mov eax,0x01 incomplete"}},
      {F::Chars, "AB", {"4241", "16961", "41101", "100001001000001", "AB", "inc cx extra bytes", "inc ecx extra bytes", "db 0x41 extra bytes"}},
      {F::Octal, "17", {"F", "15", "17", "1111", "\x0F", "sldt word [bx+si] incomplete", "sldt word [eax] incomplete",
        "sldt word [rax] incomplete"}},
      {F::Binary, "101", {"5", "5", "5", "101", "\x05", "add ax,0x00 incomplete", "add eax,0x00 incomplete",
                          "add eax,0x00 incomplete"}},
  };
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Type(c.Field, c.Text);
    Texts want = c.Want;
    // The typed field is not rewritten: an empty hex text counts as 0 and stays empty, while
    // decimal shows "0".
    want[static_cast<int>(c.Field)] = c.Text;
    EXPECT_EQ(Shown(D), want);
  }
}

TEST_F(Converter, ARefusedTextShowsQuestionMarksAndKeepsTheValue) {
  using F = TConverterField;
  Load();
  Type(F::Hex, "FF");
  // In turn: no digits, more than 64 binary digits, more than 16 hex digits, one above the largest
  // signed 64-bit number, no number at all, and a store that names no operand size. An empty text
  // is refused in decimal although hex takes it as 0.
  for (const auto& [field, text] : {std::pair{F::Decimal, std::string()}, {F::Binary, std::string(70, '1')},
                                    {F::Hex, std::string(17, 'F')}, {F::Decimal, "9223372036854775808"},
                                    {F::Decimal, "abc"}, {F::Code64, "mov [eax],1"}}) {
    SCOPED_TRACE(text);
    Type(field, text);
    for (int i = 0; i < kConverterFields; ++i) {
      if (i == static_cast<int>(field)) continue;
      EXPECT_EQ(D->Fields[i]->Data.str(), "?") << i;
    }
    EXPECT_EQ(D->Fields[static_cast<int>(field)]->Data.str(), text);
    EXPECT_EQ(Value(), 0xFFu);
  }
  // The limits themselves are read.
  Type(F::Decimal, "-9223372036854775808");
  EXPECT_EQ(D->Fields[0]->Data.str(), "8000000000000000");
  Type(F::Binary, "1" + std::string(63, '0'));
  EXPECT_EQ(D->Fields[1]->Data.str(), "-9223372036854775808");
  // A fraction is cut toward zero: -2.9 gives -2, which is FFFFFFFFFFFFFFFE, where rounding down
  // would give -3, ending in FD.
  Type(F::Decimal, "2.9");
  EXPECT_EQ(Value(), 2u);
  Type(F::Decimal, "-2.9");
  EXPECT_EQ(D->Fields[0]->Data.str(), "FFFFFFFFFFFFFFFE");
}

TEST_F(Converter, EveryFieldsTextReadsBackIntoTheSameValue) {
  Load();
  for (const char* hex : {"1", "90", "C3C3", "8000000000000000", "FFFFFFFFFFFFFFFF", "48656C6C6F21", "7F00"}) {
    SCOPED_TRACE(hex);
    Type(TConverterField::Hex, hex);
    const uint64_t v = Value();
    const Texts shown = Shown(D);
    // Covers the four number fields and the characters; the three code fields, whose text can end
    // in a note such as "incomplete", are left out.
    for (int i = 0; i < 5; ++i) {
      // Zero is set first so that a refused text cannot pass on the value left from before: it
      // would leave 0, and no value in the list is 0.
      Type(TConverterField::Hex, "0");
      Type(static_cast<TConverterField>(i), shown[i]);
      EXPECT_EQ(Value(), v) << i;
    }
  }
}

TEST_F(Converter, OpensForItsCommandAndKeepsTheValueToTheNextOpening) {
  TConverterDialog* seen = nullptr;
  Texts first, second;
  Then([&] {
    seen = dynamic_cast<TConverterDialog*>(Framework.TopView);
    ASSERT_NE(seen, nullptr);
    // Widened to the desktop, the fields with it but the characters'.
    EXPECT_EQ(seen->Size.X, 77);
    EXPECT_EQ(seen->Fields[0]->Size.X, 73);
    EXPECT_EQ(seen->Fields[4]->Size.X, 10);
  });
  TypeText("ff");
  // The texts are copied while the dialog is open, since they are compared only after Exec has
  // returned.
  Then([&] { first = Shown(seen); });
  Press(os::PcKey::Esc);
  ASSERT_TRUE(Exec(17142));
  EXPECT_EQ(first[1], "255");
  EXPECT_EQ(first[6], "inc dword [eax] incomplete");
  EXPECT_EQ(Value(), 0xFFu);

  // Open again: the fields start empty; a notice from another control
  // rewrites all eight from the value.
  Then([&] {
    auto* d = dynamic_cast<TConverterDialog*>(Framework.TopView);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Fields[1]->Data.str(), "");
    TView* note = nullptr;
    // Labels pass the static text cast too, so they are excluded to find a plain text. It is none
    // of the eight fields, so nothing is read from it and the kept value is written to them all.
    for (TView* v : d->Controls())
      if (dynamic_cast<TStaticText*>(v) && !dynamic_cast<TLabel*>(v)) note = v;
    Message(d, evBroadcast, cmLineChanged, note);
    second = Shown(d);
  });
  Press(os::PcKey::Esc);
  ASSERT_TRUE(Exec(17142));
  EXPECT_EQ(second[0], "FF");
  EXPECT_EQ(second[1], "255");
}

}  // namespace
}  // namespace qor
