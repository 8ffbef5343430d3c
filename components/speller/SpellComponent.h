// The spelling component's interface as the program calls it, and the component itself: a
// Hunspell speller with its correction dialog, language choice and per-user word list.
#pragma once

#include "platform/ComObjects.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

extern const CLSID CLSID_SpellComponent;
extern const IID IID_ISpellComponent;

// The operations follow the four dispatch slots in this order; texts are UTF-8.
class ISpellComponent : public IComDispatch {
public:
    // The word to put in place of the one checked, after a dialog closed with a choice.
    virtual HRESULT GetReplacement(CString* out) = 0;
    virtual HRESULT PutText(const CString& text) = 0;
    virtual HRESULT ShowDialog() = 0;
    // After CheckText: 0 when the word is refused; after ShowDialog: 0 when cancelled.
    virtual HRESULT GetResult(short* out) = 0;
    virtual HRESULT SelectLanguage() = 0;
    virtual HRESULT Begin(std::int32_t flags) = 0;
    virtual HRESULT CheckText() = 0;
    virtual HRESULT SetClientName() = 0;
    virtual HRESULT End() = 0;
};

namespace speller {

// An installed dictionary: "en_US" with its two files.
struct Dictionary {
    QString name;
    QString affPath;
    QString dicPath;
};

// The folders searched for *.aff/*.dic pairs: the system's hunspell folders and the user's
// own; tests put their own list in place (an empty list finds nothing).
QStringList DictionaryFolders();
void SetDictionaryFolders(const QStringList& folders);
void ResetDictionaryFolders();
// Every pair found, by name, the first folder winning for a name found twice.
QList<Dictionary> FindDictionaries();

// The language kept in the user's settings, or the locale's when none is kept (or the kept one
// is no longer installed), or the first installed; empty when nothing is installed.
QString CurrentLanguage();
void SetCurrentLanguage(const QString& name);
// The user's own words, one per line, added to every dictionary loaded.
QString PersonalWordListPath();

// How a word sent by the program is checked: the part that is refused, with what stands
// before and after it (punctuation, and other tab-separated parts of the word) put back
// around its replacement.
struct WordParts {
    QString before;
    QString core;
    QString after;
};
// Splits a word at tabs and strips each part's leading and trailing characters that are
// neither letters nor digits; `refused` is asked for each remaining core that holds a
// letter, and the first it refuses is answered. No answer: the word is accepted.
bool FindRefusedPart(const QString& word, const std::function<bool(const QString&)>& refused, WordParts* out);

// Registers the component's class; creation fails while no dictionary is installed.
void RegisterSpellComponent();

}
