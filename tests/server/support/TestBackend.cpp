#include "TestBackend.h"

#include "Support/digest_utils.h"
#include "crypto_utils.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <cstdlib>
#include <stdexcept>

namespace orvalo::test {

TestBackend::TestBackend(Kind kind) {
    if (kind == Kind::Postgres) {
        const char* url = std::getenv("ORVALO_TEST_POSTGRES_URL");
        if (!url || !*url)
            throw std::runtime_error(
                "ORVALO_TEST_POSTGRES_URL is not set: start PostgreSQL with scripts/start-postgres.sh");
        _baseUrl = url;
        const std::string schema = "test_" + digest_utils::toHex(crypto_utils::randomBytes(8));
        soci::session session(soci::postgresql, _baseUrl);
        session << "CREATE SCHEMA " + schema;
        _schema = schema;
        _databaseUrl = _baseUrl + (_baseUrl.find('?') == std::string::npos ? "?" : "&") +
                       "options=-csearch_path%3D" + _schema;
    }
    // Made last: a constructor that throws leaves nothing behind.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvalo-server-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    _dataDir = pattern;
}

TestBackend::~TestBackend() {
    if (!_schema.empty()) {
        try {
            soci::session session(soci::postgresql, _baseUrl);
            // Its notice lists every table dropped: noise in the test's output.
            session << "SET client_min_messages TO warning";
            session << "DROP SCHEMA " + _schema + " CASCADE";
        } catch (const std::exception&) {
            // A schema left behind costs nothing but space in a throw-away cluster.
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(_dataDir, ignored);
}

} // namespace orvalo::test
