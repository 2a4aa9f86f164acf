// Objects on streams by registered type number. The registry lives for the
// whole process, so every test here uses numbers of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runerror.h"
#include "core/streams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using namespace std::string_literals;

// Store writes the fields without names or tags, so Load must read them in the same order and with
// the same widths.
struct Leaf : TBaseObject {
  String Text;
  int16_t Value = 0;
  Leaf(std::string_view T, int16_t V) : Text(T), Value(V) {}
  // Makes an object with default fields for a loader; Load then fills it from the stream.
  explicit Leaf(LoadTag) {}
  void Load(TStream& S) override {
    TBaseObject::Load(S);
    Text = S.ReadString();
    Value = S.ReadNum<int16_t>();
  }
  void Store(TStream& S) override {
    TBaseObject::Store(S);
    S.WriteString(Text);
    S.WriteNum(Value);
  }
};

// A heap-string name, a number and owned children (nil allowed).
struct Node : TBaseObject {
  // Allocated by NewStr or ReadStr and released in Done.
  PString Name = nullptr;
  int32_t Number = 0;
  std::vector<TBaseObject*> Children;
  Node(std::string_view N, int32_t Num, std::vector<TBaseObject*> C)
      : Name(NewStr(N)), Number(Num), Children(std::move(C)) {}
  explicit Node(LoadTag) {}
  // Releases the children and the name first and calls the base Done last, while the fields are
  // still needed. Clearing the list and the pointer leaves no reference to released memory behind.
  void Done(bool Free) override {
    for (TBaseObject*& c : Children) FreeAndClear(c);
    Children.clear();
    DisposeStr(Name);
    Name = nullptr;
    TBaseObject::Done(Free);
  }
  void Load(TStream& S) override {
    TBaseObject::Load(S);
    Name = S.ReadStr();
    Number = S.ReadNum<int32_t>();
    const auto count = S.ReadNum<uint16_t>();
    // Get may build another Node, so loading is recursive. The status check ends the loop at the
    // first error; without it a damaged count could add up to 65535 entries from a stream that no
    // longer delivers.
    for (uint16_t i = 0; i < count && S.Status == stOk; ++i) Children.push_back(S.Get());
  }
  void Store(TStream& S) override {
    TBaseObject::Store(S);
    S.WriteStr(Name);
    S.WriteNum(Number);
    // The count takes two bytes, so a node can have at most 65535 children.
    S.WriteNum(static_cast<uint16_t>(Children.size()));
    // Put writes the type number before the child's own fields, and four zero bytes for a null
    // child, so empty places survive the round trip.
    for (TBaseObject* c : Children) S.Put(c);
  }
};

struct Unregistered : TBaseObject {};
// A type of its own, so that it can be registered without a storer while Leaf keeps one.
struct ReadOnly : Leaf {
  using Leaf::Leaf;
};

// The records are static because the registry links the very record it is given and does not copy
// it. More than one test calls this; registering the same record again has no effect.
void RegisterGoldenTypes() {
  static TStreamRec node = StreamRec<Node>(901);
  static TStreamRec leaf = StreamRec<Leaf>(902);
  static TStreamRec readOnly = LoadOnlyStreamRec<ReadOnly>(903);
  RegisterType(node);
  RegisterType(leaf);
  RegisterType(readOnly);
}

// The values show sign, width and byte order in the stored form: -2 becomes FE FF FF FF, 300
// becomes 2C 01 and type number 901 becomes 85 03 00 00. The graph also has a nested node and a
// null child.
Node* MakeGraph() {
  return new Node("root", 7, {new Leaf("a", 1), new Node("sub", -2, {nullptr, new Leaf("b", 300)})});
}

// clang-format off
const std::string kGolden(
    "\x85\x03\0\0" "\x04root" "\x07\0\0\0" "\x02\0"      // Node 901 "root" 7, two children
    "\x86\x03\0\0" "\x01" "a" "\x01\0"                   //   Leaf 902 "a" 1
    "\x85\x03\0\0" "\x03sub" "\xFE\xFF\xFF\xFF" "\x02\0"  //   Node 901 "sub" -2, two children
    "\0\0\0\0"                                         //     nil
    "\x86\x03\0\0" "\x01" "b" "\x2C\x01",                //     Leaf 902 "b" 300
    49);
// clang-format on

std::string AllBytes(TStream& S) {
  // Reading leaves the position at the end, so a caller that wants to load from the stream
  // afterwards has to seek back to 0.
  std::string bytes(static_cast<std::size_t>(S.GetSize()), '\0');
  S.Seek(0);
  S.Read(bytes.data(), bytes.size());
  return bytes;
}

