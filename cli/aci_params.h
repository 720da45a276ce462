// The client-deployment parameter file "ACIParams.ini": its template and the checks
// of a filled-in file. No server involved.
#pragma once

#include <string>
#include <string_view>

namespace cli {

inline constexpr char kAciTemplateName[] = "ACIParams.ini";

// The template, byte for byte: CR LF line ends, trailing blanks after some values.
std::string AciTemplateText();

// Writes the template as "ACIParams.ini" into `folder` ("" for the current folder).
// False when the file cannot be created.
bool WriteAciTemplate(std::string_view folder);

struct AciParameters {
  std::string parameterFile;  // as used in messages (".\" added to a bare name)
  std::string clientListFile;
  std::string configFile;
  std::string organization;
  std::string clientInstallDir;
  std::string clientDataDir;
  std::string packageDir;
  int protectUsers = 0;
  int compressFiles = 0;
  int useMapi = 0;
  int useDmSweep = 0;
  int localStorage = 0;
  int installFlags = 0;  // add-on bits | operating system code
};

// Reads and checks the parameter file at `path`, in the order and with the messages
// the program reports ("ACI Parameter %s not found in %s", "Value %s of Parameter %s
// in File %s is wrong", ...). False with `error` set on the first problem.
bool ReadAciParameters(std::string_view path, AciParameters& params, std::string& error);

// The name the client list is uploaded under: from its last path separator on, the
// separator written as a backslash ("C:\temp\My.aci" -> "\My.aci"); the whole path
// when it has none.
std::string AciRemoteName(std::string_view clientListPath);

}  // namespace cli
