// Masked input lines: the placeholders, the formatted record and its
// alignments, the editing keys and the mouse over literals, the drawing of
// password and right-aligned lines, refusals explained to the owner or in
// a box, tags; the number lines' values, ranges and texts; the spin button
// and its line; the stream form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/real80.h"
#include "core/streams.h"
#include "ui/controls/buttons.h"
#include "ui/controls/labels.h"
#include "ui/controls/masklines.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/application.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;

// Answers the lines' refusals when Answers is set, and keeps their texts.
class RefusalListener : public TView {
 public:
  RefusalListener() : TView(TRect(0, 0, 0, 0)) { EventMask |= evBroadcast; }
  void HandleEvent(TEvent& E) override {
    if (E.What != evBroadcast || E.Message.Command != cmMaskLineError) return;
    Texts.push_back(static_cast<String*>(E.Message.InfoPtr)->str());
    if (Answers) ClearEvent(E);
  }
  bool Answers = false;
  std::vector<std::string> Texts;
};

class MaskLines : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    D = new TDialog(TRect(0, 0, 60, 12), "Masks");
    Desk->Insert(D);
  }
  // L in the dialog, selected; row 2 of the dialog is row 3 of the screen.
  template <class T>
  T* Put(T* L) {
    D->Insert(L);
    L->Select();
    return L;
  }
  TMaskInputLine* Date(int32_t MaxLen = 10) {
    auto* l = new TMaskInputLine(TRect(2, 2, 16, 3), MaxLen, "99.99.9999");
    l->PadChar = '_';
    return Put(l);
  }
  // The record's text.
  static std::string Rec(TView* L) {
    std::vector<uint8_t> r(L->DataSize());
    L->GetData(r.data());
    return std::string(reinterpret_cast<const char*>(r.data()) + 1, r[0]);
  }
  static void SetText(TView* L, std::string_view Text) {
    std::vector<uint8_t> r(L->DataSize(), 0);
    r[0] = static_cast<uint8_t>(Text.size());
    std::memcpy(r.data() + 1, Text.data(), Text.size());
    L->SetData(r.data());
  }
  static int32_t Value(TView* L) {
    int32_t v = 0;
    L->GetData(&v);
    return v;
  }
  static void SetValue(TView* L, int32_t V) { L->SetData(&V); }
  // A press at a screen cell handed to V, the press and its release
  // scripted as the drivers saw them.
  void Press(TView* V, int X, int Y) {
    Con.Mouse(Con.Now() + 5, X, Y, os::kMouB1);
    Con.Mouse(Con.Now() + 10, X, Y, 0);
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = mbLeftButton;
    e.Mouse.Where = {X, Y};
    V->HandleEvent(e);
  }

  TDialog* D = nullptr;
};

TEST_F(MaskLines, TheDateMaskFormatsTheTypedDigitsAndReadsThemBack) {
  TMaskInputLine* l = Date();
  l->Data = "0102";
  EXPECT_EQ(l->ApplyMask(true).str(), "01.02.____");
  EXPECT_EQ(Rec(l), "01.02.____");
  SetText(l, "03.04.2005");
  EXPECT_EQ(l->Data.str(), "03042005");
  // A longer MaxLen pads the text further; the record keeps to the mask.
  TMaskInputLine* wide = Date(12);
  wide->Data = "0102";
  EXPECT_EQ(wide->ApplyMask(true).str(), "01.02.______");
  EXPECT_EQ(Rec(wide), "01.02.____");
  // A record whose length byte says 255 is read no further than the mask
  // and the record (ASan watches the 11 bytes).
  std::vector<uint8_t> rec(11, '_');
  rec[0] = 255;
  std::memcpy(rec.data() + 1, "07.08.", 6);
  l->SetData(rec.data());
  EXPECT_EQ(l->Data.str(), "0708");
}

