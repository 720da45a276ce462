// The three client-connection protocols. Their settings travel as small profile files:
// fetched into the temporary folder, read there, edited in that same copy and sent
// back, so keys a set does not write keep the values last fetched.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "platform/profile.h"
#include "serverstub/nqserver.h"
#include "serverstub/reply.h"
#include "trace/nqtrace.h"

using namespace serverstub;

namespace {

constexpr const char* kServer = "Server";
constexpr int kSendToServerFolder = 8;

// The path each set function edits and sends back; it is not cleared first, so whatever other keys
// and sections that copy holds travel with it.
std::string LocalCopy(const char* fileName) {
  return platform::TempFolder() + fileName;
}

// Fetches the server's settings file into its local copy; the local path or "".
std::string Fetch(ConnectDescr* cd, const char* fileName) {
  // The 260-byte buffer receives the local path; a 0 result from nqrGetFileFromServer means the
  // fetch failed and becomes "".
  char path[260] = "";
  if (nqrGetFileFromServer(cd, fileName, nullptr, nullptr, nullptr, path) == 0) return {};
  return path;
}

bool IsTrue(const std::string& value) {
  // Only the first character counts: "Yes", "yes" and "1" are true, while "No", "true" and an
  // empty value are false.
  return !value.empty() && (value[0] == '1' || value[0] == 'Y' || value[0] == 'y');
}

bool ReadBool(const std::string& file, const std::string& section, const std::string& key) {
  return IsTrue(platform::GetProfileString(file, section, key, "No"));
}

int ReadInt(const std::string& file, const std::string& section, const std::string& key,
            const char* defaultValue) {
  // atoi gives 0 for an empty or non-numeric value, so a key read with default "" that is missing
  // reads as 0.
  return std::atoi(platform::GetProfileString(file, section, key, defaultValue).c_str());
}

void Write(const std::string& file, const std::string& section, const std::string& key,
           const std::string& value) {
  platform::WriteProfileString(file, section, key, value);
}

const char* YesNo(int flag) {
  return flag != 0 ? "Yes" : "No";
}

int Send(ConnectDescr* cd, const std::string& localPath, const char* fileName) {
  return nqrSendFile(cd, kSendToServerFolder, localPath.c_str(), fileName, 0, 0, 1);
}

// Only 1024, 2048, 4096 and 8192 pass; any other size, such as 3000 or 0, becomes 4096.
int ValidPacketSize(int size) {
  return size == 1024 || size == 2048 || size == 4096 || size == 8192 ? size : 4096;
}

void Set(int* out, int value) {
  if (out != nullptr) *out = value;
}

// Removes the address sections "IP<n>" with n >= `first` from the local copy: the other
// keys of the copy stay as fetched, but an address left out of a set is one the user
// removed, and the server reads every section up to the first empty one.
void RemoveAddressesFrom(const std::string& file, int first) {
  for (const std::string& section : platform::GetProfileSections(file)) {
    // The prefix is matched case-insensitively, so "ip3" counts; "IP" alone and names not starting
    // with IP are kept.
    if (section.size() < 3 || strncasecmp(section.c_str(), "IP", 2) != 0) continue;
    // Only "IP" followed by nothing but digits counts; "IPX" or "IP3a" is left in place.
    if (section.find_first_not_of("0123456789", 2) != std::string::npos) continue;
    // A digit part longer than nine characters is deleted without being parsed. Example: first = 3
    // deletes "IP3" and "IP12" and keeps "IP1" and "IP2", which the caller then rewrites.
    if (section.size() > 11 || std::atol(section.c_str() + 2) >= first) {
      platform::DeleteProfileSection(file, section);
    }
  }
}

}  // namespace

