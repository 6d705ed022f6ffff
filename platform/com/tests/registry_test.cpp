/*
 * Covers the text file that stands in for the Windows registry, from the bottom up. RegistryTree
 * parses, edits and serialises the key format; RegistrationFilePath and ReadRegistrationFile
 * decide which file is used and whether it is acceptable. RegisterServer, UnregisterServer and
 * UpdateRegistrationFile then read that file, change the tree and write it back. The tests run on
 * files in temporary folders, and they check failures as closely as successes: a refused or failed
 * update must leave the old contents byte for byte, since other servers' registrations share the
 * file.
 */
#include "com_test_util.h"
#include "testing/file_size_limit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::com {
namespace {

using testing::ReadText;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::WriteText;

TEST(RegistryTree, ReadsKeysAndValuesOfTheFileFormat) {
  // The text mixes CRLF and LF endings, both comment signs, spaces around a value line and a last
  // line without a line end. Backslashes are escaped inside quotes but not in a key line: the
  // file's "x\\y \"z\"" stands for x\y "z", whereas [CLSID\{A}\Control] is taken as it is.
  const auto tree = RegistryTree::Parse("; comment\r\n"
                                        "# another\n"
                                        "\n"
                                        "[CLSID\\{A}\\InprocServer32]\r\n"
                                        "@=\"/opt/lib/lib plotra.so\"\n"
                                        "  \"ThreadingModel\" = \"Apartment\"  \n"
                                        "[CLSID\\{A}\\Control]\n"
                                        "[Odd.ProgID]\n"
                                        "\"quote \\\" and \\\\\"=\"x\\\\y \\\"z\\\"\"\n"
                                        "\"Name\"=\"first\"\n"
                                        "\"NAME\"=\"second\"\n"
                                        "@=\"Ağ Katmanı\"");
  ASSERT_TRUE(tree);
  // Keys and value names are found regardless of case. A lookup without a name reads the value
  // written with @.
  EXPECT_EQ(*tree->Value("clsid\\{a}\\inprocserver32"), "/opt/lib/lib plotra.so");
  EXPECT_EQ(*tree->Value("CLSID\\{A}\\InprocServer32", "threadingmodel"), "Apartment");
  EXPECT_EQ(*tree->Value("Odd.ProgID", "quote \" and \\"), "x\\y \"z\"");
  EXPECT_EQ(*tree->Value("Odd.ProgID", "name"), "second") << "a later value replaces";
  EXPECT_EQ(*tree->Value("Odd.ProgID"), "Ağ Katmanı");
  EXPECT_TRUE(tree->HasKey("CLSID\\{A}\\Control"));
  EXPECT_TRUE(tree->HasKey("CLSID")) << "a key with keys below it exists";
  EXPECT_FALSE(tree->HasKey("CLSID\\{B}"));
  // A key without a default value gives a null pointer, not an empty text, so callers have to
  // check before they dereference.
  EXPECT_EQ(tree->Value("CLSID\\{A}\\Control"), nullptr);
  // Only the last part of each direct child's path is listed, and in sorted order: the file names
  // InprocServer32 first.
  EXPECT_EQ(tree->Subkeys("CLSID\\{A}"), (std::vector<std::string>{"Control", "InprocServer32"}));

  // Comments, spacing and order are not kept, so the serialised text is compared with its own
  // second pass and not with the input.
  const auto again = RegistryTree::Parse(tree->Serialize());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Serialize(), tree->Serialize());
  EXPECT_EQ(*again->Value("Odd.ProgID", "quote \" and \\"), "x\\y \"z\"");
}

TEST(RegistryTree, RefusesAMalformedFileAsAWholeNamingTheLine) {
  // Each text is paired with the whole message expected; lines are counted from 1. In the second
  // case the file holds [A\\B], an empty part between two backslashes, because escapes do not
  // apply in key lines. The last case has a control character in the key.
  const std::pair<const char *, const char *> cases[] = {
      {"@=\"x\"\n", "line 1: a value before any key"},
      {"[A]\n[A\\\\B]\n", "line 2: invalid key path"},
      {"[A\\]\n", "line 1: invalid key path"},
      {"[]\n", "line 1: invalid key path"},
      {"[A\n", "line 1: a key line must end with ']'"},
      {"[A]\n@=x\n", "line 2: a quoted text was expected"},
      {"[A]\n@\"x\"\n", "line 2: '=' is missing"},
      {"[A]\n@=\"x\n", "line 2: the closing quote is missing"},
      {"[A]\n@=\"x\" y\n", "line 2: text after the value"},
      {"[A]\n\"a\\qb\"=\"x\"\n", "line 2: a backslash must escape '\\' or '\"'"},
      {"[A]\n@=\"a\tb\"\n", "line 2: a control character inside quotes"},
      {"[A]\nThreadingModel=Apartment\n", "line 2: neither a key nor a value"},
      {"[A\x01]\n", "line 1: invalid key path"},
  };
  for (const auto &[text, message] : cases) {
    SCOPED_TRACE(text);
    // Fresh for each case, so a message left by the one before cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(RegistryTree::Parse(text, &error));
    EXPECT_EQ(error, message);
  }
}

