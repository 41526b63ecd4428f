// What every `glintary` command shares on its command line: CLI11 parsing that ends in our own
// one-line messages ("glintary render: ...", exit code 2), the failure line (exit code 1) and the
// value forms more than one command takes.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "host/host_timing.h"

namespace tools {

// "glintary <command>: <message>" on standard error. failure() returns 1 (files, modules),
// usageError() 2 (a command-line mistake).
int failure(const std::string& command, const std::string& message);
int usageError(const std::string& command, const std::string& message);

// A parser for `glintary <command>`, with --help, that leaves unknown options for
// parseCommandLine() to name.
void setUpCommandParser(CLI::App& app);

// Parses the arguments after the command's name. Nothing when the command should go on;
// otherwise the exit code: 0 after printing --help (or --version, where the parser has one), 2 after
// one line saying what was wrong.
std::optional<int> parseCommandLine(CLI::App& app, const std::string& command, const std::vector<std::string>& args);

// --no-host-glew, the same on every command that loads a module: sets *hostGlew to false
// (host::SessionOptions::hostGlew).
void addHostGlewFlag(CLI::App& app, bool* hostGlew);

// --host-time-unit s|ms, the same on every command that runs frames: the unit of the time (code 20)
// sent to a module that follows the host's clock (default: milliseconds, as most hosts send it).
void addHostTimeUnitOption(CLI::App& app, host::HostTimeUnit* unit);

// "WxH" with each side from 1 to 16384.
bool parseSize(const std::string& text, int* width, int* height);

}  // namespace tools
