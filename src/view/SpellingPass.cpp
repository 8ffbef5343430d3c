#include "view/SpellingPass.h"

#include "foundation/ErrorLog.h"
#include "objects/TranspText.h"
#include "platform/StringIds.h"
#include "platform/Utf8.h"
#include "speller/SpellComponent.h"

namespace {

const char kClientName[] = "Quorvane";

bool IsSeparator(char c) { return c == '\r' || c == '\n' || c == ' '; }

// A byte offset as the text box counts: one per character, a byte that starts no character
// counting as one.
int CharIndex(const CString& text, int byteOffset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.constData());
    const qsizetype end = std::min<qsizetype>(byteOffset, text.size());
    int count = 0;
    for (qsizetype at = 0; at < end; ++count)
        at += std::max(1, DecodeUtf8Sequence(p + at, end - at));
    return count;
}

short Result(ISpellComponent& speller)
{
    short result = 0;
    ComCheck(speller.GetResult(&result));
    return result;
}

// Checks one box; true when the user cancelled in the component's dialog.
bool SpellTextBox(ISpellComponent& speller, CTranspText& box)
{
    CString text = box.GetText();
    int position = 0;
    while (position != -1) {
        int start = 0;
        const CString word = EnumWords(text, &position, &start);
        // Separators at the end leave an empty word; the component has nothing to say about
        // it, and its dialog would open on an empty selection.
        if (word.isEmpty())
            continue;
        ComCheck(speller.PutText(word));
        ComCheck(speller.CheckText());
        if (Result(speller) != 0)
            continue;
        const int end = start + int(word.size());
        box.FindAndSelect(word.constData(), CharIndex(text, start), CharIndex(text, end));
        box.Repaint();
        ComCheck(speller.ShowDialog());
        if (Result(speller) == 0) {
            box.UnselectText();
            box.Repaint();
            return true;
        }
        CString replacement;
        ComCheck(speller.GetReplacement(&replacement));
        if (replacement != word) {
            text = text.left(start) + replacement + text.mid(end);
            position = start + int(replacement.size());
            box.SetText(text.constData(), true);
        }
        box.UnselectText();
        box.Repaint();
    }
    return false;
}

// The component, or null after telling the user why there is none.
bool CreateSpeller(ComPtr<ISpellComponent>* speller)
{
    if (FAILED(CoCreateInstance(CLSID_SpellComponent, nullptr, CLSCTX_INPROC_SERVER, IID_ISpellComponent,
                                speller->Receive()))) {
        ErrorBox(IDP_SPELL_NO_COMPONENT);
        return false;
    }
    return true;
}

}

CString EnumWords(const CString& text, int* position, int* start)
{
    DEF_TRY
    const int size = int(text.size());
    int at = std::clamp(*position, 0, size);
    while (at < size && IsSeparator(text[at]))
        ++at;
    *start = at;
    int end = at;
    while (end < size && !IsSeparator(text[end]))
        ++end;
    *position = end >= size ? -1 : end;
    return text.mid(at, end - at);
    DEF_CATCH("EnumWords")
    return CString();
}

CFieldCycle::CFieldCycle(Objects objects, CTranspBaseClass** active) : m_objects(std::move(objects)), m_active(active) {}

void CFieldCycle::Activate(CTranspBaseClass* object)
{
    *m_active = object;
    object->SetFocused(true);
}

void CFieldCycle::DeactivateObject()
{
    if (*m_active)
        (*m_active)->SetFocused(false);
    *m_active = nullptr;
}

bool CFieldCycle::ProcessTabKey()
{
    DEF_TRY
    const QList<CTranspBaseClass*> list = m_objects();
    if (list.size() == 1) {
        if (*m_active != list.first()) {
            DeactivateObject();
            Activate(list.first());
        }
        return true;
    }
    const qsizetype at = *m_active ? list.indexOf(*m_active) : -1;
    if (*m_active && at < 0)
        DeactivateObject();
    if (list.size() < 2)
        return true;
    if (at < 0) {
        Activate(list.first());
        return false;
    }
    const bool wrapped = at + 1 >= list.size();
    CTranspBaseClass* next = list[wrapped ? 0 : at + 1];
    if (next != *m_active) {
        DeactivateObject();
        Activate(next);
    }
    return wrapped;
    DEF_CATCH("CKestraneView::ProcessTabKey")
    return false;
}

CTranspText* CFieldCycle::GetActiveText() { return dynamic_cast<CTranspText*>(*m_active); }

// The component, created inside the caller's COM scope; false when either failed, said so.
static bool OpenSpeller(const ComScope& com, ComPtr<ISpellComponent>* speller)
{
    if (FAILED(com.Result())) {
        ErrorBox(QStringLiteral("CoInitialize Failed: "));
        return false;
    }
    return CreateSpeller(speller);
}

void RunSpellingCommand(CSpellingFields& fields)
{
    DEF_TRY
    // Released before the scope ends, so COM is uninitialised last on every path.
    const ComScope com;
    ComPtr<ISpellComponent> speller;
    if (!OpenSpeller(com, &speller))
        return;
    bool cancelled = false;
    try {
        ComCheck(speller->Begin(0));
        ComCheck(speller->PutText(kClientName));
        ComCheck(speller->SetClientName());
        fields.DeactivateObject();
        fields.ProcessTabKey();
        for (;;) {
            CTranspText* box = fields.GetActiveText();
            if (box && !box->IsEmpty())
                cancelled = SpellTextBox(*speller.Get(), *box);
            if (fields.ProcessTabKey() || cancelled)
                break;
        }
        ComCheck(speller->End());
    } catch (const CComException&) {
        // The pass stopped half-way: the words replaced so far stay, and the user is told.
        ReportException(__FILE__, __LINE__, "CKestraneView::OnToolbarSpelling");
        speller->End();
        ErrorBox(IDP_SPELL_FAILED);
        return;
    }
    if (!cancelled)
        InformationBox(IDP_SPELL_COMPLETE);
    DEF_CATCH("CKestraneView::OnToolbarSpelling")
}

void RunSpellingLanguageCommand()
{
    DEF_TRY
    const ComScope com;
    ComPtr<ISpellComponent> speller;
    if (!OpenSpeller(com, &speller))
        return;
    ComCheck(speller->SelectLanguage());
    DEF_CATCH("CMainFrame::OnSpellingSelectLanguage")
}
