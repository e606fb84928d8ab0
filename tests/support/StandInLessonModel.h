#pragma once

#include "LessonModel/JsonText.h"
#include "support/TestHttpServer.h"

namespace orvalo::test {

/// A chat-completions endpoint that writes a three-question Spanish lesson,
/// titled "En el mercado" when the request carried a picture and "Sin imagen" otherwise.
inline void serveStandInLessons(TestHttpServer& chatModel) {
    chatModel.setHandler([](const TestHttpServer::Request& request) {
        const Json asked = parseJsonText(std::string_view(request.body.constData(), request.body.size()));
        // Content given as an array, as when text and an image part are sent together, counts as a
        // picture; string content counts as none.
        const bool hasPicture = asked["messages"][1]["content"].is_array();
        Json lesson{{"title", hasPicture ? "En el mercado" : "Sin imagen"}, {"description", "At the market"},
                    {"learningLang", "es"}, {"knownLang", "en"}, {"questions", Json::array()}};
        for (int q = 0; q < 3; ++q)
            lesson["questions"].push_back(
                Json{{"ask", Json{{"learningLang", "¿Qué desea?"}, {"knownLang", "What would you like?"}}},
                     {"answers", Json::array({Json{{"learningLang", Json::array({"Unas manzanas"})},
                                                   {"knownLang", "Some apples"}}})}});
        // The lesson goes back as JSON text inside the message content, so the client must parse
        // it a second time.
        const Json completion{{"choices", Json::array({Json{{"message", Json{{"role", "assistant"},
                                                                             {"content", lesson.dump()}}}}})}};
        return TestHttpServer::Reply(200, QByteArray::fromStdString(completion.dump()),
                                     {{"Content-Type", "application/json"}});
    });
}

} // namespace orvalo::test
