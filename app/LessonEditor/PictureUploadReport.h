#pragma once

#include <QObject>
#include <QString>

namespace orvalo {

/// How the picture of the latest generation request went up, shared by the form
/// that sends it and the status screen that follows the job: the upload ends on
/// its own, often after the form has gone, and a job whose picture failed runs
/// without it.
class PictureUploadReport : public QObject {
    Q_OBJECT

public:
    /// A new request: forgets the earlier failure. Gives the request's number for fail().
    int begin();
    /// The picture of request `request` was not sent, for `reason`; a later request's report stays.
    void fail(int request, const QString& reason);

    /// Why the latest request's picture was not sent; empty when it was, is still
    /// on its way, or the request had none.
    const QString& failure() const { return _failure; }

signals:
    void changed();

private:
    int _latest = 0;
    QString _failure;
};

} // namespace orvalo
