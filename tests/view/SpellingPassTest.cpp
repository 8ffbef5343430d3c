#include "view/SpellingPass.h"

#include "support/FakeHost.h"
#include "support/FakeTextMetrics.h"
#include "support/TestEnv.h"

#include "objects/TextStyle.h"
#include "objects/TranspRectangle.h"
#include "objects/TranspText.h"
#include "platform/StringIds.h"
#include "speller/SpellComponent.h"

#include <gtest/gtest.h>

#include <QSet>

#include <deque>
#include <memory>

namespace {

TEST(EnumWords, SplitsAtLineBreaksAndBlanksOnly)
{
    struct Case {
        const char* text;
        QList<QByteArray> words; // every word EnumWords gives until the position is -1
        QList<int> starts;
    } cases[] = {
        {"one two", {"one", "two"}, {0, 4}},
        {"  lead\r\nnext", {"lead", "next"}, {2, 8}},
        {"end. \t tab,x", {"end.", "\t", "tab,x"}, {0, 5, 7}},
        {"trailing \r\n", {"trailing", ""}, {0, 11}},
        {"", {""}, {0}},
        {"Grüße welt", {"Grüße", "welt"}, {0, 8}},
    };
    for (const Case& c : cases) {
        QList<QByteArray> words;
        QList<int> starts;
        int position = 0;
        while (position != -1 && words.size() < 10) {
            int start = -1;
            words.append(EnumWords(c.text, &position, &start));
            starts.append(start);
        }
        EXPECT_EQ(words, c.words) << c.text;
        EXPECT_EQ(starts, c.starts) << c.text;
    }
}

// A spelling component that refuses the words it is told to and answers its dialog from a
// queue; it records what it was asked, and can fail a chosen call.
struct SpellerScript {
    QSet<QByteArray> refused;
    std::deque<std::pair<short, QByteArray>> answers; // dialog result, replacement
    int failDialog = -1;                             // the dialog (0, 1, ...) whose call fails
    CSpellingFields* fields = nullptr;
    // What happened.
    QList<QByteArray> checked;
    QList<QByteArray> shownSelections;
    QList<QByteArray> calls;
    int alive = 0;
};

class ScriptedSpeller final : public ISpellComponent {
public:
    explicit ScriptedSpeller(SpellerScript* script) : m_s(script) { ++m_s->alive; }
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        *out = iid == IID_ISpellComponent ? this : nullptr;
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        if (--m_refs > 0)
            return m_refs;
        --m_s->alive;
        delete this;
        return 0;
    }
    HRESULT GetReplacement(CString* out) override
    {
        *out = m_replacement;
        return S_OK;
    }
    HRESULT PutText(const CString& text) override
    {
        m_text = text;
        return S_OK;
    }
    HRESULT ShowDialog() override
    {
        m_s->calls.append("ShowDialog");
        CTranspText* box = m_s->fields->GetActiveText();
        m_s->shownSelections.append(box ? box->GetSelectedText() : QByteArray("<none>"));
        if (m_dialogs++ == m_s->failDialog)
            return E_FAIL;
        if (m_s->answers.empty())
            return E_UNEXPECTED_DIALOG;
        std::tie(m_result, m_replacement) = m_s->answers.front();
        m_s->answers.pop_front();
        return S_OK;
    }
    HRESULT GetResult(short* out) override
    {
        *out = m_result;
        return S_OK;
    }
    HRESULT SelectLanguage() override { return S_OK; }
    HRESULT Begin(std::int32_t flags) override
    {
        m_s->calls.append("Begin " + QByteArray::number(flags));
        return S_OK;
    }
    HRESULT CheckText() override
    {
        m_s->checked.append(m_text);
        m_result = m_s->refused.contains(m_text) ? 0 : 1;
        return S_OK;
    }
    HRESULT SetClientName() override
    {
        m_s->calls.append("SetClientName " + m_text);
        return S_OK;
    }
    HRESULT End() override
    {
        m_s->calls.append("End");
        return S_OK;
    }

private:
    static constexpr HRESULT E_UNEXPECTED_DIALOG = HRESULT(0x8000FFFFu);
    ~ScriptedSpeller() override = default;
    SpellerScript* m_s;
    std::uint32_t m_refs = 1;
    CString m_text;
    CString m_replacement;
    short m_result = 0;
    int m_dialogs = 0;
};

