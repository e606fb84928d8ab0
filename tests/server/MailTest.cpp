#include "MailQueue.h"
#include "SmtpMailer.h"
#include "Support/Exception.h"
#include "support/FakeSmtpServer.h"

#include <future>
#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

TEST(SmtpMailer, NeverSendsThePasswordOrTheMailWithoutTls) {
    FakeSmtpServer server;
    SmtpMailer mailer("smtp://mailer:s3cret-pass@127.0.0.1:" + std::to_string(server.port()),
                      "orvalo@example.com");
    EXPECT_THROW(mailer.send("learner@example.com", "Your code", "Your code is 123456\n"),
                 Exception);
    const std::string received = server.received();
    EXPECT_EQ(received.find("AUTH"), std::string::npos) << received;
    EXPECT_EQ(received.find("MAIL FROM"), std::string::npos) << received;
    EXPECT_EQ(received.find("123456"), std::string::npos) << received;
}

TEST(SmtpMailer, SpeaksPlainTextOnlyWhenTheOperatorAllowsIt) {
    FakeSmtpServer server;
    SmtpMailer mailer("smtp://127.0.0.1:" + std::to_string(server.port()), "orvalo@example.com",
                      SmtpMailer::Transport::AllowPlaintext);
    mailer.send("learner@example.com", "Your code", "Your code is 123456\n");
    EXPECT_NE(server.received().find("Your code is 123456"), std::string::npos);
}

namespace {

/// Blocks in send until released (or 10 s pass), remembering whether it had to wait that long.
class StuckMailer : public Mailer {
public:
    void send(const std::string&, const std::string&, const std::string&) override {
        timedOut =
            release.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
        sent.set_value();
    }
    std::promise<void> release;
    std::promise<void> sent;
    bool timedOut = false;
};

} // namespace

TEST(MailQueue, SendReturnsBeforeTheMailServerAnswers) {
    auto stuck = std::make_shared<StuckMailer>();
    auto sent = stuck->sent.get_future();
    {
        MailQueue queue(stuck);
        queue.send("learner@example.com", "Your code", "Your code is 123456\n");
        stuck->release.set_value();
        sent.wait();
    }
    EXPECT_FALSE(stuck->timedOut);
}
