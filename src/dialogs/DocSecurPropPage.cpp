/*
 * Edits the password and permission part of the document options record. SetOptions unpacks
 * integers and scrambled password buffers from the record's bytes into fields, and GetOptions
 * packs them back into a copy that replaces the record at the end. The window only mirrors the
 * fields: each click on a main check box reads all controls into the fields and shows them again,
 * which also recomputes what is enabled. OnApply checks the entries but does not write the record.
 */
#include "dialogs/DocSecurPropPage.h"

#include "document/DocFileFormat.h"
#include "foundation/ErrorLog.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "platform/UiService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstring>
#include <map>

namespace {

// Reads four bytes, lowest first: 01 02 00 00 gives 2 * 256 + 1 = 513. The cast to uint8_t keeps a
// byte above 127 from spreading its sign into the higher bits. The caller must see to it that at +
// 3 lies inside the array.
std::int32_t IntAt(const QByteArray& bytes, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[at + i]);
    return std::int32_t(v);
}

// The reverse of IntAt: 513 is stored as 01 02 00 00. Shifting the unsigned value gives negative
// numbers their two's complement bytes, so they come back unchanged.
void PutInt(QByteArray& bytes, int at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((std::uint32_t(value) >> (8 * i)) & 0xFF);
}

// The key repeats over longer texts: with a key of 5 bytes, position 7 uses byte 2. The test for
// an empty key also avoids a division by zero.
char KeyByte(const CString& key, int i) { return key.isEmpty() ? char(0) : key[i % key.size()]; }

// Position i here goes with m_switches[i], m_bSwitch[i] and the integer at AT_SWITCH1 + 4 * i.
constexpr int kSwitchIds[4] = {CDocSecurPropPage::IDC_SWITCH1, CDocSecurPropPage::IDC_SWITCH2, CDocSecurPropPage::IDC_SWITCH3,
                               CDocSecurPropPage::IDC_SWITCH4};

