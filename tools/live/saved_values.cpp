/*
 * Keeps one value per parameter name and tells which of the module's present values differ.
 * remember starts the record afresh, rememberNew only adds to it, and changed leaves it as it is.
 */
#include "saved_values.h"

#include "parameter_panel.h"

namespace live {
namespace {

bool holdsAValue(const tools::Parameter& p) { return p.name && p.type != FF_TYPE_EVENT && p.type != FF_TYPE_BUFFER; }

// The index is left out on purpose: another module may have the same name at another place in its
// table.
bool same(const tools::Assignment& a, const tools::Assignment& b) {
    return a.isText == b.isText && (a.isText ? a.text == b.text : a.value == b.value);
}

}  // namespace

void SavedValues::remember(const std::vector<tools::Parameter>& table, const std::vector<tools::Assignment>& values) {
    byName_.clear();
    rememberNew(table, values);
}

void SavedValues::rememberNew(const std::vector<tools::Parameter>& table,
                              const std::vector<tools::Assignment>& values) {
    // emplace leaves a name already present alone, which is what keeps the older saved value.
    for (std::size_t i = 0; i < table.size() && i < values.size(); ++i)
        if (holdsAValue(table[i])) byName_.emplace(*table[i].name, values[i]);
}

std::vector<std::string> SavedValues::changed(const std::vector<tools::Parameter>& table,
                                              const std::vector<tools::Assignment>& values) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < table.size() && i < values.size(); ++i) {
        if (!holdsAValue(table[i])) continue;
        const auto saved = byName_.find(*table[i].name);
        // A name without a saved value is not reported.
        if (saved != byName_.end() && !same(saved->second, values[i])) names.push_back(shownName(table[i]));
    }
    return names;
}

}  // namespace live
