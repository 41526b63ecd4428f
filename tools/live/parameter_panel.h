// The parameter panel, built from the module's own table as `glintary info` reads it: one
// collapsible section per group in the module's order; a slider showing the module's display
// text for a standard parameter; a combo of labels for an option; a colour editor for each red,
// green, blue triple; a text field for text and file parameters; a checkbox for a boolean; a
// button for an event. Every control sends its value at once (code 8) and the slider shows the
// display text read back (code 7). Double-click or the context menu resets one parameter.
#pragma once

#include <set>
#include <string>

#include "layout_recorder.h"
#include "window_plugin.h"

namespace live {

class ParameterPanel {
public:
    // Draws the controls of every parameter; true when a value was sent. `doubleClicked`: the
    // window saw a double-click since the last frame (it tells them apart itself: ImGui sees one
    // press per frame, and at the few frames a second of a CPU driver both presses may fall in one).
    bool draw(WindowPlugin& plugin, LayoutRecorder& layout, bool doubleClicked);
    // Every parameter back to its default.
    void resetAll(WindowPlugin& plugin);
    // Events are pressed for one frame: after a processed frame, send 0 to those sent 1.
    void releaseEvents(WindowPlugin& plugin);

private:
    bool drawParameter(WindowPlugin& plugin, const tools::Parameter& p, LayoutRecorder& layout);
    void reset(WindowPlugin& plugin, const tools::Parameter& p);
    bool wantsReset() const;  // a double-click on the last item

    std::set<uint32_t> pressedEvents_;
    bool doubleClicked_ = false;
    std::string editedText_;  // the text being typed into a text field, until Enter or leaving it
    int editedIndex_ = -1;
};

// The name a host shows: the display name when the module has one, else the name.
std::string shownName(const tools::Parameter& p);

}  // namespace live
