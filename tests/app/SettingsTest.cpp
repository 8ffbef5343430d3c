// The settings records as a table: defaults on a first start, exact round trips, records of
// the wrong length, values outside what their users accept, and the first-launch reset.
#include "app/AppFixture.h"
#include "app/Profile.h"
#include "app/SettingsRecords.h"
#include "document/PageInfo.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {
const QString kSettings = QStringLiteral("Settings");

QByteArray Stored(const char* value)
{
    return Profile::Open()->value(kSettings + QLatin1Char('/') + QLatin1String(value)).toByteArray();
}

void StoreRaw(const char* value, const QByteArray& bytes)
{
    ASSERT_TRUE(Profile::WriteProfileData(kSettings, QString::fromLatin1(value), bytes.constData(), std::size_t(bytes.size())));
}

template <typename Record> Record Numbered(int base)
{
    Record record;
    for (int i = 0; i < Record::kWords; ++i)
        record.w[std::size_t(i)] = base + i;
    return record;
}

// One row per record: its value name, its length and what a round trip and a wrong length
// must give.
struct RecordCase {
    const char* value;
    int bytes;
    std::function<bool()> roundTrips;     // a record written comes back word for word
    std::function<bool()> isDefault;      // what is read now equals the record's defaults
};

template <typename Record> RecordCase Case(const char* value, Record defaults)
{
    return {value, Record::kBytes,
            [value] {
                const Record written = Numbered<Record>(1000);
                if (!WriteSettingsRecord(value, written))
                    return false;
                return ReadSettingsRecord<Record>(value) == written && Stored(value) == written.ToBytes();
            },
            [value, defaults] { return ReadSettingsRecord<Record>(value) == defaults; }};
}

std::vector<RecordCase> Records()
{
    return {Case(kOptionsValue, OptionsBlock::Defaults()), Case(kPdfOptionsValue, PDFOptionsBlock::Defaults()),
            Case(kPdfOptions2Value, PDFOptionsBlock2::Defaults()), Case(kPlacementValue, WindowPlacement{})};
}
}

TEST(SettingsTest, FirstStartGivesTheDocumentedDefaults)
{
    const OptionsBlock options = ReadSettingsRecord<OptionsBlock>(kOptionsValue);
    const std::array<std::int32_t, 14> expected{1, 1, 1, 0, 0, 0, 7, 9, 0, 19444, 19444, 0, 0, 1};
    EXPECT_EQ(options.w, expected);
    const std::array<std::int32_t, 15> pdf{0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadSettingsRecord<PDFOptionsBlock>(kPdfOptionsValue).w, pdf);
    const std::array<std::int32_t, 12> pdf2{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadSettingsRecord<PDFOptionsBlock2>(kPdfOptions2Value).w, pdf2);
    EXPECT_EQ(Profile::GetInt(QString(), QString::fromLatin1(kFirstLaunchValue), -1), -1);
    EXPECT_EQ(Profile::GetInt(kSettings, QString::fromLatin1(kCharStepValue), kDefaultCharStep), 20000);
    EXPECT_EQ(Profile::GetString(kSettings, QString::fromLatin1(kInitialDirValue)), QString());
}

TEST(SettingsTest, RecordsRoundTripByteForByte)
{
    for (const RecordCase& record : Records()) {
        SCOPED_TRACE(record.value);
        EXPECT_TRUE(record.roundTrips());
        EXPECT_EQ(Stored(record.value).size(), record.bytes);
    }
    // Little-endian words at their offsets.
    OptionsBlock options;
    options.Set(OptionsBlock::JpegQuality, 0x01020304);
    EXPECT_EQ(options.ToBytes().mid(24, 4), QByteArray("\x04\x03\x02\x01", 4));
}

TEST(SettingsTest, ARecordOfTheWrongLengthGivesItsOwnDefaultsOnly)
{
    for (const RecordCase& record : Records()) {
        SCOPED_TRACE(record.value);
        for (const int length : {0, record.bytes - 1, record.bytes + 1, 4}) {
            // Every other record holds a written value that must survive.
            for (const RecordCase& other : Records())
                ASSERT_TRUE(other.roundTrips());
            StoreRaw(record.value, QByteArray(length, '\x7f'));
            EXPECT_TRUE(record.isDefault()) << "length " << length;
            for (const RecordCase& other : Records()) {
                if (other.value != record.value) {
                    EXPECT_FALSE(other.isDefault()) << other.value;
                }
            }
        }
    }
    // A value that is no byte array at all (a hand-edited file) counts as missing.
    Profile::WriteInt(kSettings, QString::fromLatin1(kOptionsValue), 5);
    EXPECT_EQ(ReadSettingsRecord<OptionsBlock>(kOptionsValue), OptionsBlock::Defaults());
}