TEST_F(MaskLines, EachPlaceholderTakesItsClassWithItsCase) {
  struct Case {
    char Mask;
    std::string Typed;
    const char* Stored;  // "" when refused
  };
  const Case cases[] = {
      {'9', "5", "5"}, {'9', "a", ""},  {'#', "-", "-"}, {'#', "+", ""},  {'@', " ", " "}, {'@', "x", ""},
      {'&', "f", "f"}, {'&', "$", "$"}, {'&', "g", ""},  {'X', "%", "%"}, {'U', "q", "Q"}, {'L', "Q", "q"},
      {'a', "z", "z"}, {'a', "%", ""},  {'u', "z", "Z"}, {'u', ".", ""},  {'l', "Z", "z"}, {'l', "-", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.Mask) + " <- " + c.Typed);
    auto* l = Put(new TMaskInputLine(TRect(2, 2, 10, 3), 1, std::string(1, c.Mask)));
    Type(l, c.Typed);
    EXPECT_EQ(l->Data.str(), c.Stored);
    FreeObject(l);
  }
}

TEST_F(MaskLines, TheAlignmentsShapeTheFormattedText) {
  struct Case {
    const char* What;
    uint32_t Options;
    const char* Formatted;
  };
  const Case cases[] = {
      {"right-aligned", moRightAligned, "____ab"},
      {"right-aligned wins over the others", moRightAligned | moLeftAligned | moTrimmed, "____ab"},
      {"left-aligned", moLeftAligned, "ab____"},
      {"left-aligned wins over trimmed", moLeftAligned | moTrimmed, "ab____"},
      {"trimmed", moTrimmed, "ab"},
      {"none: padded on the right", 0, "ab____"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto* l = Put(new TMaskInputLine(TRect(2, 2, 12, 3), 6, "XXXX"));
    l->PadChar = '_';
    l->MaskOptions = c.Options;
    l->Data = "ab";
    EXPECT_EQ(l->ApplyMask(true).str(), c.Formatted);
    EXPECT_EQ(l->ApplyMask(false).str(), "ab__");
    FreeObject(l);
  }
}

TEST_F(MaskLines, KeysMoveOverTheLiteralsAndEditTheTypedText) {
  struct Case {
    const char* What;
    std::vector<uint32_t> Keys;
    const char* Data;
    int32_t CurPos, DataPos;
  };
  const uint32_t back = os::kbBack;
  const Case cases[] = {
      {"Ctrl+Y empties", {KeyCodeOf(PcKey::Y, os::kModCtrl)}, "", 1, 1},
      {"End goes behind the text", {os::kbEnd}, "0102", 7, 5},
      {"Home comes back", {os::kbEnd, os::kbHome}, "0102", 1, 1},
      {"Right skips the literal", {os::kbHome, os::kbRight, os::kbRight}, "0102", 4, 3},
      {"shifted keys move as the plain ones", {os::kbHome, os::kbShiftRight, os::kbShiftRight}, "0102", 4, 3},
      {"Backspace at the end", {os::kbEnd, back}, "010", 5, 4},
      {"Backspace over a literal", {os::kbEnd, back, back, back}, "0", 2, 2},
      {"a digit replaces the selection", {KeyCodeOf(PcKey::D7)}, "7", 2, 2},
      {"a letter is dropped", {KeyCodeOf(PcKey::X)}, "0102", 1, 1},
      {"Del deletes under the cursor", {os::kbHome, os::kbDel}, "102", 1, 1},
      {"Ins makes typing overwrite", {os::kbHome, os::kbIns, KeyCodeOf(PcKey::D5)}, "5102", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMaskInputLine* l = Date();
    SetText(l, "01.02.____");
    for (uint32_t k : c.Keys) EXPECT_TRUE(Key(l, k));
    EXPECT_EQ(l->Data.str(), c.Data);
    EXPECT_EQ(l->CurPos, c.CurPos);
    EXPECT_EQ(l->DataPos, c.DataPos);
    EXPECT_EQ(l->SelStart, l->SelEnd);
    FreeObject(l);
  }
  // Keys of the dialog stay with it.
  TMaskInputLine* l = Date();
  EXPECT_FALSE(Key(l, os::kbTab));
  EXPECT_FALSE(Key(l, os::kbEnter));
}

TEST_F(MaskLines, AClickOnALiteralTakesTheNextPlaceholder) {
  TMaskInputLine* l = Date();
  SetText(l, "01.02.____");
  // Column 1 of the line is mask position 1; the line starts at x = 2.
  Press(l, 2 + 3, 3);  // the first "."
  EXPECT_EQ(l->CurPos, 4);
  EXPECT_EQ(l->DataPos, 3);
  Press(l, 2 + 9, 3);  // past the typed text: its last character
  EXPECT_EQ(l->CurPos, 5);
  EXPECT_EQ(l->DataPos, 4);
  EXPECT_EQ(l->Data.str(), "0102");
}

TEST_F(MaskLines, PasswordAndRightAlignedLinesDraw) {
  auto* secret = Put(new TMaskInputLine(TRect(2, 2, 12, 3), 4, "XXXX"));
  secret->SetMaskOption(true, moPassword);
  Type(secret, "abcd");
  EXPECT_EQ(Glyphs(3, 3, 4), "****");
  EXPECT_EQ(Rec(secret), "abcd");
  EXPECT_TRUE(secret->Options & ofMasked);  // no history keeps it

  // Ten characters into 12 placeholders in a view of 8 columns: the plain
  // line scrolls and shows its arrows, the right-aligned one never.
  for (uint32_t options : {0u, uint32_t{moRightAligned}}) {
    SCOPED_TRACE(options);
    auto* l = Put(new TMaskInputLine(TRect(2, 4, 10, 5), 12, "XXXXXXXXXXXX"));
    l->MaskOptions = options;
    Type(l, "abcdefghij");
    EXPECT_EQ(l->Data.str(), "abcdefghij");
    EXPECT_EQ(l->FirstPos, options ? 1 : 5);
    EXPECT_EQ(Glyphs(2, 5, 1), options ? " " : "◄");
    EXPECT_EQ(Glyphs(9, 5, 1), options ? " " : "►");
    FreeObject(l);
  }
}

TEST_F(MaskLines, ARequiredLineExplainsItsRefusalToTheOwnerOrInABox) {
  auto* listener = new RefusalListener;
  D->Insert(listener);
  TMaskInputLine* l = Date();
  auto* label = new TLabel(TRect(2, 1, 10, 2), "~D~ate", l);
  D->Insert(label);
  l->Link = label;
  l->SetMaskOption(true, moRequired);
  EXPECT_TRUE(l->Options & ofValidate);
  const std::string text = "\x82 \xAF\xAE\xAB\xA5 \"Date\" \xA4\xAE\xAB\xA6\xAD\xEB \xA1\xEB\xE2\xEC \xA4\xA0\xAD\xAD\xEB\xA5!";
  EXPECT_TRUE(l->Valid(cmValid));
  EXPECT_TRUE(l->Valid(cmCancel));
  EXPECT_FALSE(l->Valid(cmOK));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], text + "|" + std::to_string(kErrorOK));
  listener->Answers = true;
  EXPECT_FALSE(l->Valid(cmOK));
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(listener->Texts, (std::vector<std::string>{text, text}));
  // A number out of its range: the field's name, CR and the range.
  auto* n = Put(new TLongInputLine(TRect(20, 2, 26, 3), 4, "####", 1, 5));
  n->Link = label;
  SetValue(n, 3);
  n->Data = "9";
  EXPECT_FALSE(n->Valid(cmOK));
  EXPECT_EQ(listener->Texts.back(), "Date\rValid Range is 1 to 5");
  n->Data = "4";
  EXPECT_TRUE(n->Valid(cmOK));
}

