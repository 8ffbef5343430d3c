// The text box's editing on its own, with no object and no window: what keys and typed
// bytes do to the lines, the caret and the selection, and which undo steps they ask for.
#include "objects/TextEditor.h"

#include "platform/KeyInput.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

// Writes what the editor asks of its object as letters: A a new undo step, R the newest
// replaced, M modified, C a copy to the clipboard.
struct RecordingSink final : TextEditSink {
    // The letters keep the order of the calls, so a comparison also checks the sequence: "CAM"
    // means the copy came before the undo step and the undo step before the modified mark.
    QByteArray log;
    // When false, CopySelection reports failure but still logs its C, so a failed copy can be told
    // from one that was not asked for.
    bool copyWorks = true;
    void AddUndo() override { log += 'A'; }
    void ReplaceUndo() override { log += 'R'; }
    void SetModified() override { log += 'M'; }
    bool CopySelection() override
    {
        log += 'C';
        return copyWorks;
    }
};

// Delete and the caret keys come this way; Enter and Backspace are given as Typed bytes, "\r" and
// "\b".
struct Press {
    unsigned key;
    bool shift = false;
    bool ctrl = false;
};
struct Typed {
    QByteArray bytes;
    bool shift = false;
};
using Step = std::variant<Press, Typed>;

// Points hold the column in x and the line in y. Equal anchor and end mean no selection, so {} for
// both is enough.
struct Start {
    const char* text;
    CPoint caret;
    CPoint anchor;
    CPoint end;
    bool clipboardWorks = true;
};

// Sets the positions as given, even past the text: one case starts with the caret at (9, 4) in
// "ab" and expects the editor itself to pull it in.
TextEditor Editor(const Start& start)
{
    TextEditor editor;
    editor.SetText(start.text);
    editor.SetCaretPos(start.caret);
    editor.SetSelection(start.anchor, start.end);
    return editor;
}

// Runs the steps and answers whether every key press moved only the caret.
bool RunSteps(TextEditor& editor, RecordingSink& sink, const std::vector<Step>& steps)
{
    bool caretOnly = true;
    for (const Step& step : steps) {
        if (const auto* press = std::get_if<Press>(&step)) {
            // OnKey stands left of && so that it runs for each press; the other way round, the
            // first false answer would stop the later keys from reaching the editor.
            caretOnly = editor.OnKey(press->key, press->shift, press->ctrl, sink) && caretOnly;
        } else {
            // OnTypedByte's result is not used here, so a run with any typed step counts as more
            // than a caret move.
            caretOnly = false;
            // The cast keeps bytes above 0x7F positive where char is signed; 0xE2 must arrive as
            // 226, not as a negative number widened to a huge one.
            for (char c : std::get<Typed>(step).bytes)
                editor.OnTypedByte(static_cast<unsigned char>(c), std::get<Typed>(step).shift, sink);
        }
    }
    return caretOnly;
}

