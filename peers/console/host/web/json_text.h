// JSON text written straight into a string, for answers too large to build as a JSON
// document first: a list of 10,000 rows of eleven cells would be 110,000 strings
// copied into a document only to be written out again.
#pragma once

#include <string>
#include <string_view>

// Appends `text` as a JSON string: quoted, with quotes, backslashes and control
// characters escaped, and each byte that does not belong to well-formed UTF-8 replaced
// by U+FFFD, so that the answer is always valid whatever a server sent.
void OstrelAppendJsonString(std::string& out, std::string_view text);
