#include "app/windows/application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvalis"));
    // The program folder is the executable's own: its local store, its
    // servers and the reports it writes all live there.
    corvalis::Application program(QCoreApplication::applicationDirPath());
    return program.run();
}
