/*
 * Checks that standard ids map to the matching Qt shapes and that a numbered program cursor loads
 * as a bitmap with its size and hot spot, with the arrow standing in for an id that is not found.
 */
#include "platform/Cursors.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(CursorsTest, StandardCursorsById)
{
    // The last row, 12345, matches no standard id and pins the arrow as the fallback.
    const struct {
        int id;
        Qt::CursorShape shape;
    } table[] = {
        {IDC_ARROW, Qt::ArrowCursor},         {IDC_SIZEWE, Qt::SizeHorCursor},      {IDC_SIZENS, Qt::SizeVerCursor},
        {IDC_SIZENWSE, Qt::SizeFDiagCursor},  {IDC_SIZENESW, Qt::SizeBDiagCursor},  {IDC_SIZEALL, Qt::SizeAllCursor},
        {IDC_WAIT, Qt::WaitCursor},           {IDC_IBEAM, Qt::IBeamCursor},         {12345, Qt::ArrowCursor},
    };
    for (const auto& row : table)
        EXPECT_EQ(LoadStandardCursor(row.id).shape(), row.shape) << row.id;
}

TEST(CursorsTest, ProgramCursorByNumberFromTheResourceFile)
{
    ASSERT_TRUE(CursorResourceExists(192));
    const QCursor move = LoadCursor(192);
    EXPECT_EQ(move.shape(), Qt::BitmapCursor);
    EXPECT_EQ(move.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(move.hotSpot(), QPoint(15, 15));

    EXPECT_FALSE(CursorResourceExists(191));
    EXPECT_EQ(LoadCursor(191).shape(), Qt::ArrowCursor) << "a missing cursor never hides the pointer";
}

} // namespace
