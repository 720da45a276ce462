// Reading the server's store for the command-line program's end-to-end tests, and
// the process helpers they share with the other end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "tests/support/server_process.h"

namespace cli_e2e {

using qorv_test::BinaryPath;
using qorv_test::ProcessResult;
using qorv_test::RunProcess;
using qorv_test::ServerProcess;

// Rows of a read-only query on the server's SQLite file, every value as text ("" for
// NULL). An error becomes one row holding "error: <text>".
std::vector<std::vector<std::string>> Query(const std::string& database, const std::string& sql);

// The single value of a query, "" when there is no row.
std::string QueryValue(const std::string& database, const std::string& sql);

}  // namespace cli_e2e