extern "C" {

void nqsGetServerFolderProtocol(ConnectDescr* cd, int* enabled, int* timeOut, int capacity,
                                int* count, char** paths) {
  std::string file = Fetch(cd, "folder.ini");
  // On a failed fetch the outputs get disabled, 5 and no paths, and the path list is left
  // untouched.
  if (file.empty()) {
    Set(enabled, 0);
    Set(timeOut, 5);
    Set(count, 0);
    return;
  }
  Set(enabled, ReadBool(file, kServer, "Enabled") ? 1 : 0);
  Set(timeOut, ReadInt(file, kServer, "TimeOut", "5"));
  int numPaths = ReadInt(file, kServer, "NumPaths", "");
  // The count is the number of strings handed over, never more than were allocated,
  // so a caller that frees what it was told it received stays within the list.
  int stored = 0;
  if (paths != nullptr) {
    // A negative or missing NumPaths runs no loop. Example: NumPaths 5 and capacity 3 hand over
    // Path0 to Path2 and a count of 3.
    int wanted = std::min(numPaths, capacity);
    for (; stored < wanted; ++stored) {
      std::string path =
          platform::GetProfileString(file, kServer, "Path" + std::to_string(stored), "");
      // Cut so that every string handed over is at most 1024 bytes with its terminator.
      if (path.size() > 1023) path.resize(1023);
      // Each string is its own strdup allocation, owned by the caller; if one fails the loop stops
      // and the count covers only the strings before it.
      paths[stored] = strdup(path.c_str());
      if (paths[stored] == nullptr) break;
    }
  }
  Set(count, stored);
}

void nqsSetServerFolderProtocol(ConnectDescr* cd, int enabled, int timeOut, int count,
                                char** paths) {
  std::string file = LocalCopy("folder.ini");
  Write(file, kServer, "Enabled", YesNo(enabled));
  Write(file, kServer, "TimeOut", std::to_string(timeOut));
  // A null list or a negative count writes NumPaths 0; Path keys from an earlier, longer list stay
  // in the copy but lie beyond NumPaths.
  int written = paths != nullptr ? std::max(count, 0) : 0;
  Write(file, kServer, "NumPaths", std::to_string(written));
  for (int i = 0; i < written; ++i) {
    Write(file, kServer, "Path" + std::to_string(i), Str(paths[i]));
  }
  Send(cd, file, "folder.ini");  // a failed send leaves the server its old file
  // The server is asked to reload its watched paths even after a failed send; only this call's
  // failure reaches the last-error text.
  Finish(cd, nqrCall(cd, "nqsUpdateWatchPath", nullptr) != 0);
}

void nqsGetServerModemProtocol(ConnectDescr* cd, int* enabled, int* timeOut, int capacity,
                               int* count, ModemPortSetting* ports) {
  std::string file = Fetch(cd, "modem.ini");
  // On a failed fetch the outputs get disabled, 30 and no ports, and the port array is not
  // written.
  if (file.empty()) {
    Set(enabled, 0);
    Set(timeOut, 30);
    Set(count, 0);
    return;
  }
  Set(enabled, ReadBool(file, kServer, "Enabled") ? 1 : 0);
  // Unlike a failed fetch, a missing TimeOut key here reads as 0.
  Set(timeOut, ReadInt(file, kServer, "TimeOut", ""));
  int total = ReadInt(file, kServer, "ComPortTotal", "");
  int stored = 0;
  // Ports are numbered COM1 to COM<ComPortTotal>; the capacity or a null array stops the loop
  // early.
  for (int n = 1; n <= total && stored < capacity && ports != nullptr; ++n) {
    std::string name = "COM" + std::to_string(n);
    std::string speed = platform::GetProfileString(file, kServer, name + "Speed", "");
    // A port whose speed reads "nomodem" or "noport" in any case takes no slot. Example: total 3
    // with COM2 set to "NoPort" gives COM1 and COM3 and a count of 2.
    if (strcasecmp(speed.c_str(), "nomodem") == 0 || strcasecmp(speed.c_str(), "noport") == 0) {
      continue;
    }
    ModemPortSetting& port = ports[stored++];
    CopyBounded(name, port.name, sizeof port.name);
    port.speed = std::atoi(speed.c_str());
    port.enabled = ReadBool(file, kServer, name + "Enabled") ? 1 : 0;
    // A missing PacketSize reads as 4096.
    port.packetSize = ValidPacketSize(ReadInt(file, kServer, name + "PacketSize", "4096"));
  }
  Set(count, stored);
}

int nqsSetServerModemProtocol(ConnectDescr* cd, int enabled, int timeOut, int count,
                              const ModemPortSetting* ports) {
  std::string file = LocalCopy("modem.ini");
  Write(file, kServer, "Enabled", YesNo(enabled));
  Write(file, kServer, "TimeOut", std::to_string(timeOut));
  for (int i = 0; ports != nullptr && i < count; ++i) {
    // The name array need not be terminated: strnlen stops at its size.
    std::string name(ports[i].name, strnlen(ports[i].name, sizeof ports[i].name));
    std::string speed = std::to_string(static_cast<long>(ports[i].speed));
    Write(file, kServer, name + "Speed", speed);
    nqtTrace("nqServer:nqsSetServerModemProtocol: %s=%s", (name + "Speed").c_str(), speed.c_str());
    Write(file, kServer, name + "Enabled", YesNo(ports[i].enabled));
    Write(file, kServer, name + "PacketSize",
          std::to_string(static_cast<long>(ports[i].packetSize)));
  }
  // The send's result is returned as is, without passing through Finish.
  return Send(cd, file, "modem.ini");
}

void nqsGetServerTCPIPProtocol(ConnectDescr* cd, int* enabled, int capacity, int* count,
                               TcpIpAddressSetting* addresses) {
  std::string file = Fetch(cd, "tcpip.ini");
  if (file.empty()) {
    Set(enabled, 0);
    Set(count, 0);
    return;
  }
  Set(enabled, ReadBool(file, kServer, "Enabled") ? 1 : 0);
  int stored = 0;
  // Sections IP1, IP2 and so on are read until the first with an empty Address, so with IP1 and
  // IP3 present only IP1 is returned.
  for (int i = 1; stored < capacity && addresses != nullptr; ++i) {
    std::string section = "IP" + std::to_string(i);
    std::string address = platform::GetProfileString(file, section, "Address", "");
    if (address.empty()) break;
    TcpIpAddressSetting& entry = addresses[stored++];
    CopyBounded(address, entry.address, sizeof entry.address);
    // Missing port and packet keys read as 0.
    entry.startingPort = ReadInt(file, section, "StartingPort", "");
    entry.endingPort = ReadInt(file, section, "EndingPort", "");
    entry.enabled = ReadBool(file, section, "Enabled") ? 1 : 0;
    entry.packetSize = ReadInt(file, section, "PacketSize", "");
  }
  Set(count, stored);
}

int nqsSetServerTCPIPProtocol(ConnectDescr* cd, int enabled, int count,
                              const TcpIpAddressSetting* addresses) {
  std::string file = LocalCopy("tcpip.ini");
  Write(file, kServer, "Enabled", YesNo(enabled));
  const int written = addresses != nullptr ? std::max(count, 0) : 0;
  // With 2 addresses this deletes IP3 and up, so the server's read stops after IP2.
  RemoveAddressesFrom(file, written + 1);
  for (int i = 0; i < written; ++i) {
    const TcpIpAddressSetting& entry = addresses[i];
    std::string section = "IP" + std::to_string(i + 1);
    Write(file, section, "Address",
          std::string(entry.address, strnlen(entry.address, sizeof entry.address)));
    Write(file, section, "StartingPort", std::to_string(entry.startingPort));
    Write(file, section, "EndingPort", std::to_string(entry.endingPort));
    Write(file, section, "Enabled", YesNo(entry.enabled));
    Write(file, section, "PacketSize", std::to_string(entry.packetSize));
  }
  // As for the modem settings, the send result is returned directly.
  return Send(cd, file, "tcpip.ini");
}

int nqsServerUpdateComPorts(ConnectDescr* cd) {
  nqtTrace("nqServerstub:nqsServerUpdateComPorts");
  // Finish's 1 or 0 becomes 0 on success and -1 on failure, whereas nqsAutoDetectModems returns
  // Finish's 1 or 0 unchanged.
  return Finish(cd, nqrCall(cd, "nqsServerUpdateComPorts", nullptr) != 0) != 0 ? 0 : -1;
}

int nqsServerUpdatePorts(ConnectDescr* cd) {
  nqtTrace("nqServerstub:nqsServerUpdatePorts");
  return Finish(cd, nqrCall(cd, "nqsServerUpdatePorts", nullptr) != 0) != 0 ? 0 : -1;
}

int nqsAutoDetectModems(ConnectDescr* cd) {
  nqtTrace("nqServer:nqsAutoDetectModems");
  return Finish(cd, nqrCall(cd, "nqsAutoDetectModems", nullptr) != 0);
}

}  // extern "C"
