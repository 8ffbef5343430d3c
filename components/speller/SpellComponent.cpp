/*
 * Checks a text word by word against a Hunspell dictionary and, on a refusal, lets the user say
 * what to put in its place. PutText stores the text, CheckText splits and tests it, and ShowDialog
 * works from what that check left in the members: the refused flag, the split parts and the
 * default replacement. The dictionary comes from a scan of folders for file pairs, is picked by
 * the kept language or the locale, and gets the user's own words on top. Ending a pass or
 * accepting a language drops it, and a later check loads it again.
 */
#include "SpellComponent.h"

#include "HunspellDictionary.h"
#include "SpellComponentDialogs.h"

#include "platform/ProcessState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>
#include <memory>
#include <optional>

const CLSID CLSID_SpellComponent = GUID::FromString("{826A9497-C74F-4C62-918E-4C32444D2C16}");
const IID IID_ISpellComponent = GUID::FromString("{3B51D789-BCD4-4ED7-A16F-1495BD2A5556}");

namespace speller {
namespace {

// Unset stands for the standard folders, which a set but empty list could not be told from without
// the optional.
ProcessGlobal<std::optional<QStringList>> g_folders{std::nullopt};

QString UserConfigFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Halden Corvid/Spelling.conf");
}

// A list that cannot be opened, as before the first word is added, counts as empty.
QStringList ReadPersonalWords()
{
    QFile file(PersonalWordListPath());
    QStringList words;
    if (!file.open(QIODevice::ReadOnly))
        return words;
    // Trimming also takes off the carriage return of CRLF line ends; the empty piece after the
    // last newline is skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

// True means the word is in the file afterwards, even if it was there before. The comparison is
// case-sensitive, so "Paris" and "paris" are two entries.
bool AddPersonalWord(const QString& word)
{
    QStringList words = ReadPersonalWords();
    if (words.contains(word))
        return true;
    words.append(word);
    QDir().mkpath(QFileInfo(PersonalWordListPath()).absolutePath());
    // QSaveFile replaces the list only at commit, so a failed write leaves the old words in place
    // and makes commit answer false.
    QSaveFile file(PersonalWordListPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(words.join(QLatin1Char('\n')).toUtf8() + '\n');
    return file.commit();
}

bool IsBreak(QChar c) { return !c.isLetterOrNumber(); }

// Keeps a core such as "2024" from being put to the dictionary at all.
bool HoldsLetter(const QString& text)
{
    for (QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// The component object: one pass over a text at a time, the dictionary loaded by Begin.
class HunspellComponent final : public ISpellComponent {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_ISpellComponent || iid == IID_IDispatch || iid == IID_IUnknown) {
            *out = static_cast<ISpellComponent*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        // The count is held in a local because the member is gone once the object is deleted.
        const std::uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetReplacement(CString* out) override
    {
        if (!out)
            return E_POINTER;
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
        // Only a CheckText that refused leaves current parts to show. End clears the flag and an
        // accepted SelectLanguage drops the dictionary, so after either the text must be checked
        // again.
        if (!m_refused || !m_dictionary)
            return E_FAIL;
        CorrectionDialog dialog(m_parts.core, m_dictionary->Suggest(m_parts.core), QApplication::activeWindow());
        const int choice = dialog.Run();
        m_result = 1;
        switch (choice) {
        case CorrectionDialog::Change:
            // For "(teh)," the parts are "(", "teh" and "),", so changing to "the" gives "(the),".
            m_replacement = (m_parts.before + dialog.ChangeTo() + m_parts.after).toUtf8();
            break;
        case CorrectionDialog::AddWord:
            // The file comes first: if it cannot be written, the loaded dictionary does not learn
            // the word either.
            if (!AddPersonalWord(m_parts.core))
                return E_FAIL;
            m_dictionary->Add(m_parts.core);
            // Taken from the checked copy, since PutText may have changed m_text in the meantime.
            m_replacement = m_checked;
            break;
        case CorrectionDialog::Ignore:
            m_replacement = m_checked;
            break;
        default:
            m_result = 0;
            m_replacement = m_checked;
            break;
        }
        return S_OK;
    }
    HRESULT GetResult(short* out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_result;
        return S_OK;
    }
    HRESULT SelectLanguage() override
    {
        QStringList names;
        for (const Dictionary& d : FindDictionaries())
            names.append(d.name);
        if (names.isEmpty())
            return E_FAIL;
        LanguageDialog dialog(names, CurrentLanguage(), QApplication::activeWindow());
        if (dialog.Run() == QDialog::Accepted && !dialog.Chosen().isEmpty()) {
            SetCurrentLanguage(dialog.Chosen());
            // The next CheckText finds no dictionary and loads the chosen one.
            m_dictionary.reset();
        }
        return S_OK;
    }
    HRESULT Begin(std::int32_t) override { return Load() ? S_OK : E_FAIL; }
    HRESULT CheckText() override
    {
        if (!m_dictionary && !Load())
            return E_FAIL;
        // The text is copied at the check so that ShowDialog can hand back exactly what was
        // checked. Until a dialog changes it, the replacement is the text itself.
        m_checked = m_text;
        m_replacement = m_text;
        const HunspellDictionary& dictionary = *m_dictionary;
        // The parts are written only on a refusal; after an accepted word they still hold the
        // previous refused one, so m_refused has to be tested before they are used.
        m_refused = FindRefusedPart(QString::fromUtf8(m_text), [&](const QString& core) { return !dictionary.Spell(core); }, &m_parts);
        m_result = m_refused ? 0 : 1;
        return S_OK;
    }
    // The name is passed through PutText beforehand, like a text to check.
    HRESULT SetClientName() override
    {
        m_clientName = QString::fromUtf8(m_text);
        return S_OK;
    }
    // The result and the replacement stay readable after the pass has ended.
    HRESULT End() override
    {
        m_dictionary.reset();
        m_refused = false;
        return S_OK;
    }

private:
    // Only Release deletes.
    ~HunspellComponent() = default;

    // On failure m_dictionary is left as it was. CurrentLanguage picks among installed names, so
    // with an unchanged set of files this fails only when nothing is installed.
    bool Load()
    {
        const QString language = CurrentLanguage();
        for (const Dictionary& d : FindDictionaries())
            if (d.name == language) {
                m_dictionary = std::make_unique<HunspellDictionary>(d.affPath, d.dicPath);
                for (const QString& word : ReadPersonalWords())
                    m_dictionary->Add(word);
                return true;
            }
        return false;
    }

    // The object starts with one reference, which belongs to its creator.
    std::atomic<std::uint32_t> m_refs{1};
    // Words stay the caller's bytes, so a word left as it was comes back byte for byte.
    CString m_text;
    QString m_clientName;
    CString m_checked;
    CString m_replacement;
    WordParts m_parts;
    bool m_refused = false;
    short m_result = 0;
    std::unique_ptr<HunspellDictionary> m_dictionary;
};

}

QStringList DictionaryFolders()
{
    if (g_folders.get())
        return *g_folders.get();
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/hunspell"),
            QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

void SetDictionaryFolders(const QStringList& folders) { g_folders = folders; }
void ResetDictionaryFolders() { g_folders = std::nullopt; }

QList<Dictionary> FindDictionaries()
{
    QList<Dictionary> found;
    QStringList names;
    for (const QString& folder : DictionaryFolders()) {
        const QDir dir(folder);
        const QStringList affs = dir.entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& aff : affs) {
            const QString name = QFileInfo(aff).completeBaseName();
            const QString dic = dir.filePath(name + QStringLiteral(".dic"));
            // A name is taken only once both files are there, so a lone .aff in an earlier folder
            // does not hide a full pair in a later one.
            if (names.contains(name) || !QFileInfo(dic).isReadable())
                continue;
            names.append(name);
            found.append({name, dir.filePath(aff), dic});
        }
    }
    return found;
}

QString CurrentLanguage()
{
    QStringList names;
    for (const Dictionary& d : FindDictionaries())
        names.append(d.name);
    if (names.isEmpty())
        return QString();
    const QString kept = QSettings(UserConfigFile(), QSettings::IniFormat).value(QStringLiteral("Language")).toString();
    if (names.contains(kept))
        return kept;
    const QString locale = QLocale::system().name();
    if (names.contains(locale))
        return locale;
    // With the locale "de_AT" and only "de_DE" and "en_US" installed, "de" leads to "de_DE". The
    // underscore in the prefix keeps "fi" from matching "fil_PH".
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    for (const QString& name : names)
        if (name == language || name.startsWith(language + QLatin1Char('_')))
            return name;
    return names.first();
}

void SetCurrentLanguage(const QString& name)
{
    QSettings settings(UserConfigFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Language"), name);
}

QString PersonalWordListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Halden Corvid/spelling-words.txt");
}

// In "foo<tab>(teh)" with "foo" accepted, the second part gives the core "teh", with "foo<tab>("
// before it and ")" after it. Joining the three always restores the word.
bool FindRefusedPart(const QString& word, const std::function<bool(const QString&)>& refused, WordParts* out)
{
    qsizetype partStart = 0;
    // The start may equal the size after a trailing tab or for an empty word; that part has an
    // empty core and is passed over, and the next start ends the loop.
    while (partStart <= word.size()) {
        qsizetype partEnd = word.indexOf(QLatin1Char('\t'), partStart);
        if (partEnd < 0)
            partEnd = word.size();
        qsizetype first = partStart;
        qsizetype last = partEnd;
        // Only the ends are stripped, so the apostrophe in "don't" and the hyphen in "well-known"
        // stay in the core.
        while (first < last && IsBreak(word[first]))
            ++first;
        while (last > first && IsBreak(word[last - 1]))
            --last;
        const QString core = word.mid(first, last - first);
        if (HoldsLetter(core) && refused(core)) {
            // A caller that wants only the yes or no may pass null.
            if (out)
                *out = {word.left(first), core, word.mid(last)};
            return true;
        }
        partStart = partEnd + 1;
    }
    return false;
}

void RegisterSpellComponent()
{
    CoRegisterClass(CLSID_SpellComponent, []() -> IUnknown* {
        // Looked up at each creation, not at registration, so a dictionary installed later is
        // found without registering again.
        if (FindDictionaries().isEmpty())
            return nullptr;
        return static_cast<ISpellComponent*>(new HunspellComponent);
    });
}

}
