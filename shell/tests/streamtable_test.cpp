// The table of persistent types: its numbers, who registers them, and the
// registry after the one pass over every subsystem.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/runerror.h"
#include "core/seams.h"
#include "core/streams.h"
#include "shell/streamtable.h"
#include "testkit/testkit.h"
#include "ui/views/views.h"

namespace qor {
namespace {

// The records of the registry, as a list of (number, record).
std::vector<std::pair<int32_t, const TStreamRec*>> Registry() {
  std::vector<std::pair<int32_t, const TStreamRec*>> out;
  // The pairs keep the order of the Next links and the addresses of the records, so comparing two
  // snapshots catches a moved or replaced record as well as an added one.
  for (const TStreamRec* r = FirstStreamRec(); r; r = r->Next) out.emplace_back(r->ObjType, r);
  return out;
}

// Filled by the TypeRegistered hook, whose lambda captures nothing and so reaches its list through
// this function; the static is built on first use and keeps its entries between tests.
std::vector<std::pair<int32_t, TTypeOwner>>& Seen() {
  static std::vector<std::pair<int32_t, TTypeOwner>> seen;
  return seen;
}
// The registering loop sets this just before it calls Register(), since the hook receives only a
// number and has to tag it with the subsystem now running.
TTypeOwner gCurrent = TTypeOwner::Core;

TEST(StreamTypeTable, HoldsEachOfItsNumbersOnce) {
  const auto table = StreamTypeTable();
  ASSERT_EQ(table.size(), 191u);
  std::set<int32_t> numbers;
  for (const TStreamTypeEntry& e : table) EXPECT_TRUE(numbers.insert(e.Number).second) << e.Number;
  // Both ends are pinned, and they show that the table is not in ascending order: it opens with
  // 20300 and closes with 3340.
  EXPECT_EQ(table.front().Number, 20300);
  EXPECT_EQ(table.back().Number, 3340);
  // A few owners the defining subsystems give.
  const std::pair<int32_t, TTypeOwner> owners[] = {
      {52, TTypeOwner::Core},      {7, TTypeOwner::Ui},          {3354, TTypeOwner::Panels},
      {6361, TTypeOwner::Shell},   {4356, TTypeOwner::Archives}, {4357, TTypeOwner::Panels},
      {6342, TTypeOwner::Editor},  {15549, TTypeOwner::Viewers}, {27110, TTypeOwner::Help},
      {6333, TTypeOwner::Tools},   {6371, TTypeOwner::Games},    {6401, TTypeOwner::FileOps},
      {28017, TTypeOwner::Shell},  {9305, TTypeOwner::Ui},
  };
  for (const auto& [number, owner] : owners) {
    TTypeOwner got{};
    ASSERT_TRUE(StreamTypeOwner(number, got)) << number;
    EXPECT_EQ(got, owner) << number;
  }
  TTypeOwner got{};
  EXPECT_FALSE(StreamTypeOwner(12335, got)) << "the editor registers it on demand";
}

// Every number a subsystem registers is in the table under that subsystem,
// and the registration functions run in the order the table first names
// their subsystems.
TEST(StreamTypeTable, EachSubsystemRegistersOnlyItsOwnNumbers) {
  std::vector<TTypeOwner> firstNamed;
  for (const TStreamTypeEntry& e : StreamTypeTable())
    if (std::find(firstNamed.begin(), firstNamed.end(), e.Owner) == firstNamed.end()) firstNamed.push_back(e.Owner);
  std::size_t at = 0;
  CoreSeams.Tests.TypeRegistered = [](int32_t Number) { Seen().emplace_back(Number, gCurrent); };
  for (const TTypeRegistration& r : TypeRegistrations()) {
    // Searching from the previous place lets an owner repeat or be skipped but not go back. Were
    // firstNamed A, B, C, the calls A, C would pass and a following B would fail, as the search
    // then starts at index 2.
    const auto place = std::find(firstNamed.begin() + static_cast<std::ptrdiff_t>(at), firstNamed.end(), r.Owner);
    ASSERT_NE(place, firstNamed.end()) << "out of order: " << static_cast<int>(r.Owner);
    at = static_cast<std::size_t>(place - firstNamed.begin());
    gCurrent = r.Owner;
    r.Register();
  }
  // Removes the hook so that registrations in later tests do not add to Seen() under a stale
  // gCurrent.
  CoreSeams.Tests = {};
  // Known numbers are looked up first because the loop below would pass without checking anything
  // if the hook had recorded nothing.
  for (const std::pair<int32_t, TTypeOwner>& e : {std::pair{50, TTypeOwner::Core}, std::pair{6, TTypeOwner::Ui},
                                                  std::pair{6362, TTypeOwner::Shell}})
    EXPECT_NE(std::find(Seen().begin(), Seen().end(), e), Seen().end()) << e.first;
  for (const auto& [number, owner] : Seen()) {
    TTypeOwner expected{};
    ASSERT_TRUE(StreamTypeOwner(number, expected)) << number << " is not in the table";
    EXPECT_EQ(expected, owner) << number;
  }
}

TEST(StreamTypeTable, ASecondPassChangesNothing) {
  RegisterAllStreamTypes();
  const auto first = Registry();
  RegisterAllStreamTypes();
  EXPECT_EQ(Registry(), first);
  for (int32_t n : {1, 7, 31, 50, 52, 4090, 6361, 6362}) EXPECT_NE(FindStreamRec(n), nullptr) << n;
}

TEST(StreamTypeTable, AnUnregisteredNumberReadsAsNilWithStatusMinus5) {
  RegisterAllStreamTypes();
  Local<TMemoryStream> m;
  m.WriteNum<int32_t>(12335);
  m.WriteNum<int32_t>(0);
  // Get() reads from the current position, so the stream goes back to the number written first.
  m.Seek(0);
  EXPECT_EQ(m.Get(), nullptr);
  EXPECT_EQ(m.Status, stGetError);
  EXPECT_EQ(stGetError, -5);
}

class OtherView : public TView {
 public:
  using TView::TView;
};

TEST(StreamTypeTable, AnotherTypeForATableNumberStopsTheProgram) {
  RegisterAllStreamTypes();
  // The pass above has already taken 6361, so a record of another type under that number makes the
  // clash.
  static TStreamRec clash = StreamRec<OtherView>(6361);
  testing::internal::CaptureStderr();
  EXPECT_RUN_ERROR(212, RegisterType(clash));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("RegisterError, ObjType=6361"), std::string::npos);
}

}  // namespace
}  // namespace qor
