/*
 * Runs the tests under one QApplication: the platform plugin is chosen before that object exists,
 * and the isolation listener is added before the first test starts.
 */
#include <QApplication>

#include <gtest/gtest.h>

void InstallTestIsolation();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halden Corvid"));
    QApplication::setApplicationName(QStringLiteral("Quorvane Orlin"));
    InstallTestIsolation();
    return RUN_ALL_TESTS();
}
