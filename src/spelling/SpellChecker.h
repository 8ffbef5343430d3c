// The proofing-tools speller: finds an installed engine and its dictionary for a language,
// loads it, checks words and gathers suggestions.
#pragma once

#include "spelling/ProofingEngine.h"

#include "platform/WinTypes.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

using LCID = std::int32_t;

struct SpellLanguage {
    LCID lcid;
    const char* sign;
    const char* name;
    const char* locale; // the system's name for it
};
// The row of the language table with that id, or the closing "Unknown" row.
const SpellLanguage& SelectLidPos(LCID lcid);
// The language id of a locale: the exact row, else the first row of its language; 0 when
// the table has no row for it.
LCID LocaleToLcid(const QLocale& locale);

// The program-wide spelling language: -1 until start-up sets it.
LCID GetSpellLanguage();
void SetSpellLanguage(LCID lcid);

// The machine-wide configuration naming the installed engines: read only, never written by
// the program. Its folder is the system's configuration folder; tests point it elsewhere.
QString ProofingConfigFile();
void SetProofingConfigFolder(const QString& folder);

class CSpellChecker {
public:
    enum : std::uint32_t { DEFAULT_OPTIONS = 0x446D };
    enum { BUFFER_SIZE = 1024, MAX_SUGGESTIONS = 100 };

    CSpellChecker();
    virtual ~CSpellChecker();
    CSpellChecker(const CSpellChecker&) = delete;
    CSpellChecker& operator=(const CSpellChecker&) = delete;

    static QString GetSpellLanguageName(LCID lcid);
    static QString GetSpellLanguageSign(LCID lcid);
    // The language of the index-th installed engine: -1 past the last, -2 for an entry whose
    // name is not a number.
    static LCID EnumSpellLocales(int index);
    static bool IsSpellingAvailable();

    // -1 opens the system's language.
    bool Open(LCID lcid);
    void Close();
    bool IsOpen() const { return m_bOpen; }
    bool OpenUdr(const QString& path);
    // The user's custom dictionary, kept in the user's own settings; a file in the user's
    // data folder when none is kept yet.
    QString GetUserDicPath();

    // The engine's status for the word; 0 when not open.
    int Check(const CString& word);
    // True for a correct word, and also when the speller is not open.
    bool CheckWord(const CString& word);
    int Suggest(const CString& word);
    int SuggestMore();
    const char* GetSuggestedWord(int index) const;
    int GetSuggestedCount() const { return m_nListed; }
    // Every suggestion once, in the engine's order; false when not open or the engine fails.
    bool GetSuggestList(const CString& word, QStringList* list);

    const QString& EnginePath() const { return m_enginePath; }
    const QString& MainDicPath() const { return m_mainDicPath; }
    const QString& UserDicPath() const { return m_userDicPath; }
    LCID Language() const { return m_lcid; }

private:
    void CreateList();
    int RunCheck(std::uint16_t command, const CString& word);
    int RunSuggest(std::uint16_t command, const CString& word);
    void Unload();

    QString m_enginePath;
    QString m_mainDicPath;
    QString m_userDicPath;
    void* m_hEngine = nullptr;
    std::uint32_t m_spellerId = 0;
    bool m_bOpen = false;
    LCID m_lcid = -1;
    std::uint32_t m_options = DEFAULT_OPTIONS;
    SpellMainDic m_mainDic{};
    std::uint32_t m_userDic = 0;
    bool m_bUserDicOpen = false;
    int m_bUserDicReadOnly = 0;
    CString m_word; // the word the input block points at
    SpellInputBlock m_input{};
    SpellReturnBlock m_return{};
    int m_nListed = 0;
    // One byte more than the engine is told of, always NUL, so no suggestion runs off the end.
    std::array<char, BUFFER_SIZE + 1> m_suggestions{};
    std::array<const char*, MAX_SUGGESTIONS> m_list{};
    std::array<std::uint8_t, BUFFER_SIZE> m_ratings{};

    SpellInitFn m_init = nullptr;
    SpellOptionsFn m_setOptions = nullptr;
    SpellOpenMdrFn m_openMdr = nullptr;
    SpellCloseMdrFn m_closeMdr = nullptr;
    SpellOpenUdrFn m_openUdr = nullptr;
    SpellCloseUdrFn m_closeUdr = nullptr;
    SpellCheckFn m_check = nullptr;
    SpellTerminateFn m_terminate = nullptr;
};