TEST_F(MaskLines, TagsAnswerTheirBroadcasts) {
  TMaskInputLine* a = Date();
  TMaskInputLine* b = Date();
  EXPECT_EQ(MessageInt(a, evBroadcast, cmSetMaskTag, 7), a);
  EXPECT_EQ(a->GetTag(), 7);
  EXPECT_EQ(MessageInt(D, evBroadcast, cmFindMaskTag, 7), a);
  EXPECT_EQ(MessageInt(D, evBroadcast, cmFindMaskTag, 8), nullptr);
  EXPECT_EQ(MessageInt(D, evBroadcast, cmFindMaskTag, 0), b);
}

TEST_F(MaskLines, NumberLinesHoldTheirValuesWithinTheirRanges) {
  // An empty line gives 0 and shows it; a typed digit replaces the 0.
  auto* empty = Put(new TLongInputLine(TRect(2, 2, 10, 3), 6, "######", 0, 0));
  EXPECT_EQ(Value(empty), 0);
  EXPECT_EQ(empty->Data.str(), "0");
  Type(empty, "5");
  EXPECT_EQ(empty->Data.str(), "5");
  Type(empty, "0");
  EXPECT_EQ(Value(empty), 50);

  struct Case {
    const char* What;
    int32_t Min, Max, Given;
    const char* Text;
    int32_t Kept;  // in the record afterwards
  };
  const Case cases[] = {
      {"no range: nothing is clamped", 0, 0, 100000, "100000", 100000},
      {"above the range", 10, 20, 1000, "20", 20},
      {"below the range", 10, 20, -5, "10", 10},
      {"within", -20, -10, -15, "-15", -15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto* l = Put(new TLongInputLine(TRect(2, 2, 12, 3), 8, "########", c.Min, c.Max));
    int32_t v = c.Given;
    l->SetData(&v);
    EXPECT_EQ(l->Data.str(), c.Text);
    EXPECT_EQ(v, c.Kept);
    EXPECT_EQ(Value(l), c.Kept);
    FreeObject(l);
  }
  // The narrower lines widen their unsigned values.
  auto* word = Put(new TWordInputLine(TRect(2, 2, 10, 3), 6, "######", 0, 0));
  const uint16_t w = 65535;
  word->SetData(&w);
  EXPECT_EQ(word->Data.str(), "65535");
  EXPECT_EQ(word->DataSize(), 2u);
  auto* byte = Put(new TByteInputLine(TRect(2, 2, 10, 3), 3, "###", 0, 0));
  const uint8_t b = 200;
  byte->SetData(&b);
  EXPECT_EQ(byte->Data.str(), "200");
  uint8_t back = 0;
  byte->GetData(&back);
  EXPECT_EQ(back, 200);

  auto* ranged = Put(new TLongInputLine(TRect(2, 2, 10, 3), 6, "######", 1, 5));
  EXPECT_EQ(ranged->RangeError().str(), "Valid Range is 1 to 5");
  ranged->Data = "9";
  EXPECT_TRUE(ranged->OutOfRange());
  ranged->Data = "9x";  // no number: no range to check
  EXPECT_FALSE(ranged->OutOfRange());
  EXPECT_NE(ranged->ValError, 0);
}

TEST_F(MaskLines, TheHexLineDropsLeadingZerosToItsLength) {
  struct Case {
    int32_t MaxLen, Value;
    const char* Text;
  };
  const Case cases[] = {{4, 255, "$0FF"}, {9, 255, "$000000FF"}, {3, 255, "$FF"}, {2, 255, "$F"}, {5, -1, "$FFFF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto* l = Put(new THexInputLine(TRect(2, 2, 14, 3), c.MaxLen, std::string(static_cast<std::size_t>(c.MaxLen), '&'),
                                    10, 20));
    SetValue(l, c.Value);
    EXPECT_EQ(l->Data.str(), c.Text);
    FreeObject(l);
  }
  auto* l = Put(new THexInputLine(TRect(2, 2, 14, 3), 4, "&&&&", 10, 255));
  SetValue(l, 255);
  EXPECT_EQ(Value(l), 255);
  EXPECT_EQ(l->RangeError().str(), "Range is $0000000A to $000000FF");
}

