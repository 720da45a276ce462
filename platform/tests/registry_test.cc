/*
 * Checks the registry emulation, which keeps each root in its own text hive file in the regedit
 * export format under the TempPrefix, with a separate hive for each user under the users root. Key
 * and value names compare without regard to case, but each keeps the spelling it was first written
 * with. Every Reg* call returns a numeric status, 0 on success; these tests pin which code each
 * failure gives: 2 for a missing key, value or file, 5 for a non-recursive delete of a key with
 * subkeys, 13 for a value read as the wrong type, and 87 for a name that cannot go into a hive
 * line. Writes must survive concurrent processes and threads, damaged or foreign hive content, and
 * imports of .reg files in UTF-16 or the locale's 8-bit code page.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/paths.h"
#include "platform/tests/test_support.h"

namespace {

using platform::RegRoot;
using platform_test::IsValidUtf8;
using platform_test::ReadFile;
using platform_test::ScopedLocale;
using platform_test::TempPrefix;
using platform_test::WriteFile;

// This key under the local-machine root is shared by several tests.
constexpr const char* kServerKey = "SOFTWARE\\Quintaris\\Calvara Pelloric Server\\CurrentVersion";

TEST(RegistryTest, KeysAndValuesCompareWithoutCaseAndKeepTheirCase) {
  TempPrefix prefix;
  ASSERT_EQ(platform::RegSetDword(RegRoot::kLocalMachine, kServerKey, "Port", 1900), 0);
  uint32_t port = 0;
  // Both the key path and the value name differ in case from what was written.
  EXPECT_EQ(platform::RegGetDword(RegRoot::kLocalMachine,
                                  "software\\QUINTARIS\\calvara pelloric server\\currentversion",
                                  "PORT", port),
            0);
  EXPECT_EQ(port, 1900u);
  // A later writer with other case changes neither the key's nor the value's case.
  ASSERT_EQ(platform::RegSetDword(RegRoot::kLocalMachine, "software\\quintaris\\New", "port", 7),
            0);
  // Writing through "PORT" changes the number, but the value keeps the name "Port".
  ASSERT_EQ(platform::RegSetDword(RegRoot::kLocalMachine, kServerKey, "PORT", 1901), 0);
  EXPECT_EQ(platform::RegSubKeys(RegRoot::kLocalMachine, "SOFTWARE\\QUINTARIS"),
            (std::vector<std::string>{"Calvara Pelloric Server", "New"}));
  auto values = platform::RegValues(RegRoot::kLocalMachine, kServerKey);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, "Port");
  EXPECT_EQ(values[0].number, 1901u);
  std::string hive = ReadFile(platform::HivePath(RegRoot::kLocalMachine));
  // rfind with start 0 returning 0 means the hive begins with the header line.
  EXPECT_EQ(hive.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  EXPECT_NE(hive.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quintaris\\New]"), std::string::npos);
  // A DWORD is written as eight lowercase hex digits: 0x76d = 1792 + 96 + 13 = 1901.
  EXPECT_NE(hive.find("\"Port\"=dword:0000076d"), std::string::npos);
}

TEST(RegistryTest, ValueTypesRoundTripThroughTheHiveFile) {
  TempPrefix prefix;
  const char* key = "Software\\Quintaris\\Calvara Pelloric Admin Gui";
  // The value holds both backslashes and quotes, and each must be escaped in the hive.
  const std::string tricky = "C:\\Program Files\\\"quoted\" text";
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Path", tricky), 0);
  // The true argument stores an expandable string, which the hive holds as hex(2) bytes rather
  // than quoted text.
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Temp", "%TEMP%\\qorv", true), 0);
  // An empty value name is the key's default value, written as @ in the hive.
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "", "default"), 0);
  // A line break inside a value is allowed, unlike in names, and must read back intact.
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, key, "Lines", "one\ntwo"), 0);
  ASSERT_EQ(platform::RegSetDword(RegRoot::kCurrentUser, key, "Count", 42), 0);

  std::string hive = ReadFile(platform::HivePath(RegRoot::kCurrentUser));
  // Every backslash and every quote gains one escaping backslash inside the quoted form.
  EXPECT_NE(hive.find("\"Path\"=\"C:\\\\Program Files\\\\\\\"quoted\\\" text\""),
            std::string::npos);
  EXPECT_NE(hive.find("\"Temp\"=hex(2):25,00,54,00"), std::string::npos);
  EXPECT_NE(hive.find("@=\"default\""), std::string::npos);
  // 0x2a = 42.
  EXPECT_NE(hive.find("\"Count\"=dword:0000002a"), std::string::npos);

  std::string text;
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, key, "path", text), 0);
  EXPECT_EQ(text, tricky);
  platform::RegValue value;
  EXPECT_EQ(platform::RegGetValue(RegRoot::kCurrentUser, key, "Temp", value), 0);
  EXPECT_EQ(value.type, platform::RegType::kExpandString);
  EXPECT_EQ(value.text, "%TEMP%\\qorv");
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, key, "", text), 0);
  EXPECT_EQ(text, "default");
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, key, "Lines", text), 0);
  EXPECT_EQ(text, "one\ntwo");

  uint32_t number = 0;
  // Reading a string as a DWORD or a DWORD as a string gives 13; a missing value, a missing key
  // and the wrong root each give 2.
  EXPECT_EQ(platform::RegGetDword(RegRoot::kCurrentUser, key, "Path", number), 13);
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, key, "Count", text), 13);
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, key, "Missing", text), 2);
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, "Software\\Nowhere", "Path", text), 2);
  EXPECT_EQ(platform::RegGetString(RegRoot::kLocalMachine, key, "Path", text), 2);  // other hive
}

TEST(RegistryTest, KeysAreCreatedAndDeleted) {
  TempPrefix prefix;
  // The key does not exist yet, and creating a deeper key makes every key on the way.
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kCurrentUser, "Software\\A"), 2);
  ASSERT_EQ(platform::RegCreateKey(RegRoot::kCurrentUser, "Software\\A\\B\\C"), 0);
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kCurrentUser, "software\\a\\b"), 0);
  // A non-recursive delete of a key that still has subkeys gives 5 and leaves the key in place.
  EXPECT_EQ(platform::RegDeleteKey(RegRoot::kCurrentUser, "Software\\A", false), 5);
  EXPECT_EQ(platform::RegDeleteKey(RegRoot::kCurrentUser, "Software\\A\\B\\C", false), 0);
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kCurrentUser, "Software\\A\\B\\C"), 2);
  ASSERT_EQ(platform::RegSetDword(RegRoot::kCurrentUser, "Software\\A\\B\\D", "x", 1), 0);
  // A recursive delete, matched without case, removes the whole subtree including values below it;
  // a second attempt then finds nothing and gives 2.
  EXPECT_EQ(platform::RegDeleteKey(RegRoot::kCurrentUser, "SOFTWARE\\a", true), 0);
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kCurrentUser, "Software\\A\\B\\D"), 2);
  EXPECT_EQ(platform::RegDeleteKey(RegRoot::kCurrentUser, "Software\\A", true), 2);
  EXPECT_EQ(platform::RegSetDword(RegRoot::kCurrentUser, "Software", "v", 1), 0);
  // Value names are caseless for deletion too, and deleting an already deleted value gives 2.
  EXPECT_EQ(platform::RegDeleteValue(RegRoot::kCurrentUser, "software", "V"), 0);
  EXPECT_EQ(platform::RegDeleteValue(RegRoot::kCurrentUser, "software", "V"), 2);
  // Names that cannot be written into a hive line are refused.
  EXPECT_EQ(platform::RegCreateKey(RegRoot::kCurrentUser, "Software\\Two\nLines"), 87);
  EXPECT_EQ(platform::RegSetDword(RegRoot::kCurrentUser, "Software", "two\nlines", 1), 87);
}

TEST(RegistryTest, UsersHaveTheirOwnHives) {
  TempPrefix prefix;
  // Under the users root, the first path component selects the hive file users/<component>.reg.
  ASSERT_EQ(platform::RegSetString(RegRoot::kUsers, "bob\\Software\\X", "Name", "Bob"), 0);
  EXPECT_EQ(platform::HivePath(RegRoot::kUsers, "bob"), prefix.path().string() + "/users/bob.reg");
  std::string hive = ReadFile(prefix.path().string() + "/users/bob.reg");
  EXPECT_NE(hive.find("[HKEY_USERS\\bob\\Software\\X]"), std::string::npos);
  std::string text;
  EXPECT_EQ(platform::RegGetString(RegRoot::kUsers, "BOB\\software\\x", "name", text), 0);
  EXPECT_EQ(text, "Bob");
  // Listing the users root with an empty path gives the ids that have a hive.
  EXPECT_EQ(platform::RegSubKeys(RegRoot::kUsers, ""), std::vector<std::string>{"bob"});
}

TEST(RegistryTest, ValuesPersistAcrossProcesses) {
  TempPrefix prefix;
  // The child writes the value and exits with the call's status; the parent then reads it, so the
  // value must have reached the hive file.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // _exit keeps the child from running the parent's exit handlers and test teardown.
    _exit(platform::RegSetString(RegRoot::kLocalMachine, kServerKey, "DataPath", "D:\\Data"));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::string text;
  EXPECT_EQ(platform::RegGetString(RegRoot::kLocalMachine, kServerKey, "DataPath", text), 0);
  EXPECT_EQ(text, "D:\\Data");
}

TEST(RegistryTest, ConcurrentWritersLoseNothing) {
  TempPrefix prefix;
  constexpr int kWriters = 3;
  constexpr int kValues = 40;
  pid_t children[kWriters];
  // Three processes each write 40 distinct names; all 120 must be present afterwards, so no
  // writer's update may overwrite another's.
  for (int w = 0; w < kWriters; ++w) {
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      int failures = 0;
      for (int i = 0; i < kValues; ++i) {
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        // Each non-zero status counts one failure, and the child exits with that count.
        failures += platform::RegSetDword(RegRoot::kCurrentUser, "Software\\Race", name, i) != 0;
      }
      _exit(failures);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto values = platform::RegValues(RegRoot::kCurrentUser, "Software\\Race");
  EXPECT_EQ(values.size(), static_cast<size_t>(kWriters * kValues));
  uint32_t number = 0;
  // The last name of the last writer, w2_39, must carry 39.
  EXPECT_EQ(platform::RegGetDword(RegRoot::kCurrentUser, "Software\\Race", "w2_39", number), 0);
  EXPECT_EQ(number, 39u);
}

TEST(RegistryTest, ConcurrentThreadsLoseNothing) {
  TempPrefix prefix;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    // Two threads of one process write 20 names each, so the writes must also be serialised within
    // a process: 2 × 20 = 40 values.
    threads.emplace_back([t] {
      for (int i = 0; i < 20; ++i) {
        std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
        EXPECT_EQ(platform::RegSetString(RegRoot::kLocalMachine, "SOFTWARE\\Threads", name, name),
                  0);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(platform::RegValues(RegRoot::kLocalMachine, "SOFTWARE\\Threads").size(), 40u);
}

TEST(RegistryTest, ImportsRegFiles) {
  TempPrefix prefix;
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, "Software\\Old\\Sub", "x", "1"), 0);
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, "Software\\Keep", "gone", "1"), 0);
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, "Software\\Keep", "stays", "1"), 0);
  // The text covers a comment, a value continued on the next line with a trailing backslash, a
  // binary value, malformed value lines, a key deletion written as [-...], a value deletion
  // written as =-, other roots, an unknown root and a header with no closing bracket.
  std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers]\r\n"
      "\"SERVER1\"=\"1900\"\r\n"
      "\"Expand\"=hex(2):25,00,41,00,25,00,\\\r\n"
      "  00,00\r\n"
      "\"Binary\"=hex:01,02,03\r\n"
      "this line is not a value\r\n"
      "\"Broken\"=\"no closing quote\r\n"
      "\"BadNumber\"=dword:xyz\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
      "[HKEY_CURRENT_USER\\Software\\Keep]\r\n"
      "\"gone\"=-\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Machine]\r\n"
      "@=dword:00000010\r\n"
      "[HKEY_USERS\\alice\\Software\\Y]\r\n"
      "\"Name\"=\"Alice\"\r\n"
      "[UNKNOWN_ROOT\\Z]\r\n"
      "\"a\"=\"b\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\Unclosed\r\n"
      "\"lost\"=\"1\"\r\n";
  // As UTF-16LE with a byte-order mark, the way regedit writes files.
  std::string utf16 = "\xFF\xFE";
  // Each character is followed by a zero byte, which is a correct UTF-16LE conversion only because
  // the text is all ASCII.
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  WriteFile(prefix.path().string() + "/servers.reg", utf16);
  // The import reports 0 even though some lines are skipped.
  ASSERT_EQ(platform::RegImportFile(prefix.path().string() + "/servers.reg"), 0);

  const char* servers = "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers";
  std::string value;
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, servers, "server1", value), 0);
  EXPECT_EQ(value, "1900");
  platform::RegValue expand;
  EXPECT_EQ(platform::RegGetValue(RegRoot::kCurrentUser, servers, "Expand", expand), 0);
  EXPECT_EQ(expand.type, platform::RegType::kExpandString);
  // The continued hex(2) line is joined before decoding, and the expandable type is kept.
  EXPECT_EQ(expand.text, "%A%");
  // The value without a closing quote and the DWORD that does not parse are not stored at all.
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, servers, "Broken", value), 2);
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, servers, "BadNumber", value), 2);
  // The [-...] section removed Software\Old together with its subkey Sub.
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kCurrentUser, "Software\\Old"), 2);
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, "Software\\Keep", "gone", value), 2);
  EXPECT_EQ(platform::RegGetString(RegRoot::kCurrentUser, "Software\\Keep", "stays", value), 0);
  // The header with no closing bracket creates no key.
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kCurrentUser, "Software\\Unclosed"), 2);
  uint32_t number = 0;
  // The default value @ of a DWORD: 0x10 = 16.
  EXPECT_EQ(platform::RegGetDword(RegRoot::kLocalMachine, "SOFTWARE\\Machine", "", number), 0);
  EXPECT_EQ(number, 16u);
  // An imported section under the users root goes into that user's own hive.
  EXPECT_EQ(platform::RegGetString(RegRoot::kUsers, "alice\\Software\\Y", "Name", value), 0);
  EXPECT_EQ(value, "Alice");

  // A value of a type we do not read survives later writes to the hive.
  ASSERT_EQ(platform::RegSetString(RegRoot::kCurrentUser, servers, "SERVER2", "1901"), 0);
  // The binary value is written back verbatim when the hive is rewritten for an unrelated change.
  EXPECT_NE(ReadFile(platform::HivePath(RegRoot::kCurrentUser)).find("\"Binary\"=hex:01,02,03"),
            std::string::npos);
  EXPECT_EQ(platform::RegImportFile(prefix.path().string() + "/missing.reg"), 2);
}

// A writer killed between writing its side file and the rename leaves the file under
// its side name; a later process of the same id must still be able to write.
TEST(RegistryTest, ASideNameAnEarlierWriterLeftDoesNotBlockTheWrite) {
  TempPrefix prefix;
  const std::string hive = platform::HivePath(RegRoot::kLocalMachine);
  // No write has happened yet, so the hive's folder has to be created before a side file can be
  // planted in it.
  ASSERT_TRUE(platform::CreateFolders(platform::DirName(hive)));
  // This plants a file under the side name the next write would choose, as a killed writer would
  // leave it; the write must still succeed and read back.
  platform_test::PlantNextSideNames(hive, "tmp", 1);
  ASSERT_EQ(platform::RegSetDword(RegRoot::kLocalMachine, kServerKey, "Port", 1900), 0);
  uint32_t port = 0;
  EXPECT_EQ(platform::RegGetDword(RegRoot::kLocalMachine, kServerKey, "Port", port), 0);
  EXPECT_EQ(port, 1900u);
}

TEST(RegistryTest, DamagedHiveIsReadWhereItParses) {
  TempPrefix prefix;
  // Junk and a NUL byte before the first section, a hex(2) value that does not parse, stray
  // brackets and a line with no '=' surround one well-formed value.
  const char kDamaged[] =
      "garbage\0\xff\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ok]\n\"v\"=dword:00000001\n"
      "\"w\"=hex(2):4\n[[[\n]\n\"x\"";
  // sizeof - 1 keeps the embedded NUL, which building the string from a plain char pointer would
  // cut off.
  WriteFile(prefix.path().string() + "/system.reg", std::string(kDamaged, sizeof kDamaged - 1));
  uint32_t number = 0;
  EXPECT_EQ(platform::RegGetDword(RegRoot::kLocalMachine, "SOFTWARE\\Ok", "v", number), 0);
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(platform::RegSetDword(RegRoot::kLocalMachine, "SOFTWARE\\Ok", "z", 2), 0);
  // Only v and the new z are listed, so the unparsable lines survive neither the read nor the
  // rewrite as values.
  EXPECT_EQ(platform::RegValues(RegRoot::kLocalMachine, "SOFTWARE\\Ok").size(), 2u);
}

TEST(RegistryTest, StringWithANulEndsThereAndStaysSoOnRewrite) {
  TempPrefix prefix;
  // The quoted string holds a raw NUL, and reading stops at it.
  const char kHive[] =
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\N]\n"
      "\"s\"=\"ab\0cd\"\n";
  WriteFile(prefix.path().string() + "/system.reg", std::string(kHive, sizeof kHive - 1));
  std::string text;
  ASSERT_EQ(platform::RegGetString(RegRoot::kLocalMachine, "SOFTWARE\\N", "s", text), 0);
  EXPECT_EQ(text, "ab");
  // Two rewrites show that the hive written by the first one still reads "ab" when it is read and
  // written again.
  for (int rewrite = 0; rewrite < 2; ++rewrite) {
    ASSERT_EQ(platform::RegSetDword(RegRoot::kLocalMachine, "SOFTWARE\\N", "n", rewrite), 0);
    ASSERT_EQ(platform::RegGetString(RegRoot::kLocalMachine, "SOFTWARE\\N", "s", text), 0);
    EXPECT_EQ(text, "ab");
  }
}

// Each case writes a hive as a standard tool would, reads the value, forces a rewrite through an
// unrelated key and checks the exact lines written back, twice, so the rewritten form must also
// survive another rewrite.
TEST(RegistryTest, StandardFilesKeepTheirMeaningThroughARewrite) {
  struct Case {
    const char* label;
    std::string section;  // as a standard file writes it, brackets included
    std::string valueLine;
    const char* key;  // below HKEY_LOCAL_MACHINE
    const char* name;
    std::string read;            // what the value reads as
    std::string writtenSection;  // the section and value lines after a rewrite
    std::string writtenValue;
  };
  const Case kCases[] = {
      // "/" is an ordinary character of a key name; only "\" separates keys.
      {"slash", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quintaris\\Slash/Name]", "\"v\"=\"x\"",
       "SOFTWARE\\Quintaris\\Slash/Name", "v", "x",
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quintaris\\Slash/Name]", "\"v\"=\"x\""},
      // A NUL inside a string cannot be written inside quotes.
      {"inner NUL", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\N]",
       "\"szInnerNul\"=hex(1):41,00,00,00,42,00,00,00", "SOFTWARE\\N", "szInnerNul",
       std::string("A\0B", 3), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\N]",
       "\"szInnerNul\"=hex(1):41,00,00,00,42,00,00,00"},
      // A byte that is not UTF-8, left by an older writer, is taken as Latin-1.
      {"raw 8-bit byte", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Caf\xE9]", "\"Path\"=\"C:\\\\Caf\xE9\"",
       "SOFTWARE\\Caf\xC3\xA9", "Path", "C:\\Caf\xC3\xA9",
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Caf\xC3\xA9]", "\"Path\"=\"C:\\\\Caf\xC3\xA9\""},
  };
  for (const Case& c : kCases) {
    // A fresh prefix per case keeps each case's hive separate.
    TempPrefix prefix;
    WriteFile(prefix.path().string() + "/system.reg",
              "Windows Registry Editor Version 5.00\n\n" + c.section + "\n" + c.valueLine + "\n\n");
    for (int rewrite = 0; rewrite < 2; ++rewrite) {
      std::string text;
      ASSERT_EQ(platform::RegGetString(RegRoot::kLocalMachine, c.key, c.name, text), 0) << c.label;
      EXPECT_EQ(text, c.read) << c.label;
      ASSERT_EQ(platform::RegSetDword(RegRoot::kLocalMachine, "SOFTWARE\\Other", "n", 1), 0);
      std::string hive = ReadFile(prefix.path().string() + "/system.reg");
      // The surrounding \n make the match require the section and value lines to be adjacent and
      // complete.
      EXPECT_NE(hive.find("\n" + c.writtenSection + "\n" + c.writtenValue + "\n"),
                std::string::npos)
          << c.label << "\n"
          << hive;
      // Whatever the input held, the rewritten hive must be valid UTF-8.
      EXPECT_TRUE(IsValidUtf8(hive)) << c.label;
    }
  }
}

TEST(RegistryTest, SlashInsideAKeyNameMakesNoFurtherKey) {
  TempPrefix prefix;
  const char* plugins = "Software\\Quintaris\\Ostrel2.1\\Plugins";
  ASSERT_EQ(platform::RegSetString(RegRoot::kLocalMachine, std::string(plugins) + "\\Nested/Plug",
                                   "PluginDLL", "x"),
            0);
  // The slash stays inside one subkey name, so only that single subkey is listed.
  EXPECT_EQ(platform::RegSubKeys(RegRoot::kLocalMachine, plugins),
            std::vector<std::string>{"Nested/Plug"});
  // No key named "Nested" was created by the slash.
  EXPECT_EQ(platform::RegOpenKey(RegRoot::kLocalMachine, std::string(plugins) + "\\Nested"), 2);
  ASSERT_EQ(
      platform::RegDeleteKey(RegRoot::kLocalMachine, std::string(plugins) + "\\Nested/Plug", false),
      0);
  // Deleting the slash-named key leaves the parent with no subkeys.
  EXPECT_TRUE(platform::RegSubKeys(RegRoot::kLocalMachine, plugins).empty());
}

TEST(RegistryTest, ImportedFileInTheSystemCodePageIsConverted) {
  TempPrefix prefix;
  ScopedLocale western("de_DE.UTF-8");  // code page 1252
  // What the command-line discovery writes for a server name from an 8-bit list.
  WriteFile(
      prefix.path().string() + "/servers.reg",
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server1]\n"
      "\"Server\"=\"K\xF6ln \x80\"\n\n");
  // The file has no byte-order mark and contains 8-bit bytes that are not UTF-8, so the import
  // must convert them through the locale's code page.
  ASSERT_EQ(platform::RegImportFile(prefix.path().string() + "/servers.reg"), 0);
  std::string name;
  ASSERT_EQ(
      platform::RegGetString(RegRoot::kCurrentUser,
                             "Software\\Quintaris\\Calvara Pelloric Admin Gui\\Servers\\Server1",
                             "Server", name),
      0);
  // The stored name is the UTF-8 form of those bytes.
  EXPECT_EQ(name, "K\xC3\xB6ln \xE2\x82\xAC");
  // The hive written afterwards must also be valid UTF-8.
  EXPECT_TRUE(IsValidUtf8(ReadFile(platform::HivePath(RegRoot::kCurrentUser))));
}

}  // namespace