TEST(RegistryTree, RemovesWholeBranchesOnly) {
  RegistryTree tree;
  tree.SetValue("A\\B", "", "1");
  tree.SetValue("A\\B\\C", "x", "2");
  tree.SetValue("A\\B C", "", "3"); // a sibling whose name starts alike
  tree.CreateKey("A\\D");
  // The path has an empty part between its two backslashes. Such a key, like the line break in the
  // next value, could not be read back from the file, so both are refused when they are set.
  EXPECT_THROW(tree.SetValue("A\\\\E", "", "x"), std::invalid_argument);
  EXPECT_THROW(tree.SetValue("A", "", "line\nbreak"), std::invalid_argument);
  // Removal ignores case as well and takes A\B with everything under it. Matching must stop at a
  // backslash: a plain prefix comparison would also remove the sibling "A\B C".
  EXPECT_TRUE(tree.RemoveTree("a\\b"));
  EXPECT_FALSE(tree.HasKey("A\\B\\C"));
  EXPECT_EQ(*tree.Value("A\\B C"), "3");
  EXPECT_TRUE(tree.HasKey("A\\D"));
  // Returns false because the first call left nothing to remove.
  EXPECT_FALSE(tree.RemoveTree("A\\B"));
}

TEST(RegistrationFile, LivesWhereTheEnvironmentSays) {
  {
    ScopedEnvironment named(kRegistrationFileVariable, "/tmp/elsewhere.reg");
    EXPECT_EQ(RegistrationFilePath(), "/tmp/elsewhere.reg");
  }
  // With nullopt the variable is unset. It must stay so for the rest of the test, because the
  // named file takes precedence over the folders tried below.
  ScopedEnvironment unnamed(kRegistrationFileVariable, std::nullopt);
  ScopedEnvironment home("HOME", "/home/surveyor");
  {
    ScopedEnvironment config("XDG_CONFIG_HOME", "/home/surveyor/cfg");
    EXPECT_EQ(RegistrationFilePath(), "/home/surveyor/cfg/hydrosuite/com-registry.reg");
  }
  {
    // A relative XDG_CONFIG_HOME is ignored as if it were unset, and the path falls back to
    // .config under HOME.
    ScopedEnvironment relative("XDG_CONFIG_HOME", "cfg");
    EXPECT_EQ(RegistrationFilePath(), "/home/surveyor/.config/hydrosuite/com-registry.reg");
  }
  ScopedEnvironment noConfig("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(RegistrationFilePath(), "/home/surveyor/.config/hydrosuite/com-registry.reg");
}

TEST(RegistrationFile, ReadsOnlyARegularFileOfSensibleSize) {
  TempFolder folder;
  std::string error;
  // A missing file counts as an empty tree, not as an error, so the first registration on a
  // machine can start from it.
  const auto missing = ReadRegistrationFile(folder / "none.reg", &error);
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->Empty());

  EXPECT_FALSE(ReadRegistrationFile(folder.Path(), &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

  // Opening a FIFO for reading normally blocks until somebody opens it for writing. If the reader
  // did that, this test would hang instead of failing.
  const auto fifo = folder / "fifo.reg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadRegistrationFile(fifo, &error)) << "without waiting for a writer";

  const auto large = folder / "large.reg";
  // Nine MiB of semicolons form one long comment line, so the content is well formed and only its
  // size can be the reason for the refusal.
  WriteText(large, "[A]\n" + std::string(9u << 20, ';'));
  EXPECT_FALSE(ReadRegistrationFile(large, &error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;

  const auto garbled = folder / "garbled.reg";
  WriteText(garbled, "[A]\n@=\"ok\"\nnonsense\n");
  EXPECT_FALSE(ReadRegistrationFile(garbled, &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

// Returns a complete control registration by value, so each test can change its own copy. The
// library path is the one thing callers choose; the toolbox bitmap is derived from it, as in
// "/opt/hydrosuite/lib/libplotra.so, 210".
ClassRegistration Control(const std::filesystem::path &library) {
  ClassRegistration r;
  r.clsid = ParseGuid("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}");
  r.description = "Plotra CAD Control 3.1";
  r.libraryPath = library;
  r.progId = "Plotra.Plotra.1";
  r.versionIndependentProgId = "Plotra.Plotra";
  r.control = true;
  r.insertable = true;
  r.miscStatus = 131473;
  r.toolboxBitmap = library.string() + ", 210";
  r.typeLibrary = ParseGuid("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FA}");
  r.version = "1.0";
  return r;
}

TEST(Registration, WritesTheKeysOfAControlAndRemovesThemAgain) {
  TempFolder folder;
  // Neither sub nor dir exists yet; registering has to create them.
  const auto file = folder / "sub/dir/com-registry.reg";
  const ClassRegistration control = Control("/opt/hydrosuite/lib/libplotra.so");
  TypeLibraryRegistration library;
  library.libid = *control.typeLibrary;
  library.description = "Plotra CAD Control 4.0";
  library.libraryPath = control.libraryPath;
  library.interfaces = {{ParseGuid("{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FB}"), "IPlotra"}};
  std::string error;
  // The braces pass a pointer and a count, that is, a list of one class.
  ASSERT_EQ(RegisterServer(file, {&control, 1}, &library, &error), S_OK) << error;

  struct stat st {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  // The mask drops the file type bits, which stat returns in the same field.
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a new folder is the user's own";
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const auto tree = ReadRegistrationFile(file, &error);
  ASSERT_TRUE(tree) << error;
  const std::string clsid = "CLSID\\{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";
  // Default values by key. The two ProgIDs both lead to the class id, and the version-independent
  // one also names the current version. MiscStatus itself holds 0 while the real status sits in
  // its subkey 1, the number of the content aspect. The type library is filed under its version,
  // then 0, then the platform.
  const std::pair<std::string, std::string> values[] = {
      {"Plotra.Plotra.1", "Plotra CAD Control 3.1"},
      {"Plotra.Plotra.1\\CLSID", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"},
      {"Plotra.Plotra", "Plotra CAD Control 3.1"},
      {"Plotra.Plotra\\CLSID", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}"},
      {"Plotra.Plotra\\CurVer", "Plotra.Plotra.1"},
      {clsid, "Plotra CAD Control 3.1"},
      {clsid + "\\ProgID", "Plotra.Plotra.1"},
      {clsid + "\\VersionIndependentProgID", "Plotra.Plotra"},
      {clsid + "\\InprocServer32", "/opt/hydrosuite/lib/libplotra.so"},
      {clsid + "\\ToolboxBitmap32", "/opt/hydrosuite/lib/libplotra.so, 210"},
      {clsid + "\\MiscStatus", "0"},
      {clsid + "\\MiscStatus\\1", "131473"},
      {clsid + "\\TypeLib", "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FA}"},
      {clsid + "\\Version", "1.0"},
      {"TypeLib\\{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FA}\\1.0", "Plotra CAD Control 4.0"},
      {"TypeLib\\{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FA}\\1.0\\0\\linux",
       "/opt/hydrosuite/lib/libplotra.so"},
      {"Interface\\{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FB}", "IPlotra"},
      {"Interface\\{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FB}\\TypeLib",
       "{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8FA}"},
  };
  for (const auto &[key, value] : values) {
    // Stops here on a missing key, since the next line dereferences the pointer.
    ASSERT_NE(tree->Value(key), nullptr) << key;
    EXPECT_EQ(*tree->Value(key), value) << key;
  }
  EXPECT_EQ(*tree->Value(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
  // These keys say something simply by being there, so their presence is tested and not a value.
  for (const char *key : {"\\Programmable", "\\Control", "\\Insertable"})
    EXPECT_TRUE(tree->HasKey(clsid + key)) << key;
  EXPECT_TRUE(tree->HasKey("Plotra.Plotra.1\\Insertable"));

  // Another class has since taken over the version-independent ProgID.
  ASSERT_EQ(UpdateRegistrationFile(file,
                                   [](RegistryTree &t) {
                                     // Changes the id below the ProgID but not the ProgID's own
                                     // text, so what decides at removal is the class it points to.
                                     t.SetValue("Plotra.Plotra\\CLSID", "",
                                                "{11111111-2222-3333-4444-555555555555}");
                                     t.SetValue("Keep.Me", "", "another server");
                                     return S_OK;
                                   }),
            S_OK);
  // Takes the same descriptions as the registration, and from them works out which branches to
  // remove. The version-independent ProgID survives because it now leads to another class.
  ASSERT_EQ(UnregisterServer(file, {&control, 1}, &library, &error), S_OK) << error;
  const auto after = ReadRegistrationFile(file);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->HasKey(clsid));
  EXPECT_FALSE(after->HasKey("Plotra.Plotra.1"));
  EXPECT_TRUE(after->HasKey("Plotra.Plotra")) << "no longer ours";
  // The last entry below TypeLib is gone and its parent key with it; the same holds for Interface.
  EXPECT_FALSE(after->HasKey("TypeLib"));
  EXPECT_FALSE(after->HasKey("Interface"));
  EXPECT_EQ(*after->Value("Keep.Me"), "another server");
}

TEST(Registration, ReplacesWhatAClassHadRegisteredBefore) {
  TempFolder folder;
  const auto file = folder / "com-registry.reg";
  ClassRegistration control = Control("/old/libplotra.so");
  ASSERT_EQ(RegisterServer(file, {&control, 1}, nullptr), S_OK);
  control.libraryPath = "/new/libplotra.so";
  // Both fields wrote keys in the first round and write none in the second. The keys can only
  // vanish if the class's old branch is removed before the new one is written; merging would leave
  // them behind.
  control.miscStatus.reset();
  control.insertable = false;
  ASSERT_EQ(RegisterServer(file, {&control, 1}, nullptr), S_OK);
  const auto tree = ReadRegistrationFile(file);
  const std::string clsid = "CLSID\\{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";
  EXPECT_EQ(*tree->Value(clsid + "\\InprocServer32"), "/new/libplotra.so");
  EXPECT_FALSE(tree->HasKey(clsid + "\\MiscStatus"));
  EXPECT_FALSE(tree->HasKey(clsid + "\\Insertable"));
}

TEST(Registration, LeavesTheFileAloneWhenItCannotDoItsWork) {
  TempFolder folder;
  const auto file = folder / "com-registry.reg";
  const std::string garbled = "[A]\nnonsense\n";
  WriteText(file, garbled);
  ClassRegistration control = Control("/opt/libplotra.so");
  std::string error;
  // The existing file is parsed before anything is written, so one that cannot be read stops the
  // registration instead of being replaced by a new one.
  EXPECT_EQ(RegisterServer(file, {&control, 1}, nullptr, &error), REGDB_E_READREGDB);
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_EQ(ReadText(file), garbled) << "another server's registrations are not thrown away";

  WriteText(file, "[Keep]\n");
  // Each entry spoils one field and names a part of the expected message. A ProgID may not contain
  // a space or begin with a digit, and "clsid" would coincide with the CLSID key because case is
  // ignored. A line break in the description would split a line of the file.
  const std::pair<std::function<void(ClassRegistration &)>, std::string> invalid[] = {
      {[](ClassRegistration &r) { r.libraryPath = "lib/libplotra.so"; }, "not absolute"},
      {[](ClassRegistration &r) { r.progId = "Plotra Plotra"; }, "invalid ProgID"},
      {[](ClassRegistration &r) { r.progId = "1Plotra"; }, "invalid ProgID"},
      {[](ClassRegistration &r) { r.versionIndependentProgId = "clsid"; }, "invalid ProgID"},
      {[](ClassRegistration &r) { r.description = "two\nlines"; }, "control character"},
  };
  for (const auto &[spoil, message] : invalid) {
    // A new valid copy each time, so exactly one field is wrong.
    ClassRegistration bad = Control("/opt/libplotra.so");
    spoil(bad);
    EXPECT_EQ(RegisterServer(file, {&bad, 1}, nullptr, &error), SELFREG_E_CLASS);
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_EQ(ReadText(file), "[Keep]\n");
  }
}

// Counts names that contain ".reg." with the second dot. The registration file itself ends in
// ".reg" and does not match, and a ".lock" file beside it is excluded because it may stay. Each
// comparison adds 0 or 1.
std::size_t TemporaryFiles(const std::filesystem::path &folder) {
  std::size_t n = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    n += entry.path().filename().string().find(".reg.") != std::string::npos &&
         entry.path().extension() != ".lock";
  return n;
}

TEST(Registration, KeepsTheOldFileWhenTheNewOneCannotBeWritten) {
  TempFolder folder;
  const auto file = folder / "com-registry.reg";
  WriteText(file, "[Keep]\n");
  // Differs from the 0600 that a newly created file gets, so the check at the end can tell kept
  // permissions from default ones.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  std::string error;
  ClassRegistration control = Control("/opt/libplotra.so");
  {
    // Holds only within the block, so the second registration further down can write in full.
    testsupport::FileSizeLimit full(16);
    EXPECT_EQ(RegisterServer(file, {&control, 1}, nullptr, &error), REGDB_E_WRITEREGDB);
  }
  // The message names the registration file that the user knows, whatever file was being written
  // at the time.
  EXPECT_NE(error.find("cannot write " + file.string()), std::string::npos) << error;
  EXPECT_EQ(ReadText(file), "[Keep]\n");
  EXPECT_EQ(TemporaryFiles(folder.Path()), 0u) << "no temporary file is left behind";

  ASSERT_EQ(RegisterServer(file, {&control, 1}, nullptr, &error), S_OK) << error;
  EXPECT_NE(ReadText(file).find("[Keep]\n"), std::string::npos);
  EXPECT_NE(ReadText(file).find("/opt/libplotra.so"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's permissions are kept";
  EXPECT_EQ(TemporaryFiles(folder.Path()), 0u);
}

} // namespace
} // namespace platform::com
