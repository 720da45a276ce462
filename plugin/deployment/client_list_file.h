// The client list file of the client installer wizard: one client a line, fields
// separated by ",", in the system's ANSI code page. The e-mail method shows a line's
// first two fields swapped (the file keeps its order); the store and direct-install
// methods begin each line with an empty field that the list does not show.
#pragma once

#include <string>
#include <vector>

namespace deployment {

// Deployment methods, the index of the method page's radio group.
enum DeployMethod : int { kStoreInFolder = 0, kSendByEmail = 1, kInstallDirectly = 2 };

using ClientRows = std::vector<std::vector<std::string>>;

// The rows of the list for `text` (UTF-8). CR and LF each end a line; empty lines
// give no row; a line gives at most four columns.
ClientRows ParseClientList(const std::string& text, int method);
// The file text (UTF-8) of `rows`: each row's columns joined by ",", in the file's
// arrangement, without trailing commas, ended by CR LF; a row with no text adds
// nothing, and the last row has no line break.
std::string FormatClientList(const ClientRows& rows, int method);

// A failure of reading or writing, as the wizard shows it: the caption names the step
// ("Open file", "Error write file", "Create File", "Read file"), the text is the
// system's text for the error.
struct ClientListError {
  std::string caption, text;
};

// Reads the file (created when missing). False with `error` set.
bool ReadClientListFile(const std::string& path, int method, ClientRows& rows,
                        ClientListError& error);
// Replaces the file's contents with `rows`, converted to the ANSI code page. False
// with `error` set.
bool WriteClientListFile(const std::string& path, int method, const ClientRows& rows,
                         ClientListError& error);

}  // namespace deployment
