// orvalo_team on Linux: the command-line path for now. The window path needs a
// display and is not part of this program yet.

#include "LessonValidator/ValidatorCli.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    if (arguments == std::vector<std::string>{"--help"} || arguments == std::vector<std::string>{"-h"}) {
        std::fputs(orvalo::ValidatorCli::usage(), stdout);
        return 0;
    }
    if (arguments == std::vector<std::string>{"--version"}) {
        std::puts("orvalo_team " ORVALO_VERSION);
        return 0;
    }
    if (arguments.empty()) {
        std::fputs("orvalo_team: the window is not available yet; give KNOWN LEARNING TITLE|all "
                   "to validate lessons.\n",
                   stderr);
        return 1;
    }
    QTimer::singleShot(0, &application, [arguments] {
        [](std::vector<std::string> arguments) -> QCoro::Task<> {
            auto running = orvalo::ValidatorCli::run(std::move(arguments));
            const int status = co_await running;
            QCoreApplication::exit(status);
        }(arguments);
    });
    return QCoreApplication::exec();
}
