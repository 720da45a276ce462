/*
 * Turns the wizard's answers into the server's deployment request. It clears default folders,
 * picks the store flag and store folder that fit the delivery, packs the installation flags and
 * option bits, and reads the SMTP port out of its text.
 */
#include "plugin/deployment/aci_request.h"

#include <cctype>
#include <climits>

#include "plugin/deployment/client_list_file.h"

namespace deployment {

// Leading whitespace is skipped and parsing stops at the first non-digit: " 587x" gives 587, "abc"
// or "" gives 0, and a value past INT_MAX gives 0.
int PortNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) return 0;
  }
  return static_cast<int>(value);
}

SFCDeploymentRequest BuildDeploymentRequest(WizardAnswers a) {
  if (a.useDefaultInstall) a.installFolder.clear();
  if (a.useDefaultData) a.dataFolder.clear();
  if (a.method == kSendByEmail) a.storeFlag = a.delivery == 0;
  // A link delivery sends the shared folder as the store folder, whatever the method.
  if (a.delivery == 1) a.storeFolder = a.sharedFolder;
  int installFlags = a.optionA ? 4 : 0;
  if (a.installKind == 0) installFlags += 2;
  // Kind 1 replaces the flags outright: with option A, kind 0 gives 6 and kind 1 gives 1.
  if (a.installKind == 1) installFlags = 1;
  // Attaching by e-mail sends an empty store folder, with the store flag set to 1 above.
  if (a.method == kSendByEmail && a.delivery == 0) a.storeFolder.clear();
  // Server domain and option B together give 0x28.
  int optionBits = (a.useServerDomain ? 0x20 : 0) + (a.optionB ? 0x08 : 0);

  SFCDeploymentRequest r;
  r.clientListFile = a.clientListFile;
  r.protectUsers = a.protectUsers ? 1 : 0;
  r.configuration = a.configuration;
  r.organization = a.organization;
  r.clientInstallDir = a.installFolder;
  r.clientDataDir = a.dataFolder;
  r.packageDir = a.packageFolder;
  r.f8 = 0;
  r.f9 = 0;
  r.installFlags = installFlags;
  r.useMapi = a.mailTransport == 0 ? 1 : 0;
  r.smtpServer = a.smtpServer;
  r.smtpPort = PortNumber(a.smtpPort);
  r.storeInFolder = a.method == kStoreInFolder ? 1 : 0;
  r.storeFolder = a.storeFolder;
  r.installDirectly = a.method == kInstallDirectly ? 1 : 0;
  r.sender = a.sender;
  r.subject = a.subject;
  r.body = a.body;
  r.receipt = a.receipt ? 1 : 0;
  r.storeFlag = a.storeFlag ? 1 : 0;
  r.optionBits = optionBits;
  return r;
}

}  // namespace deployment
