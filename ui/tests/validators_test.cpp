// Validators: the texts a filter and a range accept while typing and at
// the end, the message of each refusal, the record field a range converts,
// and the stream forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/streams.h"
#include "ui/controls/validators.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using test::DialogTest;

class Validators : public DialogTest {};

TEST_F(Validators, TextsAcceptedWhileTypingAndAtTheEnd) {
  Local<TRangeValidator> pm(-10, 10), zero(0, 100);
  TCharSet hex;
  hex.AddRange('0', '9').AddRange('A', 'F');
  Local<TFilterValidator> filter(hex);
  struct Case {
    TValidator* V;
    const char* Text;
    bool Input;  // IsValidInput
    bool Final;  // IsValid
  };
  const Case cases[] = {
      {&pm, "+7", true, true},
      {&pm, "-10", true, true},
      {&pm, "10", true, true},
      {&pm, "--1", true, false},  // passes the filter, does not convert
      {&pm, "1-", true, false},
      {&pm, "", true, false},     // an empty text does not convert
      {&pm, " 5", false, false},  // a blank is no character of the set
      {&pm, "11", true, false},
      {&zero, "101", true, false},
      {&zero, "-1", false, false},  // no minus with a minimum of 0
      {&zero, "0", true, true},
      {&zero, "99999999999", true, false},  // beyond 32 bits
      {&filter, "", true, true},
      {&filter, "1F", true, true},
      {&filter, "1f", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    String s = c.Text;
    EXPECT_EQ(c.V->IsValidInput(s, true), c.Input);
    EXPECT_EQ(s, c.Text);  // the text stays as it was
    EXPECT_EQ(c.V->IsValid(c.Text), c.Final);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Validators, RefusalsSayWhyInAnErrorBox) {
  Local<TRangeValidator> range(0, 100);
  Local<TFilterValidator> filter(TCharSet{'a'});
  EXPECT_FALSE(range.Valid("101"));
  EXPECT_TRUE(range.Valid("100"));
  EXPECT_FALSE(filter.Valid("b"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Value not in the range %d to %d|0|100|1025",
                                               "Invalid character in input|1025"}));
}

TEST_F(Validators, OnlyARangeWithTheTransferBitConvertsTheField) {
  Local<TRangeValidator> range(-10, 10);
  Local<TFilterValidator> filter(TCharSet{'1'});
  int32_t field = 0;
  String text = "-7";
  EXPECT_EQ(range.Transfer(text, nullptr, TTransfer::Size), 4u);
  EXPECT_EQ(range.Transfer(text, &field, TTransfer::GetData), 4u);
  EXPECT_EQ(field, -7);
  text = "x";  // a text that does not convert gives 0, without a message
  range.Transfer(text, &field, TTransfer::GetData);
  EXPECT_EQ(field, 0);
  field = -2147483647 - 1;
  EXPECT_EQ(range.Transfer(text, &field, TTransfer::SetData), 4u);
  EXPECT_EQ(text, "-2147483648");
  range.Options &= ~voTransfer;
  EXPECT_EQ(range.Transfer(text, &field, TTransfer::GetData), 0u);
  // A filter never converts, whatever its options.
  filter.Options |= voTransfer;
  EXPECT_EQ(filter.Transfer(text, &field, TTransfer::GetData), 0u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Validators, StreamFormsKeepTheSetTheBoundsAndTheOptions) {
  Local<TRangeValidator> range(-5, 500);
  range.Options = 0x06;
  range.Status = 3;
  Local<TMemoryStream> m;
  m.Put(&range);
  // The type, the options, 32 bytes of the set, the bounds.
  EXPECT_EQ(m.GetSize(), 4 + 4 + 32 + 8);
  m.Seek(8 + '0' / 8);
  EXPECT_EQ(m.ReadNum<uint8_t>(), 0xFF);  // '0'-'7' are bits 0-7 of byte 6
  m.Seek(0);
  Owned<TBaseObject> back(m.Get());
  auto* r = dynamic_cast<TRangeValidator*>(back.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Min, -5);
  EXPECT_EQ(r->Max, 500);
  EXPECT_EQ(r->Options, 0x06u);
  EXPECT_EQ(r->Status, 0);  // not stored
  EXPECT_TRUE(r->ValidChars == range.ValidChars);
}

}  // namespace
}  // namespace qor
