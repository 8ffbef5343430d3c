#include "spelling/SpellChecker.h"

#include "foundation/ErrorLog.h"
#include "foundation/MyProcs.h"
#include "platform/ProcessState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <dlfcn.h>

#include <cstring>

namespace {

const SpellLanguage kLanguages[] = {
    {1033, "AM", "English (USA)", "en_US"},
    {3081, "EA", "English (Australia)", "en_AU"},
    {2057, "BR", "English (Great Britain)", "en_GB"},
    {1027, "CT", "Catalan", "ca_ES"},
    {1030, "DA", "Danish", "da_DK"},
    {1043, "NL", "Dutch", "nl_NL"},
    {1035, "FI", "Finish", "fi_FI"},
    {1036, "FR", "French", "fr_FR"},
    {3084, "FC", "French (Canada)", "fr_CA"},
    {1031, "GE", "German", "de_DE"},
    {1040, "IT", "Italian", "it_IT"},
    {1044, "NO", "Norwegian (Bokmal)", "nb_NO"},
    {2068, "NN", "Norwegian (Nynorsk)", "nn_NO"},
    {1046, "PB", "Portuguese (Brazil)", "pt_BR"},
    {2070, "PT", "Portuguese", "pt_PT"},
    {1034, "SP", "Spanish", "es_ES"},
    {1053, "SW", "Swedish", "sv_SE"},
    {1049, "RU", "Russian", "ru_RU"},
    {1058, "UA", "Ukrainian", "uk_UA"},
    {1029, "CZ", "Czech", "cs_CZ"},
    {1038, "HU", "Hungarian", "hu_HU"},
    {1045, "PL", "Polish", "pl_PL"},
    {0, "??", "Unknown", ""},
};

ProcessGlobal<LCID> g_spellLanguage{-1};
ProcessGlobal<QString> g_configFolder{QStringLiteral("/etc/xdg")};

const QString kSpellingGroup = QStringLiteral("Spelling");

// The user's own proofing settings; the machine-wide file is never written.
QString UserProofingFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Halden Corvid/Proofing Tools.conf");
}

QString ReadString(const QSettings& settings, const QString& key, const QString& defaultValue)
{
    const QVariant value = settings.value(key);
    return value.isValid() ? value.toString() : defaultValue;
}

// Every suggestion engine keeps answering "more" in theory; this many rounds is plenty.
constexpr int kMaxSuggestRounds = 64;

}

const SpellLanguage& SelectLidPos(LCID lcid)
{
    for (const SpellLanguage& row : kLanguages)
        if (row.lcid == lcid || row.lcid == 0)
            return row;
    return kLanguages[std::size(kLanguages) - 1];
}

LCID LocaleToLcid(const QLocale& locale)
{
    const QString name = locale.name();
    for (const SpellLanguage& row : kLanguages)
        if (row.lcid != 0 && name == QLatin1String(row.locale))
            return row.lcid;
    for (const SpellLanguage& row : kLanguages)
        if (row.lcid != 0 && QLocale(QLatin1String(row.locale)).language() == locale.language())
            return row.lcid;
    return 0;
}

LCID GetSpellLanguage() { return g_spellLanguage; }
void SetSpellLanguage(LCID lcid) { g_spellLanguage = lcid; }

QString ProofingConfigFile() { return g_configFolder.get() + QStringLiteral("/Halden Corvid/Proofing Tools.conf"); }
void SetProofingConfigFolder(const QString& folder) { g_configFolder = folder; }

CSpellChecker::CSpellChecker() = default;

CSpellChecker::~CSpellChecker() { Close(); }

QString CSpellChecker::GetSpellLanguageName(LCID lcid) { return QString::fromLatin1(SelectLidPos(lcid).name); }
QString CSpellChecker::GetSpellLanguageSign(LCID lcid) { return QString::fromLatin1(SelectLidPos(lcid).sign); }

LCID CSpellChecker::EnumSpellLocales(int index)
{
    DEF_TRY
    if (!QFileInfo(ProofingConfigFile()).isReadable())
        return -1;
    QSettings settings(ProofingConfigFile(), QSettings::IniFormat);
    settings.beginGroup(kSpellingGroup);
    const QStringList languages = settings.childGroups();
    if (index < 0 || index >= languages.size())
        return -1;
    int lcid = 0;
    if (!StringToInt(languages[index].toUtf8(), &lcid))
        return -2;
    return lcid;
    DEF_CATCH("CSpellChecker::EnumSpellLocales")
    return -2;
}

bool CSpellChecker::IsSpellingAvailable()
{
    for (int index = 0;; ++index) {
        const LCID lcid = EnumSpellLocales(index);
        if (lcid == -1)
            return false;
        if (lcid != -2)
            return true;
    }
}

