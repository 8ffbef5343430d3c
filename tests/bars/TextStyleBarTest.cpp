// The text style bar on its own, over a fixed list of fonts: its stored record, its tables,
// the font it gives and shows, the recent section of the face box, the pitch and the drawn
// rows of the face list.
#include "bars/FixedFontList.h"
#include "bars/TextStyleBar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Latin faces with two device fonts among them (one listed twice, the later listing winning);
// a Cyrillic set that shares one face.
FixedFontList MakeFonts()
{
    const int T = FONT_TRUETYPE, D = FONT_DEVICE;
    // The list must be built straight in its final place, as this returned temporary is: its
    // constructor registers its own address as the font provider, so a copy would leave the
    // provider pointing at the object copied from. Arial is listed nowhere and exists only as a
    // substitute for Beta.
    return FixedFontList({{0, {{"Zeta", T}, {"Alpha", T}, {"Gamma", T}, {"Beta", T}, {"Epsilon", T}, {"Delta", T},
                               {"Eta", T}, {"Theta", T}, {"Mono Device", D}, {"Courier Device", D}, {"Theta", D}}},
                          {204, {{"Cyril", T}, {"Alpha", T}}}},
                         {{QStringLiteral("Arial"), QStringLiteral("Beta")}});
}

QStringList Rows(const QComboBox& box)
{
    QStringList rows;
    for (int i = 0; i < box.count(); ++i)
        rows.append(box.itemText(i));
    return rows;
}

// The fonts member registers itself as the provider when the fixture is built, so it is in place
// before a test calls MakeBar() and stays until after the test's own bars are gone. The owner
// member likewise keeps the actions alive longer than those bars.
class TextStyleBarTest : public ::testing::Test {
protected:
    // A bar whose buttons are plain checkable actions carrying their ids.
    std::unique_ptr<CTextStyleBar> MakeBar(const TextStyleBarSettings& settings = {}, const QString& face = {})
    {
        // A bar is made in two steps: the constructor takes the stored settings, then Create()
        // asks the callback for each button and takes the name of the last face.
        auto bar = std::make_unique<CTextStyleBar>(nullptr, settings);
        const bool made = bar->Create(
            [this](unsigned id, const QString& tip) {
                auto* action = new QAction(tip, &owner);
                action->setData(id);
                return action;
            },
            face);
        // This cannot be an ASSERT, because those return without a value and this function has to
        // return the bar.
        EXPECT_TRUE(made);
        return bar;
    }
    static bool Down(const CTextStyleBar& bar, unsigned id) { return bar.ButtonAction(id)->isChecked(); }

    QObject owner;
    FixedFontList fonts = MakeFonts();
};

// Ten rows from eleven listings: Theta is listed as TrueType and again as a device font, and its
// single row stands with the device fonts.
const QStringList kLatinRows = {"Courier Device", "Mono Device", "Theta", "Alpha", "Beta", "Delta",
                                "Epsilon",        "Eta",         "Gamma", "Zeta"};
}

