// The parameter panel, built from the module's own table as `glintary info` reads it: one
// collapsible section per group in the module's order; a slider showing the module's display
// text for a standard parameter; an integer slider stepping by one for an integer; a combo of
// labels for an option; a colour editor for each red, green, blue triple and one in HSV for each
// hue, saturation, brightness (and alpha) run; a pad for an x, y position pair; a text field for
// text; a text field with a "..." button (the window's prompt) and the extensions it takes for a
// file; a checkbox for a boolean; a button for an event; a plot of the values for a buffer the
// window fills with an audio spectrum. Parameters the instance hides are left out, and names,
// option elements and separators are the instance's own as its parameter events update them. Every control sends its
// value at once (code 8), clamped to the parameter's range, and the slider shows the display text read back (code 7).
// Double-click or the context menu resets a control.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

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
    // The file parameter whose "..." button was pressed since the last call, once.
    std::optional<uint32_t> takeFileRequest();
    // The parameter whose "Learn" (MIDI learn, in the context menu) was chosen since the last call, once.
    std::optional<uint32_t> takeLearnRequest();

private:
    bool drawParameter(WindowPlugin& plugin, const tools::Parameter& p, LayoutRecorder& layout);
    bool drawSlider(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label);
    bool drawOption(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label, LayoutRecorder& layout);
    bool drawText(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label, LayoutRecorder& layout);
    void drawBuffer(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label);
    // Controls over `count` parameters from table[i]: the colour editors and the position pad.
    bool drawRgb(WindowPlugin& plugin, const tools::Parameter& p, const std::string& label);
    bool drawHsb(WindowPlugin& plugin, const tools::Parameter& p, std::size_t count, const std::string& label);
    bool drawPad(WindowPlugin& plugin, const tools::Parameter& x, const tools::Parameter& y, const std::string& label);
    // The reset (double-click or context menu) of the last control, over its `count` parameters.
    bool offerReset(WindowPlugin& plugin, const tools::Parameter* first, std::size_t count, const std::string& label,
                    const std::string& name, LayoutRecorder& layout);
    void reset(WindowPlugin& plugin, const tools::Parameter& p);
    bool wantsReset() const;  // a double-click on the last item

    std::set<uint32_t> pressedEvents_;
    bool doubleClicked_ = false;
    std::string editedText_;  // the text being typed into a text field, until Enter or leaving it
    int editedIndex_ = -1;
    std::optional<uint32_t> fileRequest_;
    std::optional<uint32_t> learnRequest_;
    std::vector<float> plotted_;  // a buffer's values as its plot's columns
};

// The name a host shows: the display name when the module has one, else the name.
std::string shownName(const tools::Parameter& p);

// File extensions as a host lists them: "png, jpg, jpeg".
std::string extensionList(const std::vector<std::string>& extensions);

}  // namespace live
