/*
 * Tests ErrorTextForCode against the ENU catalogue in the source tree. It checks that every
 * message number the code uses, and every socket code, has a text in both the ENU and DEU
 * catalogues. It also checks that a test program finds its own catalogue through LibraryMessages.
 * Catalogues come from QORV_SOURCE_DIR when that variable is set, and otherwise from the directory
 * compiled into the test.
 */
#include "common/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/message_numbers.h"
#include "platform/errors.h"

namespace {

std::string SourceDir() {
  const char* dir = std::getenv("QORV_SOURCE_DIR");
  return dir ? dir : QORV_TEST_SOURCE_DIR;
}

platform::MessageModule Catalogue(const char* language) {
  platform::MessageModule module;
  // A catalogue that fails to load is reported as a failure, but the empty module is still
  // returned, so the later checks fail on empty texts instead of crashing.
  EXPECT_TRUE(module.LoadFile(SourceDir() + "/resources/QorvRes." + language));
  return module;
}

TEST(ErrorTextForCodeTest, SmallCodesComeFromTheSystemTable) {
  platform::MessageModule module = Catalogue("ENU");
  // Codes 2 and 5 are 9999 or less, so their texts come from platform::SystemErrorText, not from
  // the catalogue.
  EXPECT_EQ(common::ErrorTextForCode(2, module), "The system cannot find the file specified.");
  // 9999 is the largest code sent to the system table; the table has no text for it, so the
  // fallback text ending in the code is returned.
  EXPECT_EQ(common::ErrorTextForCode(9999, module), "Message not found for errorcode :9999");
  platform::SetLastError(5);
  // Code 0 is replaced by the thread's last error, which was set to 5 just before.
  EXPECT_EQ(common::ErrorTextForCode(0, module), "Access is denied.");
}

TEST(ErrorTextForCodeTest, LargeCodesComeFromTheModule) {
  platform::MessageModule module = Catalogue("ENU");
  // 10061 is above 9999, so it is looked up in the module by number.
  EXPECT_EQ(common::ErrorTextForCode(10061, module),
            "No connection could be made because the target machine actively refused it.");
  EXPECT_EQ(common::ErrorTextForCode(11209, module), module.Text(common::kMsgNoMoreArguments));
  // A number missing from the module gives an empty text, and so does any number in a module that
  // loaded nothing.
  EXPECT_EQ(common::ErrorTextForCode(54321, module), "");
  platform::MessageModule empty;
  EXPECT_EQ(common::ErrorTextForCode(10054, empty), "");
}

// Every number the system uses, and every socket code, has a text in each catalogue.
TEST(CataloguesTest, EveryUsedNumberHasAText) {
  const unsigned numbers[] = {common::kMsgInvalidDescriptor,    common::kMsgNotConnected,
                              common::kMsgNotifierBadArguments, common::kMsgFileToSendNotFound,
                              common::kMsgNoMoreArguments,      common::kMsgMalformedReply,
                              common::kMsgConnectFailed,        common::kMsgLoginRefused,
                              common::kMsgEmptyUserName,        common::kMsgSocketFailure,
                              common::kMsgFileExists,           common::kMsgFileSendStopped,
                              common::kMsgUnexpectedMessage,    common::kMsgDateTimeTooShort,
                              common::kMsgFileNameTooLong,      common::kMsgNameMissing,
                              common::kMsgNameCountMissing,     common::kMsgNotAvailable,
                              common::kMsgRequiredNameEmpty,    common::kMsgTooManyNames,
                              common::kMsgUserNameNeedsDomain,  common::kMsgUserNameNeedsColon,
                              common::kMsgServerBusy,           common::kMsgUserExists};
  for (const char* language : {"ENU", "DEU"}) {
    platform::MessageModule module = Catalogue(language);
    for (unsigned n : numbers) EXPECT_FALSE(module.Text(n).empty()) << language << " " << n;
    // Every socket code the platform layer produces resolves through the module.
    for (int err = 1; err < 200; ++err) {
      // Errno values 1 to 199 are mapped to socket codes. Each result must get a text by the same
      // routing, whether it lands in the system table or in the module.
      int code = platform::SocketErrorFromErrno(err);
      EXPECT_FALSE(common::ErrorTextForCode(code, module).empty()) << language << " " << code;
    }
    for (int code : {11001, 11002, 11003, 11004}) {
      EXPECT_FALSE(common::ErrorTextForCode(code, module).empty()) << language << " " << code;
    }
  }
}

TEST(LibraryMessagesTest, ProgramsFindTheCataloguesInLib) {
  // Test programs live in <build>/tests; the catalogues are copied to <build>/lib.
  EXPECT_FALSE(common::MessageText(common::kMsgNoMoreArguments).empty());
  // Without a module argument, ErrorTextForCode uses the same lazily loaded module as MessageText.
  EXPECT_EQ(common::ErrorTextForCode(11209), common::MessageText(common::kMsgNoMoreArguments));
}

}  // namespace
