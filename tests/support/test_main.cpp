#include "core/resources.h"
#include "platform/visual_style.h"
#include "platform/workbook.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Windows are driven without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    fixtally::init_resources();
    // The look the program installs at start: the windows' geometry depends on it.
    platform::install_classic_look();
    platform::set_workbook_reader_program(QStringLiteral(FIXTALLY_WORKBOOK_READER));
    return RUN_ALL_TESTS();
}
