#include "FontSubstitutions.h"
#include "IniFile.h"
#include "RfidServiceWindow.h"
#include "TopLevelWindows.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

// Reads its settings from MI900RWICFG.ini in the working folder (the
// shell's application folder, where the shell writes the file) and reports
// on standard output when its window can be found and when reading stops.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    vrn::installFontSubstitutions();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.process(app);

    const vrn::IniFile settings(QDir::current().filePath(QStringLiteral("MI900RWICFG.ini")));
    const QString section = QStringLiteral("CONFIG");
    const bool autoStart = settings.readInteger(section, QStringLiteral("AutoStart"), 1) != 0;
    const int sleepTime = settings.readInteger(section, QStringLiteral("SleepTime"), 400);

    RfidServiceWindow window(autoStart, sleepTime > 0 ? sleepTime : 400);
    QObject::connect(&window, &RfidServiceWindow::readingStopped, [] {
        std::fputs("reading stopped\n", stdout);
        std::fflush(stdout);
    });
    // Owned by the window.
    const auto *channel = new vrn::TopLevelWindowChannel(&window);
    window.show();
    std::fputs(channel->isListening() ? "window ready\n" : "window not reachable\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
