// The console's switches for the modem and shared-folder protocols: text values
// "Modem" and "Folder" under the current user's
// "Software\Quintaris\Calvara Pelloric Admin Gui\Configuration\". "Yes" in any case
// switches a protocol on in the user interface; a missing key or value, or anything
// else, leaves it off. The same switches govern the server's and the configurations'
// connection preferences.
#pragma once

struct ProtocolSwitches {
  bool modem = false;
  bool folder = false;
};

ProtocolSwitches ReadProtocolSwitches();