// A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// as well.
void ExpectGraph(TBaseObject* P) {
  auto* root = dynamic_cast<Node*>(P);
  // The cast would also accept a type derived from Node; IsExactly insists on Node itself.
  ASSERT_TRUE(IsExactly<Node>(root));
  EXPECT_EQ(PStrView(root->Name), "root");
  EXPECT_EQ(root->Number, 7);
  ASSERT_EQ(root->Children.size(), 2u);
  auto* a = dynamic_cast<Leaf*>(root->Children[0]);
  ASSERT_TRUE(IsExactly<Leaf>(a));
  EXPECT_EQ(a->Text, "a");
  EXPECT_EQ(a->Value, 1);
  auto* sub = dynamic_cast<Node*>(root->Children[1]);
  ASSERT_TRUE(IsExactly<Node>(sub));
  EXPECT_EQ(sub->Number, -2);
  ASSERT_EQ(sub->Children.size(), 2u);
  EXPECT_EQ(sub->Children[0], nullptr);
  auto* b = dynamic_cast<Leaf*>(sub->Children[1]);
  ASSERT_TRUE(IsExactly<Leaf>(b));
  EXPECT_EQ(b->Value, 300);
}

TEST(Registry, GoldenBytesThroughFileAndMemoryStreams) {
  RegisterGoldenTypes();
  Owned<Node> graph(MakeGraph());
  const std::string path = test::MakeTempDir("golden") + "/graph.dat";
  {
    // The inner scope ends the stream before the bytes on disk are compared, so nothing is left in
    // its buffer.
    Local<TBufFileStream> f(path, stCreate, 5);
    f.Put(graph.get());
    ASSERT_EQ(f.Status, stOk);
  }
  EXPECT_EQ(test::ReadHostFile(path), kGolden);
  Local<TMemoryStream> m(0, 7);
  m.Put(graph.get());
  ASSERT_EQ(m.Status, stOk);
  EXPECT_EQ(AllBytes(m), kGolden);

  Local<TBufFileStream> in(path, stOpenRead, 3);
  Owned<TBaseObject> loaded(in.Get());
  EXPECT_EQ(in.Status, stOk);
  // Loading has to use up exactly the 49 bytes that were stored.
  EXPECT_TRUE(in.Eof());
  ASSERT_NO_FATAL_FAILURE(ExpectGraph(loaded.get()));
  m.Seek(0);
  Owned<TBaseObject> fromMemory(m.Get());
  ASSERT_NO_FATAL_FAILURE(ExpectGraph(fromMemory.get()));

  // Storing the loaded graph again must give the same bytes, which also covers fields that
  // ExpectGraph does not look at, such as the name of the inner node.
  Local<TMemoryStream> again;
  again.Put(loaded.get());
  EXPECT_EQ(AllBytes(again), kGolden);
}

TEST(Registry, NilIsFourZeroBytes) {
  Local<TMemoryStream> m;
  m.Put(nullptr);
  EXPECT_EQ(AllBytes(m), std::string(4, '\0'));
  m.Seek(0);
  EXPECT_EQ(m.Get(), nullptr);
  EXPECT_EQ(m.Status, stOk);
  // LoadOfType gets the number from the caller and not from the stream. Zero means null here too
  // and is no error.
  EXPECT_EQ(m.LoadOfType(0), nullptr);
  EXPECT_EQ(m.Status, stOk);
}

TEST(Registry, UnregisteredNumberAndTypeAreStreamErrors) {
  RegisterGoldenTypes();
  Local<TMemoryStream> m;
  // A lone type number that no record has; the reader reports it in ErrorInfo.
  m.WriteNum<int32_t>(-77);
  m.Seek(0);
  EXPECT_EQ(m.Get(), nullptr);
  EXPECT_EQ(m.Status, stGetError);
  EXPECT_EQ(m.ErrorInfo, -77);

  // One type has no record at all, the other has a record without a storer. Put must refuse both
  // before it writes a byte.
  for (TBaseObject* p : std::vector<TBaseObject*>{new Unregistered, new ReadOnly("r", 5)}) {
    SCOPED_TRACE(typeid(*p).name());
    Local<TMemoryStream> out;
    out.Put(p);
    EXPECT_EQ(out.Status, stPutError);
    // The error carries an identity made from the C++ type, since an unregistered type has no
    // number to report.
    EXPECT_EQ(out.ErrorInfo, TypeIdentity(typeid(*p)));
    // Clears the error state before the size is asked for.
    out.Reset();
    EXPECT_EQ(out.GetSize(), 0);
    FreeObject(p);
  }

  // A type without a storer is still read.
  Local<TMemoryStream> r;
  // Written by hand in the order of Leaf::Store, because Put refuses this type.
  r.WriteNum<int32_t>(903);
  r.WriteString("ro");
  r.WriteNum<int16_t>(9);
  r.Seek(0);
  Owned<TBaseObject> p(r.Get());
  EXPECT_TRUE(IsExactly<ReadOnly>(p.get()));
}