class CDocSecurPageWindow final : public CPropertyPage {
public:
    CDocSecurPageWindow(CDocSecurPropPage& page, QWidget* parent) : CPropertyPage(page, CDocSecurPropPage::IDD, parent), m_page(page)
    {
        auto* layout = new QVBoxLayout(this);
        m_master = Check(CDocSecurPropPage::IDC_MASTER, IDS_DOCPROP_MASTER);
        layout->addWidget(m_master);
        auto* grid = new QGridLayout;
        m_on1 = Check(CDocSecurPropPage::IDC_PASSWORD1_ON, IDS_DOCPROP_PASSWORD1_ON);
        m_on2 = Check(CDocSecurPropPage::IDC_PASSWORD2_ON, IDS_DOCPROP_PASSWORD2_ON);
        m_pass1 = Password(CDocSecurPropPage::IDC_PASSWORD1);
        m_confirm1 = Password(CDocSecurPropPage::IDC_PASSWORD1_CONFIRM);
        m_pass2 = Password(CDocSecurPropPage::IDC_PASSWORD2);
        m_confirm2 = Password(CDocSecurPropPage::IDC_PASSWORD2_CONFIRM);
        int row = 0;
        // Each password takes two grid rows, the check box above its edits: rows 0 and 1 for the
        // first, 2 and 3 for the second.
        for (auto [on, pass, confirm, labelId] : {std::tuple{m_on1, m_pass1, m_confirm1, int(CDocSecurPropPage::IDC_PASSWORD1_LABEL)},
                                                  std::tuple{m_on2, m_pass2, m_confirm2, int(CDocSecurPropPage::IDC_PASSWORD2_LABEL)}}) {
            grid->addWidget(on, row++, 0, 1, 4);
            grid->addWidget(Label(labelId, IDS_DOCPROP_PASSWORD), row, 0);
            grid->addWidget(pass, row, 1);
            grid->addWidget(new QLabel(ResString(IDS_DOCPROP_CONFIRM), this), row, 2);
            grid->addWidget(confirm, row++, 3);
        }
        layout->addLayout(grid);
        layout->addWidget(Label(CDocSecurPropPage::IDC_FURTHER_LABEL, IDS_DOCPROP_FURTHER));
        const unsigned switchTexts[4] = {IDS_DOCPROP_SWITCH1, IDS_DOCPROP_SWITCH2, IDS_DOCPROP_SWITCH3, IDS_DOCPROP_SWITCH4};
        for (int i = 0; i < 4; ++i) {
            m_switches[i] = Check(kSwitchIds[i], switchTexts[i]);
            layout->addWidget(m_switches[i]);
            connect(m_switches[i], &QCheckBox::clicked, this, [this] { m_page.OnChange(); });
        }
        auto* choiceRow = new QHBoxLayout;
        choiceRow->addWidget(Label(CDocSecurPropPage::IDC_CHOICE_LABEL, IDS_DOCPROP_CHOICE));
        m_choice = new QComboBox(this);
        m_choice->setObjectName(QString::number(CDocSecurPropPage::IDC_CHOICE));
        m_choice->addItems({ResString(IDS_DOCPROP_CHOICE1), ResString(IDS_DOCPROP_CHOICE2)});
        // The combo box is entered by hand, as no helper makes it; ShowFields enables and disables
        // only what is in this map.
        m_controls[CDocSecurPropPage::IDC_CHOICE] = m_choice;
        choiceRow->addWidget(m_choice, 1);
        layout->addLayout(choiceRow);
        QLabel* note = Label(CDocSecurPropPage::IDC_NOTE, IDS_DOCPROP_NOT_APPLIED);
        note->setWordWrap(true);
        layout->addWidget(note);
        layout->addStretch(1);

        // clicked comes from the user's action and not from setChecked, so ShowFields can set the
        // boxes without calling back into the page.
        connect(m_master, &QCheckBox::clicked, this, [this] { m_page.OnClickMaster(); });
        connect(m_on1, &QCheckBox::clicked, this, [this] { m_page.OnClickPasswordOn(); });
        connect(m_on2, &QCheckBox::clicked, this, [this] { m_page.OnClickPasswordOn(); });
        for (QLineEdit* edit : {m_pass1, m_confirm1, m_pass2, m_confirm2})
            connect(edit, &QLineEdit::textChanged, this, [this] { m_page.OnChange(); });
        // Connected after the items were added, because adding them moves the index from -1 to 0
        // and would mark the page as modified.
        connect(m_choice, &QComboBox::currentIndexChanged, this, [this] { m_page.OnChange(); });
    }

    bool ReadControls() override
    {
        m_page.m_bMaster = m_master->isChecked();
        m_page.m_bPassword1On = m_on1->isChecked();
        m_page.m_bPassword2On = m_on2->isChecked();
        m_page.m_strPassword1 = m_pass1->text().toUtf8();
        m_page.m_strPassword1Confirm = m_confirm1->text().toUtf8();
        m_page.m_strPassword2 = m_pass2->text().toUtf8();
        m_page.m_strPassword2Confirm = m_confirm2->text().toUtf8();
        for (int i = 0; i < 4; ++i)
            m_page.m_bSwitch[i] = m_switches[i]->isChecked();
        m_page.m_nChoice = m_choice->currentIndex();
        return true;
    }

