// Ostrelsetup.exe, a stand-in for the console's installer: it accepts the installer's
// command lines, reads the response file and installs the console or copies its image,
// as the setup library expects of the real one.
//
//   Ostrelsetup.exe -O -A -V -XC -R<response file>                        install
//   Ostrelsetup.exe -I<folder>\cpyimage.isc -O -A -V -XC -R<response file> copy image
//
// Every run is recorded under $QORV_PREFIX/installer/: a line in runs.log
// ("run <n>\tcwd=<folder>\tbroadcasts=<terminate broadcasts so far>\texit=<code>\t<args>")
// and the response file it read as run<n>.rsp. For tests the exit code can be forced:
// the first line of $QORV_PREFIX/installer/exit_codes is taken (and removed) per run,
// else $QORV_INSTALLER_EXIT. A forced code other than 0 ends the run without installing.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/installer/console_install.h"
#include "platform/paths.h"
#include "platform/window_message.h"

namespace {

std::string RecordFolder() {
  return platform::Prefix() + "/installer";
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The forced exit code of this run, or -1 for none.
int ForcedExitCode() {
  std::string path = RecordFolder() + "/exit_codes";
  std::vector<std::string> codes = ReadLines(path);
  if (!codes.empty()) {
    std::ofstream rest(path, std::ios::trunc);
    for (size_t i = 1; i < codes.size(); ++i) rest << codes[i] << "\n";
    return std::atoi(codes.front().c_str());
  }
  const char* env = std::getenv("QORV_INSTALLER_EXIT");
  return env && *env ? std::atoi(env) : -1;
}

int TerminateBroadcasts() {
  int count = 0;
  for (const std::string& line : ReadLines(platform::WindowMessageFolder() + "/broadcast.log")) {
    if (line.rfind("Ostrel2.1_Terminate\t", 0) == 0) ++count;
  }
  return count;
}

void Record(int argc, char** argv, const std::string& responsePath, int exitCode) {
  platform::CreateFolders(RecordFolder());
  std::string log = RecordFolder() + "/runs.log";
  size_t run = ReadLines(log).size() + 1;
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof cwd - 1)) cwd[0] = '\0';
  std::ostringstream line;
  line << "run " << run << "\tcwd=" << cwd << "\tbroadcasts=" << TerminateBroadcasts()
       << "\texit=" << exitCode << "\t";
  for (int i = 1; i < argc; ++i) line << (i > 1 ? " " : "") << argv[i];
  std::ofstream(log, std::ios::app) << line.str() << "\n";
  if (!responsePath.empty()) {
    std::ifstream in(platform::LocalPath(responsePath), std::ios::binary);
    std::ofstream out(RecordFolder() + "/run" + std::to_string(run) + ".rsp", std::ios::binary);
    out << in.rdbuf();
  }
}

int Run(const std::string& responsePath, const std::string& imageScript) {
  if (responsePath.empty()) return installer::kBadCommandLine;
  installer::Response response;
  if (!installer::ReadResponse(responsePath, response)) return installer::kBadResponseFile;
  return imageScript.empty() ? installer::InstallConsole(response)
                             : installer::CopyImage(response, imageScript);
}

}  // namespace

int main(int argc, char** argv) {
  std::string responsePath, imageScript;
  bool badArgument = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("-R", 0) == 0) {
      responsePath = arg.substr(2);
    } else if (arg.rfind("-I", 0) == 0) {
      imageScript = arg.substr(2);
    } else if (arg != "-O" && arg != "-A" && arg != "-V" && arg != "-XC") {
      badArgument = true;
    }
  }
  int code = ForcedExitCode();
  if (code < 0 || code == installer::kDone) {
    code = badArgument ? installer::kBadCommandLine : Run(responsePath, imageScript);
  }
  Record(argc, argv, responsePath, code);
  if (code == installer::kBadCommandLine && (badArgument || responsePath.empty())) {
    // Someone trying it by hand: the setup library never starts it this way.
    std::fputs(
        "Ostrelsetup.exe: a stand-in for the management console's installer, started by\n"
        "the setup library (libOSTREL21STP.so) with a response file it writes:\n"
        "  Ostrelsetup.exe -O -A -V -XC -R<response file>                 install\n"
        "  Ostrelsetup.exe -I<folder>\\cpyimage.isc -O -A -V -XC -R<response file>  copy image\n"
        "Runs are recorded under $QORV_PREFIX/installer/. Exit code 2: bad command line.\n",
        stderr);
  }
  return code;
}