TEST(TextStyleBarSettingsTest, DefaultsRoundTripAndExactLength)
{
    const TextStyleBarSettings defaults;
    // The record is six little-endian 32-bit words, 24 bytes in all. Only the second is not zero
    // by default: size row 4, which is 12 points.
    EXPECT_EQ(defaults.ToBytes(), QByteArray::fromHex("000000000400000000000000000000000000000000000000"));

    TextStyleBarSettings record;
    record.reserved0 = 0x11223344;
    record.sizeIndex = 15;
    record.reserved8 = -7;
    record.alignment = 2;
    record.orientation = -1;
    record.charSetIndex = 17;
    const QByteArray bytes = record.ToBytes();
    // Low bytes come first, so 0x11223344 is written 44 33 22 11, -7 as f9 ff ff ff and charset
    // row 17 as 11 00 00 00. The six values all differ, so two swapped fields would show.
    EXPECT_EQ(bytes, QByteArray::fromHex("443322110f000000f9ffffff02000000ffffffff11000000"));
    TextStyleBarSettings read;
    ASSERT_TRUE(read.FromBytes(bytes));
    EXPECT_EQ(read, record);
    EXPECT_EQ(read.ToBytes(), bytes) << "the reserved words go back as they were read";

    // The lengths are nothing at all, one word short, one byte either side of 24, and two whole
    // records. A refused read must leave the record as it was, not half filled.
    for (int length : {0, 20, 23, 25, 48}) {
        SCOPED_TRACE(length);
        TextStyleBarSettings kept = record;
        EXPECT_FALSE(kept.FromBytes(QByteArray(length, '\x01')));
        EXPECT_EQ(kept, record);
    }

    struct Case {
        int alignment, orientation, shownAlignment, shownOrientation;
    };
    // Each group has the values 0 to 2 and is repaired apart from the other: {5, 2} becomes {0,
    // 2}, so a bad alignment does not reset a good orientation.
    for (const Case& c : {Case{5, 2, 0, 2}, Case{-1, 3, 0, 0}, Case{1, -1, 1, 0}}) {
        TextStyleBarSettings s;
        s.alignment = c.alignment;
        s.orientation = c.orientation;
        s.RepairValues();
        EXPECT_EQ(s.alignment, c.shownAlignment);
        EXPECT_EQ(s.orientation, c.shownOrientation);
    }
}

TEST_F(TextStyleBarTest, TheBoxesHoldTheirTables)
{
    auto bar = MakeBar();
    const QStringList charsets = {"ANSI",    "BALTIC",   "CHINESEBIG5", "DEFAULT", "EASTEUROPE", "GB2312",
                                  "GREEK",   "HANGUL",   "MAC",         "OEM",     "RUSSIAN",    "SHIFTJIS",
                                  "SYMBOL",  "TURKISH",  "JOHAB",       "HEBREW",  "ARABIC",     "THAI"};
    // This runs parallel to the names above: row 10 is RUSSIAN and gives 204. Settings store the
    // row and not the byte, so reordering the table would change the meaning of records already
    // stored.
    const int charsetBytes[] = {0, 186, 136, 1, 238, 134, 161, 129, 77, 255, 204, 128, 2, 162, 130, 177, 178, 222};
    ASSERT_EQ(Rows(*bar->CharSetBox()), charsets);
    for (int row = 0; row < 18; ++row) {
        bar->CharSetBox()->setCurrentIndex(row);
        EXPECT_EQ(bar->GetCharSet(), charsetBytes[row]) << row;
    }
    const QStringList sizes = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
    ASSERT_EQ(Rows(*bar->SizeBox()), sizes);
    // Sizes are stored by row as well, so a new size put in the middle would shift the stored ones
    // after it. The points variable is reset for each row to keep an old value from passing.
    for (int row = 0; row < sizes.size(); ++row) {
        bar->SizeBox()->setCurrentIndex(row);
        int points = 0;
        ASSERT_TRUE(bar->GetFontSize(&points));
        EXPECT_EQ(points, sizes[row].toInt());
    }
}