    void ShowFields() override
    {
        // Unlike the boxes' clicked, textChanged and currentIndexChanged also fire for changes
        // made by code, so these five are silenced while they are filled.
        const QSignalBlocker b1(m_pass1), b2(m_confirm1), b3(m_pass2), b4(m_confirm2), b5(m_choice);
        m_master->setChecked(m_page.m_bMaster != 0);
        m_on1->setChecked(m_page.m_bPassword1On != 0);
        m_on2->setChecked(m_page.m_bPassword2On != 0);
        m_pass1->setText(QString::fromUtf8(m_page.m_strPassword1));
        m_confirm1->setText(QString::fromUtf8(m_page.m_strPassword1Confirm));
        m_pass2->setText(QString::fromUtf8(m_page.m_strPassword2));
        m_confirm2->setText(QString::fromUtf8(m_page.m_strPassword2Confirm));
        for (int i = 0; i < 4; ++i)
            m_switches[i]->setChecked(m_page.m_bSwitch[i] != 0);
        // An index outside the list shows no selection.
        m_choice->setCurrentIndex(m_page.m_nChoice >= 0 && m_page.m_nChoice < m_choice->count() ? m_page.m_nChoice : -1);
        // The answers come from the page's fields, not from the widgets, so the fields must be up
        // to date before this runs.
        for (const auto& [id, control] : m_controls)
            control->setEnabled(m_page.IsControlEnabled(id));
    }

private:
    QCheckBox* Check(int id, unsigned text)
    {
        auto* box = new QCheckBox(ResString(text), this);
        box->setObjectName(QString::number(id));
        m_controls[id] = box;
        return box;
    }
    QLabel* Label(int id, unsigned text)
    {
        auto* label = new QLabel(ResString(text), this);
        label->setObjectName(QString::number(id));
        m_controls[id] = label;
        return label;
    }
    QLineEdit* Password(int id)
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(CDocSecurPropPage::kPasswordChars);
        m_controls[id] = edit;
        return edit;
    }

    CDocSecurPropPage& m_page;
    QCheckBox* m_master;
    QCheckBox* m_on1;
    QCheckBox* m_on2;
    QLineEdit* m_pass1;
    QLineEdit* m_confirm1;
    QLineEdit* m_pass2;
    QLineEdit* m_confirm2;
    QCheckBox* m_switches[4] = {};
    QComboBox* m_choice;
    std::map<int, QWidget*> m_controls;
};

} // namespace

CDocSecurPropPage::CDocSecurPropPage() : m_strKey(DocOptionsScramblingKey()) {}

// Layout: length byte, text XORed with the key, the length again, then zeros. "abc" in a buffer of
// 10 puts 3 at 0, the text at 1 to 3, 3 at 4 and zeros after that. A text that does not fit
// returns false with the buffer untouched.
bool CDocSecurPropPage::WriteEncodingBuffer(const CString& key, char* buffer, int length, const CString& text)
{
    DEF_TRY
    const int n = int(text.size());
    // The length byte is signed.
    if (!buffer || length < n + 2 || n > 127)
        return false;
    // Clears the whole buffer, so that nothing of a longer earlier text stays behind a shorter
    // one.
    std::memset(buffer, 0, size_t(length));
    buffer[0] = char(n);
    buffer[n + 1] = char(n);
    for (int i = 0; i < n; ++i)
        buffer[i + 1] = char(text[i] ^ KeyByte(key, i));
    return true;
    DEF_CATCH("CDocSecurPropPage::WriteEncodingBuffer")
    return false;
}

// Undoes WriteEncodingBuffer, as XOR with the same key restores the text. An empty or malformed
// buffer gives an empty string, and the caller cannot tell the two apart.
CString CDocSecurPropPage::GetDecodeString(const CString& key, const char* buffer, int length)
{
    DEF_TRY
    if (!buffer || length < 2)
        return CString();
    const int n = static_cast<signed char>(buffer[0]);
    // The range is tested before the closing length byte is read: with a length of 10, n may be at
    // most 8, which puts that byte at index 9. A first byte of 200 reads as -56 and is refused.
    if (n < 1 || n > length - 2 || static_cast<signed char>(buffer[n + 1]) != n)
        return CString();
    CString text(n, '\0');
    for (int i = 0; i < n; ++i)
        text[i] = char(buffer[i + 1] ^ KeyByte(key, i));
    return text;
    DEF_CATCH("CDocSecurPropPage::GetDecodeString")
    return CString();
}

