/*
 * Runs the fixtures through detection and the read loop and compares what comes out with what each
 * one wants. ExpectEntries does the comparing for both the handmade and the packer-made archives.
 * Two more tests cover a kind that ends at once and a chain that never advances.
 */
#include <gtest/gtest.h>

#include <string>

#include "archives/detect.h"
#include "archives/kinds.h"
#include "archives/tests/archiveskit.h"
#include "archives/tests/fixtures.h"
#include "core/objects.h"

namespace qor {
namespace {

// The ASSERT on the count keeps the loop within both lists. A failed one leaves just this
// function, so the remaining fixtures are still tried.
void ExpectEntries(const test::TFixture& F) {
  SCOPED_TRACE(F.Label);
  const test::TReadResult r = test::ReadArchive(F.Data, F.FileName);
  ASSERT_EQ(r.Kind, F.Kind);
  ASSERT_EQ(r.Entries.size(), F.Entries.size());
  for (std::size_t i = 0; i < r.Entries.size(); ++i) {
    const TArchiveEntry& got = r.Entries[i];
    const test::TWantedEntry& want = F.Entries[i];
    EXPECT_EQ(got.Name.str(), want.Name) << i;
    EXPECT_EQ(got.Size, want.Size) << want.Name;
    EXPECT_EQ(got.PackedSize, want.Packed) << want.Name;
    if (want.Attributes >= 0) {
      EXPECT_EQ(got.Attributes, static_cast<uint32_t>(want.Attributes)) << want.Name;
    }
  }
  EXPECT_EQ(r.Status, F.Last);
}

TEST(NativeReaders, ListTheMembersOfEachFormat) {
  for (const test::TFixture& f : test::HandMadeFixtures()) ExpectEntries(f);
}

TEST(NativeReaders, ListWhatTheHostsPackersMake) {
  const auto fixtures = test::PackerFixtures();
  for (const test::TFixture& f : fixtures) ExpectEntries(f);
}

TEST(NativeReaders, InsAnswersTheEndAtOnce) {
  Owned<TArchiver> ins(CreateArchiver(kArcINS));
  TArchiveScan scan;
  test::AttachBytes(scan, "anything", "D:\\X.INS");
  ins->ReadNextEntry(scan);
  EXPECT_EQ(scan.Entry.Status, TArchiveEntry::kEnd);
}

// A reader that stays where it was ends the loop as damaged: a ZOO entry
// pointing at itself.
TEST(NativeReaders, AnEntryThatDoesNotMoveOnEndsTheLoop) {
  test::Bytes b;
  // The header is 8 + 1 + 2 + 4 + 4 = 19 bytes long, so offset 19 is the entry right behind it,
  // which then names 19 as its own successor.
  b.Raw("ZOO 2.10").U8(0x1A).U16(0).U8(0xDC).U8(0xA7).U8(0xC4).U8(0xFD).U32(19);
  b.U8(0xDC).U8(0xA7).U8(0xC4).U8(0xFD).U8(1).U8(0).U32(19).Zeros(46);
  const test::TReadResult r = test::ReadArchive(b.str(), "D:\\LOOP.ZOO");
  EXPECT_EQ(r.Kind, kArcZOO);
  EXPECT_EQ(r.Status, TArchiveEntry::kDamaged);
  EXPECT_TRUE(r.Entries.empty());
}

}  // namespace
}  // namespace qor
