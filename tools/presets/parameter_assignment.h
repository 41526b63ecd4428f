// `--set NAME=VALUE`: a parameter named as the host shows it (case-insensitive), with a number, an
// option label, or #rrggbb for a colour control.
#pragma once

#include <string>
#include <vector>

#include "presets/parameter_table.h"

namespace tools {

struct Assignment {
    uint32_t index = 0;
    bool isText = false;
    float value = 0.0f;
    std::string text;
};

// Resolves one NAME=VALUE against the module's parameter table and appends the resulting
// assignments (three for #rrggbb on a colour control). False and a one-line *error on failure:
// unknown names list the closest ones; numbers outside the declared range and unknown option
// labels are refused.
bool resolveAssignment(const std::string& assignment, const std::vector<Parameter>& table, std::vector<Assignment>* out,
                       std::string* error);

// The same for a name and a value given apart (presets, --vary), so a name may hold any character.
bool resolveValue(const std::string& name, const std::string& value, const std::vector<Parameter>& table,
                  std::vector<Assignment>* out, std::string* error);

// The range resolveValue holds a number of `p` to: the declared one, else 0..1 for hue, saturation,
// brightness, alpha and positions. False when it holds it to none.
bool acceptedRange(const Parameter& p, float* min, float* max);

// The number nearest to `value` that resolveValue takes for `p` (a number parameter other than an
// option): within its accepted range, whole for an integer, 0 or 1 for a boolean. What a host
// saves so that it loads.
float acceptedValue(const Parameter& p, float value);

// The parameter of that name (case-insensitive, surrounding blanks ignored); null when there is none,
// with *error naming the closest ones.
const Parameter* findParameter(const std::string& name, const std::vector<Parameter>& table, std::string* error);

}  // namespace tools
