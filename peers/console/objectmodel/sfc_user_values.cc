// SFCOrganization::LoadUserValues: the values of an organization's users in one call.
// The server function has no export of the server stub: the object model calls it
// through the transport, with the stub's error handling, as it does for the login
// state of one user.
#include <string>
#include <unordered_map>

#include "peers/console/objectmodel/names.h"
#include "peers/console/objectmodel/sfc_org_node.h"
#include "peers/console/objectmodel/stub_call.h"
#include "serverstub/nqserver.h"
#include "transport/nqrpc.h"

namespace {

// The stub's text fields hold 1024 bytes: a user's values read one by one are cut
// there, so they are here too.
constexpr int kFieldSize = 1024;

// Reads the fields of a reply in turn; after a missing field every read fails.
class FieldReader {
 public:
  explicit FieldReader(ConnectDescr* cd) : cd_(cd) {}
  bool ok() const { return ok_; }
  std::string Text() {
    char field[kFieldSize] = {};
    ok_ = ok_ && nqrGetNextArgN_s(field, sizeof field, cd_) != 0;
    return ok_ ? field : "";
  }
  int Int() {
    int value = 0;
    ok_ = ok_ && nqrGetNextArg_int(&value, cd_) != 0;
    return value;
  }
  unsigned long ULong() {
    unsigned long value = 0;
    ok_ = ok_ && nqrGetNextArg_ulong(&value, cd_) != 0;
    return value;
  }

 private:
  ConnectDescr* cd_;
  bool ok_ = true;
};

}  // namespace

int SFCOrganization::LoadUserValues() {
  if (!stored_) return 1;
  std::unordered_map<std::string, SFCUser*> wanted;
  for (const auto& child : children_) {
    if (child->type_ != kUser) continue;
    auto* user = static_cast<SFCUser*>(child.get());
    if (!user->loaded_ || !user->loginStateLoaded_) wanted.emplace(harrow::NameKey(user->name_), user);
  }
  if (wanted.empty()) return 1;
  std::string organization = name_;
  return harrow::RemoteCall(conid_, harrow::Stub::kServer, [&](ConnectDescr* cd) {
    // The local code page is asked first (the server once per connection): the reply
    // must be read in one go. The server's equal to it reads 0, as for one user.
    int serverPage = 0;
    int localPage = nqsGetServerCodepage(cd, &serverPage);
    if (!nqrCall(cd, "nqsGetOrganizationUsers", "%s", organization.c_str())) {
      nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
      return 0;
    }
    FieldReader in(cd);
    int codepage = in.Int();
    if (localPage != 0 && codepage == localPage) codepage = 0;
    int count = in.Int();
    for (int i = 0; in.ok() && i < count; ++i) {
      std::string name = in.Text();
      SFCUser::Values v;
      std::string scrambled = in.Text();
      v.configuration = in.Text();
      v.dataPath = in.Text();
      v.id = in.ULong();
      v.active = in.Int();
      v.isProtected = in.Int();
      in.Int();  // int6: not kept from the server, as a user read alone does not
      v.flags = in.ULong();
      v.created = in.ULong();
      v.lastBackup = in.ULong();
      v.lastHost = in.Text();
      v.version = in.Text();
      v.storage = in.ULong();
      v.deployment = in.ULong();
      v.lastLogin = in.ULong();
      v.moved = in.Int() != 0 ? 1 : 0;
      if (!in.ok()) break;
      auto it = wanted.find(harrow::NameKey(name));
      if (it == wanted.end()) continue;
      char password[kFieldSize] = {};
      if (!scrambled.empty()) nqrHexToBinAndDecryptN(scrambled.c_str(), password, kFieldSize);
      v.password = password;
      v.organization = organization;
      v.codepage = codepage;
      SFCUser* user = it->second;
      user->V() = std::move(v);
      user->loaded_ = true;
      user->loginStateLoaded_ = true;
    }
    if (!in.ok()) {
      nqsSetLastError(nqrGetLastErrorC(cd), nullptr);
      return 0;
    }
    return 1;
  });
}
