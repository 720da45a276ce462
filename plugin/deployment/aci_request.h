// The deployment request of the client installer wizard: the answers of its pages
// turned into the 22 values the server's deployment call takes.
#pragma once

#include <string>

#include "peers/console/objectmodel/sfc_server_settings.h"

namespace deployment {

// Everything the wizard's pages hold, as the pages hold it.
struct WizardAnswers {
  int method = 0;  // DeployMethod
  std::string clientListFile;
  bool useServerDomain = false;
  std::string dataFolder, installFolder, packageFolder;
  bool useDefaultData = true, useDefaultInstall = true, useDefaultPackage = true;
  int installKind = 0;
  std::string organization, configuration;
  bool optionA = true, protectUsers = false, optionB = false;
  int delivery = 0;       // 0 attach the package, 1 send a link to a shared folder
  int mailTransport = 1;  // 0 MAPI, 1 SMTP
  std::string smtpPort = "25", smtpServer, sharedFolder;
  std::string sender, subject, body;
  bool receipt = false;
  std::string storeFolder;
  bool storeFlag = false;
};

// The request for `answers`: default folders sent empty, the store flag and folder of
// the delivery kind, the installation flags (kind 1: 1; kind 0: 2, plus 4 with option
// A) and the option bits (0x20 server domain, 0x08 option B).
SFCDeploymentRequest BuildDeploymentRequest(WizardAnswers answers);

// The SMTP port as the request sends it: its leading decimal digits, 0 for none.
int PortNumber(const std::string& text);

}  // namespace deployment