TEST_F(TextStyleBarTest, TheStoredChoicesShowAndGoBack)
{
    struct Case {
        const char* name;
        TextStyleBarSettings stored;
        QString size, charset;
        int alignment, orientation;
        // The rows stored back: -1 where none is selected.
        int storedSize, storedCharset;
    };
    TextStyleBarSettings eighteen;
    // Row 7 of the sizes is 18 points, and row 10 of the charsets is RUSSIAN.
    eighteen.sizeIndex = 7;
    eighteen.charSetIndex = 10;
    eighteen.alignment = 2;
    eighteen.orientation = 1;
    TextStyleBarSettings badButtons;
    badButtons.alignment = 5;
    badButtons.orientation = -3;
    TextStyleBarSettings outOfTable;
    // The tables hold 16 sizes and 18 charsets, so 16 and 18 are the first rows past their ends.
    outOfTable.sizeIndex = 16;
    outOfTable.charSetIndex = 18;
    const Case cases[] = {
        {"defaults", {}, "12", "ANSI", 0, 0, 4, 0},
        {"stored rows", eighteen, "18", "RUSSIAN", 2, 1, 7, 10},
        {"buttons outside their groups", badButtons, "12", "ANSI", 0, 0, 4, 0},
        {"rows outside the tables", outOfTable, "", "", 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = MakeBar(c.stored);
        EXPECT_EQ(bar->SizeBox()->currentText(), c.size);
        EXPECT_EQ(bar->CharSetBox()->currentText(), c.charset);
        EXPECT_EQ(bar->GetTextAlignment(), c.alignment);
        EXPECT_EQ(bar->GetTextOrientation(), c.orientation);
        // The expected record starts from the stored one, so fields the bar does not show must
        // come back unchanged. Bad button values are stored back as 0, while bad rows are stored
        // back as -1.
        TextStyleBarSettings expected = c.stored;
        expected.alignment = c.alignment;
        expected.orientation = c.orientation;
        expected.sizeIndex = c.storedSize;
        expected.charSetIndex = c.storedCharset;
        EXPECT_EQ(bar->SettingsToStore(), expected);
    }
    // Without a charset row the bar gives no font, and its faces are the ANSI ones.
    auto bar = MakeBar(outOfTable);
    LOGFONT font;
    EXPECT_FALSE(bar->GetLogFont(&font));
    EXPECT_EQ(bar->GetCharSet(), ANSI_CHARSET);
    EXPECT_EQ(Rows(*bar->FaceBox()), kLatinRows);
}

TEST_F(TextStyleBarTest, TheFaceListOrderAndTheLastFaceShown)
{
    auto bar = MakeBar({}, QStringLiteral("Epsilon"));
    EXPECT_EQ(Rows(*bar->FaceBox()), kLatinRows) << "device fonts first in byte order, then the others sorted";
    EXPECT_EQ(bar->FaceBox()->currentText(), QStringLiteral("Epsilon"));
    EXPECT_EQ(bar->FontNameToStore(), QStringLiteral("Epsilon"));
    // Theta was first listed as TrueType; the box keeps one entry for each name, and the device
    // listing came later.
    EXPECT_EQ(bar->FaceBox()->Font(QStringLiteral("Theta"))->kind, FONT_DEVICE) << "the last listing of a face wins";
    EXPECT_TRUE(bar->FaceBox()->isEnabled());

    // A face the system lacks, and a name differing by case only, give the first row.
    for (const char* name : {"Missing", "epsilon", ""}) {
        auto other = MakeBar({}, QString::fromLatin1(name));
        EXPECT_EQ(other->FaceBox()->currentText(), QStringLiteral("Courier Device")) << name;
    }

    // A character set without fonts leaves the face box empty and off.
    TextStyleBarSettings greek;
    // Row 6 is GREEK, charset 161, for which the fixed list has no entry, so Enumerate() returns
    // nothing. With no face to name, GetLogFont() has to fail although the size and the charset
    // are set.
    greek.charSetIndex = 6;
    auto empty = MakeBar(greek, QStringLiteral("Alpha"));
    EXPECT_EQ(empty->FaceBox()->count(), 0);
    EXPECT_FALSE(empty->FaceBox()->isEnabled());
    LOGFONT font;
    EXPECT_FALSE(empty->GetLogFont(&font));
}

TEST_F(TextStyleBarTest, LogFontBothWaysWithTheBoldRule)
{
    auto bar = MakeBar();
    struct Case {
        std::int32_t weight;
        std::uint8_t italic, underline;
        bool boldShown;
        std::int32_t weightGiven;
    };
    // The line between normal and bold lies above 500 and no higher than 600. Only the button's
    // state is kept, so the exact weight is lost: 900 comes back as 700, and 300 or 500 as 400.
    const Case cases[] = {
        {600, 0, 0, true, 700}, {700, 1, 0, true, 700}, {900, 0, 1, true, 700},
        {400, 1, 1, false, 400}, {500, 0, 0, false, 400},
        // "Don't care" and light weights draw normal, so they do not show as bold.
        {0, 0, 0, false, 400},   {300, 0, 0, false, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        LOGFONT in;
        in.SetFaceName("Delta");
        in.lfWeight = c.weight;
        in.lfItalic = c.italic;
        in.lfUnderline = c.underline;
        // The same bar serves all the cases, so each call must also lift the buttons that the case
        // before it pressed.
        bar->SetLogFont(in);
        EXPECT_EQ(Down(*bar, CTextStyleBar::ID_BOLD), c.boldShown);
        EXPECT_EQ(Down(*bar, CTextStyleBar::ID_ITALIC), c.italic != 0);
        EXPECT_EQ(Down(*bar, CTextStyleBar::ID_UNDERLINE), c.underline != 0);
        LOGFONT out;
        ASSERT_TRUE(bar->GetLogFont(&out));
        EXPECT_EQ(out.FaceName(), QByteArray("Delta"));
        EXPECT_EQ(out.lfWeight, c.weightGiven);
        EXPECT_EQ(out.lfItalic, c.italic);
        EXPECT_EQ(out.lfUnderline, c.underline);
        EXPECT_EQ(out.lfCharSet, 0);
    }

    // Another charset selects its row and lists its faces.
    LOGFONT cyrillic;
    cyrillic.SetFaceName("Cyril");
    cyrillic.lfCharSet = 204;
    // The faces have to be listed again before the name is looked up, since Cyril is not among the
    // Latin rows.
    bar->SetLogFont(cyrillic);
    EXPECT_EQ(bar->CharSetBox()->currentText(), QStringLiteral("RUSSIAN"));
    EXPECT_EQ(Rows(*bar->FaceBox()), QStringList({"Alpha", "Cyril"}));
    LOGFONT out;
    ASSERT_TRUE(bar->GetLogFont(&out));
    EXPECT_EQ(out.FaceName(), QByteArray("Cyril"));
    EXPECT_EQ(out.lfCharSet, 204);

    // A charset outside the table changes nothing at all.
    LOGFONT unknown;
    unknown.SetFaceName("Alpha");
    // Charset 99 is in no row. Alpha is in the Cyrillic list and weight 700 would press Bold, so
    // if the call went past the charset check, the face or the button would change.
    unknown.lfCharSet = 99;
    unknown.lfWeight = 700;
    bar->SetLogFont(unknown);
    EXPECT_EQ(bar->CharSetBox()->currentText(), QStringLiteral("RUSSIAN"));
    EXPECT_EQ(bar->FaceBox()->currentText(), QStringLiteral("Cyril"));
    EXPECT_FALSE(Down(*bar, CTextStyleBar::ID_BOLD));

    // A face this system lacks shows as the face that draws it.
    LOGFONT arial;
    arial.SetFaceName("Arial");
    // This also moves the bar from RUSSIAN back to ANSI, as Beta is only in the Latin list.
    // Substitute() turns Arial into Beta.
    bar->SetLogFont(arial);
    EXPECT_EQ(bar->FaceBox()->currentText(), QStringLiteral("Beta"));
}

TEST_F(TextStyleBarTest, TheFaceBoxFindsFacesByNameAndCharset)
{
    auto bar = MakeBar({}, QStringLiteral("Beta"));
    CFontCombo& box = *bar->FaceBox();
    LOGFONT other;
    other.SetFaceName("Alpha");
    other.lfCharSet = 204;
    // Unlike the bar's SetLogFont(), the box's own search neither changes the charset nor lists
    // faces again. Name and charset must both match one of its entries, otherwise the selection
    // stays where it is.
    box.SetCurrentLogFont(other);
    EXPECT_EQ(box.currentText(), QStringLiteral("Beta")) << "Alpha of another charset is not this box's";
    other.lfCharSet = 0;
    box.SetCurrentLogFont(other);
    EXPECT_EQ(box.currentText(), QStringLiteral("Alpha"));
    other.SetFaceName("Nowhere");
    box.SetCurrentLogFont(other);
    EXPECT_EQ(box.currentText(), QStringLiteral("Alpha"));
}

TEST(TextStyleBarLongNamesTest, AFamilyNameLongerThanAFaceNameIsCutOnACharacterBoundary)
{
    // 30 ASCII bytes and a two-byte character: the character does not fit the 31 bytes.
    const QByteArray longName = QByteArray(30, 'L') + "\xc3\xa9 Sans";
    // FixedFace keeps just the pointer to the name, so longName has to outlive this list.
    FixedFontList fonts({{0, {{longName.constData(), FONT_TRUETYPE}, {"Able", FONT_TRUETYPE}}}}, {});
    // The owner is declared before the bar so that it is destroyed after it, and the actions
    // outlive the bar that uses them.
    QObject owner;
    CTextStyleBar bar(nullptr);
    ASSERT_TRUE(bar.Create([&](unsigned id, const QString& tip) {
        auto* action = new QAction(tip, &owner);
        action->setData(id);
        return action;
    }));
    // A cut at 31 bytes would keep 0xC3 without the 0xA9 that completes it, which is not valid
    // UTF-8. The whole character is dropped instead, leaving 30 letters.
    const QString cut = QString(30, QLatin1Char('L'));
    EXPECT_EQ(bar.FaceBox()->itemText(0), QStringLiteral("Able"));
    EXPECT_EQ(bar.FaceBox()->itemText(1), cut);
    LOGFONT font;
    font.SetFaceName(longName);
    // The list and this request both shorten the name through SetFaceName(), so the full name
    // still finds the shortened row.
    bar.SetLogFont(font);
    EXPECT_EQ(bar.FaceBox()->currentText(), cut);
    LOGFONT out;
    ASSERT_TRUE(bar.GetLogFont(&out));
    EXPECT_EQ(out.FaceName(), cut.toUtf8());
}

TEST_F(TextStyleBarTest, ASizeOutsideTheTableSelectsNoRow)
{
    auto bar = MakeBar();
    bar->SetFontSize(36);
    int points = 0;
    ASSERT_TRUE(bar->GetFontSize(&points));
    EXPECT_EQ(points, 36);
    // There is no row between 12 and 14 for this size, so the selection is cleared and the number
    // is shown only as placeholder text.
    bar->SetFontSize(13);
    EXPECT_EQ(bar->SizeBox()->currentIndex(), -1);
    EXPECT_EQ(bar->SizeBox()->placeholderText(), QStringLiteral("13"));
    points = 0;
    // A failed call leaves the caller's variable alone, so the return value has to be checked
    // before the points are used.
    EXPECT_FALSE(bar->GetFontSize(&points));
    EXPECT_EQ(points, 0);
    // The number 13 itself is not stored: the record holds only a row, and -1 says there is none.
    EXPECT_EQ(bar->SettingsToStore().sizeIndex, -1);
}

TEST_F(TextStyleBarTest, TheRecentSectionKeepsTheSixNewestFaces)
{
    auto bar = MakeBar();
    CFontCombo& box = *bar->FaceBox();
    const int listed = box.count();
    // Seven faces for six places, so the first one chosen has to drop out.
    const QStringList chosen = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"};
    for (const QString& face : chosen) {
        // As the user does it: the row is chosen, the list closes.
        box.setCurrentIndex(box.findText(face));
        // Choosing the row is not enough: the face enters the recent section in OnCloseUp(), which
        // takes the face selected at that moment.
        box.OnCloseUp();
    }
    const QStringList newestFirst = {"Eta", "Zeta", "Epsilon", "Delta", "Gamma", "Beta"};
    EXPECT_EQ(Rows(box).mid(0, 6), newestFirst);
    // Recent rows are extra copies put above the full list, which keeps all its rows and their
    // order. A recent face therefore appears twice in the box.
    EXPECT_EQ(Rows(box).mid(6), kLatinRows);
    EXPECT_EQ(box.count(), listed + 6);
    for (int row = 0; row < box.count(); ++row)
        EXPECT_EQ(box.IsRecentRow(row), row < 6) << row;
    EXPECT_EQ(box.Font(QStringLiteral("Alpha"))->recent, 0) << "the seventh newest left the section";
    // Gamma is fifth in the section and still reads 1, so the field does not hold the position.
    EXPECT_EQ(box.Font(QStringLiteral("Gamma"))->recent, 1);

    // Choosing a recent face again moves it to the top without a new row.
    box.SetFontInUse(QStringLiteral("Delta"));
    // Delta goes from fourth place to first; the three above it move down by one, and Gamma and
    // Beta stay where they are.
    EXPECT_EQ(Rows(box).mid(0, 6), QStringList({"Delta", "Eta", "Zeta", "Epsilon", "Gamma", "Beta"}));
    EXPECT_EQ(box.count(), listed + 6);
    // The selection goes to the new top row, not to the same face further down in the full list.
    EXPECT_EQ(box.currentIndex(), 0);
    // A face the box does not hold changes nothing.
    box.SetFontInUse(QStringLiteral("Nowhere"));
    EXPECT_EQ(box.count(), listed + 6);

    // The chosen face is what the bar gives.
    LOGFONT font;
    ASSERT_TRUE(bar->GetLogFont(&font));
    EXPECT_EQ(font.FaceName(), QByteArray("Delta"));

    // A charset change empties the section and keeps the face where the new set has it.
    box.SetFontInUse(QStringLiteral("Alpha"));
    // Row 0 is now the recent copy of Alpha. The refill below removes that row, so the face has to
    // be found again by its name and not by its row.
    box.setCurrentIndex(0);
    bar->CharSetBox()->setCurrentIndex(10);
    // Setting the index from code does not stand for a user's choice, so the handler is called by
    // hand to list the faces again.
    bar->OnSelchangeComboFontCharSet();
    EXPECT_EQ(Rows(box), QStringList({"Alpha", "Cyril"}));
    EXPECT_FALSE(box.IsRecentRow(0));
    EXPECT_EQ(box.currentText(), QStringLiteral("Alpha"));
    // Back to ANSI: the section stays empty.
    bar->CharSetBox()->setCurrentIndex(0);
    bar->OnSelchangeComboFontCharSet();
    EXPECT_EQ(Rows(box), kLatinRows);
    // Going back to ANSI asks the provider again instead of reusing the earlier Latin list, so the
    // last two requests are 204 and then 0.
    EXPECT_EQ(fonts.asked.mid(fonts.asked.size() - 2), QList<int>({204, 0}));
}

TEST_F(TextStyleBarTest, OnlyAClosingListMakesAFaceRecent)
{
    auto bar = MakeBar();
    // The bar is shown because this test works with real keys and a real popup list.
    bar->show();
    CFontCombo& box = *bar->FaceBox();
    QList<unsigned> told;
    QObject::connect(bar.get(), &CTextStyleBar::ControlChanged, [&](unsigned id) { told.append(id); });
    // Arrow keys on the closed box choose faces without making them recent.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.currentText(), QStringLiteral("Theta"));
    EXPECT_EQ(told, QList<unsigned>({CTextStyleBar::ID_FACE_BOX, CTextStyleBar::ID_FACE_BOX}));
    EXPECT_FALSE(box.IsRecentRow(0));

    // The list closing on a choice makes that face recent, once.
    box.showPopup();
    // Moving the view's current row only highlights Gamma. Return makes the choice and closes the
    // list, which must add one recent row and send one notice, the third so far.
    box.view()->setCurrentIndex(box.model()->index(box.findText(QStringLiteral("Gamma")), 0));
    QTest::keyClick(box.view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(box).mid(0, 2), QStringList({"Gamma", "Courier Device"}));
    EXPECT_TRUE(box.IsRecentRow(0));
    EXPECT_FALSE(box.IsRecentRow(1));
    EXPECT_EQ(told.size(), 3);

    // Closed without a choice, the face shown is the one made recent.
    box.showPopup();
    box.hidePopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(box).mid(0, 1), QStringList({"Gamma"}));
    // Gamma is already the newest, so closing again adds no second copy: ten faces and one recent
    // row.
    EXPECT_EQ(box.count(), kLatinRows.size() + 1);
}

TEST_F(TextStyleBarTest, TheCharsetChangeReachesTheFrameAfterTheRefill)
{
    auto bar = MakeBar();
    QList<unsigned> told;
    QObject::connect(bar.get(), &CTextStyleBar::ControlChanged, [&](unsigned id) { told.append(id); });
    bar->CharSetBox()->setCurrentIndex(10);
    // The signal is emitted by hand because setCurrentIndex() does not emit activated, which Qt
    // keeps for choices by the user.
    emit bar->CharSetBox()->activated(10);
    EXPECT_TRUE(told.isEmpty()) << "the notice is posted, not sent";
    // The two Cyrillic faces are there before the notice arrives, so whoever handles
    // ControlChanged already reads the new list.
    EXPECT_EQ(bar->FaceBox()->count(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QList<unsigned>({CTextStyleBar::ID_CHARSET_BOX}));
}

TEST_F(TextStyleBarTest, PitchTextsAndTheSwitch)
{
    auto bar = MakeBar();
    EXPECT_EQ(bar->PitchEdit()->maxLength(), 10);
    struct Case {
        const char* text;
        bool valid;
        double value;
    };
    // Zero is allowed but nothing below it, not even -0.001. A leading space is accepted; trailing
    // letters and a decimal comma make the whole text invalid, with no use of the part before
    // them.
    const Case cases[] = {
        {"0.25", true, 0.25}, {"12", true, 12}, {"0", true, 0}, {" 1.5", true, 1.5},
        {"-1", false, 0},     {"-0.001", false, 0}, {"abc", false, 0}, {"1.5x", false, 0}, {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar->SetCharPitch(true, QString::fromLatin1(c.text));
        bool on = false;
        // The starting values, false and -99, are ones no valid case gives, so an output left
        // unwritten shows. For invalid text only the return value is checked.
        double value = -99;
        EXPECT_EQ(bar->GetCharPitch(&on, &value), c.valid);
        if (c.valid) {
            EXPECT_TRUE(on);
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
    // The edit and the spin work only while the switch is down.
    bar->SetCharPitch(false, QStringLiteral("0.200"));
    EXPECT_FALSE(Down(*bar, CTextStyleBar::ID_CHAR_PITCH));
    EXPECT_FALSE(bar->PitchEdit()->isEnabled());
    EXPECT_FALSE(bar->PitchUp()->isEnabled());
    EXPECT_EQ(bar->PitchEdit()->text(), QStringLiteral("0.200"));
    bar->SetCharPitch(true, QStringLiteral("0.300"));
    EXPECT_TRUE(Down(*bar, CTextStyleBar::ID_CHAR_PITCH));
    EXPECT_TRUE(bar->PitchEdit()->isEnabled());
    EXPECT_TRUE(bar->PitchDown()->isEnabled());

    QList<int> spun;
    QObject::connect(bar.get(), &CTextStyleBar::PitchSpun, [&](int delta) { spun.append(delta); });
    // The switch has to be down by now, since click() does nothing on a disabled button. Up
    // reports 1 and down -1.
    bar->PitchUp()->click();
    bar->PitchDown()->click();
    EXPECT_EQ(spun, QList<int>({1, -1}));
}

TEST_F(TextStyleBarTest, AlignmentOrientationAndTheTextTool)
{
    auto bar = MakeBar();
    for (int value : {2, 1, 0}) {
        bar->SetTextAlignment(value);
        bar->SetTextOrientation(value);
        EXPECT_EQ(bar->GetTextAlignment(), value);
        EXPECT_EQ(bar->GetTextOrientation(), value);
    }
    // With 1 in place, ignoring a bad value can be told from resetting to 0. The setters ignore
    // it, unlike RepairValues(), which turns a bad stored value into 0.
    bar->SetTextAlignment(1);
    for (int bad : {-1, 3, 100}) {
        bar->SetTextAlignment(bad);
        bar->SetTextOrientation(bad);
    }
    EXPECT_EQ(bar->GetTextAlignment(), 1);
    EXPECT_EQ(bar->GetTextOrientation(), 0);
    EXPECT_EQ(bar->SettingsToStore().alignment, 1);

    bar->ButtonAction(CTextStyleBar::ID_TEXT_TOOL)->setChecked(true);
    // Only the tool is released. An alignment button has to stay down, because the group's state
    // is the value that is stored.
    bar->ResetButtons();
    EXPECT_FALSE(Down(*bar, CTextStyleBar::ID_TEXT_TOOL));
    EXPECT_EQ(bar->GetTextAlignment(), 1) << "the alignment is no tool";
}

TEST_F(TextStyleBarTest, TheFaceRowsShowKindAndCloseTheRecentSection)
{
    auto bar = MakeBar();
    CFontCombo& box = *bar->FaceBox();
    ASSERT_FALSE(box.Icons().isNull());
    // Each call puts its face on top, so Beta goes first to end up as the last recent row, the one
    // that carries the closing line.
    box.SetFontInUse(QStringLiteral("Beta"));
    box.SetFontInUse(QStringLiteral("Alpha"));
    // Rows: Alpha, Beta (recent), Courier Device, ...
    QStyleOptionViewItem option;
    option.initFrom(box.view());
    option.palette.setColor(QPalette::Base, Qt::white);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.rect = QRect(0, 0, 200, 20);
    option.font = box.font();
    option.fontMetrics = QFontMetrics(box.font());
    // The closing line is a double one: its two strokes lie one font height down and two pixels
    // below that, with a clear row between them.
    const int lineY = option.fontMetrics.height();
    auto draw = [&](int row) {
        QImage image(200, 20, QImage::Format_ARGB32);
        // Green is no colour of the row, so a part the delegate fails to fill would fail the white
        // checks below.
        image.fill(Qt::green);
        QPainter painter(&image);
        box.itemDelegate()->paint(&painter, option, box.model()->index(row, 0));
        return image;
    };
    const QImage betweenRecent = draw(0);
    const QImage lastRecent = draw(1);
    const QImage device = draw(2);
    // Far right of the row nothing but the lines is drawn.
    EXPECT_EQ(lastRecent.pixel(195, lineY), qRgb(0, 0, 0));
    EXPECT_EQ(lastRecent.pixel(195, lineY + 2), qRgb(0, 0, 0));
    EXPECT_EQ(lastRecent.pixel(195, lineY + 1), qRgb(255, 255, 255));
    EXPECT_EQ(betweenRecent.pixel(195, lineY), qRgb(255, 255, 255));
    EXPECT_EQ(device.pixel(195, lineY), qRgb(255, 255, 255));
    // Each kind draws its own icon at the row's start; the icons' magenta is see-through.
    // (The closing line crosses the icon's place; compare above it.)
    auto iconPart = [&](const QImage& row) { return row.copy(0, 0, 15, std::min(15, lineY)); };
    // Beta is TrueType and Courier Device a device font, so their icons differ. Alpha and Beta are
    // the same kind and must match exactly.
    EXPECT_NE(iconPart(lastRecent), iconPart(device));
    EXPECT_EQ(iconPart(lastRecent), iconPart(betweenRecent));
    for (const QImage& row : {lastRecent, device})
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x)
                ASSERT_NE(row.pixel(x, y), qRgb(255, 0, 255));
    EXPECT_EQ(device.pixel(0, 0), qRgb(255, 255, 255)) << "the icon's background shows the row";
    // The name starts 17 pixels in: nothing of it left of that.
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(device.pixel(16, y), qRgb(255, 255, 255)) << y;
}
