// The fixtures the host's packers make, in a fresh directory each.
#include <gtest/gtest.h>

#include <string>

#include "archives/kinds.h"
#include "archives/tests/archiveskit.h"
#include "archives/tests/fixtures.h"

namespace qor::test {

// Runs the commands in one shared directory, so later ones can rely on files left by earlier ones.
// Programs probed with HaveProgram are skipped when missing; tar is not probed, so a host without
// it fails the test.
std::vector<TFixture> PackerFixtures() {
  std::vector<TFixture> v;
  const std::string dir = MakeTempDir("packed");
  auto made = [&](const char* Label, const std::string& Line, const std::string& File, uint8_t Kind,
                  std::vector<TWantedEntry> Entries) {
    // A failing command is reported but does not stop the rest; its fixture is left out.
    if (Shell(Line, dir) != 0) {
      ADD_FAILURE() << Label << ": " << Line;
      return;
    }
    v.push_back({Label, ReadHostFile(dir + "/" + File), Kind, std::move(Entries)});
  };
  // The sizes wanted below come from here: 5 bytes in sub/a.txt and 10 in b.txt.
  Shell("mkdir -p sub && printf hello > sub/a.txt && printf 0123456789 > b.txt && printf '' > e.txt", dir);
  if (HaveProgram("zip")) {
    made("zip", "zip -qr z1.zip sub b.txt", "z1.zip", kArcZIP,
         {{"sub\\", 0, 0, -1}, {"sub\\a.txt", 5, 5, -1}, {"b.txt", 10, 10, -1}});
    made("zip piped", "printf piped | zip -q - - > z2.zip", "z2.zip", kArcZIP, {{"-", 5, 5, -1}});
    made("zip -fz", "zip -q -fz z3.zip b.txt", "z3.zip", kArcZIP, {{"b.txt", 10, 10, -1}});
    // The -A option corrects the stored offsets for the stub now in front.
    made("zip, stub in front", "printf 'SFX stub ' > z4.zip && zip -q tmp.zip b.txt && cat tmp.zip >> z4.zip && "
         "zip -qA z4.zip", "z4.zip", kArcZIP, {{"b.txt", 10, 10, -1}});
    // Octal 320 264 is the UTF-8 pair D0 B4, wanted as the single byte A4.
    made("zip, UTF-8 name", "printf x > $(printf '\\320\\264.txt') && zip -q z5.zip $(printf '\\320\\264.txt')",
         "z5.zip", kArcZIP, {{"\xA4.txt", 1, 1, -1}});
  }
  // The first tar fails while the file of 120 letters does not exist; the part after || creates it
  // and packs again. 120 characters exceed the 100-byte name field, which forces a long name
  // record.
  made("tar, GNU long names", "tar --format=gnu -cf t1.tar sub $(printf 'l%.0s' $(seq 120)) 2>/dev/null || "
       "(touch $(printf 'l%.0s' $(seq 120)) && tar --format=gnu -cf t1.tar sub $(printf 'l%.0s' $(seq 120)))",
       "t1.tar", kArcTAR, {{"sub\\", 0, 0, 0x10}, {"sub\\a.txt", 5, 5, -1}, {std::string(120, 'l'), 0, 0, -1}});
  made("tar, ustar prefix",
       "mkdir -p " + std::string(60, 'p') + "/" + std::string(60, 'q') + " && printf u > " + std::string(60, 'p') +
           "/" + std::string(60, 'q') + "/u.txt && tar --format=ustar -cf t2.tar " + std::string(60, 'p') + "/" +
           std::string(60, 'q') + "/u.txt",
       "t2.tar", kArcTAR, {{std::string(60, 'p') + "\\" + std::string(60, 'q') + "\\u.txt", 1, 1, -1}});
  // Needs the long-named file that the GNU case left behind.
  made("tar, pax", "tar --format=pax -cf t3.tar $(printf 'l%.0s' $(seq 120))", "t3.tar", kArcTAR,
       {{std::string(120, 'l'), 0, 0, -1}});
  made("tar ./", "tar -cf t4.tar ./b.txt", "t4.tar", kArcTAR, {{"b.txt", 10, 10, -1}});
  {
    TFixture named{"gzip -N", "", kArcTGZ, {{"b.txt", 10, 0, -1}}, TArchiveEntry::kEnd, "D:\\g1.gz"};
    if (Shell("gzip -cN b.txt > g1.gz", dir) == 0) {
      named.Data = ReadHostFile(dir + "/g1.gz");
      // The compressed size varies with the host's gzip, so it is worked out from the file: less
      // 10 bytes of header, 6 for b.txt with its zero, and 8 of trailer.
      named.Entries[0].Packed = named.Data.size() - 10 - 6 - 8;
      v.push_back(named);
    }
    TFixture plain{"gzip -n", "", kArcTGZ, {{"x.tar", 10, 0, -1}}, TArchiveEntry::kEnd, "D:\\x.tar.gz"};
    if (Shell("gzip -cn b.txt > g2.gz", dir) == 0) {
      plain.Data = ReadHostFile(dir + "/g2.gz");
      plain.Entries[0].Packed = plain.Data.size() - 10 - 8;
      v.push_back(plain);
    }
  }
  if (HaveProgram("compress")) {
    TFixture z{"compress", "", kArcTGZ, {{"b.txt", 0, 0, -1}}, TArchiveEntry::kEnd, "D:\\b.txt.Z"};
    if (Shell("compress -c b.txt > c.Z", dir) == 0) {
      z.Data = ReadHostFile(dir + "/c.Z");
      // Only the three header bytes are not data; the format stores no unpacked size, hence the 0
      // above.
      z.Entries[0].Packed = z.Data.size() - 3;
      v.push_back(z);
    }
  }
  if (HaveProgram("arj"))
    made("arj", "arj a -y j1.arj sub/a.txt b.txt >/dev/null", "j1.arj", kArcARJ,
         {{"sub\\a.txt", 5, 5, -1}, {"b.txt", 10, 10, -1}});
  if (HaveProgram("gcab"))
    made("gcab", "gcab -c c1.cab sub/a.txt b.txt", "c1.cab", kArcCAB, {{"sub\\a.txt", 5, 0, -1}, {"b.txt", 10, 0, -1}});
  if (HaveProgram("arc"))
    made("arc", "arc a r1.arc b.txt >/dev/null", "r1.arc", kArcARC, {{"b.txt", 10, 10, -1}});
  return v;
}

}  // namespace qor::test