TEST_F(MaskLines, ASignTogglesAtTheFront) {
  auto* l = Put(new TLongInputLine(TRect(2, 2, 10, 3), 4, "####", 0, 0));
  SetValue(l, 12);
  Type(l, "-");
  EXPECT_EQ(l->Data.str(), "-12");
  EXPECT_EQ(Value(l), -12);
  Type(l, "-");
  EXPECT_EQ(l->Data.str(), "12");
  // A full line takes no sign; a character the placeholder refuses does nothing.
  SetValue(l, 1234);
  Type(l, "-x");
  EXPECT_EQ(l->Data.str(), "1234");
}

TEST_F(MaskLines, TheRealLineKeepsItsPointAndDecimals) {
  auto* l = Put(new TRealInputLine(TRect(2, 2, 12, 3), 8, "########", 2, 0, 0));
  TReal80 r = DoubleToReal80(1.5);
  l->SetData(&r);
  EXPECT_EQ(l->Data.str(), "1.50");
  Key(l, os::kbEnd);
  Type(l, "7");  // a third decimal
  EXPECT_EQ(l->Data.str(), "1.50");
  Key(l, os::kbBack);
  Type(l, "7.8");  // a second point moves behind the first
  EXPECT_EQ(l->Data.str(), "1.57");
  EXPECT_EQ(l->DataPos, 3);
  EXPECT_EQ(l->CurPos, 3);
  Key(l, os::kbBack);  // the point stays
  EXPECT_EQ(l->Data.str(), "1.57");
  // Text, value, bytes and back.
  for (double v : {0.1, 12.5, -2.25}) {
    SCOPED_TRACE(v);
    r = DoubleToReal80(v);
    l->SetData(&r);
    TReal80 out;
    l->GetData(&out);
    EXPECT_EQ(std::memcmp(out.Bytes, r.Bytes, 10), 0) << l->Data.str();
  }
  // Decimals 0: no point at all; a range clamps and says so with its decimals.
  auto* whole = Put(new TRealInputLine(TRect(2, 4, 12, 5), 6, "######", 0, 0, 0));
  Type(whole, "1.5");
  EXPECT_EQ(whole->Data.str(), "15");
  auto* ranged = Put(new TRealInputLine(TRect(2, 6, 12, 7), 8, "########", 1, -1, 2.5));
  r = DoubleToReal80(7);
  ranged->SetData(&r);
  EXPECT_EQ(ranged->Data.str(), "2.5");
  EXPECT_EQ(Real80ToDouble(r), 2.5);
  EXPECT_EQ(ranged->RangeError().str(), "Valid Range is -1.0 to 2.5");
}

