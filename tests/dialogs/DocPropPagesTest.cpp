// The document-properties pages: the information strings with their byte limit, the
// security page's scrambled buffers, its record places and version gate, its checks before
// OK, and the sheet's modified mark and Apply.
#include "dialogs/DocGenPropPage.h"
#include "dialogs/DocSecurPropPage.h"

#include "document/DocFileFormat.h"
#include "platform/LanguageResources.h"
#include "platform/StringIds.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cstring>

namespace {

// The key has 20 bytes and a password may have 30, so the longest one uses the key from its start
// again: byte 20 is combined with key byte 0.
const CString kKey = "K3y-of-twenty-chars!";

using Buffer = std::array<char, CDocSecurPropPage::kBufferSize>;

std::int32_t IntAt(const DOCOPTIONS& options, int at)
{
    // The value is copied out byte by byte because the place in the record need not be aligned for
    // an int. It is read in the machine's own byte order, as PutInt writes it.
    std::int32_t v = 0;
    std::memcpy(&v, options.Bytes().constData() + at, 4);
    return v;
}

void PutInt(DOCOPTIONS& options, int at, std::int32_t v)
{
    // The change is made on a copy of the bytes and handed back whole through SetBytes, which can
    // refuse it. The ASSERT leaves only this helper, not the calling test.
    QByteArray bytes = options.Bytes();
    std::memcpy(bytes.data() + at, &v, 4);
    ASSERT_TRUE(options.SetBytes(bytes));
}

TEST(DocSecurPropPage, ScramblingKeepsLengthsAtBothEnds)
{
    struct Case {
        const char* name;
        CString key;
        CString text;
        bool written;
    };
    // The limit counts bytes, not characters. Thirty bytes and the two length bytes make 32, while
    // twenty characters of two UTF-8 bytes each make 40 and are refused.
    const Case cases[] = {
        {"twenty characters", kKey, "abcdefghijklmnopqrst", true},
        {"empty", kKey, "", true},
        {"one", kKey, "x", true},
        {"thirty bytes", kKey, CString(30, 'p'), true},
        {"thirty-one bytes", kKey, CString(31, 'p'), false},
        {"twenty two-byte characters", kKey, QString(20, QChar(0xE4)).toUtf8(), false},
        {"no key", CString(), "plain", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buffer;
        // The fill is neither zero nor a length used here, so bytes left alone can be told from
        // bytes written. A refused text must leave every one of them, and an accepted one must
        // clear the rest of the buffer.
        buffer.fill('\x55');
        EXPECT_EQ(CDocSecurPropPage::WriteEncodingBuffer(c.key, buffer.data(), int(buffer.size()), c.text), c.written);
        if (!c.written) {
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char b) { return b == '\x55'; })) << "nothing written";
            continue;
        }
        const int n = int(c.text.size());
        // The layout is the length n, then n scrambled bytes, then n once more, then zeros. For
        // "x" that is 1, one scrambled byte, 1, and zeros to the end.
        EXPECT_EQ(buffer[0], char(n));
        EXPECT_EQ(buffer[size_t(n) + 1], char(n));
        EXPECT_TRUE(std::all_of(buffer.begin() + n + 2, buffer.end(), [](char b) { return b == 0; }))
            << "no part of an older password stays";
        for (int i = 0; i < n; ++i) {
            // An empty key counts as zero bytes, so "plain" is stored as it stands. The test for
            // it also keeps the remainder from dividing by a key length of 0.
            const char key = c.key.isEmpty() ? char(0) : c.key[i % c.key.size()];
            EXPECT_EQ(buffer[size_t(i) + 1], char(c.text[i] ^ key)) << "byte " << i;
        }
        // Reading back has to give the original text, including the empty one, for which both
        // length bytes are 0.
        EXPECT_EQ(CDocSecurPropPage::GetDecodeString(c.key, buffer.data(), int(buffer.size())), c.text);
    }
    Buffer twenty{};
    // The length stands at 0, the text at 1 to 20 and the second length at 21, so 22 is the first
    // byte of the zeroed rest.
    ASSERT_TRUE(CDocSecurPropPage::WriteEncodingBuffer(kKey, twenty.data(), 32, "abcdefghijklmnopqrst"));
    EXPECT_EQ(twenty[21], 20) << "a 20-character password takes 22 bytes";
    EXPECT_EQ(twenty[22], 0);
    Buffer tight{};
    // Two characters need 4 bytes, so a size of 3 is refused and 4 is just enough.
    EXPECT_FALSE(CDocSecurPropPage::WriteEncodingBuffer(kKey, tight.data(), 3, "ab")) << "n + 2 bytes are needed";
    EXPECT_TRUE(CDocSecurPropPage::WriteEncodingBuffer(kKey, tight.data(), 4, "ab"));
}