// Each case clashes with the record for 910 in one respect. The refusal must come before anything
// is linked, so the number still leads to the first record afterwards.
TEST(Registry, ConflictsStopWithError212) {
  struct Other : TBaseObject {
    explicit Other(LoadTag) {}
    void Store(TStream&) override {}
  };
  static TStreamRec first = StreamRec<Leaf>(910);
  RegisterType(first);
  struct Case {
    const char* Name;
    TStreamRec Rec;
  };
  const std::vector<Case> cases = {
      {"number 0", StreamRec<Other>(0)},
      {"number taken by another type", StreamRec<Other>(910)},
      {"same type, another storer", LoadOnlyStreamRec<Leaf>(910)},
      {"same type, another loader", {910, &typeid(Leaf), &LoadNew<Other>, &StoreAs<Leaf>, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // One static record is refilled for each case, so the address given to RegisterType stays
    // valid after the loop.
    static TStreamRec rec;
    rec = c.Rec;
    // Capturing has to begin before the call, as the message goes to stderr before the run error
    // is raised.
    testing::internal::CaptureStderr();
    EXPECT_RUN_ERROR(212, RegisterType(rec));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "RegisterError, ObjType=" + std::to_string(c.Rec.ObjType) + "\n");
    EXPECT_EQ(FindStreamRec(910), &first);
  }
}

// An equal record at another address is accepted without an error, but the first one stays in use.
TEST(Registry, IdenticalRecordAgainChangesNothing) {
  static TStreamRec first = StreamRec<Leaf>(920);
  static TStreamRec twin = StreamRec<Leaf>(920);
  RegisterType(first);
  RegisterType(first);
  RegisterType(twin);
  EXPECT_EQ(FindStreamRec(920), &first);
  EXPECT_EQ(twin.Next, nullptr);  // never linked
}

// Put goes by the dynamic type, so an object held in a Local must be a Leaf itself and not some
// type derived from it.
TEST(Registry, LocalObjectIsStoredAsItsType) {
  static TStreamRec leaf = StreamRec<Leaf>(930);
  RegisterType(leaf);
  Local<Leaf> local("x", 7);
  EXPECT_TRUE(IsExactly<Leaf>(&local));
  Local<TMemoryStream> s;
  s.Put(&local);
  ASSERT_EQ(s.Status, stOk);
  s.Seek(0);
  Owned<Leaf> back(s.GetAs<Leaf>());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Text, "x");
  EXPECT_EQ(back->Value, 7);
}

// A reader that expects one kind of object: other kinds are refused before
// their stored form is read, abstract types and damaged forms give nil.
TEST(Registry, GetAsTakesOnlyWholeObjectsOfItsKind) {
  // Static because member functions of a local class cannot use automatic variables of the
  // function around it.
  static int loads = 0;
  // Counts before the fields are read, so a load that breaks off halfway is counted too.
  struct Counted : Leaf {
    using Leaf::Leaf;
    void Load(TStream& S) override {
      ++loads;
      Leaf::Load(S);
    }
  };
  // Not a Leaf. Its Load counts as well, so reading the refused object would be noticed.
  struct Stranger : TBaseObject {
    explicit Stranger(LoadTag) {}
    void Load(TStream&) override { ++loads; }
    void Store(TStream&) override {}
  };
  // Derives from Leaf, so it is refused for being abstract and not for being of another kind.
  struct Abstract : Leaf {
    using Leaf::Leaf;
  };
  static TStreamRec counted = StreamRec<Counted>(940);
  static TStreamRec abstract = AbstractStreamRec<Abstract>(941);
  static TStreamRec stranger = StreamRec<Stranger>(942);
  for (TStreamRec* r : {&counted, &abstract, &stranger}) RegisterType(*r);
  // Loads is the number of Load calls expected. The byte strings carry the s suffix because a
  // plain literal would end at its first zero byte; AC 03 00 00 is 940.
  struct Case {
    const char* What;
    std::string Bytes;
    int32_t Status, Info;
    int Loads;
  };
  // clang-format off
  const Case cases[] = {
      {"its kind", "\xAC\x03\0\0" "\x01x" "\x05\0"s, stOk, 0, 1},
      {"another kind, never read", "\xAE\x03\0\0"s, stGetError, 942, 0},
      {"an abstract type", "\xAD\x03\0\0" "\x01x" "\x05\0"s, stGetError, 941, 0},
      {"its kind, cut short", "\xAC\x03\0\0" "\x01x"s, stReadError, 0, 1},
      {"an unregistered number", "\x4D\x04\0\0"s, stGetError, 1101, 0},
      {"nil", "\0\0\0\0"s, stOk, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    loads = 0;
    Local<TMemoryStream> m;
    m.Write(c.Bytes.data(), c.Bytes.size());
    m.Seek(0);
    Owned<Leaf> p(m.GetAs<Leaf>());
    EXPECT_EQ(m.Status, c.Status);
    EXPECT_EQ(m.ErrorInfo, c.Info);
    EXPECT_EQ(loads, c.Loads);
    // Null comes back for an error and also for a stored null, where the status stays stOk but
    // nothing was loaded.
    EXPECT_EQ(p != nullptr, c.Status == stOk && c.Loads == 1);
  }
}

}  // namespace
}  // namespace qor