TEST_F(MaskLines, TheSpinButtonStepsItsLineAndTheLineKeepsToItsRange) {
  auto* line = Put(new TSpinInputLine(TRect(2, 2, 8, 3), 4, "####", 0, 0));
  auto* spin = new TSpinButton(TRect(8, 2, 9, 4), line);
  spin->SetParams(0, 0, 10, 1, 2);
  D->Insert(spin);
  line->Spin = spin;
  SetValue(line, 3);
  EXPECT_EQ(spin->Value, 3);
  // The top cell steps up by ArStep, the bottom one down (the dialog is at
  // screen row 1, its row 2 is row 3).
  Press(spin, 8, 3);
  EXPECT_EQ(line->Data.str(), "5");
  Press(spin, 8, 4);
  Press(spin, 8, 4);
  EXPECT_EQ(line->Data.str(), "1");
  // A value typed beyond the button's range: Valid brings it in and
  // refuses once; 0 and 11 always pass.
  Key(line, os::kbEnd);
  Type(line, "9");
  EXPECT_EQ(line->Data.str(), "19");
  EXPECT_TRUE(line->Valid(cmValid));
  EXPECT_TRUE(line->Valid(cmCancel));
  EXPECT_EQ(line->Data.str(), "19");
  EXPECT_FALSE(line->Valid(cmOK));
  EXPECT_EQ(line->Data.str(), "10");
  EXPECT_EQ(spin->Value, 10);
  EXPECT_TRUE(line->Valid(cmOK));
  // The button greys with its line.
  line->SetState(sfDisabled, true);
  EXPECT_TRUE(spin->State & sfDisabled);
}

