// The spelling command: a pass over the text boxes of a page, word by word, through the
// spelling component; and the component's language choice.
#pragma once

#include "platform/WinTypes.h"

#include <QList>

#include <functional>

class CTranspBaseClass;
class CTranspText;

// The next word from *position (a byte offset): the bytes up to the next CR, LF or blank.
// *start gets the word's first byte; *position the byte after it, or -1 when the word runs
// to the end of the text. The word is empty when only separators were left.
CString EnumWords(const CString& text, int* position, int* start);

// What the pass needs of the view: the page's fields in tab order, one active at a time.
class CSpellingFields {
public:
    virtual ~CSpellingFields() = default;
    // Leaves no object active.
    virtual void DeactivateObject() = 0;
    // Activates the next field; true when the cycle wrapped or there was nothing to cycle.
    virtual bool ProcessTabKey() = 0;
    // The active object when it is a text box, else null.
    virtual CTranspText* GetActiveText() = 0;
};

// The tab order of a page: its record fields when it has any, else all its objects, from the
// list's head; the active object is the view's.
class CFieldCycle final : public CSpellingFields {
public:
    using Objects = std::function<QList<CTranspBaseClass*>()>;
    CFieldCycle(Objects objects, CTranspBaseClass** active);
    void DeactivateObject() override;
    bool ProcessTabKey() override;
    CTranspText* GetActiveText() override;

private:
    void Activate(CTranspBaseClass* object);
    Objects m_objects;
    CTranspBaseClass** m_active;
};

// The whole command: the component made, every word of every text box checked, refused words
// shown in the component's dialog and replaced undoably, the component released on every path.
void RunSpellingCommand(CSpellingFields& fields);
// Shows the component's language choice.
void RunSpellingLanguageCommand();