// A page of objects: a text per text box, "" for an empty box, nullptr for a rectangle.
class SpellingPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        metrics = FakeTextMetrics::Install();
        CoRegisterClass(CLSID_SpellComponent, [this]() -> IUnknown* { return new ScriptedSpeller(&script); });
    }
    void TearDown() override { CoUnregisterClass(CLSID_SpellComponent); }

    void Page(const QList<const char*>& texts)
    {
        for (const char* text : texts) {
            if (text) {
                TEXTSTYLE style = DefaultTextStyle();
                auto box = std::make_unique<CTranspText>(&host, 100000, 200000, &style, *text ? text : nullptr, 0, true);
                box->AddUndo(); // the state undo goes back to, as a box placed on the page has
                objects.push_back(std::move(box));
            } else {
                const CRect rect(0, 0, 1000, 1000);
                objects.push_back(std::make_unique<CTranspRectangle>(&host, &rect, 0, 1, 0));
            }
        }
    }
    CTranspText* Text(int index) { return dynamic_cast<CTranspText*>(objects[index].get()); }
    QList<QByteArray> Texts()
    {
        QList<QByteArray> texts;
        for (auto& object : objects)
            if (auto* box = dynamic_cast<CTranspText*>(object.get()))
                texts.append(box->GetText());
        return texts;
    }
    QList<unsigned> Boxes()
    {
        QList<unsigned> ids;
        for (const MessageBoxRequest& box : testenv::Ui().Boxes())
            ids.append(box.helpId);
        return ids;
    }
    void Run()
    {
        CFieldCycle cycle(
            [this] {
                QList<CTranspBaseClass*> list;
                for (auto& object : objects)
                    list.append(object.get());
                return list;
            },
            &active);
        script.fields = &cycle;
        RunSpellingCommand(cycle);
        script.fields = nullptr;
    }
    int ActiveIndex() const
    {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i].get() == active)
                return int(i);
        return -1;
    }

    std::shared_ptr<FakeTextMetrics> metrics;
    FakeHost host;
    std::vector<std::unique_ptr<CTranspBaseClass>> objects;
    CTranspBaseClass* active = nullptr;
    SpellerScript script;
};

struct PassCase {
    const char* name;
    QList<const char*> page;
    QSet<QByteArray> refused;
    std::deque<std::pair<short, QByteArray>> answers;
    QList<QByteArray> checked;
    QList<QByteArray> shown;
    QList<QByteArray> texts;
    QList<unsigned> boxes;
    int activeAfter;
};