TEST_F(MaskLines, ADialogWhoseSpinValueIsOutOfRangeOpensAndClosesInRange) {
  Desk->Delete(D);
  FreeAndClear(D);
  auto* d = new TDialog(TRect(0, 0, 30, 8), "Spin");
  auto* line = new TSpinInputLine(TRect(2, 2, 8, 3), 4, "####", 0, 0);
  d->Insert(line);
  auto* spin = new TSpinButton(TRect(8, 2, 9, 4), line);
  spin->SetParams(1, 1, 10, 1, 1);
  d->Insert(spin);
  line->Spin = spin;
  d->Insert(new TButton(TRect(12, 4, 22, 6), "O~K~", cmOK, bfDefault));
  line->Select();
  // The empty line holds 0, below the button's range: the check before
  // the run lets it pass; the first Enter brings it in, the second closes.
  int32_t value = 0;
  Script({{PcKey::Enter}, {PcKey::Enter}});
  EXPECT_EQ(ExecDialogOn(Desk, d, &value, nullptr), cmOK);
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(Con.ScriptDone());
}

TEST_F(MaskLines, LinesStoreAndLoadWithTheirMasksAndPeers) {
  auto* g = new TGroup(TRect(0, 0, 40, 6));
  auto* label = new TLabel(TRect(0, 0, 8, 1), "~S~pin", nullptr);
  auto* line = new TSpinInputLine(TRect(10, 0, 16, 1), 4, "9999", 1, 300);
  auto* spin = new TSpinButton(TRect(16, 0, 17, 2), line);
  auto* real = new TRealInputLine(TRect(10, 3, 30, 4), 12, "############", 3, -0.5, 1e10);
  g->Insert(label);
  g->Insert(line);
  g->Insert(spin);
  g->Insert(real);
  label->Link = line;
  line->Link = label;
  line->Spin = spin;
  line->PadChar = '_';
  line->Tag = 0x1FF;
  line->MaskOptions = moRequired | moLeftAligned;
  Owned<TBaseObject> copy = StoredAndLoaded(g);
  FreeObject(g);
  auto* h = dynamic_cast<TGroup*>(copy.get());
  ASSERT_NE(h, nullptr);
  TSpinInputLine* l = nullptr;
  TSpinButton* s = nullptr;
  TRealInputLine* r = nullptr;
  h->ForEach([&](TView* V) {
    if (!l) l = dynamic_cast<TSpinInputLine*>(V);
    if (!s) s = dynamic_cast<TSpinButton*>(V);
    if (!r) r = dynamic_cast<TRealInputLine*>(V);
  });
  ASSERT_TRUE(l && s && r);
  EXPECT_EQ(PStrView(l->Mask), "9999");
  EXPECT_EQ(l->PadChar, '_');
  EXPECT_EQ(l->Tag, 0xFF);  // a byte in the stream
  EXPECT_EQ(l->MaskOptions, uint32_t{moRequired | moLeftAligned});
  EXPECT_EQ(l->FirstSlot, 1);
  EXPECT_EQ(l->Min, 1);
  EXPECT_EQ(l->Max, 300);
  EXPECT_EQ(l->Spin, s);
  EXPECT_EQ(s->Link, l);
  ASSERT_NE(dynamic_cast<TLabel*>(l->Link), nullptr);
  EXPECT_EQ(l->GetFieldName().str(), "Spin");
  EXPECT_EQ(r->Decimals, 3);
  EXPECT_EQ(r->Min, -0.5);
  EXPECT_EQ(r->Max, 1e10);
}

}  // namespace
}  // namespace qor