QString CSpellChecker::GetUserDicPath()
{
    DEF_TRY
    QSettings settings(UserProofingFile(), QSettings::IniFormat);
    const QString key = QStringLiteral("Custom Dictionaries/1");
    QString path = ReadString(settings, key, QString());
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Halden Corvid/Proofing/custom.dic");
        settings.setValue(key, path);
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    return path;
    DEF_CATCH("CSpellChecker::GetUserDicPath")
    return QString();
}

bool CSpellChecker::Open(LCID lcid)
{
    DEF_TRY
    if (lcid == -1)
        lcid = LocaleToLcid(QLocale::system());
    m_lcid = lcid;
    if (!QFileInfo(ProofingConfigFile()).isReadable())
        return false;
    QSettings config(ProofingConfigFile(), QSettings::IniFormat);
    const QString normal = kSpellingGroup + QStringLiteral("/%1/Normal/").arg(lcid);
    if (!config.childGroups().contains(kSpellingGroup) || !config.contains(normal + QStringLiteral("Engine")))
        return false;
    const QString engine = ReadString(config, normal + QStringLiteral("Engine"), QString());
    const QString dictionary = ReadString(config, normal + QStringLiteral("Dictionary"), QString());
    m_mainDicPath = dictionary;
    const QString userDic = GetUserDicPath();

    if (m_bOpen)
        Close();
    m_enginePath = engine;
    m_userDicPath = userDic;
    // A library runs with the user's rights: only an absolute path from the machine's own
    // configuration is loaded, never one searched for or given relative to a folder.
    if (!QDir::isAbsolutePath(engine))
        return false;
    m_hEngine = dlopen(QFile::encodeName(engine).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hEngine)
        return false;
    auto entry = [this](const char* name) { return dlsym(m_hEngine, name); };
    void* version = entry("SpellVer");
    void* verifyMdr = entry("SpellVerifyMdr");
    void* addChange = entry("SpellAddChangeUdr");
    m_init = reinterpret_cast<SpellInitFn>(entry("SpellInit"));
    m_openMdr = reinterpret_cast<SpellOpenMdrFn>(entry("SpellOpenMdr"));
    m_closeMdr = reinterpret_cast<SpellCloseMdrFn>(entry("SpellCloseMdr"));
    m_openUdr = reinterpret_cast<SpellOpenUdrFn>(entry("SpellOpenUdr"));
    m_closeUdr = reinterpret_cast<SpellCloseUdrFn>(entry("SpellCloseUdr"));
    m_setOptions = reinterpret_cast<SpellOptionsFn>(entry("SpellOptions"));
    m_check = reinterpret_cast<SpellCheckFn>(entry("SpellCheck"));
    m_terminate = reinterpret_cast<SpellTerminateFn>(entry("SpellTerminate"));
    if (!version || !verifyMdr || !addChange || !m_init || !m_openMdr || !m_closeMdr || !m_openUdr || !m_closeUdr
        || !m_setOptions || !m_check || !m_terminate) {
        Unload();
        return false;
    }

    m_nListed = 0;
    m_bUserDicOpen = false;
    const std::uint8_t zeros[11] = {};
    m_options = DEFAULT_OPTIONS;
    const bool initialised = m_init(&m_spellerId, zeros) == 0;
    bool ready = initialised && m_setOptions(m_spellerId, m_options) == 0;
    const QByteArray mainDic = QFile::encodeName(m_mainDicPath);
    ready = ready && m_openMdr(m_spellerId, mainDic.constData(), nullptr, 0, 1, std::uint16_t(m_lcid), &m_mainDic) == 0;
    if (!ready) {
        // An engine that was initialised is told to let go before its library goes.
        if (initialised)
            m_terminate(m_spellerId, 1);
        Unload();
        return false;
    }
    m_input = {};
    m_input.mainDicCount = 1;
    m_input.mainDic = &m_mainDic;
    if (!m_userDicPath.isEmpty())
        OpenUdr(m_userDicPath);
    m_return = {};
    m_return.suggestionSize = BUFFER_SIZE;
    m_return.suggestions = m_suggestions.data();
    m_return.ratings = m_ratings.data();
    m_return.ratingSize = BUFFER_SIZE;
    m_bOpen = true;
    return true;
    DEF_CATCH("CSpellChecker::Open")
    return false;
}