TEST(DocSecurPropPage, DamagedBuffersReadAsEmpty)
{
    struct Case {
        const char* name;
        unsigned char first;
        int trailerAt;
        unsigned char trailer;
    };
    // A trailerAt of 0 means that no second length is placed. Lengths above 30 and those with the
    // top bit set are damaged by themselves; 5 is a possible length, but its trailer at byte 6
    // says 4.
    const Case cases[] = {
        {"length 0", 0, 1, 0},      {"length 31", 31, 0, 0},      {"top bit set", 0x80, 0, 0},
        {"length -1", 0xFF, 0, 0},  {"trailer differs", 5, 6, 4}, {"length 30 without trailer", 30, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer buffer;
        // The letter's value is 97, which matches none of the lengths, so a trailer that was not
        // placed can't agree by chance.
        buffer.fill('a');
        buffer[0] = char(c.first);
        if (c.trailerAt > 0)
            buffer[size_t(c.trailerAt)] = char(c.trailer);
        EXPECT_EQ(CDocSecurPropPage::GetDecodeString(kKey, buffer.data(), int(buffer.size())), CString());
    }
    // The counterpart to the damaged cases: 30 at both ends, at bytes 0 and 31, is accepted, and
    // with no key the letters between them come back unchanged.
    Buffer good;
    good.fill('a');
    good[0] = 30;
    good[31] = 30;
    EXPECT_EQ(CDocSecurPropPage::GetDecodeString(CString(), good.data(), 32), CString(30, 'a')) << "30 is the longest";
}

// A record as the page would store it for these fields.
DOCOPTIONS SecuredRecord(const CString& first, const CString& second)
{
    // The fields are set directly, with no window. Each confirmation gets the same text as its
    // password, and the record starts from the defaults, so whatever differs from them was written
    // by GetOptions.
    CDocSecurPropPage page(kKey);
    page.m_bMaster = 1;
    page.m_bPassword1On = 1;
    page.m_strPassword1 = page.m_strPassword1Confirm = first;
    page.m_bPassword2On = 1;
    page.m_strPassword2 = page.m_strPassword2Confirm = second;
    // Only the second and fourth switches are on, so a value stored one place off would show up in
    // the test that reads the places.
    page.m_bSwitch[1] = 1;
    page.m_bSwitch[3] = 1;
    page.m_nChoice = 1;
    DOCOPTIONS options;
    // EXPECT is used because the function returns a value; ASSERT works only in functions
    // returning void.
    EXPECT_TRUE(page.GetOptions(options));
    return options;
}

TEST(DocSecurPropPage, StoresEveryPlaceAndReadsItBackUnchanged)
{
    const DOCOPTIONS stored = SecuredRecord("opensesame", "s3cond");
    EXPECT_EQ(IntAt(stored, CDocSecurPropPage::AT_MASTER), 1);
    EXPECT_EQ(IntAt(stored, CDocSecurPropPage::AT_PASSWORD1_ON), 1);
    EXPECT_EQ(IntAt(stored, CDocSecurPropPage::AT_PASSWORD2_ON), 1);
    // The switches are ints of 4 bytes in a row, so index 1 lies 4 bytes after the first and index
    // 3 lies 12 bytes after it.
    EXPECT_EQ(IntAt(stored, CDocSecurPropPage::AT_SWITCH1 + 4), 1);
    EXPECT_EQ(IntAt(stored, CDocSecurPropPage::AT_SWITCH1 + 12), 1);
    EXPECT_EQ(IntAt(stored, CDocSecurPropPage::AT_CHOICE), 1);
    // The first byte of a password's place is its length, 10 for "opensesame"; only the text
    // behind it is scrambled.
    EXPECT_EQ(stored.Bytes()[CDocSecurPropPage::AT_PASSWORD1], 10);
    EXPECT_FALSE(stored.Bytes().contains("opensesame")) << "not in the clear";
    EXPECT_EQ(DOCOPTIONS().Bytes().mid(0, 1024), stored.Bytes().mid(0, 1024)) << "the general half is not touched";

    CDocSecurPropPage page(kKey);
    // Loading fills the confirmation along with the password, so a page opened on a stored record
    // already matches.
    page.SetOptions(stored);
    EXPECT_EQ(page.m_strPassword1, CString("opensesame"));
    EXPECT_EQ(page.m_strPassword2Confirm, CString("s3cond"));
    EXPECT_EQ(page.m_nChoice, 1);
    // The target starts as a copy of the stored record, so every byte the page rewrites must come
    // out as it was, the scrambled ones included.
    DOCOPTIONS again = stored;
    ASSERT_TRUE(page.GetOptions(again));
    EXPECT_EQ(again, stored) << "a record nobody edited goes back byte for byte";
}

TEST(DocSecurPropPage, TheOldRecordVersionLeavesTheChoiceButStoresIt)
{
    DOCOPTIONS old = SecuredRecord("a", "b");
    // The version is the int at the start of the record. SecuredRecord stored the choice as 1, so
    // reading 0 afterwards shows that the version kept it from being read.
    PutInt(old, 0, CDocSecurPropPage::kVersionWithoutChoice);
    CDocSecurPropPage page(kKey);
    page.SetOptions(old);
    EXPECT_EQ(page.m_nChoice, 0) << "the list choice is read only from newer records";
    EXPECT_EQ(page.m_bMaster, 1);
    page.m_nChoice = 1;
    DOCOPTIONS stored = old;
    // The copy still holds the 1 from SecuredRecord. Clearing it first means that the 1 found
    // below can only have been written by GetOptions.
    PutInt(stored, CDocSecurPropPage::AT_CHOICE, 0);
    ASSERT_TRUE(page.GetOptions(stored));
    EXPECT_EQ(IntAt(stored, CDocSecurPropPage::AT_CHOICE), 1) << "stored whatever the version";
}

TEST(DocSecurPropPage, APasswordThatReadsAsEmptyIsSwitchedOff)
{
    DOCOPTIONS record = SecuredRecord("first", "second");
    QByteArray bytes = record.Bytes();
    // "second" has 6 characters: its length is at +0, the text at +1 to +6 and the trailer at +7.
    // With 9 there instead of 6 the password reads as empty.
    bytes[CDocSecurPropPage::AT_PASSWORD2 + 7] = 9; // the trailer no longer matches
    ASSERT_TRUE(record.SetBytes(bytes));
    CDocSecurPropPage page(kKey);
    page.SetOptions(record);
    // The first password is intact and stays on, so each password is judged by itself.
    EXPECT_EQ(page.m_bPassword1On, 1);
    EXPECT_EQ(page.m_bPassword2On, 0);
    EXPECT_TRUE(page.m_strPassword2.isEmpty());
    EXPECT_TRUE(page.m_strPassword2Confirm.isEmpty()) << "the confirmation goes with it";
}

TEST(DocSecurPropPage, GetOptionsRefusesAPasswordItCannotStore)
{
    const DOCOPTIONS before = SecuredRecord("old", "older");
    CDocSecurPropPage page(kKey);
    page.SetOptions(before);
    // Twenty characters is what the page's edits let through, but at three bytes each they exceed
    // the 30 that can be stored. The length therefore has to be checked again when storing.
    page.m_strPassword1 = page.m_strPassword1Confirm = QString(20, QChar(0x20AC)).toUtf8(); // 60 bytes
    DOCOPTIONS record = before;
    EXPECT_FALSE(page.GetOptions(record));
    EXPECT_EQ(record, before) << "nothing half-written";
    // Earlier boxes are dropped, so the count below covers OnApply alone.
    testenv::Ui().Clear();
    EXPECT_FALSE(page.OnApply()) << "OK refuses it with a message";
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    EXPECT_EQ(testenv::Ui().Boxes()[0].helpId, IDP_DOCPROP_PASSWORD_TOO_LONG);
    // The password is one character repeated, so finding even a single one in the message would
    // mean that part of it was shown.
    EXPECT_FALSE(testenv::Ui().Boxes()[0].text.contains(QString(QChar(0x20AC)))) << "the password is never shown";
}

TEST(DocSecurPropPage, DataIsCorrectAsksAndWarnsBeforeOk)
{
    struct Case {
        const char* name;
        int master;
        int on1;
        const char* pass1;
        const char* confirm1;
        int on2;
        const char* pass2;
        const char* confirm2;
        QList<int> answers;
        bool correct;
        QList<unsigned> boxes;
        int on1After;
        int on2After;
    };
    // With the master switch off nothing is compared, even where texts differ. An empty password
    // that is switched on asks a question: No stops, Yes switches it off and goes on. A mismatch
    // stops without asking. In the last case the Yes keeps its effect although the second password
    // then stops the check, so the first is off and the second still on.
    const Case cases[] = {
        {"master off", 0, 1, "", "x", 1, "a", "b", {}, true, {}, 1, 1},
        {"matching", 1, 1, "pw", "pw", 1, "two", "two", {}, true, {}, 1, 1},
        {"first empty, No", 1, 1, "", "", 0, "", "", {IDNO}, false, {IDP_DOCPROP_PASSWORD1_EMPTY}, 1, 0},
        {"first empty, Yes", 1, 1, "", "", 0, "", "", {IDYES}, true, {IDP_DOCPROP_PASSWORD1_EMPTY}, 0, 0},
        {"first differs", 1, 1, "pw", "pW", 0, "", "", {}, false, {IDP_DOCPROP_PASSWORD1_MISMATCH}, 1, 0},
        {"second empty, Yes", 1, 0, "", "", 1, "", "", {IDYES}, true, {IDP_DOCPROP_PASSWORD2_EMPTY}, 0, 0},
        {"second differs", 1, 0, "", "", 1, "a", "b", {}, false, {IDP_DOCPROP_PASSWORD2_MISMATCH}, 0, 1},
        {"first Yes, second differs", 1, 1, "", "", 1, "a", "", {IDYES}, false,
         {IDP_DOCPROP_PASSWORD1_EMPTY, IDP_DOCPROP_PASSWORD2_MISMATCH}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::Ui().Clear();
        // The answers must be waiting before DataIsCorrect runs, since it asks while it checks.
        // Cases that bring up no question queue none.
        for (int answer : c.answers)
            testenv::Ui().QueueAnswer(answer);
        // The check works on the fields alone, so no window is made for it.
        CDocSecurPropPage page(kKey);
        page.m_bMaster = c.master;
        page.m_bPassword1On = c.on1;
        page.m_strPassword1 = c.pass1;
        page.m_strPassword1Confirm = c.confirm1;
        page.m_bPassword2On = c.on2;
        page.m_strPassword2 = c.pass2;
        page.m_strPassword2Confirm = c.confirm2;
        EXPECT_EQ(page.DataIsCorrect(), c.correct);
        QList<unsigned> boxes;
        for (const MessageBoxRequest& box : testenv::Ui().Boxes()) {
            boxes << box.helpId;
            // The two empty-password boxes are questions with Yes and No; the others only report
            // an error. The help id is also the id of the message text.
            const bool question = box.helpId == IDP_DOCPROP_PASSWORD1_EMPTY || box.helpId == IDP_DOCPROP_PASSWORD2_EMPTY;
            EXPECT_EQ(box.style, question ? (MB_YESNO | MB_ICONQUESTION) : (MB_OK | MB_ICONERROR));
            EXPECT_EQ(box.title, ResString(question ? IDS_DOCPROP_QUESTION_TITLE : IDS_DOCPROP_MISMATCH_TITLE));
            EXPECT_EQ(box.text, ResString(box.helpId));
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(page.m_bPassword1On, c.on1After);
        EXPECT_EQ(page.m_bPassword2On, c.on2After);
    }
}

TEST(DocSecurPropPage, ThePageHidesPasswordsAndEnablesByTheSwitches)
{
    CDocSecurPropPage page(kKey);
    // A default record has the master switch off, so every control listed below must start out
    // disabled.
    page.SetOptions(DOCOPTIONS());
    // The sheet is declared after the page, so it is destroyed first, while the page whose window
    // it shows still exists.
    CPropertySheet sheet(QStringLiteral("Security"));
    sheet.AddPage(page.CreatePage(), ResString(IDS_DOCPROP_SECURITY));
    auto control = [&sheet](int id) { return sheet.findChild<QWidget*>(QString::number(id)); };
    // These are the two password edits and their confirmations. Twenty is a limit in characters,
    // so twenty plain letters fit the 30 bytes of storage but longer UTF-8 characters may not.
    for (int id : {1235, 1237, 1256, 1257}) {
        auto* edit = qobject_cast<QLineEdit*>(control(id));
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 20);
    }
    const QList<int> all = {1234, 1235, 1237, 1262, 1236, 1256, 1257, 1263, 1266, 1267, 1268, 1239, 1313, 1275, 1314, 1315};
    for (int id : all)
        EXPECT_FALSE(control(id)->isEnabled()) << id << " with the master switch off";
    // A click is used because it runs the page's handler as a user's would. It frees the controls
    // that depend on the master switch alone; those of each password also wait for that password's
    // own switch.
    qobject_cast<QCheckBox*>(control(CDocSecurPropPage::IDC_MASTER))->click();
    EXPECT_TRUE(page.IsModified());
    for (int id : all) {
        const bool firstPassword = id == 1235 || id == 1237 || id == 1262;
        const bool secondPassword = id == 1256 || id == 1257 || id == 1263;
        EXPECT_EQ(control(id)->isEnabled(), !firstPassword && !secondPassword) << id;
    }
    qobject_cast<QCheckBox*>(control(CDocSecurPropPage::IDC_PASSWORD1_ON))->click();
    EXPECT_TRUE(control(1235)->isEnabled());
    EXPECT_FALSE(control(1256)->isEnabled());

    // Apply with a mismatch keeps the page and its mark; the confirmation put right goes through.
    qobject_cast<QLineEdit*>(control(1235))->setText(QStringLiteral("secret"));
    // The texts differ only in the case of the last letter, which is enough to count as a
    // mismatch.
    qobject_cast<QLineEdit*>(control(1237))->setText(QStringLiteral("secreT"));
    testenv::Ui().Clear();
    EXPECT_FALSE(sheet.PressApply());
    EXPECT_TRUE(page.IsModified());
    ASSERT_EQ(testenv::Ui().Boxes().size(), 1);
    // Only the confirmation is changed, and the same Apply then goes through and clears the mark.
    qobject_cast<QLineEdit*>(control(1237))->setText(QStringLiteral("secret"));
    EXPECT_TRUE(sheet.PressApply());
    EXPECT_FALSE(page.IsModified());
    DOCOPTIONS record;
    ASSERT_TRUE(page.GetOptions(record));
    // A second page reads the record, so the result comes from the stored bytes and not from what
    // the first page still holds.
    CDocSecurPropPage reread(kKey);
    reread.SetOptions(record);
    EXPECT_EQ(reread.m_strPassword1, CString("secret"));
    EXPECT_EQ(reread.m_bPassword1On, 1);
}

TEST(DocSecurPropPage, ThePageOpensOnTheLoadedRecord)
{
    CDocSecurPropPage page(kKey);
    // The record is loaded before the window is made, so CreatePage has to show what the fields
    // already hold.
    page.SetOptions(SecuredRecord("first", "second"));
    // No sheet takes this window, so the test owns it. Declared after the page, it is destroyed
    // before it.
    std::unique_ptr<CPropertyPage> window(page.CreatePage());
    auto control = [&window](int id) { return window->findChild<QWidget*>(QString::number(id)); };
    EXPECT_TRUE(qobject_cast<QCheckBox*>(control(CDocSecurPropPage::IDC_MASTER))->isChecked());
    // The number in the id counts from 1, so this box shows m_bSwitch[1], which SecuredRecord
    // turned on.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(control(CDocSecurPropPage::IDC_SWITCH2))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(CDocSecurPropPage::IDC_PASSWORD2))->text(), QStringLiteral("second"));
    EXPECT_TRUE(control(CDocSecurPropPage::IDC_PASSWORD1)->isEnabled());
    EXPECT_TRUE(control(CDocSecurPropPage::IDC_PASSWORD2_CONFIRM)->isEnabled());
    // Filling the controls must not count as an edit, or the page would open already marked.
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(page.m_strPassword1, CString("first"));
}

TEST(DocGenPropPage, EditsTheFourStringsWithTheModifiedMark)
{
    DOCOPTIONS options;
    // Only one string is set, so the others show what a default record holds: "Untitled" in the
    // first edit and nothing in the third.
    options.SetInfoString(DOCOPTIONS::INFO_B, "Quarterly report");
    CDocGenPropPage page;
    page.SetOptions(options);
    CPropertySheet sheet(ResString(IDS_DOCFILE_PROPERTIES_TITLE));
    sheet.AddPage(page.CreatePage(), ResString(IDS_DOCPROP_GENERAL));
    auto edit = [&sheet](int id) { return sheet.findChild<QLineEdit*>(QString::number(id)); };
    auto* apply = sheet.findChild<QPushButton*>(QString::number(CPropertySheet::ID_APPLY_NOW));
    EXPECT_EQ(edit(1230)->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(edit(1231)->text(), QStringLiteral("Quarterly report"));
    EXPECT_EQ(edit(1232)->text(), QString());
    EXPECT_FALSE(page.IsModified()) << "showing the strings is no change";
    EXPECT_FALSE(apply->isEnabled());

    edit(1232)->setText(QStringLiteral("Zoë Brontë"));
    EXPECT_TRUE(page.IsModified());
    EXPECT_TRUE(apply->isEnabled());
    // Apply takes the text over and clears the mark, which in turn disables the button again.
    EXPECT_TRUE(sheet.PressApply());
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(apply->isEnabled());

    // The place holds 254 bytes: two-byte characters are cut whole, never in half.
    const QString longText = QStringLiteral("a") + QString(200, QChar(0xE9));
    // The leading "a" makes the limit fall inside a character: 1 byte and 126 characters of 2
    // bytes make 253, and one more would need 255. So 127 characters are kept.
    edit(1233)->setText(longText);
    // The new text is taken from the edit without another Apply.
    ASSERT_TRUE(page.GetOptions(options));
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_C), QStringLiteral("Zoë Brontë").toUtf8());
    const CString stored = options.GetInfoString(DOCOPTIONS::INFO_CREATOR);
    EXPECT_EQ(stored.size(), 253);
    EXPECT_EQ(QString::fromUtf8(stored), longText.left(127));
    // The place starts at byte 769 and its 254 text bytes end just before this one, so a longer
    // copy would overwrite the zero.
    EXPECT_EQ(options.Bytes()[769 + 254], 0) << "the terminating zero stays in its place";
}

TEST(DocGenPropPage, TheReadOnlyFlagLocksTheEditsAndStringsAreCutWithoutAWindow)
{
    CDocGenPropPage page;
    // The flag is set before CreatePage, and the edits it makes must all be locked.
    page.m_bReadOnly = 1;
    page.SetOptions(DOCOPTIONS());
    std::unique_ptr<CPropertyPage> window(page.CreatePage());
    for (int id = 1230; id <= 1233; ++id)
        EXPECT_TRUE(window->findChild<QLineEdit*>(QString::number(id))->isReadOnly()) << id;
    window.reset();

    CDocGenPropPage alone;
    // With no window there is no edit to limit the text, so GetOptions must cut it. Of 900 bytes,
    // 84 whole characters fit into 254, which gives 252.
    alone.m_strText[0] = QString(300, QChar(0x4E2D)).toUtf8(); // three bytes each
    DOCOPTIONS options;
    ASSERT_TRUE(alone.GetOptions(options));
    EXPECT_EQ(options.GetInfoString(DOCOPTIONS::INFO_TITLE).size(), 252);
}

} // namespace
