// QorvServerCLI: administration commands against a backup server from a shell or a
// command file. Everything happens in RunProgram; this only hands it the arguments.
#include <iostream>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "cli/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  cli::Messages();  // the message texts load once, from beside the program
  return cli::RunProgram(args, std::cout, cli::RunSettings{});
}
