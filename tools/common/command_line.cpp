#include "common/command_line.h"
#include "common/line_cut.h"
#include "common/picture_limits.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace tools {

namespace {

constexpr int kMaxSide = kMaxPictureSide;

int report(const std::string& command, const std::string& message, int code) {
    std::cerr << cutLine("glintary " + command + ": " + message) << '\n';
    return code;
}

}  // namespace

int failure(const std::string& command, const std::string& message) { return report(command, message, 1); }
int usageError(const std::string& command, const std::string& message) { return report(command, message, 2); }

void setUpCommandParser(CLI::App& app) {
    // Unknown options are collected rather than thrown, so the message can name them our way.
    app.allow_extras();
    // CLI11 reads "/x" as an option on Windows by default; there a path may start with a slash too.
    app.allow_windows_style_options(false);
}

std::optional<int> parseCommandLine(CLI::App& app, const std::string& command, const std::vector<std::string>& args) {
    const std::string seeHelp = " (see glintary " + command + " --help)";
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {  // a parser with set_version_flag
        std::cout << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        // CLI11's own wording, on one line, in our form and with our exit code.
        std::string message = e.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        return usageError(command, message + seeHelp);
    }
    const std::vector<std::string> unknown = app.remaining();
    if (!unknown.empty()) return usageError(command, "unknown option '" + unknown.front() + "'" + seeHelp);
    return std::nullopt;
}

void addHostGlewFlag(CLI::App& app, bool* hostGlew) {
    app.add_flag_callback(
        "--no-host-glew", [hostGlew] { *hostGlew = false; },
        "do not load GL entry points through GLEW for a module that relies on its host for that (Linux modules "
        "linked against the system's GLEW)");
}

void addHostTimeUnitOption(CLI::App& app, host::HostTimeUnit* unit) {
    // Only the two names: CLI11's enum transformer would also take the enum's numbers.
    app.add_option_function<std::string>(
           "--host-time-unit",
           [unit](const std::string& name) {
               *unit = name == "s" ? host::HostTimeUnit::Seconds : host::HostTimeUnit::Milliseconds;
           },
           "the unit of the time sent to a module that follows the host's clock: ms (the default, as most hosts "
           "send it) or s")
        ->check(CLI::IsMember({"s", "ms"}))
        ->type_name("s|ms");
}

bool parseSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) return false;
    long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace tools
