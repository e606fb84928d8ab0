/*
 * Tests two checks on input from outside. UploadedImage::contentTypeOf decides from raw bytes
 * whether a picture is a PNG or JPEG it accepts. GeneratedLessonCheck::lessonFrom pulls a lesson
 * out of a chat-model reply, or throws a GenerationFailure saying what is wrong. The image cases
 * use two fixture files plus altered copies built here, including one padded to sit exactly at the
 * size limit. The lesson cases start from FakeChatModel's well-formed es-en lesson of three
 * questions with two answers each, and break one field each.
 */
#include "GeneratedLessonCheck.h"
#include "GenerationFailure.h"
#include "UploadedImage.h"
#include "support/FakeChatModel.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// Four bytes, most significant first, the order PNG uses for chunk lengths and CRCs; each char
// keeps the low eight bits of its shift.
std::string bigEndian(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// `png` with a private ancillary chunk of `dataBytes` bytes inserted after IHDR.
std::string withPaddingChunk(const std::string& png, std::size_t dataBytes) {
    // PNG computes a chunk's CRC over its type and data but not its length, so the two are built
    // as one string for zlib's crc32. A lowercase first letter of the type marks the chunk
    // ancillary and a lowercase second letter private, so a decoder may skip it.
    const std::string typeAndData = "prVt" + std::string(dataBytes, 'p');
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size())));
    // The 8-byte signature plus IHDR, whose 13 data bytes sit between a 4-byte length and type and
    // a 4-byte CRC, so the new chunk goes at offset 33. The result is 12 + dataBytes bytes longer
    // than png.
    const std::size_t afterHeader = 8 + 12 + 13;
    return png.substr(0, afterHeader) + bigEndian(static_cast<std::uint32_t>(dataBytes)) + typeAndData +
           bigEndian(crc) + png.substr(afterHeader);
}

TEST(UploadedImage, RecognisesPicturesFromTheirBytes) {
    const std::string png = imageFixture("picture.png");
    const std::string jpeg = imageFixture("picture.jpg");
    std::string damagedPng = png;
    damagedPng[40] = static_cast<char>(damagedPng[40] ^ 0x20); // inside the image data: CRC no longer matches
    // The first 20 bytes plus a two-byte ending: the case the table below names as a JPEG without
    // a scan.
    std::string noScanJpeg = jpeg.substr(0, 20) + "\xFF\xD9";
    // withPaddingChunk adds 12 bytes of framing plus the padding, so this makes the padded file
    // exactly kMaxBytes. For example, with a 1000-byte png and a limit of 5000, padding is 3988,
    // and 1000 + 12 + 3988 = 5000. The case after it adds one byte more.
    const std::size_t limitPadding = UploadedImage::kMaxBytes - png.size() - 12;
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> type;
    };
    // Refused bytes give std::nullopt. A trailer after a JPEG is accepted, while a single byte
    // after a PNG's IEND is refused, as is a PNG one byte over kMaxBytes.
    const std::vector<Case> cases{
        {"png", png, "image/png"},
        {"jpeg", jpeg, "image/jpeg"},
        {"jpeg with a camera trailer", jpeg + "trailer", "image/jpeg"},
        {"png of exactly the limit", withPaddingChunk(png, limitPadding), "image/png"},
        {"png one byte over the limit", withPaddingChunk(png, limitPadding + 1), std::nullopt},
        {"png without its last byte", png.substr(0, png.size() - 1), std::nullopt},
        {"png with damaged data", damagedPng, std::nullopt},
        {"png with bytes after IEND", png + "x", std::nullopt},
        {"png signature only", png.substr(0, 8), std::nullopt},
        {"jpeg without EOI", jpeg.substr(0, jpeg.size() - 2), std::nullopt},
        {"jpeg without a scan", noScanJpeg, std::nullopt},
        {"jpeg start only", "\xFF\xD8\xFF\xE0", std::nullopt},
        {"gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case name, since every case runs inside the one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UploadedImage::contentTypeOf(c.bytes), c.type);
    }
}

