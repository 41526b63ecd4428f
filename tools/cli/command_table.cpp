/*
 * Keeps the tool's commands in one static table and serves it in two ways: findCommand() looks a
 * name up in it, and commandList() turns its rows into help text. makeToolParser() sets that text
 * as its footer, and the `help` row prints this same parser's help. Adding a command takes a row
 * here and its function declared in cli/commands.h.
 */
#include "cli/command_table.h"

#include <iostream>

#include "cli/commands.h"
#include "glintary_commit.h"

namespace tools {
namespace {

int runHelp(const std::vector<std::string>&) {
    std::cout << makeToolParser()->help();
    return 0;
}

constexpr int kNameColumn = 11;  // the summaries start in one column

// "glintary <command> [arguments]", then each command's name and summary.
std::string commandList() {
    std::string text = "glintary <command> [arguments]\nCommands (each takes --help):\n";
    const std::string indent(2 + kNameColumn, ' ');
    for (const Command& command : commands()) {
        std::string name = command.name;
        // Pads the name to 11 characters: "info" gets 7 spaces, "validate" 3. resize() would also
        // cut a longer name, so a command of 11 or more letters needs a wider kNameColumn.
        name.resize(kNameColumn, ' ');
        text += "  " + name;
        for (const char* c = command.summary; *c; ++c) text += *c == '\n' ? "\n" + indent : std::string(1, *c);
        text += '\n';
    }
    return text;
}

}  // namespace

const std::vector<Command>& commands() {
    static const std::vector<Command> table{
        {"info", "identity, capabilities and parameters of an FFGL 2 plugin", runInfo},
        {"render",
         "the effect over a picture, a video or an image sequence, into a PNG, a video\n"
         "(OUT.mp4) or an image sequence (frame_%04d.png)",
         runRender},
        {"gallery", "a labelled contact sheet, one cell per value of a parameter", runGallery},
        {"validate",
         "conformance checks of an FFGL 2 plugin module, each with a verdict (pass, warn,\n"
         "fail) and what it saw",
         runValidate},
        {"live",
         "a window showing the plugin live, with a panel of its parameters (runs\n"
         "glintary-live beside this tool)",
         runLive},
        {"help", "this text", runHelp},
    };
    return table;
}

// Exact, case-sensitive match; null for an unknown name. The pointer stays good, since it points
// into the static table.
const Command* findCommand(const std::string& name) {
    for (const Command& command : commands())
        if (name == command.name) return &command;
    return nullptr;
}

std::unique_ptr<CLI::App> makeToolParser() {
    auto app = std::make_unique<CLI::App>("Command-line tools around the Glintary plugin.", "glintary");
    app->set_version_flag("--version", std::string("glintary ") + GLINTARY_VERSION_TEXT, "the version of these tools");
    app->prefix_command();  // the command's name and everything after it are the command's
    app->footer(commandList());
    return app;
}

}  // namespace tools
