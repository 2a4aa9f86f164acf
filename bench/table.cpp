// The table viewer over a dBASE III table of 1,000,000 records of 100
// bytes made here: (a) the search for an absent text in all fields against
// `grep -c -F` of the same text over the file (target: at most 3); (b)
// Ctrl+PgDn, then 500 PgUp in a grid of 200 x 50 cells, every screen
// drawn, against reading the same bytes with the core's buffered stream
// (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/codepage.h"
#include "core/objects.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "viewers/table/tableview.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunQuiet;
using qor::bench::Seconds;

constexpr int32_t kRecords = 1000000;
constexpr int32_t kRecordSize = 100;
constexpr int32_t kPages = 500;
// The records hold only letters, digits, spaces and the point of a price, so this text with its #
// and ! cannot match and both searches have to go through to the end. grep then exits with 1,
// which RunQuiet accepts.
constexpr const char* kAbsent = "Q7#zX!k%";

struct TField {
  const char* Name;
  char Type;
  int Length;
  int Decimals;
};
// The lengths add up to 99; with the deletion mark in front of each record that makes kRecordSize,
// 100. A changed length needs kRecordSize and the offsets in TableFile changed too.
constexpr TField kFields[] = {{"NAME", 'C', 40, 0}, {"PRICE", 'N', 10, 2}, {"WHEN", 'D', 8, 0},
                              {"CITY", 'C', 30, 0}, {"OK", 'L', 1, 0},     {"CODE", 'C', 10, 0}};

// Makes the table on the first call and only returns its name afterwards. The fixed seed repeats
// the same random sequence in each run.
const std::string& TableFile() {
  static std::string name;
  if (!name.empty()) return name;
  name = qor::bench::RunDir() + "/big.dbf";
  constexpr int n = static_cast<int>(std::size(kFields));
  // A header of 32 bytes, 32 for each field and one end byte: 32 + 32 * 6 + 1 = 225.
  std::string h(32 + 32 * n + 1, '\0');
  h[0] = 3;
  // The record count goes in with its low byte first: 1,000,000 is 0x0F4240, stored as 40 42 0F
  // 00. The header size below is split the same way.
  for (int i = 0; i < 4; ++i) h[4 + static_cast<std::size_t>(i)] = static_cast<char>(kRecords >> (8 * i));
  h[8] = static_cast<char>(h.size()), h[9] = static_cast<char>(h.size() >> 8);
  h[10] = kRecordSize;
  for (int i = 0; i < n; ++i) {
    char* d = &h[32 + 32 * static_cast<std::size_t>(i)];
    std::snprintf(d, 11, "%s", kFields[i].Name);
    d[11] = kFields[i].Type;
    d[16] = static_cast<char>(kFields[i].Length);
    d[17] = static_cast<char>(kFields[i].Decimals);
  }
  h.back() = 0x0D;
  std::ofstream out(name, std::ios::binary);
  out << h;
  std::mt19937 random(62);
  std::string rec(kRecordSize, ' ');
  for (int32_t r = 0; r < kRecords; ++r) {
    // Each snprintf also writes a zero byte just past its field, which the next field then
    // overwrites, so the fields must be filled from left to right. The last one puts its zero at
    // rec[100], the string's own terminator. rec[0] stays a space: the record is not deleted.
    std::snprintf(&rec[1], 41, "%-40s", ("name " + std::to_string(random() % 100000)).c_str());
    std::snprintf(&rec[41], 11, "%10.2f", (random() % 1000000) / 100.0);
    // Days stop at 28, so the date exists in every month.
    std::snprintf(&rec[51], 9, "%04d%02d%02d", 1990 + static_cast<int>(random() % 30), 1 + static_cast<int>(random() % 12),
                  1 + static_cast<int>(random() % 28));
    std::snprintf(&rec[59], 31, "%-30s", ("city " + std::to_string(random() % 1000)).c_str());
    rec[89] = random() % 2 ? 'T' : 'F';
    std::snprintf(&rec[90], 11, "%-10u", static_cast<unsigned>(random()));
    rec.resize(kRecordSize);
    out.write(rec.data(), kRecordSize);
  }
  out << '\x1A';
  if (!out) std::abort();
  return name;
}

// Makes sure the table exists before the view opens it; the caller owns the view. A view that did
// not open or counts other records ends the run, as its times would mean nothing.
qor::TTableView* Open() {
  TableFile();
  auto* v = new qor::TTableView(qor::TRect(0, 0, 200, 50), "P:\\big.dbf");
  if (!v->IsOpen || v->Reader->RecordCount != kRecords) std::abort();
  return v;
}

void BM_TableFind(benchmark::State& State) {
  qor::InitXlatTables();
  Compare(
      State, [] { return Seconds([] { RunQuiet({"grep", "-c", "-F", kAbsent, TableFile().c_str()}, true); }); },
      [] {
        // The view is opened before Seconds starts, so only the search itself is timed.
        qor::Owned<qor::TTableView> v(Open());
        qor::TableFindData.Text = kAbsent;
        qor::TableFindData.Scope = 1;
        qor::TableFindData.Options = 0;
        return Seconds([&] {
          bool stopped = false;
          // FindCell returning true would mean a match for a text that is not there.
          if (v->FindCell(2, false, stopped)) std::abort();
        });
      });
}
BENCHMARK(BM_TableFind)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_TablePages(benchmark::State& State) {
  qor::InitXlatTables();
  // A page is 48 records, the 50 rows of the view less two: 500 * 48 * 100 = 2,400,000 bytes, read
  // by the reference from the end of the file.
  const int64_t bytes = int64_t{kPages} * 48 * kRecordSize;
  Compare(
      State,
      [&] {
        // Called here so that making the table stays out of the measured time.
        TableFile();
        return Seconds([&] {
          qor::Local<qor::TBufFileStream> s("P:\\big.dbf", qor::stOpenRead, 16384);
          std::string buf(qor::TTableReader::kMaxRead, '\0');
          const int64_t end = s.GetSize();
          s.Seek(end - bytes);
          // The last read is cut to what is left when bytes is not a multiple of kMaxRead.
          for (int64_t done = 0; done < bytes; done += qor::TTableReader::kMaxRead)
            s.Read(buf.data(), static_cast<std::size_t>(std::min<int64_t>(bytes - done, qor::TTableReader::kMaxRead)));
          if (s.Status != qor::stOk) std::abort();
        });
      },
      [] {
        qor::Owned<qor::TTableView> v(Open());
        return Seconds([&] {
          qor::TEvent e;
          e.What = qor::evKeyDown;
          e.Key.KeyCode = qor::os::KeyCodeOf(qor::os::PcKey::PgDn, qor::os::kModCtrl);
          v->HandleEvent(e);
          v->Draw();
          for (int i = 0; i < kPages; ++i) {
            // The event is filled in anew for each key, so nothing HandleEvent left in it matters.
            e.What = qor::evKeyDown;
            e.Key.KeyCode = qor::os::kbPgUp;
            v->HandleEvent(e);
            v->Draw();
          }
          // Shows that each key moved a full page: from the last record, 999,999, 500 pages of 48
          // lead to 975,999.
          if (v->CurrentRecord != kRecords - 1 - kPages * 48) std::abort();
        });
      });
}
BENCHMARK(BM_TablePages)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