const PassCase kPassCases[] = {
    {"AcceptedWordsUntouched", {"hello world"}, {}, {}, {"hello", "world"}, {}, {"hello world"}, {IDP_SPELL_COMPLETE}, 0},
    {"ReplacementEqualToTheWord", {"helo world"}, {"helo"}, {{1, "helo"}}, {"helo", "world"}, {"helo"}, {"helo world"},
     {IDP_SPELL_COMPLETE}, 0},
    {"LongerReplacementShiftsTheRest", {"helo wrld end"}, {"helo", "wrld"}, {{1, "hello"}, {1, "world"}},
     {"helo", "wrld", "end"}, {"helo", "wrld"}, {"hello world end"}, {IDP_SPELL_COMPLETE}, 0},
    {"ShorterReplacementShiftsTheRest", {"helllo wrld"}, {"helllo", "wrld"}, {{1, "hi"}, {1, "w"}},
     {"helllo", "wrld"}, {"helllo", "wrld"}, {"hi w"}, {IDP_SPELL_COMPLETE}, 0},
    {"MultibyteWordSelectedByCharacter", {"Grüße wrold"}, {"wrold"}, {{1, "world"}}, {"Grüße", "wrold"}, {"wrold"},
     {"Grüße world"}, {IDP_SPELL_COMPLETE}, 0},
    {"SecondLineSelected", {"ok\r\nwrold"}, {"wrold"}, {{1, "world"}}, {"ok", "wrold"}, {"wrold"}, {"ok\r\nworld"},
     {IDP_SPELL_COMPLETE}, 0},
    {"PunctuationStaysInTheWord", {"one, two.", nullptr, "", "three"}, {}, {}, {"one,", "two.", "three"}, {},
     {"one, two.", "", "three"}, {IDP_SPELL_COMPLETE}, 0},
    {"CancelEndsWithoutMessage", {"helo", "wrold", "x"}, {"helo"}, {{0, ""}}, {"helo"}, {"helo"},
     {"helo", "wrold", "x"}, {}, 1},
    {"PageWithoutTextBoxes", {nullptr, nullptr}, {}, {}, {}, {}, {}, {IDP_SPELL_COMPLETE}, 0},
    {"EmptyPage", {}, {}, {}, {}, {}, {}, {IDP_SPELL_COMPLETE}, -1},
    {"TrailingSeparatorsGiveNoWord", {"helo  ", "word "}, {"helo"}, {{1, "hello"}}, {"helo", "word"}, {"helo"},
     {"hello  ", "word "}, {IDP_SPELL_COMPLETE}, 0},
    {"LastWordReplacedChecksNothingMore", {"a helo"}, {"helo"}, {{1, "hello"}}, {"a", "helo"}, {"helo"},
     {"a hello"}, {IDP_SPELL_COMPLETE}, 0},
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class SpellingPassCases : public SpellingPass, public ::testing::WithParamInterface<PassCase> {};

TEST_P(SpellingPassCases, OverThePage)
{
    const PassCase& c = GetParam();
    Page(c.page);
    script.refused = c.refused;
    script.answers = c.answers;
    Run();
    EXPECT_EQ(script.checked, c.checked);
    EXPECT_EQ(script.shownSelections, c.shown);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(ActiveIndex(), c.activeAfter);
    EXPECT_TRUE(script.answers.empty()) << "every scripted dialog was shown";
    for (auto& object : objects) {
        if (auto* box = dynamic_cast<CTranspText*>(object.get())) {
            EXPECT_FALSE(box->IsSelection()) << "no selection is left behind";
        }
    }
    EXPECT_EQ(script.alive, 0) << "the component is released";
    EXPECT_EQ(CoInitializeCount(), 0);
    if (script.calls.isEmpty())
        return;
    EXPECT_EQ(script.calls.first(), "Begin 0");
    EXPECT_EQ(script.calls[1], "SetClientName Quorvane");
    EXPECT_EQ(script.calls.last(), "End");
}

INSTANTIATE_TEST_SUITE_P(Table, SpellingPassCases, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase>& p) { return std::string(p.param.name); });

TEST_F(SpellingPass, AComponentFailureReleasesEverythingAndKeepsEarlierReplacements)
{
    Page({"helo wrold", "more"});
    script.refused = {"helo", "wrold"};
    script.answers = {{1, "hello"}};
    script.failDialog = 1;
    Run();
    EXPECT_EQ(Texts(), (QList<QByteArray>{"hello wrold", "more"}));
    EXPECT_EQ(Boxes(), QList<unsigned>{IDP_SPELL_FAILED});
    EXPECT_EQ(script.calls.last(), "End");
    EXPECT_EQ(script.alive, 0);
    EXPECT_EQ(CoInitializeCount(), 0);
    ASSERT_TRUE(Text(0)->IsUndo());
    Text(0)->Undo();
    EXPECT_EQ(Text(0)->GetText(), "helo wrold") << "the replacement is undoable";
}

TEST_F(SpellingPass, NoComponentSaysSo)
{
    CoUnregisterClass(CLSID_SpellComponent);
    Page({"helo"});
    Run();
    EXPECT_EQ(Boxes(), QList<unsigned>{IDP_SPELL_NO_COMPONENT});
    EXPECT_EQ(CoInitializeCount(), 0);
    EXPECT_EQ(ActiveIndex(), -1) << "nothing was touched";
}

}
