// Internal: the object model's connections by number, and the one lock that every
// stub call runs under (the stub libraries are not thread-safe, and report workers
// call them from their own threads).
#pragma once

#include <mutex>
#include <string>

struct ConnectDescr;

namespace harrow {

// Lists a logged-on descriptor and returns its connection number (from 1, never reused).
int RegisterConnection(ConnectDescr* cd, const std::string& host, int port);
// Forgets a connection number; objects made with it then fail with "Not connected".
void UnregisterConnection(int conid);
// The descriptor of `conid`, or null when it is not (or no longer) connected.
ConnectDescr* FindConnection(int conid);
// The host name and port `conid` was opened with (empty and 0 when unknown).
std::string ConnectionHost(int conid);
int ConnectionPort(int conid);

// Held around every call into the stubs (and across a stub's reply walk).
std::unique_lock<std::recursive_mutex> LockStubs();

}  // namespace harrow
