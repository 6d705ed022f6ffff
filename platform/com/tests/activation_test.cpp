/*
 * Takes classes from a registration file through the loading of a real shared library to a working
 * object, and back out by unregistering. The fixture points an environment variable at a file in a
 * temporary folder, so calls that name no file and calls that pass `file_` look at the same
 * registration. That file is filled either by the library's own entry points or by hand with a
 * deliberately broken entry. Outcomes are judged by the HRESULT, the error text and the file as
 * read back.
 */
#include "com_test_util.h"

#include "test_server_ids.h"
#include "testing/child_process.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::com {
namespace {

using testing::ReadText;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::WriteText;

// Each test has a registration file of its own.
class Activation : public ::testing::Test {
protected:
  // The order of these three members matters: the path needs the folder and the variable needs the
  // path. Destruction runs backwards, so the variable is restored before the folder goes. The file
  // itself is not created here.
  TempFolder folder_;
  std::filesystem::path file_ = folder_ / "com-registry.reg";
  ScopedEnvironment environment_{kRegistrationFileVariable, file_.string()};

  // A failed ASSERT leaves only this helper; the calling test carries on.
  void RegisterTestServer() {
    std::string error;
    ASSERT_EQ(CallServerRegistration(COM_TEST_SERVER, false, &error), S_OK) << error;
  }
  // A registration of the test class that names `library`.
  void RegisterLibrary(const std::string &library, const CLSID &clsid = kTestWidgetClsid) {
    // Replaces the whole file, so a second call does not add to the first.
    WriteText(file_,
              "[CLSID\\" + GuidToString(clsid) + "\\InprocServer32]\n@=\"" + library + "\"\n");
  }
};

// One continuous story in which later steps need earlier ones: the registration made at the start
// serves the lookups until it is taken away near the end.
TEST_F(Activation, CreatesARegisteredObjectByClassAndByProgId) {
  RegisterTestServer();
  const auto tree = ReadRegistrationFile(file_);
  ASSERT_TRUE(tree);
  const std::string key = "CLSID\\" + GuidToString(kTestWidgetClsid);
  // The expected path has its symbolic links resolved, so the registered one must be in that form
  // too.
  EXPECT_EQ(*tree->Value(key + "\\InprocServer32"),
            std::filesystem::canonical(COM_TEST_SERVER).string());
  EXPECT_EQ(*tree->Value(key + "\\MiscStatus\\1"), "131473");

  ComPtr<IDispatch> widget;
  ASSERT_EQ(CoCreateInstance(kTestWidgetClsid, nullptr, CLSCTX_INPROC_SERVER,
                             IID_PPV_ARGS(widget.ReleaseAndGetAddressOf())),
            S_OK);
  Variant sum;
  // The text "40" has to be converted for the sum to be 42, and SameVariant also requires the
  // result to have the type of Variant(42).
  ASSERT_EQ(InvokeMethod(widget.Get(), kAddId, {2, Variant(u"40")}, &sum), S_OK);
  EXPECT_TRUE(testing::SameVariant(sum, Variant(42)));

  // Events cross from the library to this program.
  std::vector<LONG> changes;
  // The callback writes to `changes` by reference, which is why the vector is declared before the
  // sink and outlives it.
  auto sink =
      MakeCom<DispatchEventSink>(kTestEventsIid, [&](DISPID id, std::span<const VARIANT> args) {
        EXPECT_EQ(id, kChangedEventId);
        changes.push_back(args[0].lVal);
        return S_OK;
      });
  DWORD cookie = 0;
  ASSERT_EQ(AdviseConnection(widget.Get(), kTestEventsIid, sink.Get(), &cookie), S_OK);
  ASSERT_EQ(PutProperty(widget.Get(), kValueId, 7), S_OK);
  int value = 0;
  ASSERT_EQ(GetPropertyAs(widget.Get(), kValueId, &value), S_OK);
  EXPECT_EQ(value, 7);
  // Checked without waiting, so the event must have arrived by the time the property calls
  // returned.
  EXPECT_EQ(changes, std::vector<LONG>{7});
  ASSERT_EQ(UnadviseConnection(widget.Get(), kTestEventsIid, cookie), S_OK);
  // Only the test's own reference is left, which shows that the connection let go of the sink.
  EXPECT_EQ(sink->RefCount(), 1u);

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"HydroSuite.TestWidget", &clsid), S_OK);
  EXPECT_EQ(clsid, kTestWidgetClsid);
  // CLSIDFromString takes a ProgID as well as the braced form. Both the versioned and the plain
  // name lead to the class, but the way back yields the versioned one.
  ASSERT_EQ(CLSIDFromString(u"HydroSuite.TestWidget.1", &clsid), S_OK);
  EXPECT_EQ(clsid, kTestWidgetClsid);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kTestWidgetClsid, &progId), S_OK);
  EXPECT_EQ(std::u16string_view(progId), u"HydroSuite.TestWidget.1");
  // The returned text belongs to the caller and comes from the task allocator.
  CoTaskMemFree(progId);

  ComPtr<IUnknown> byProgId;
  ASSERT_EQ(CreateInstance(file_, "HydroSuite.TestWidget", IID_IUnknown,
                           reinterpret_cast<void **>(byProgId.ReleaseAndGetAddressOf())),
            S_OK);
  ComPtr<IUnknown> byText;
  ASSERT_EQ(CreateInstance(file_, GuidToString(kTestWidgetClsid), IID_IUnknown,
                           reinterpret_cast<void **>(byText.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_NE(byText.Get(), byProgId.Get()) << "two objects";

  // Starts as a non-null marker, so the null check below proves that the failing call cleared it.
  void *none = reinterpret_cast<void *>(1);
  EXPECT_EQ(CoCreateInstance(kTestWidgetClsid, byText.Get(), CLSCTX_ALL, IID_IUnknown, &none),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(none, nullptr);
  // The class is registered for in-process use only, so asking for a local server finds nothing.
  EXPECT_EQ(CoCreateInstance(kTestWidgetClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &none),
            REGDB_E_CLASSNOTREG);
  // Here the class is found, and it is the object that lacks the interface.
  EXPECT_EQ(CoCreateInstance(kTestWidgetClsid, nullptr, CLSCTX_ALL, IID_IStream, &none),
            E_NOINTERFACE);
  EXPECT_EQ(CLSIDFromProgID(u"HydroSuite.Nothing", &clsid), CO_E_CLASSSTRING);
  // The last group is missing, so the text is neither a GUID nor a registered name.
  EXPECT_EQ(CLSIDFromString(u"{5D1E2F30-4A5B-4C6D-8E7F}", &clsid), CO_E_CLASSSTRING);

  std::string error;
  ASSERT_EQ(CallServerRegistration(COM_TEST_SERVER, true, &error), S_OK) << error;
  // The first widget is still held at this point; what has gone is the ability to look the class
  // up.
  EXPECT_EQ(CoCreateInstance(kTestWidgetClsid, nullptr, CLSCTX_ALL, IID_IUnknown, &none),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(ProgIDFromCLSID(kTestWidgetClsid, &progId), REGDB_E_CLASSNOTREG);
  const auto after = ReadRegistrationFile(file_);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->Empty()) << after->Serialize();
}

// Walks a table of faults, where a case's setUp builds the registration and the loop then asks for
// the class.
TEST_F(Activation, AnswersAClearErrorForEveryBrokenRegistration) {
  // These decoys lie beside the registration file, so the clean-up between cases does not remove
  // them.
  const auto text = folder_ / "not-a-library.so";
  WriteText(text, "this is no shared library\n");
  std::filesystem::create_directory(folder_ / "folder.so");
  struct Case {
    const char *what;
    std::function<void()> setUp;
    HRESULT hr;
    const char *message;
  };
  // The code tells how far activation got: no usable entry is REGDB_E_CLASSNOTREG, no usable file
  // at the path is CO_E_DLLNOTFOUND, a file that cannot act as a server is CO_E_ERRORINDLL, and a
  // server that refuses the class is CLASS_E_CLASSNOTAVAILABLE.
  const Case cases[] = {
      {"no registration file", [] {}, REGDB_E_CLASSNOTREG, "is not registered"},
      {"a garbled file", [&] { WriteText(file_, "[CLSID\n"); }, REGDB_E_CLASSNOTREG, "line 1"},
      {"a file that cannot be opened (a link to itself)",
       [&] { std::filesystem::create_symlink(file_, file_); }, REGDB_E_CLASSNOTREG, "cannot open"},
      {"a folder in the file's place", [&] { std::filesystem::create_directory(file_); },
       REGDB_E_CLASSNOTREG, "not a regular file"},
      {"another class only", [&] { RegisterLibrary(COM_TEST_SERVER, IID_IDispatch); },
       REGDB_E_CLASSNOTREG, "is not registered"},
      {"a relative path", [&] { RegisterLibrary("libserver.so"); }, CO_E_DLLNOTFOUND,
       "not absolute"},
      {"a missing library", [&] { RegisterLibrary((folder_ / "gone.so").string()); },
       CO_E_DLLNOTFOUND, "missing"},
      {"a folder", [&] { RegisterLibrary((folder_ / "folder.so").string()); }, CO_E_DLLNOTFOUND,
       "not a regular file"},
      {"a text file", [&] { RegisterLibrary(text.string()); }, CO_E_ERRORINDLL, "does not load"},
      {"a library without entry points", [&] { RegisterLibrary(COM_TEST_EMPTY_LIBRARY); },
       CO_E_ERRORINDLL, "has no DllGetClassObject"},
      {"a server without the class",
       [&] {
         const CLSID other = ParseGuid("{5D1E2F3F-4A5B-4C6D-8E7F-9012A3B4C5D6}");
         RegisterLibrary(COM_TEST_SERVER, other);
         // RegisterLibrary has just overwritten the file, so the second class is appended by
         // reading the text back and writing both.
         WriteText(file_, ReadText(file_) + "[CLSID\\" + GuidToString(kTestWidgetClsid) +
                              "\\InprocServer32]\n@=\"" + COM_TEST_SERVER + "\"\n");
         // The test class itself is served; the other one is not.
       },
       CLASS_E_CLASSNOTAVAILABLE, "does not provide"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // The previous case may have left a file, a folder or a link, and the first has nothing to
    // remove; remove_all copes with these, and its error does not matter.
    std::filesystem::remove_all(file_, ignored);
    c.setUp();
    // Picked by the case's description, so rewording it in the table would make this ask for the
    // wrong class.
    const CLSID asked = std::string_view(c.what) == "a server without the class"
                            ? ParseGuid("{5D1E2F3F-4A5B-4C6D-8E7F-9012A3B4C5D6}")
                            : kTestWidgetClsid;
    std::string error;
    void *object = reinterpret_cast<void *>(1);
    // Compared as hexadecimal text, so that a failure prints readable codes.
    EXPECT_EQ(testing::Hex(CreateInstance(file_, asked, IID_IUnknown, &object, &error)),
              testing::Hex(c.hr));
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(Activation, TreatsAnUnreadableFileAsNoRegistration) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  RegisterTestServer();
  // The registration is complete before access is withdrawn, so the mode alone causes the failure.
  // The message matters below because an absent class gives the same code.
  ASSERT_EQ(::chmod(file_.c_str(), 0), 0);
  void *object = nullptr;
  std::string error;
  EXPECT_EQ(CreateInstance(file_, kTestWidgetClsid, IID_IUnknown, &object, &error),
            REGDB_E_CLASSNOTREG);
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(Activation, RegistersOnlyThroughALibrarysOwnEntryPoints) {
  std::string error;
  EXPECT_EQ(CallServerRegistration(COM_TEST_EMPTY_LIBRARY, false, &error), CO_E_ERRORINDLL);
  EXPECT_NE(error.find("has no DllRegisterServer"), std::string::npos) << error;
  EXPECT_EQ(CallServerRegistration("relative/lib.so", false, &error), CO_E_DLLNOTFOUND);
  // Neither refusal may leave a registration file behind.
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(Activation, RegistrationToolCallsTheLibrarysEntryPoints) {
  // The tool is given only the library; it finds the registration file through the variable
  // inherited from this process.
  ASSERT_TRUE(testsupport::runTool(HS_REGSVR, {COM_TEST_SERVER}));
  const auto registered = ReadRegistrationFile(file_);
  ASSERT_TRUE(registered);
  EXPECT_TRUE(registered->HasKey("CLSID\\" + GuidToString(kTestWidgetClsid)));
  EXPECT_FALSE(testsupport::runTool(HS_REGSVR, {COM_TEST_EMPTY_LIBRARY})) << "no entry points";
  EXPECT_FALSE(testsupport::runTool(HS_REGSVR, {})) << "nothing named";
  ASSERT_TRUE(testsupport::runTool(HS_REGSVR, {"-u", COM_TEST_SERVER}));
  const auto removed = ReadRegistrationFile(file_);
  ASSERT_TRUE(removed);
  EXPECT_TRUE(removed->Empty());
}

} // namespace
} // namespace platform::com
