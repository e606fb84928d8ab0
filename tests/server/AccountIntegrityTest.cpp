/*
 * Runs account tests against a live server harness, once per backend. The fixture captures
 * outgoing mail, so a test can read the code the server sent and then act on it through the
 * identity endpoints. The tests cover four things: a password reset that fails halfway through
 * leaves password and tokens unchanged; simultaneous sign-ups with one address create a single
 * account; stored codes are keyed per account; and housekeeping purges expired refresh tokens and
 * old sign-in failures once the harness clock has moved past their lifetime.
 */
#include "support/BackendTest.h"
#include "Support/digest_utils.h"
#include "support/CapturingMailer.h"

#include <future>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// The client id sent in every identity request.
const std::string kClient = "orvalodesktop";

Json passwordAuth(const std::string& email, const std::string& password) {
    return Json{{"ClientId", kClient},
                {"AuthFlow", "USER_PASSWORD_AUTH"},
                {"AuthParameters", Json{{"USERNAME", email}, {"PASSWORD", password}}}};
}

// The refresh-token sign-in body; its status shows whether the token is still accepted.
Json refreshAuth(const std::string& refreshToken) {
    return Json{{"ClientId", kClient},
                {"AuthFlow", "REFRESH_TOKEN_AUTH"},
                {"AuthParameters", Json{{"REFRESH_TOKEN", refreshToken}}}};
}

// The table name is concatenated into the SQL, so only the fixed names used here are passed.
long long countRows(Database& database, const std::string& table) {
    return database.read([&](soci::session& session) {
        long long rows = 0;
        session << "SELECT COUNT(*) FROM " + table, soci::into(rows);
        return rows;
    });
}

class AccountIntegrity : public BackendTest {
protected:
    // The harness configuration carries the capturing mailer, so the tests can read mailed codes.
    ServerHarness::Config config() const override { return {true, _mailer}; }
    std::shared_ptr<CapturingMailer> _mailer = std::make_shared<CapturingMailer>();
};
ORVALO_ON_EVERY_BACKEND(AccountIntegrity);

} // namespace

TEST_P(AccountIntegrity, APasswordResetThatFailsChangesNothing) {
    const std::string email = "reset@example.com";
    const TestUser user = harness().signedInUser(email);
    ASSERT_EQ(harness()
                  .identity(ServerHarness::userPool("ForgotPassword"),
                            Json{{"ClientId", kClient}, {"Username", email}})
                  .status,
              200);
    // Reads the code mailed for this address; it must be six characters.
    const std::string code = _mailer->nextCodeFor(email);
    ASSERT_EQ(code.size(), 6u);
    // The database refuses to revoke the refresh tokens, half-way through the reset.
    Database& database = harness().server().database();
    // Installs a trigger that raises an error on any delete from refresh_tokens. Postgres needs a
    // separate trigger function; the other branch raises inside the trigger itself.
    database.write([&](soci::session& session) {
        if (database.isPostgres()) {
            session << "CREATE FUNCTION refuse_delete() RETURNS trigger AS $$"
                       " BEGIN RAISE EXCEPTION 'refused for the test'; END $$ LANGUAGE plpgsql";
            session << "CREATE TRIGGER refuse_token_delete BEFORE DELETE ON refresh_tokens"
                       " FOR EACH ROW EXECUTE FUNCTION refuse_delete()";
        } else {
            session << "CREATE TRIGGER refuse_token_delete BEFORE DELETE ON refresh_tokens"
                       " BEGIN SELECT RAISE(ABORT, 'refused for the test'); END";
        }
    });
    // The reset's token revocation hits the trigger, so the request ends with status 500.
    const HttpResult reset = harness().identity(ServerHarness::userPool("ConfirmForgotPassword"),
                                                Json{{"ClientId", kClient},
                                                     {"Username", email},
                                                     {"ConfirmationCode", code},
                                                     {"Password", "N3w-password"}});
    EXPECT_EQ(reset.status, 500) << reset.body;
    // Either all of the reset happened or none: here none.
    EXPECT_EQ(
        harness()
            .identity(ServerHarness::userPool("InitiateAuth"), passwordAuth(email, "N3w-password"))
            .status,
        400);
    // The old password still signs in, so the new password was not stored.
    EXPECT_EQ(harness()
                  .identity(ServerHarness::userPool("InitiateAuth"),
                            passwordAuth(email, ServerHarness::kPassword))
                  .status,
              200);
    // The refresh token from before the reset is still accepted, so no revocation survived.
    EXPECT_EQ(harness()
                  .identity(ServerHarness::userPool("InitiateAuth"), refreshAuth(user.refreshToken))
                  .status,
              200);
}

