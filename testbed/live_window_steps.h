// What several window tests do with the live window in the same few steps: type a value into a
// control (Ctrl+click, then the text), save the values as a preset (Ctrl+S and the prompt), and
// read and write the small files around them.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "testbed/live_window.h"

namespace live_test {

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// Ctrl+click on the control's field at (its left edge + dx, its middle), then `text` typed over its
// content and Enter.
bool typeInto(LiveWindow& window, const std::string& label, int dx, const std::string& text);

// Ctrl+S, the path typed over the prompt's, Enter; true once the window says it saved there.
bool saveValues(LiveWindow& window, const std::string& path);

// The "parameters" object of a preset file (empty when it is no preset).
nlohmann::json presetValues(const std::string& path);

}  // namespace live_test
