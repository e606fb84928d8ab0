// orvalo_team on Linux: with arguments the command-line lesson validator; without
// arguments the window, a 1280 x 720 view of MainWidget titled "Orvalo".

#include "LessonValidator/ValidatorCli.h"
#include "OvASR/ModelDownloadCli.h"
#include "Shell/AccessibleQuickItem.h"
#include "Shell/CertificateTrust.h"
#include "Shell/DesktopServices.h"
#include "Shell/MainWidgetController.h"
#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "platform/DirectoryAssetBundle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Window-mode usage text, printed on --help together with the validator's and the model download's
// usage texts.
constexpr const char* kWindowUsage =
    "Usage: orvalo_team\n"
    "  Opens the Orvalo window. Settings: ORVALO_CONFIG (a service configuration file).\n";

using CommandLineRun = QCoro::Task<int> (*)(std::vector<std::string>);

// A command-line job without a window; its result is the exit status.
int runCommandLine(int argc, char** argv, CommandLineRun run, std::vector<std::string> arguments) {
    // The job is started from a zero-delay timer so that it runs once exec() has started the event
    // loop; QCoreApplication::exit does nothing while no event loop is running, so calling it
    // before exec() would leave the program waiting forever.
    QCoreApplication application(argc, argv);
    QTimer::singleShot(0, &application, [run, arguments = std::move(arguments)] {
        // run and arguments are passed as parameters rather than captured, because a coroutine
        // copies its parameters into its frame but not a lambda's captures, and the timer's lambda
        // may be gone before the task resumes.
        [](CommandLineRun run, std::vector<std::string> arguments) -> QCoro::Task<> {
            auto running = run(std::move(arguments));
            const int status = co_await running;
            // The job's status becomes the value that exec() returns, and so the process exit
            // status.
            QCoreApplication::exit(status);
        }(run, arguments);
    });
    return QCoreApplication::exec();
}

// Initial properties are set before setSource so that the root object already has them when it is
// created; SizeRootObjectToView makes the root item follow the 1280 x 720 window and any later
// resize.
void prepareView(QQuickView& view, const char* source, const QVariantMap& properties) {
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setInitialProperties(properties);
    view.setSource(QUrl(QString::fromLatin1(source)));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setTitle(QStringLiteral("Orvalo"));
    view.resize(1280, 720);
}

// Says on standard error and in a window why the program cannot start; exit status 1.
int showStartupFailure(QApplication& application, const std::string& message) {
    std::fprintf(stderr, "orvalo_team: %s\n", message.c_str());
    QQuickView view;
    prepareView(view, "qrc:/qt/qml/Orvalo/StartupFailure.qml",
                {{"message", QString::fromStdString(message)}});
    view.show();
    // Waits until the failure window is closed; exec()'s own result is ignored and 1 is always
    // returned.
    application.exec();
    return 1;
}

int runWindow(int argc, char** argv) {
    // QApplication, not QGuiApplication: the picture picker is a QFileDialog.
    QApplication application(argc, argv);
    orvalo::AccessibleQuickItem::install();
    QGuiApplication::setDesktopFileName(QStringLiteral("app.orvalo.Orvalo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // One installed asset root serves the window icon, the certificate trust and both service
    // factories.
    const QString assetsRoot = orvalo::DirectoryAssetBundle::installedRoot();
    QGuiApplication::setWindowIcon(QIcon(assetsRoot + QStringLiteral("/assets/images/app_icon.png")));
    // If the bundled certificate authority cannot be trusted, the failure window replaces the main
    // view and no controller is made.
    try {
        orvalo::trustBundledCertificateAuthority(assetsRoot);
    } catch (const orvalo::Exception& failure) {
        return showStartupFailure(application, failure.message());
    }

    // Both factories capture assetsRoot by value, so they stay usable for as long as the
    // controller keeps them.
    orvalo::MainWidgetController controller(
        [assetsRoot] { return orvalo::makeDesktopServices(assetsRoot); },
        [assetsRoot](const std::string& reason) { return orvalo::makeUnconfiguredServices(assetsRoot, reason); });
    QQuickView view;
    // The controller is declared before the view, so the view is destroyed first and the QML never
    // holds a pointer to a destroyed controller.
    prepareView(view, "qrc:/qt/qml/Orvalo/MainWidget.qml", {{"controller", QVariant::fromValue(&controller)}});
    // Anything but Ready here means the QML could not be loaded; the program exits with 1 without
    // showing a window.
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "orvalo_team: the main view cannot be made\n");
        return 1;
    }
    // Hidden until the first frame is drawn: the window stays fully transparent until then.
    view.setOpacity(0.0);
    // SingleShotConnection drops the connection after the first frameSwapped, so opacity is set
    // and the line is logged only once.
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&view] {
            view.setOpacity(1.0);
            orvalo::log("First frame drawn");
        },
        Qt::SingleShotConnection);
    view.show();
    // The controller's start task runs detached after the window is shown; runWindow does not wait
    // for it and goes straight into the event loop.
    orvalo::startDetached(controller.start(), "Starting the main view");
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    // Drops argv[0]; std::min keeps the range valid when argc is 0. For example, argc 3 gives
    // argv[1] and argv[2], and argc 0 gives an empty list, which opens the window.
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    // Help is printed only when it is the sole argument; "--help x" goes to the validator like any
    // other argument list.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(kWindowUsage, stdout);
        std::fputs(orvalo::ValidatorCli::usage(), stdout);
        std::fputs(orvalo::ModelDownloadCli::usage(), stdout);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("orvalo_team %s\n", ORVALO_VERSION);
        return 0;
    }
    if (arguments.empty())
        return runWindow(argc, argv);
    // The "--download-model" flag itself is removed before the rest goes to the download job; any
    // other non-empty list goes to the validator whole, first argument included.
    if (arguments[0] == "--download-model")
        return runCommandLine(argc, argv, &orvalo::ModelDownloadCli::run,
                              std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    return runCommandLine(argc, argv, &orvalo::ValidatorCli::run, std::move(arguments));
}
