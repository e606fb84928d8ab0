#pragma once

#include "Review/PracticeEvent.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace orvalo::test {

/// The event of question `questionKey` of lesson `lessonId`, finished `way` at `moment`.
inline PracticeEvent practiceEventOf(std::string lessonId, std::string questionKey, AnswerWay way,
                                     const QDateTime& moment, std::string learningLang = "en",
                                     std::string knownLang = "pl") {
    PracticeEvent event;
    // Hexadecimal, as the backend takes ids, and the same for the same answer.
    const std::string identity = lessonId + "\n" + questionKey + "\n" + std::to_string(moment.toMSecsSinceEpoch());
    event.eventId = QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Md5)
                        .toHex()
                        .toStdString();
    event.lessonId = std::move(lessonId);
    event.questionKey = std::move(questionKey);
    event.way = way;
    event.moment = PracticeMoment(std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
    event.learningLang = std::move(learningLang);
    event.knownLang = std::move(knownLang);
    return event;
}

} // namespace orvalo::test