bool CSpellChecker::OpenUdr(const QString& path)
{
    DEF_TRY
    const QByteArray file = QFile::encodeName(path);
    if (m_openUdr && m_openUdr(m_spellerId, file.constData(), 1, SPELL_UDR_TYPE, &m_userDic, &m_bUserDicReadOnly) == 0) {
        m_input.userDicCount = 1;
        m_input.userDic = &m_userDic;
        m_bUserDicOpen = true;
    } else {
        m_input.userDicCount = 0;
        m_input.userDic = nullptr;
        m_bUserDicOpen = false;
    }
    return m_bUserDicOpen;
    DEF_CATCH("CSpellChecker::OpenUdr")
    return false;
}

void CSpellChecker::Close()
{
    DEF_TRY
    if (!m_bOpen)
        return;
    if (m_bUserDicOpen)
        m_closeUdr(m_spellerId, m_userDic, 1);
    m_bUserDicOpen = false;
    m_closeMdr(m_spellerId, &m_mainDic);
    m_terminate(m_spellerId, 1);
    Unload();
    m_bOpen = false;
    DEF_CATCH("CSpellChecker::Close")
}

void CSpellChecker::Unload()
{
    if (m_hEngine)
        dlclose(m_hEngine);
    m_hEngine = nullptr;
    m_init = nullptr;
    m_setOptions = nullptr;
    m_openMdr = nullptr;
    m_closeMdr = nullptr;
    m_openUdr = nullptr;
    m_closeUdr = nullptr;
    m_check = nullptr;
    m_terminate = nullptr;
}

int CSpellChecker::RunCheck(std::uint16_t command, const CString& word)
{
    m_word = word;
    m_input.state = 0;
    m_input.word = m_word.constData();
    m_input.wordLength = std::uint16_t(std::min<qsizetype>(m_word.size(), 0xFFFF));
    // Nothing of an earlier answer may pass for this one.
    m_suggestions.fill('\0');
    m_return.count = 0;
    const int result = m_check(m_spellerId, command, &m_input, &m_return);
    m_suggestions[BUFFER_SIZE] = '\0';
    return result;
}

int CSpellChecker::Check(const CString& word)
{
    DEF_TRY
    if (!m_bOpen)
        return 0;
    RunCheck(SPELL_VERIFY, word);
    return m_return.status;
    DEF_CATCH("CSpellChecker::Check")
    return 0;
}

bool CSpellChecker::CheckWord(const CString& word)
{
    DEF_TRY
    if (!m_bOpen)
        return true;
    return Check(word) == SPELL_STATUS_CORRECT;
    DEF_CATCH("CSpellChecker::CheckWord")
    return false;
}

int CSpellChecker::Suggest(const CString& word) { return RunSuggest(SPELL_SUGGEST, word); }

int CSpellChecker::SuggestMore() { return RunSuggest(SPELL_SUGGEST_MORE, m_word); }

int CSpellChecker::RunSuggest(std::uint16_t command, const CString& word)
{
    DEF_TRY
    m_nListed = 0;
    if (!m_bOpen)
        return 0;
    const int result = RunCheck(command, word);
    CreateList();
    return result;
    DEF_CATCH(command == SPELL_SUGGEST ? "CSpellChecker::Suggest" : "CSpellChecker::SuggestMore")
    return 0;
}

void CSpellChecker::CreateList()
{
    const int wanted = std::min<int>(m_return.count, MAX_SUGGESTIONS);
    int taken = 0;
    int at = 0;
    while (at < BUFFER_SIZE && taken < wanted) {
        if (m_suggestions[at] != '\0')
            m_list[taken++] = &m_suggestions[at];
        while (at < BUFFER_SIZE - 1 && m_suggestions[at] != '\0')
            ++at;
        ++at;
    }
    m_nListed = taken;
}

const char* CSpellChecker::GetSuggestedWord(int index) const
{
    return index >= 0 && index < m_nListed ? m_list[index] : nullptr;
}

bool CSpellChecker::GetSuggestList(const CString& word, QStringList* list)
{
    DEF_TRY
    list->clear();
    if (!m_bOpen)
        return false;
    int result = Suggest(word);
    for (int round = 0; result == 0 && m_return.status != SPELL_STATUS_NO_MORE; ++round) {
        bool added = false;
        for (int at = 0; at < BUFFER_SIZE && m_suggestions[at] != '\0';) {
            const QString suggestion = QString::fromUtf8(&m_suggestions[at]);
            if (!list->contains(suggestion)) {
                list->append(suggestion);
                added = true;
            }
            at += int(std::strlen(&m_suggestions[at])) + 1;
        }
        // An engine that keeps answering without anything new would never say "no more".
        if (!added || round + 1 >= kMaxSuggestRounds)
            break;
        result = SuggestMore();
    }
    return result == 0;
    DEF_CATCH("CSpellChecker::GetSuggestList")
    return false;
}