// A request for Spanish learnt from English on one topic; the counts passed in must match the fake
// lesson's counts for the lesson to be accepted.
GenerateLessonRequest requestFor(int questions, int answers) {
    GenerateLessonRequest request;
    request.learningLang = "es";
    request.knownLang = "en";
    request.topic = "Markets";
    request.numQuestions = questions;
    request.numAnswers = answers;
    return request;
}

TEST(GeneratedLessonCheck, TakesTheLessonAskedForOutOfTheReply) {
    // An id and version chosen by the model are planted to show that lessonFrom drops them.
    Json lesson = Json::parse(FakeChatModel::lessonText("es", "en", 3, 2));
    lesson["id"] = "chosen-by-the-model";
    lesson["version"] = 7;
    // The JSON sits between prose and a fenced block, so lessonFrom has to find the object inside
    // the reply rather than parse the whole text.
    const LessonPtr taken =
        GeneratedLessonCheck::lessonFrom("Sure!\n```json\n" + lesson.dump(2) + "\n```\nEnjoy.", requestFor(3, 2));
    EXPECT_EQ(taken->questions.size(), 3u);
    EXPECT_EQ(taken->questions[2]->answers.size(), 2u);
    EXPECT_FALSE(taken->id) << "the server gives ids";
    EXPECT_FALSE(taken->version);
}

TEST(GeneratedLessonCheck, SaysWhyAReplyIsNotTheLesson) {
    // Each reply is the valid lesson with one change, so the reason expected is the only fault in
    // it.
    const auto lessonWith = [](const std::function<void(Json&)>& change) {
        Json lesson = Json::parse(FakeChatModel::lessonText("es", "en", 3, 2));
        change(lesson);
        return lesson.dump();
    };
    struct Case {
        std::string reply;
        const char* reason;
    };
    // Question and answer numbers in the reasons count from 1: erasing index 0 of questions[1]'s
    // answers reports question 2 with 1 answer instead of 2. The second reply has braces but does
    // not parse, which gives a different reason than a reply with no object at all. A wording of "
    // ¿? " is refused because only punctuation and spaces remain.
    const std::vector<Case> cases{
        {"No JSON here", "the reply holds no JSON object"},
        {"{\"title\": }", "the reply is not a lesson"},
        {lessonWith([](Json& l) { l.erase("questions"); }), "questions"},
        {lessonWith([](Json& l) { l["knownLang"] = "de"; }), "the lesson is for es-de instead of es-en"},
        {lessonWith([](Json& l) { l["title"] = "  "; }), "the title is empty"},
        {lessonWith([](Json& l) { l["questions"].erase(0); }), "the lesson has 2 questions instead of 3"},
        {lessonWith([](Json& l) { l["questions"][1]["answers"].erase(0); }), "question 2 has 1 answers instead of 2"},
        {lessonWith([](Json& l) { l["questions"][0]["ask"]["knownLang"] = ""; }), "the translation of question 1 is empty"},
        {lessonWith([](Json& l) { l["questions"][2]["answers"][1]["learningLang"] = Json::array(); }),
         "answer 2 of question 3 has no wording"},
        {lessonWith([](Json& l) { l["questions"][2]["answers"][0]["learningLang"].push_back(""); }),
         "a wording of answer 1 of question 3 is empty"},
        {lessonWith([](Json& l) { l["questions"][0]["answers"][1]["learningLang"].push_back(" ¿? "); }),
         "a wording of answer 2 of question 1 is empty once punctuation is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // An accepted reply fails the case. A GenerationFailure is checked for its kind and for
        // the reason as a substring of its message; any other exception leaves the loop and fails
        // the test.
        try {
            GeneratedLessonCheck::lessonFrom(c.reply, requestFor(3, 2));
            ADD_FAILURE() << "accepted";
        } catch (const GenerationFailure& failure) {
            EXPECT_EQ(failure.kind(), GenerationFailure::Kind::UnusableReply);
            EXPECT_NE(failure.message().find(c.reason), std::string::npos) << failure.message();
        }
    }
}

} // namespace