void CDocSecurPropPage::SetOptions(const DOCOPTIONS& options)
{
    DEF_TRY
    const QByteArray& bytes = options.Bytes();
    m_bMaster = IntAt(bytes, AT_MASTER);
    m_strPassword1 = GetDecodeString(m_strKey, bytes.constData() + AT_PASSWORD1, kBufferSize);
    m_strPassword1Confirm = GetDecodeString(m_strKey, bytes.constData() + AT_PASSWORD1_CONFIRM, kBufferSize);
    m_strPassword2 = GetDecodeString(m_strKey, bytes.constData() + AT_PASSWORD2, kBufferSize);
    m_strPassword2Confirm = GetDecodeString(m_strKey, bytes.constData() + AT_PASSWORD2_CONFIRM, kBufferSize);
    // Without a readable password the stored on flag is ignored, so a loaded page never has a
    // password switched on with no text behind it.
    if (m_strPassword1.isEmpty()) {
        m_strPassword1Confirm.clear();
        m_bPassword1On = 0;
    } else {
        m_bPassword1On = IntAt(bytes, AT_PASSWORD1_ON);
    }
    if (m_strPassword2.isEmpty()) {
        m_strPassword2Confirm.clear();
        m_bPassword2On = 0;
    } else {
        m_bPassword2On = IntAt(bytes, AT_PASSWORD2_ON);
    }
    for (int i = 0; i < 4; ++i)
        m_bSwitch[i] = IntAt(bytes, AT_SWITCH1 + 4 * i);
    // For records whose leading integer is not above kVersionWithoutChoice, m_nChoice keeps the
    // value it had.
    if (IntAt(bytes, 0) > kVersionWithoutChoice)
        m_nChoice = IntAt(bytes, AT_CHOICE);
    UpdateData(false);
    DEF_CATCH("CDocSecurPropPage::SetOptions")
}

bool CDocSecurPropPage::GetOptions(DOCOPTIONS& options)
{
    DEF_TRY
    if (!UpdateData(true))
        return false;
    // Starts from the record's present bytes, so whatever this page does not write passes through
    // unchanged. Confirmations and empty passwords are not checked here; that is done in OnApply.
    QByteArray bytes = options.Bytes();
    const std::pair<int, const CString*> buffers[] = {{AT_PASSWORD1, &m_strPassword1},
                                                      {AT_PASSWORD1_CONFIRM, &m_strPassword1Confirm},
                                                      {AT_PASSWORD2, &m_strPassword2},
                                                      {AT_PASSWORD2_CONFIRM, &m_strPassword2Confirm}};
    // Either every buffer is written or the record stays as it was.
    for (const auto& [at, text] : buffers)
        if (!WriteEncodingBuffer(m_strKey, bytes.data() + at, kBufferSize, *text))
            return false;
    PutInt(bytes, AT_PASSWORD1_ON, m_bPassword1On);
    PutInt(bytes, AT_PASSWORD2_ON, m_bPassword2On);
    PutInt(bytes, AT_MASTER, m_bMaster);
    for (int i = 0; i < 4; ++i)
        PutInt(bytes, AT_SWITCH1 + 4 * i, m_bSwitch[i]);
    PutInt(bytes, AT_CHOICE, m_nChoice);
    return options.SetBytes(bytes);
    DEF_CATCH("CDocSecurPropPage::GetOptions")
    return false;
}

CPropertyPage* CDocSecurPropPage::CreatePage(QWidget* parent)
{
    auto* page = new CDocSecurPageWindow(*this, parent);
    // The loaded fields first: the controls' own start values must not overwrite them.
    UpdateData(false);
    OnUpdateControls();
    return page;
}

void CDocSecurPropPage::OnClickMaster()
{
    SetModified(true);
    OnUpdateControls();
}

void CDocSecurPropPage::OnClickPasswordOn()
{
    SetModified(true);
    OnUpdateControls();
}

// Reading comes first because the click has so far changed only the widget; showing first would
// put the old field value back. The second step then enables the controls according to the new
// fields.
void CDocSecurPropPage::OnUpdateControls()
{
    DEF_TRY
    UpdateData(true);
    UpdateData(false);
    DEF_CATCH("CDocSecurPropPage::OnUpdateControls")
}

