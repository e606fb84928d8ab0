#pragma once

#include "LessonModel/ClosestVariant.h"

#include <QString>
#include <QVariantMap>

namespace orvalo {

/// What the student screen shows under the "You say:" box when a spoken
/// answer came close to an accepted variant without matching it.
class NearMissNotice {
public:
    /// The view's map: "words", the variant's words in order with the extra
    /// heard ones among them, each {"text", "mark": "same", "missing", "extra"
    /// or "different", "heard"}; "heard", the recognised text; and "spoken",
    /// the whole notice as one sentence for screen readers, such as
    /// "Almost: Voy a Madrid — you said boy a Madrid; different: Voy (you said boy)".
    static QVariantMap forView(const ClosestVariant& nearMiss, const QString& heard);
};

} // namespace orvalo
