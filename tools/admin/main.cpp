// corvalis-admin: the stand-in's server administration for the demo set-up
// and the tests.

#include "admin/admin_commands.h"
#include "admin/secret_input.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    corvalis::admin::DescriptorInput input(STDIN_FILENO, err);
    return corvalis::admin::run(QCoreApplication::arguments().mid(1), out, err, input);
}
