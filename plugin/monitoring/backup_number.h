// The number of a backup, read from its name: each hexadecimal digit of the name, in
// order, shifted in four bits at a time; other characters are skipped ("log_1A2b"
// gives 0x1A2B). The value keeps 32 bits: a longer run of digits keeps its last eight.
#pragma once

#include <cstdint>
#include <string>

namespace qorvplugin {

uint32_t BackupNumberFromName(const std::string& name);

}  // namespace qorvplugin