// Six rounds, each with three simultaneous sign-ups for one fresh address. Exactly one racer may
// get 200; the others must get 400 with UsernameExistsException.
TEST_P(AccountIntegrity, ConcurrentSignUpsWithOneAddressMakeOneAccount) {
    constexpr int kRounds = 6;
    constexpr int kRacers = 3;
    const ServerHarness& server = harness();
    for (int round = 0; round < kRounds; ++round) {
        const std::string email = "race" + std::to_string(round) + "@example.com";
        std::vector<std::future<HttpResult>> racers;
        for (int i = 0; i < kRacers; ++i)
            racers.push_back(std::async(std::launch::async, [&] {
                return server.identity(ServerHarness::userPool("SignUp"),
                                       Json{{"ClientId", kClient},
                                            {"Username", email},
                                            {"Password", ServerHarness::kPassword}});
            }));
        int created = 0;
        for (auto& racer : racers) {
            const HttpResult result = racer.get();
            if (result.status == 200) {
                ++created;
                continue;
            }
            EXPECT_EQ(result.status, 400) << result.body;
            EXPECT_EQ(result.json().value("__type", ""), "UsernameExistsException") << result.body;
        }
        EXPECT_EQ(created, 1) << email;
    }
    // One user per round. This requires users to hold no other rows.
    EXPECT_EQ(countRows(harness().server().database(), "users"), kRounds);
}

TEST_P(AccountIntegrity, CodesAreStoredAsKeyedDigestsOnly) {
    const std::string email = "digest@example.com";
    harness().signedInUser(email);
    harness().identity(ServerHarness::userPool("ForgotPassword"),
                       Json{{"ClientId", kClient}, {"Username", email}});
    const std::string code = _mailer->nextCodeFor(email);
    ASSERT_EQ(code.size(), 6u);
    const auto user = harness().server().users().findByEmail(email);
    ASSERT_TRUE(user && user->codeHash);
    // The stored value is not the plain SHA-256 of the code.
    EXPECT_NE(*user->codeHash, digest_utils::sha256Hex(code));
    // The code's digits do not appear inside the stored value.
    EXPECT_EQ(user->codeHash->find(code), std::string::npos);
    // The stored value equals the service's digest of account id, purpose "reset" and code.
    EXPECT_EQ(*user->codeHash, harness().server().userPool().codeDigest(user->id, "reset", code));
    // The account is in the digest: one table of the million codes does not fit every account.
    const UserPoolService& pool = harness().server().userPool();
    // The same code digested for another account id gives another value.
    EXPECT_NE(pool.codeDigest(user->id, "reset", code),
              pool.codeDigest("another-account", "reset", code));
}

TEST_P(AccountIntegrity, HousekeepingPurgesExpiredRefreshTokensAndStaleFailures) {
    const TestUser user = harness().signedInUser("old@example.com");
    // A wrong password records one row in sign_in_failures.
    harness().identity(ServerHarness::userPool("InitiateAuth"),
                       passwordAuth("old@example.com", "Wr0ng-guess"));
    Database& database = harness().server().database();
    // A run right away purges nothing: both rows are still fresh.
    harness().server().housekeeping().runOnce();
    EXPECT_EQ(countRows(database, "refresh_tokens"), 1);
    EXPECT_EQ(countRows(database, "sign_in_failures"), 1);

    // Moves the clock one second past the refresh token lifetime.
    harness().clock().advance(std::chrono::seconds(TokenService::kRefreshSeconds + 1));
    const Housekeeping::Purged purged = harness().server().housekeeping().runOnce();
    EXPECT_EQ(purged.refreshTokens, 1u);
    EXPECT_EQ(purged.signInFailures, 1u);
    EXPECT_EQ(countRows(database, "refresh_tokens"), 0);
    EXPECT_EQ(countRows(database, "sign_in_failures"), 0);
    // After the purge, the old refresh token is refused with 400.
    EXPECT_EQ(harness()
                  .identity(ServerHarness::userPool("InitiateAuth"), refreshAuth(user.refreshToken))
                  .status,
              400);
}