TEST(TextEditor, KeysAndTypedBytes)
{
    struct Case {
        const char* what;
        Start start;
        std::vector<Step> steps;
        QByteArray text;
        CPoint caret;
        CPoint anchor;
        CPoint end;
        QByteArray log;
        bool caretOnly;
    };
    // In "ab c" the letters a and b each give RM, the blank gives AM because it opens a new step,
    // and c gives RM on that step. The three bytes of one character log RM three times, yet the
    // caret moves one column, from 1 to 2. A caret key that drops a selection logs nothing but
    // still answers false, since the selection changed too. In the last case the selection at (7,
    // 3) is pulled in to (2, 0), the end of "ab", and stays there while the caret goes on to 3.
    const Case cases[] = {
        {"typing grows one undo step until a blank", {"", {}, {}, {}}, {Typed{"ab c"}}, "ab c", {4, 0}, {}, {}, "RMRMAMRM",
         false},
        {"a character arrives with its last byte", {"ad", {1, 0}, {}, {}}, {Typed{"\xE2\x82\xAC"}},
         "a\xE2\x82\xAC" "d", {2, 0}, {}, {}, "RMRMRM", false},
        {"Enter splits the line and replaces the selection", {"abcdef", {4, 0}, {2, 0}, {4, 0}}, {Typed{"\r"}},
         "ab\r\nef", {0, 1}, {}, {}, "AM", false},
        {"Backspace at a line's start joins it to the one above", {"ab\r\ncd", {0, 1}, {}, {}}, {Typed{"\b"}},
         "abcd", {2, 0}, {}, {}, "AM", false},
        {"Delete at a line's end joins the next", {"ab\r\ncd", {2, 0}, {}, {}}, {Press{VK_DELETE}}, "abcd", {2, 0},
         {}, {}, "AM", false},
        {"Delete and Backspace in an empty text change nothing but still count", {"", {}, {}, {}},
         {Press{VK_DELETE}, Typed{"\b"}}, "", {0, 0}, {}, {}, "AMAM", false},
        {"Shift+Delete cuts the selection", {"abcdef", {4, 0}, {1, 0}, {4, 0}}, {Press{VK_DELETE, true}}, "aef",
         {1, 0}, {}, {}, "CAM", false},
        {"Shift+Delete keeps text that did not reach the clipboard", {"abcdef", {4, 0}, {1, 0}, {4, 0}, false},
         {Press{VK_DELETE, true}}, "abcdef", {4, 0}, {1, 0}, {4, 0}, "C", false},
        {"a caret key without a selection moves only the caret", {"abc\r\nde", {1, 0}, {}, {}},
         {Press{VK_DOWN}, Press{VK_END}}, "abc\r\nde", {2, 1}, {}, {}, "", true},
        {"Shift extends the selection from the caret", {"abc\r\nde", {1, 0}, {}, {}},
         {Press{VK_RIGHT, true}, Press{VK_DOWN, true}}, "abc\r\nde", {2, 1}, {1, 0}, {2, 1}, "", false},
        {"Shift+Left makes a selection backwards", {"abcd", {3, 0}, {}, {}},
         {Press{VK_LEFT, true}, Press{VK_LEFT, true, true}}, "abcd", {0, 0}, {3, 0}, {0, 0}, "", false},
        {"a caret key without Shift drops the selection", {"abcd", {3, 0}, {1, 0}, {3, 0}}, {Press{VK_LEFT}},
         "abcd", {2, 0}, {}, {}, "", false},
        {"Ctrl+Right goes to the next word", {"one two", {1, 0}, {}, {}}, {Press{VK_RIGHT, false, true}},
         "one two", {4, 0}, {}, {}, "", true},
        {"typing replaces the selection", {"abcd\r\nef", {1, 1}, {1, 0}, {1, 1}}, {Typed{"X"}}, "aXf", {2, 0}, {},
         {}, "RM", false},
        {"positions past the text are pulled in first", {"ab", {9, 4}, {7, 3}, {7, 3}}, {Typed{"c"}}, "abc",
         {3, 0}, {2, 0}, {2, 0}, "RM", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextEditor editor = Editor(c.start);
        RecordingSink sink;
        // Must be set before the steps run, as Shift+Delete decides by the copy's result whether
        // the text may go.
        sink.copyWorks = c.start.clipboardWorks;
        const bool caretOnly = RunSteps(editor, sink, c.steps);
        EXPECT_EQ(editor.GetText(), c.text);
        EXPECT_EQ(editor.GetCaretPos(), c.caret);
        EXPECT_EQ(editor.GetSelectionAnchor(), c.anchor);
        EXPECT_EQ(editor.GetSelectionEnd(), c.end);
        EXPECT_EQ(sink.log, c.log);
        EXPECT_EQ(caretOnly, c.caretOnly);
    }
}

TEST(TextEditor, AnEmptiedTextHoldsThePlaceholderWithTheCaretAtTheStart)
{
    TextEditor editor;
    editor.SetText("ab");
    editor.SelectAll();
    RecordingSink sink;
    editor.OnTypedByte('\b', false, sink);
    // Lines shows the stored form, one line with the placeholder character, while GetText answers
    // an empty string for the same state.
    EXPECT_EQ(editor.Lines(), QList<CString>{CString(1, kPlaceholderChar)});
    EXPECT_TRUE(editor.IsEmpty());
    EXPECT_EQ(editor.GetText(), "");
    EXPECT_EQ(editor.GetCaretPos(), CPoint(0, 0));

    // Pasting into the placeholder starts at the beginning, whatever the caret said.
    editor.SetCaretPos(CPoint(1, 0));
    // Column 1 lies behind the placeholder. The placeholder must not survive in the text, and the
    // caret ends behind the y, at column 1 of the second line.
    editor.Paste("x\r\ny", false);
    EXPECT_EQ(editor.GetText(), "x\r\ny");
    EXPECT_EQ(editor.GetCaretPos(), CPoint(1, 1));
}

TEST(TextEditor, SelectionsAndTheirText)
{
    TextEditor editor;
    editor.SetText("one two\r\nthree");
    editor.SelectWordAt(CPoint(1, 0));
    EXPECT_EQ(editor.GetSelectedText(), "one ") << "the word and its blanks";
    EXPECT_EQ(editor.GetCaretPos(), CPoint(4, 0));

    // These indexes count the line break as two: "one two" takes 0 to 6, the break 7 and 8,
    // "three" starts at 9. The range from 2 up to but not including 12 therefore ends after "thr".
    editor.SelectCharRange(12, 2);
    EXPECT_EQ(editor.GetSelectedText(), "e two\r\nthr") << "made backwards, read forwards";
    struct Probe {
        int index;   // line breaks not counted
        bool inside;
    };
    // Without the break, "three" starts at 7, so the same selection covers 2 to 9: index 9 is the
    // r and 10 the first e after it.
    for (const Probe& p : {Probe{1, false}, Probe{2, true}, Probe{7, true}, Probe{9, true}, Probe{10, false}})
        EXPECT_EQ(editor.IndexInSelection(p.index), p.inside) << p.index;

    editor.ReleaseSelection();
    EXPECT_EQ(editor.GetSelectedText(), "");
    EXPECT_FALSE(editor.IndexInSelection(0));
}

// Text dragged within its own box leaves its place first; the drop position, counted in the
// text as it was, moves back by what left before it.
TEST(TextEditor, TextMovedWithinTheBoxLandsWhereItWasDropped)
{
    // The caret column is where the moved text would go in again, in the text that is left after
    // the removal.
    struct Case {
        const char* what;
        CPoint anchor;
        CPoint end;
        CPoint drop;
        CPoint caret;
        const char* text;
    };
    // "abcdef\r\ngh": indexes count the line break as two.
    const Case cases[] = {
        {"dropped after the selection", {1, 0}, {3, 0}, {5, 0}, {3, 0}, "adef\r\ngh"},
        {"dropped on the next line", {1, 0}, {3, 0}, {1, 1}, {1, 1}, "adef\r\ngh"},
        {"dropped inside the selection", {1, 0}, {4, 0}, {2, 0}, {1, 0}, "aef\r\ngh"},
        {"dropped before the selection", {3, 0}, {5, 0}, {1, 0}, {1, 0}, "abcf\r\ngh"},
        {"made backwards, dropped after it", {3, 0}, {1, 0}, {5, 0}, {3, 0}, "adef\r\ngh"},
        {"made backwards, dropped inside it", {4, 0}, {1, 0}, {2, 0}, {1, 0}, "aef\r\ngh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextEditor editor;
        editor.SetText("abcdef\r\ngh");
        editor.SetSelection(c.anchor, c.end);
        // RemoveSelectionForMove takes no position; it reads the drop point from the caret, which
        // must therefore be set before the call.
        editor.SetCaretPos(c.drop);
        editor.RemoveSelectionForMove();
        EXPECT_EQ(editor.GetText(), c.text);
        // A drop at 5 behind the selection 1 to 3 moves back by two to 3. A drop inside the
        // selection falls to the selection's start, and one before it stays. On the next line the
        // column stays 1, because the removed text was on the line above.
        EXPECT_EQ(editor.GetCaretPos(), c.caret);
    }
}

} // namespace
