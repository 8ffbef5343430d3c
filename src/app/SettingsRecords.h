// The binary records the main window keeps under "Settings": the program options, the two
// PDF option records and the window placement. Each is a fixed number of little-endian
// 32-bit words; a stored record of any other length gives that record's defaults.
#pragma once

#include "platform/Geometry.h"

#include <QByteArray>

#include <array>
#include <cstdint>

template <int Words> struct Int32Record {
    static constexpr int kWords = Words;
    static constexpr int kBytes = Words * 4;
    std::array<std::int32_t, Words> w{};

    std::int32_t At(int offset) const { return w[std::size_t(offset / 4)]; }
    void Set(int offset, std::int32_t value) { w[std::size_t(offset / 4)] = value; }
    QByteArray ToBytes() const;
    // False (and nothing changed) unless `bytes` is exactly kBytes long.
    bool FromBytes(const QByteArray& bytes);
    bool operator==(const Int32Record&) const = default;
};

// The program options; the offsets are those of the stored record.
struct OptionsBlock : Int32Record<14> {
    enum Offset : int {
        ShowStartBox = 0, WarnOutsidePrintable = 4, OpenMaximized = 8, CurrentUnit = 12, TiffOption = 16,
        PngOption = 20, JpegQuality = 24, FileOpenFilterIndex = 28, Unused = 32, GridStepX = 36, GridStepY = 40,
        SnapToGrid = 44, NewDocAtStart = 48, OpenTemplateAtStart = 52,
    };
    static OptionsBlock Defaults();
    // A word outside what its users accept (a unit that is no unit, a JPEG level above 9, a
    // grid step of 0 or less, a filter index below 1) takes its default; the others stay.
    void RepairValues();
};

struct PDFOptionsBlock : Int32Record<15> {
    static PDFOptionsBlock Defaults();
};

struct PDFOptionsBlock2 : Int32Record<12> {
    static PDFOptionsBlock2 Defaults();
};

// The window placement record: length, flags, show command, minimised and maximised
// positions and the normal rectangle.
struct WindowPlacement : Int32Record<11> {
    enum Offset : int { Length = 0, Flags = 4, ShowCmd = 8, MinX = 12, MinY = 16, MaxX = 20, MaxY = 24,
                        Left = 28, Top = 32, Right = 36, Bottom = 40 };
    enum ShowCommand : int { SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };
    static WindowPlacement Make(const CRect& normal, int showCmd);
    CRect Normal() const { return CRect(At(Left), At(Top), At(Right), At(Bottom)); }
};

// Reads a record from "Settings"; the record's defaults when it is missing or not exactly
// its length.
template <typename Record> Record ReadSettingsRecord(const char* value);
template <typename Record> bool WriteSettingsRecord(const char* value, const Record& record);

inline constexpr char kOptionsValue[] = "Options";
inline constexpr char kPdfOptionsValue[] = "PDFOptions";
inline constexpr char kPdfOptions2Value[] = "PDFOptions2";
inline constexpr char kPlacementValue[] = "WINDOWPLACEMENT";
inline constexpr char kCharStepValue[] = "CharStep";
inline constexpr char kBarStateValue[] = "BarState";
inline constexpr char kSmallShelfValue[] = "SmallShelf";
inline constexpr char kInitialDirValue[] = "InitialDir";
inline constexpr char kFirstLaunchValue[] = "FirstLaunch";
// "Settings" value: megabytes that decoded page images may hold before the least recently
// used pages drop their pixels (they are decoded again from their caches when needed).
inline constexpr char kPageImageMemoryValue[] = "PageImageMemoryMB";
inline constexpr int kDefaultCharStep = 20000;
