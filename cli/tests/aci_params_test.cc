/*
 * Checks ACI template writing and parameter-file reading against fixed texts. Each test makes a
 * fresh TempFolder and writes or reads files in it by relative or full path. The template test
 * compares bytes, and the read-back test checks that the template parses to its defaults. Other
 * tests cover the order and wording of errors, the EmailFile fallback, installation flags and
 * unreadable paths. A final test covers AciRemoteName.
 */
#include "cli/aci_params.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/tests/temp_folder.h"

namespace cli {
namespace {

using testing::TempFolder;

// CRLF line endings and the trailing spaces after several values belong to the expected bytes;
// changing either breaks the first test.
constexpr char kExpectedTemplate[] =
    "; ACI-Parameter File Template \r\n"
    "\r\n"
    "[ACI]\r\n"
    "; Full ACI file path\r\n"
    "ACIFile=C:\\temp\\My.aci \r\n"
    "\r\n"
    "; use MAPI: yes or no\r\n"
    "UseMAPI=yes \r\n"
    "\r\n"
    "; storage locally: yes or no\r\n"
    "LocalStorage=yes \r\n"
    "\r\n"
    "; Set users protected: yes or no\r\n"
    "ProtectUsers=no \r\n"
    "\r\n"
    "; Compress files: yes or no\r\n"
    "CompressFiles=yes \r\n"
    "\r\n"
    "; Name of  a QorvServer configuration file\r\n"
    "ConfigFile=My Documents\r\n"
    "\r\n"
    "; Name of an existing QorvServer Organization\r\n"
    "Organization=My Organization\r\n"
    "\r\n"
    "; Client installation folder\r\n"
    "ClientInstallDir=C:\\Program Files\\QN\\Tessivane\\Client\r\n"
    "\r\n"
    "; Client data folder\r\n"
    "ClientDataDir=D:\\QN_Vandreldata\\Client\r\n"
    "\r\n"
    "; use DMSweep: yes or no\r\n"
    "UseDMSweep=no \r\n"
    "\r\n"
    "; Existing addons: [Zyrk]\r\n"
    "AddOns=Zyrk \r\n"
    "\r\n"
    "; Operating System: WIN_NT or WIN_95\r\n"
    "OS=WIN_NT\r\n"
    "\r\n"
    "; Where to store the installation packages\r\n"
    "PackageDir=C:\\temp  \r\n";

TEST(AciTemplateTest, WritesTheTemplateByteForByte) {
  TempFolder folder;
  // An empty folder is expected to put ACIParams.ini into the test's folder.
  ASSERT_TRUE(WriteAciTemplate(""));
  EXPECT_EQ(TempFolder::Read(folder.path() + "/ACIParams.ini"), kExpectedTemplate);
}

// The reported file name gets a ".\\" prefix and trailing spaces are trimmed, so "C:\\temp  "
// reads as "C:\\temp". A yes reads as 1 and a no as 0.
TEST(AciTemplateTest, TheTemplateReadsBackWithItsDefaults) {
  TempFolder folder;
  ASSERT_TRUE(WriteAciTemplate(""));
  AciParameters params;
  std::string error;
  ASSERT_TRUE(ReadAciParameters("ACIParams.ini", params, error)) << error;
  EXPECT_EQ(params.parameterFile, ".\\ACIParams.ini");
  EXPECT_EQ(params.clientListFile, "C:\\temp\\My.aci");
  EXPECT_EQ(params.configFile, "My Documents");
  EXPECT_EQ(params.organization, "My Organization");
  EXPECT_EQ(params.clientInstallDir, "C:\\Program Files\\QN\\Tessivane\\Client");
  EXPECT_EQ(params.clientDataDir, "D:\\QN_Vandreldata\\Client");
  EXPECT_EQ(params.packageDir, "C:\\temp");
  EXPECT_EQ(params.useMapi, 1);
  EXPECT_EQ(params.localStorage, 1);
  EXPECT_EQ(params.protectUsers, 0);
  EXPECT_EQ(params.compressFiles, 1);
  EXPECT_EQ(params.useDmSweep, 0);
  // Zyrk adds 4 and WIN_NT adds 2, as the flag cases below also show.
  EXPECT_EQ(params.installFlags, 4 | 2);
}

TEST(AciTemplateTest, AnUnwritableFolderFails) {
  TempFolder folder;
  EXPECT_FALSE(WriteAciTemplate(folder.path() + "/no/such/folder"));
}

// A full valid file with one key replaced (value nullptr: the key left out).
std::string ParamFile(const char* key = "", const char* value = "") {
  struct Entry {
    const char* key;
    const char* value;
  };
  const Entry entries[] = {
      {"ACIFile", "C:\\temp\\My.aci"},
      {"UseMAPI", "yes"},
      {"LocalStorage", "no"},
      {"ProtectUsers", "no"},
      {"CompressFiles", "yes"},
      {"ConfigFile", "Cfg"},
      {"Organization", "Org"},
      {"ClientInstallDir", "C:\\c"},
      {"ClientDataDir", "D:\\d"},
      {"UseDMSweep", "no"},
      {"AddOns", "Zyrk"},
      {"OS", "WIN_NT"},
      {"PackageDir", "C:\\p"},
  };
  std::string text = "[ACI]\n";
  bool replaced = false;
  for (const Entry& e : entries) {
    if (std::string(e.key) == key) {
      replaced = true;
      if (value != nullptr) text += std::string(e.key) + "=" + value + "\n";
    } else {
      text += std::string(e.key) + "=" + e.value + "\n";
    }
  }
  // The *key test keeps the default call from appending "=".
  if (!replaced && *key != '\0' && value != nullptr) text += std::string(key) + "=" + value + "\n";
  return text;
}

// Each case changes one key of an otherwise valid file. AddOns may be missing, yes/no and OS
// ignore letter case, and "1" is no yes. The unknown AddOns error quotes the rest from the first
// unknown name on, "Foo|Ostrel".
TEST(ReadAciParametersTest, ChecksInOrderWithTheirMessages) {
  struct Case {
    const char* key;
    const char* value;  // nullptr: key missing
    const char* error;  // "" for success
  };
  const Case cases[] = {
      {"ACIFile", nullptr, "ACI Parameter ACIFile not found in .\\p.ini"},
      {"ConfigFile", nullptr, "ACI Parameter ConfigFile not found in .\\p.ini"},
      {"PackageDir", nullptr, "ACI Parameter PackageDir not found in .\\p.ini"},
      {"ProtectUsers", nullptr, "ACI Parameter ProtectUsers not found in .\\p.ini"},
      {"AddOns", nullptr, ""},
      {"UseMAPI", "Yes", ""},
      {"UseMAPI", "1", "Value 1 of Parameter UseMAPI in File .\\p.ini is wrong"},
      {"LocalStorage", "maybe", "Value maybe of Parameter LocalStorage in File .\\p.ini is wrong"},
      {"OS", "WIN_98", "Value WIN_98 of Parameter \"OS\" in File .\\p.ini is wrong"},
      {"OS", "win_95", ""},
      {"AddOns", "Zyrk|Foo|Ostrel",
       "Value Foo|Ostrel of Parameter \"AddOns\" in File .\\p.ini is wrong"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write("p.ini", ParamFile(c.key, c.value));
    AciParameters params;
    std::string error;
    const bool ok = ReadAciParameters("p.ini", params, error);
    // A case passes the read exactly when its expected error is "".
    EXPECT_EQ(ok, *c.error == '\0') << c.key;
    if (!ok) {
      EXPECT_EQ(error, c.error) << c.key;
    }
  }
}

// Both OS and UseDMSweep are bad here, and the error must name UseDMSweep. The file also has
// EmailFile beside ACIFile and no AddOns.
TEST(ReadAciParametersTest, YesNoCheckedBeforeOperatingSystem) {
  TempFolder folder;
  folder.Write("p.ini",
               "[ACI]\nACIFile=a\nEmailFile=b\nConfigFile=c\nOrganization=o\n"
               "ClientInstallDir=i\nClientDataDir=d\nPackageDir=p\nOS=bad\n"
               "CompressFiles=yes\nLocalStorage=yes\nUseMAPI=yes\nUseDMSweep=x\n"
               "ProtectUsers=no\n");
  AciParameters params;
  std::string error;
  EXPECT_FALSE(ReadAciParameters("p.ini", params, error));
  EXPECT_EQ(error, "Value x of Parameter UseDMSweep in File .\\p.ini is wrong");
}

// With ACIFile left out, the EmailFile value becomes the client list.
TEST(ReadAciParametersTest, EmailFileStandsInForAMissingAciFile) {
  TempFolder folder;
  folder.Write("p.ini", ParamFile("ACIFile", nullptr) + "EmailFile=C:\\mail\\list.aci\n");
  AciParameters params;
  std::string error;
  ASSERT_TRUE(ReadAciParameters("p.ini", params, error)) << error;
  EXPECT_EQ(params.clientListFile, "C:\\mail\\list.aci");
}

TEST(ReadAciParametersTest, InstallationFlagsFromAddOnsAndSystem) {
  struct Case {
    const char* addOns;
    const char* os;
    int flags;
  };
  // The expected values are OS=WIN_95 adds 1, WIN_NT adds 2, Zyrk 4 and Ostrel 8 in any letter
  // case. So 13 = 8 + 4 + 1, 10 = 8 + 2 and no add-ons give 2.
  const Case cases[] = {{"Zyrk|Ostrel", "WIN_95", 13}, {"", "WIN_NT", 2}, {"ostrel", "WIN_NT", 10}};
  for (const Case& c : cases) {
    TempFolder folder;
    std::string both = ParamFile("AddOns", c.addOns);
    // This swaps the 9 characters of "OS=WIN_NT" from ParamFile for the case's system.
    both.replace(both.find("OS=WIN_NT"), 9, std::string("OS=") + c.os);
    folder.Write("p.ini", both);
    AciParameters params;
    std::string error;
    ASSERT_TRUE(ReadAciParameters("p.ini", params, error)) << error;
    EXPECT_EQ(params.installFlags, c.flags) << c.addOns << " " << c.os;
  }
}

// A relative name is shown with ".\\" and a full path as given; the message ends with a space.
TEST(ReadAciParametersTest, AnUnreadableFileIsReportedWithItsPath) {
  TempFolder folder;
  AciParameters params;
  std::string error;
  EXPECT_FALSE(ReadAciParameters("missing.ini", params, error));
  EXPECT_EQ(error, "Can't access ACI Parameter file '.\\missing.ini' ");
  const std::string full = folder.path() + "/none.ini";
  EXPECT_FALSE(ReadAciParameters(full, params, error));
  EXPECT_EQ(error, "Can't access ACI Parameter file '" + full + "' ");
  // A folder is no parameter file: not "ACIFile not found in" it.
  EXPECT_FALSE(ReadAciParameters(folder.path(), params, error));
  EXPECT_EQ(error, "Can't access ACI Parameter file '" + folder.path() + "' ");
}

// AciRemoteName keeps the name from the last '\\' or '/' on, always with a backslash, and returns
// a name without a separator unchanged.
TEST(AciRemoteNameTest, FromTheLastSeparatorOn) {
  EXPECT_EQ(AciRemoteName("C:\\temp\\My.aci"), "\\My.aci");
  EXPECT_EQ(AciRemoteName("/tmp/x/My.aci"), "\\My.aci");
  EXPECT_EQ(AciRemoteName("My.aci"), "My.aci");
}

}  // namespace
}  // namespace cli
