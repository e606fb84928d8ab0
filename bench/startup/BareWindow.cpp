// The reference of the start-up benchmark: a bare Qt Quick window of the same
// size and style, which writes "First frame drawn" when its first frame is on
// screen, as orvalo_team does.

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickView view;
    view.setSource(QUrl(QStringLiteral("qrc:/bench/BareWindow.qml")));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [] {
            std::puts("First frame drawn");
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    view.show();
    return application.exec();
}
