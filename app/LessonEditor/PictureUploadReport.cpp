/*
 * Numbers upload requests so only the latest one's failure shows: begin clears it, and an older
 * request's fail is ignored.
 */
#include "PictureUploadReport.h"

#include "Async/NotifyingSetter.h"

namespace orvalo {

int PictureUploadReport::begin() {
    setAndNotify(this, _failure, QString(), &PictureUploadReport::changed);
    return ++_latest;
}

void PictureUploadReport::fail(int request, const QString& reason) {
    if (request == _latest)
        setAndNotify(this, _failure, reason, &PictureUploadReport::changed);
}

} // namespace orvalo
