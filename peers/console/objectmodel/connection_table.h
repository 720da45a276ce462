// Internal: the object model's connections by number, and the one lock that every
// stub call runs under (the stub libraries are not thread-safe, and report workers
// call them from their own threads).
#pragma once

#include <mutex>
#include <string>

struct ConnectDescr;

namespace harrow {

// Lists a logged-on descriptor and returns its connection number (from 1, never
// reused). The credentials are kept for copies to other servers, which log on there
// as the same administrator.
int RegisterConnection(ConnectDescr* cd, const std::string& host, int port,
                       const std::string& user, const std::string& password);
// Forgets a connection number; objects made with it then fail with "Not connected".
void UnregisterConnection(int conid);
// The descriptor of `conid`, or null when it is not (or no longer) connected.
ConnectDescr* FindConnection(int conid);
// True when a listed connection uses `cd`.
bool IsListedDescriptor(ConnectDescr* cd);
// The host name and port `conid` was opened with (empty and 0 when unknown).
std::string ConnectionHost(int conid);
int ConnectionPort(int conid);
// The administrator and password `conid` logged on with.
bool ConnectionCredentials(int conid, std::string& user, std::string& password);
// The listed descriptor whose host text is `host` (without regard to case), with its
// port in `port`; null when none. The transport shares one descriptor per host text.
ConnectDescr* FindConnectionByHost(const std::string& host, int& port);

// Held around every call into the stubs (and across a stub's reply walk).
std::unique_lock<std::recursive_mutex> LockStubs();

}  // namespace harrow