TEST(SettingsTest, OptionsOutsideWhatTheirUsersAcceptReadAsTheirDefaults)
{
    struct Row {
        int offset;
        std::int32_t stored;
        std::int32_t read;
    };
    const Row rows[] = {
        {OptionsBlock::CurrentUnit, 3, 0},        {OptionsBlock::CurrentUnit, -1, 0},
        {OptionsBlock::CurrentUnit, 2, 2},        {OptionsBlock::JpegQuality, 10, 7},
        {OptionsBlock::JpegQuality, 0, 0},        {OptionsBlock::TiffOption, 5, 0},
        {OptionsBlock::GridStepX, 0, 19444},      {OptionsBlock::GridStepY, -5, 19444},
        {OptionsBlock::GridStepX, 7, 7},          {OptionsBlock::FileOpenFilterIndex, 0, 9},
        {OptionsBlock::FileOpenFilterIndex, 3, 3}, {OptionsBlock::ShowStartBox, 0, 0},
    };
    for (const Row& row : rows) {
        OptionsBlock options = OptionsBlock::Defaults();
        options.Set(OptionsBlock::SnapToGrid, 1);
        options.Set(row.offset, row.stored);
        options.RepairValues();
        EXPECT_EQ(options.At(row.offset), row.read) << "offset " << row.offset << " stored " << row.stored;
        EXPECT_EQ(options.At(OptionsBlock::SnapToGrid), 1);
    }
}

class FirstLaunchTest : public AppTest {};

TEST_F(FirstLaunchTest, OneResetsTheSettingsOnceAndOtherValuesChangeNothing)
{
    struct Row {
        int firstLaunch;
        bool reset;
        int after;
    };
    for (const Row row : {Row{1, true, 0}, Row{0, false, 0}, Row{-1, false, -1}}) {
        SCOPED_TRACE(row.firstLaunch);
        Profile::DeleteProfileSection(kSettings);
        StoreOptions([](OptionsBlock& o) {
            o.Set(OptionsBlock::ShowStartBox, 0);
            o.Set(OptionsBlock::OpenTemplateAtStart, 0);
        });
        Profile::WriteString(kSettings, QString::fromLatin1(kInitialDirValue), QStringLiteral("/somewhere"));
        {
            auto settings = Profile::Open();
            settings->setValue(QStringLiteral("Settings/BarState"), QByteArray("bars"));
            if (row.firstLaunch == -1)
                settings->remove(QString::fromLatin1(kFirstLaunchValue));
            else
                settings->setValue(QString::fromLatin1(kFirstLaunchValue), row.firstLaunch);
        }
        Start();
        EXPECT_EQ(Frame().GetShowStartBox(), row.reset);
        EXPECT_EQ(Frame().GetOpenTemplateAtStart(), row.reset);
        EXPECT_EQ(Profile::GetString(kSettings, QString::fromLatin1(kInitialDirValue)).isEmpty(), row.reset);
        EXPECT_EQ(Profile::GetInt(QString(), QString::fromLatin1(kFirstLaunchValue), -1), row.after);
        Stop();
    }
}

namespace {

TEST(SettingsTest, ThePageImageBudgetComesFromTheSettingsInMegabytes)
{
    const QString value = QString::fromLatin1(kPageImageMemoryValue);
    const struct {
        const char* stored;  // nullptr: no value
        qint64 budget;
    } cases[] = {
        {nullptr, kDefaultPageImageBudget},
        {"16", qint64(16) << 20},
        {"4096", qint64(4096) << 20},
        {"0", kDefaultPageImageBudget},
        {"-5", kDefaultPageImageBudget},
        {"lots", kDefaultPageImageBudget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        Profile::DeleteProfileSection(kSettings);
        if (c.stored)
            Profile::WriteString(kSettings, value, QString::fromLatin1(c.stored));
        SetPageImageBudget(1);
        CKestraneApp::ApplyPageImageBudget();
        EXPECT_EQ(PageImageBudget(), c.budget);
    }
}

} // namespace
