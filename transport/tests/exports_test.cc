// The shared library exports every entry point under its undecorated name (and
// nqrSetTrace under its C++ name), with each nqrGetNextArgS_* the same function as
// its nqrGetNextArg_* twin, and nothing of its inner workings.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ExportsTest : public ::testing::Test {
 protected:
  // QORV_BUILD_DIR must name the build folder. RTLD_NOW resolves every symbol at load, so a
  // missing dependency fails here, and RTLD_LOCAL keeps the library's symbols reachable only
  // through handle_.
  void SetUp() override {
    const char* build = std::getenv("QORV_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string path = std::string(build) + "/lib/libnqRPCstub.so";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_ != nullptr) dlclose(handle_);
  }
  void* handle_ = nullptr;
};

TEST_F(ExportsTest, EveryEntryPointIsExported) {
  const char* kNames[] = {"nqrConnect",
                          "nqrDisconnect",
                          "nqrServerQueueDel",
                          "nqrGetNrOfMadeConnections",
                          "nqrSendMessageC",
                          "nqrReceiveMessageC",
                          "nqrReceiveMessageN",
                          "nqrSendMessageBin",
                          "nqrGetPendingBytes",
                          "nqrIsThreadRunning",
                          "nqrGetConnectionParams",
                          "nqrTerminateResponder",
                          "nqrSetStringToParseC",
                          "nqrGetNextArg_s",
                          "nqrGetNextArgS_s",
                          "nqrGetNextArg_int",
                          "nqrGetNextArgS_int",
                          "nqrGetNextArg_long",
                          "nqrGetNextArgS_long",
                          "nqrGetNextArg_ulong",
                          "nqrGetNextArgS_ulong",
                          "nqrGetNextArgN_s",
                          "nqrCall",
                          "nqrLogin",
                          "nqrGetServerVersion",
                          "nqrGetClientVersion",
                          "nqrGetLastError",
                          "nqrGetLastErrorC",
                          "nqrGetServerCodepage",
                          "nqrGetDisplayResponse",
                          "nqrGetTrace",
                          "nqrEnCrypt",
                          "nqrDeCrypt",
                          "nqrEncrypt",
                          "nqrDecrypt",
                          "nqrEnCryptAndConvToHex",
                          "nqrHexToBinAndDecrypt",
                          "nqrEnCryptAndConvToHexN",
                          "nqrHexToBinAndDecryptN",
                          "nqrInitAdminClientNotifier",
                          "nqrTerminateNotifier",
                          "nqrTranslateEvent",
                          "nqrSendFile",
                          "nqrGetFileFromServer",
                          "_Z11nqrSetTracemi"};
  // Each name must resolve through the handle. The last entry is nqrSetTrace's mangled C++ name,
  // which is why the plain name is expected to be absent.
  for (const char* name : kNames) EXPECT_NE(dlsym(handle_, name), nullptr) << name;
  EXPECT_EQ(dlsym(handle_, "nqrSetTrace"), nullptr);  // only the C++ name
}

// Equal addresses from dlsym show that each "S" name and its plain twin point to one function.
TEST_F(ExportsTest, ShortAndLongGetterNamesAreOneFunction) {
  for (const char* type : {"s", "int", "long", "ulong"}) {
    std::string plain = std::string("nqrGetNextArg_") + type;
    std::string other = std::string("nqrGetNextArgS_") + type;
    EXPECT_EQ(dlsym(handle_, plain.c_str()), dlsym(handle_, other.c_str())) << type;
  }
}

// These mangled names of inner functions, one of them a testing hook, must not resolve through the
// library.
TEST_F(ExportsTest, InnerWorkingsStayHidden) {
  EXPECT_EQ(dlsym(handle_, "_ZN5nqrpc7testing22SetNotifierWaitDivisorEi"), nullptr);
  EXPECT_EQ(dlsym(handle_, "_ZN5nqrpc7IsValidEPK12ConnectDescr"), nullptr);
}

TEST_F(ExportsTest, TranslatesThroughTheLoadedLibrary) {
  // The call goes through the pointer from dlsym, so the function under test is the one in the
  // loaded library.
  auto translate = reinterpret_cast<int (*)(const char*)>(dlsym(handle_, "nqrTranslateEvent"));
  ASSERT_NE(translate, nullptr);
  EXPECT_EQ(translate("user_created"), 23);
}

}  // namespace