bool CDocSecurPropPage::IsControlEnabled(int id) const
{
    switch (id) {
    case IDC_MASTER: return true;
    case IDC_PASSWORD1:
    case IDC_PASSWORD1_CONFIRM:
    case IDC_PASSWORD1_LABEL: return m_bMaster && m_bPassword1On;
    case IDC_PASSWORD2:
    case IDC_PASSWORD2_CONFIRM:
    case IDC_PASSWORD2_LABEL: return m_bMaster && m_bPassword2On;
    // All others follow the master box, including the two password check boxes: with the master on
    // and password 1 off, its check box can be used while its edits and label are disabled.
    default: return m_bMaster != 0;
    }
}

bool CDocSecurPropPage::DataIsCorrect()
{
    DEF_TRY
    UpdateData(true);
    // With the master off nothing is asked or compared, whatever the password fields hold.
    if (!m_bMaster)
        return true;
    struct Password {
        // A pointer, so that answering the question below with yes can switch off the field
        // itself.
        int* on;
        const CString* text;
        const CString* confirm;
        unsigned emptyQuestion;
        unsigned mismatch;
    };
    const Password passwords[] = {
        {&m_bPassword1On, &m_strPassword1, &m_strPassword1Confirm, IDP_DOCPROP_PASSWORD1_EMPTY, IDP_DOCPROP_PASSWORD1_MISMATCH},
        {&m_bPassword2On, &m_strPassword2, &m_strPassword2Confirm, IDP_DOCPROP_PASSWORD2_EMPTY, IDP_DOCPROP_PASSWORD2_MISMATCH},
    };
    for (const Password& p : passwords) {
        if (!*p.on)
            continue;
        // A password switched on but left empty is either switched off with the user's consent, or
        // the check fails and the page stays as it is.
        if (p.text->isEmpty()) {
            const MessageBoxRequest question{ResString(p.emptyQuestion), ResString(IDS_DOCPROP_QUESTION_TITLE),
                                             MB_YESNO | MB_ICONQUESTION, p.emptyQuestion};
            if (Ui().MessageBox(question) != IDYES)
                return false;
            *p.on = 0;
            // Must come before OnClickPasswordOn, which reads the controls first: a box still
            // checked there would switch the password on again.
            UpdateData(false);
            OnClickPasswordOn();
        }
        // The flag is tested again because the question above may just have cleared it.
        if (*p.on && *p.text != *p.confirm) {
            Ui().MessageBox({ResString(p.mismatch), ResString(IDS_DOCPROP_MISMATCH_TITLE), MB_OK | MB_ICONERROR, p.mismatch});
            return false;
        }
    }
    return true;
    DEF_CATCH("CDocSecurPropPage::DataIsCorrect")
    return false;
}

// Measures all four texts, even of passwords that are switched off, because GetOptions writes all
// four. The limit is in bytes and leaves room for the two length bytes, whereas the edits limit
// characters: 20 two-byte letters count as 40.
bool CDocSecurPropPage::PasswordsFit()
{
    for (const CString* text : {&m_strPassword1, &m_strPassword1Confirm, &m_strPassword2, &m_strPassword2Confirm}) {
        if (text->size() > kBufferSize - 2) {
            ErrorBox(IDP_DOCPROP_PASSWORD_TOO_LONG);
            return false;
        }
    }
    return true;
}

// DataIsCorrect has to run first, as it reads the controls and PasswordsFit measures only the
// fields. The modified mark is cleared only when both pass, so a refused page still counts as
// changed.
bool CDocSecurPropPage::OnApply()
{
    DEF_TRY
    if (!DataIsCorrect() || !PasswordsFit())
        return false;
    SetModified(false);
    return true;
    DEF_CATCH("CDocSecurPropPage::OnApply")
    return false;
}
