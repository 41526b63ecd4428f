// The live window's undo history without a window: steps, undo, redo, the redo line dropped by a
// new step, and the bound.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/live/undo_history.h"

namespace {

using live::UndoHistory;
using live::UndoState;

// A script: a word pushes a step of that name to a state of the same module name, "<" undoes and
// ">" redoes. What each undo and redo gives is logged: the step's name, "-" when there was none.
struct HistoryCase {
    const char* name;
    std::size_t maxSteps;
    const char* script;
    const char* log;      // the undos' and redos' answers in order
    const char* current;  // the module of the state reached
    bool canUndo, canRedo;
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class UndoHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(UndoHistoryTest, FollowsTheScript) {
    const HistoryCase& c = GetParam();
    UndoHistory history(c.maxSteps);
    history.reset(UndoState{"base", {}});
    std::istringstream words(c.script);
    std::string word, log;
    while (words >> word) {
        if (word != "<" && word != ">") {
            history.push(UndoState{word, {}}, word);
            continue;
        }
        std::string what;
        const UndoState* state = word == "<" ? history.undo(&what) : history.redo(&what);
        if (state != nullptr) {
            EXPECT_EQ(state, &history.current());
        }
        log += (log.empty() ? "" : " ") + (state != nullptr ? what : "-");
    }
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(history.current().module, c.current);
    EXPECT_EQ(history.canUndo(), c.canUndo);
    EXPECT_EQ(history.canRedo(), c.canRedo);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, UndoHistoryTest,
    ::testing::Values(HistoryCase{"UndoThenRedo", 200, "a b < >", "b b", "b", true, false},
                      HistoryCase{"UndoStopsAtTheBase", 200, "a b < < <", "b a -", "base", false, true},
                      HistoryCase{"RedoStopsAtTheLastStep", 200, "a b < > >", "b b -", "b", true, false},
                      HistoryCase{"NewStepDropsTheRedoLine", 200, "a b < c > < <", "b - c a", "base", false, true},
                      HistoryCase{"BoundDropsTheOldestStep", 2, "a b c < < <", "c b -", "a", false, true},
                      HistoryCase{"NothingToUndoAtFirst", 200, "< >", "- -", "base", false, false}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

// Values come back as they were pushed, text values included, and a reset forgets every step.
TEST(UndoHistory, GivesBackExactValuesAndResetForgets) {
    UndoHistory history;
    const UndoState first{"m.so", {{0, false, 0.1f, {}}, {1, true, 0.0f, "a.png"}}};
    history.reset(first);
    history.push(UndoState{"m.so", {{0, false, 0.7f, {}}, {1, true, 0.0f, "b.png"}}}, "Gap");
    std::string what;
    const UndoState* back = history.undo(&what);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(what, "Gap");
    ASSERT_EQ(back->values.size(), 2u);
    EXPECT_EQ(back->values[0].value, 0.1f);
    EXPECT_EQ(back->values[1].text, "a.png");
    history.reset(UndoState{"n.so", {}});
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.current().module, "n.so");
}

}  // namespace
