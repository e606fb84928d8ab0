#include "ServerCli.h"

#include "GenerationWorker.h"
#include "OrvaloServer.h"
#include "Schema.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "SmtpMailer.h"
#include "Support/Exception.h"
#include "UserStore.h"
#include "url_redaction.h"

#include <csignal>
#include <cstdlib>

namespace orvalo {
namespace {

constexpr const char* kUsage = R"(Usage: orvalo-server [OPTIONS] [COMMAND]

Serves Orvalo's lessons, progress and sign-in: the API under /ov-main (every
call signed with Signature V4), a user pool and identity pool on POST /, and
GET /healthz.

Options:
  --listen HOST:PORT        where to listen (default 127.0.0.1:8787; port 0 picks
                            one; IPv6 as [::1]:8787). The server speaks plain
                            HTTP: beyond loopback, put a TLS reverse proxy in front
  --database URL            postgresql://... for PostgreSQL, or a SQLite file path;
                            default: $ORVALO_DATABASE_URL, else the SQLite file
                            orvalo.db in the data dir
  --data-dir DIR            database and signing key (default
                            $XDG_DATA_HOME/orvalo-server or ~/.local/share/orvalo-server)
  --app-version X.Y.Z       newest app version, sent as ov-version (default 0.5.14)
  --region R                default eu-west-1
  --user-pool-id ID         default eu-west-1_orvalo
  --client-id ID            default orvalodesktop
  --identity-pool-id ID     default eu-west-1:00000000-0000-0000-0000-000000000000
  --auto-confirm            confirm sign-ups without e-mail (one-machine use)
  --instance-id ID          echoed by /healthz as "instance", so the program that
                            started this server can tell that it answers
  --public-url URL          address clients reach this server at, used in picture
                            upload addresses (default: http:// + the request's Host)
  --generation-workers N    lesson generation workers in the serving process
                            (default 1; 0 when `worker` processes run them)
  --max-connections N       connections served at once (default 128)
  --request-timeout SECONDS a request must arrive within this (default 30)
  --first-byte-timeout SECONDS
                            a new connection that sends nothing for this long
                            is closed (default 5)
  --max-connections-per-address N
                            connections one address may hold; behind a trusted
                            proxy, requests one client may have in progress
                            (default 32)
  --connections-for-new-addresses N
                            connections only addresses that hold none may take
                            (default a quarter of --max-connections)
  --practice-events-per-user N
                            practice events kept per user; beyond it the oldest
                            go (default 200000)
  --trusted-proxy ADDRESS   a reverse proxy whose X-Forwarded-For names the client
                            (repeatable; also ORVALO_TRUSTED_PROXIES, comma-separated)
  --log-format text|json    log lines as "time LEVEL key=value ..." (default) or JSON
  --help                    show this text
  --version                 show the version

Commands:
  user list                                        accounts and their quotas
  user set-quota EMAIL --lessons N --generations N change an account's quotas
  worker                                           run lesson generation jobs (needs
                                                   --database postgresql://...)

Environment:
  ORVALO_DATABASE_URL       the database URL, so that a password need not be on
                            the command line (--database wins)
  ORVALO_SERVER_KEY         64 hex digits; else server.key in the data dir,
                            created on first start, owner-only
  ORVALO_SMTP_URL, ORVALO_SMTP_FROM
                            mail server (smtp://user:pass@host:587 with STARTTLS,
                            or smtps://...) and sender for confirmation and reset codes
  ORVALO_SMTP_ALLOW_PLAINTEXT=1
                            send mail without TLS (only to a relay on this machine)
  ORVALO_SERVER_THREADS     request threads (default 4)
  ORVALO_LLM_URL            base address of an OpenAI-compatible chat-completions
                            API (e.g. http://host:port/v1); unset: generation
                            jobs fail with "not configured"
  ORVALO_LLM_MODEL          model name (required with ORVALO_LLM_URL)
  ORVALO_LLM_API_KEY        sent as a bearer token
  ORVALO_LLM_TIMEOUT_SECONDS  per request (default 120)
)";

std::int64_t parseCount(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0)
        throw Exception(option + " needs a whole number of at least 0, got '" + text + "'");
    return value;
}

void appendList(const std::string& commaSeparated, std::vector<std::string>& list) {
    std::size_t start = 0;
    while (start <= commaSeparated.size()) {
        const std::size_t comma = std::min(commaSeparated.find(',', start), commaSeparated.size());
        if (comma > start)
            list.push_back(commaSeparated.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

int ServerCli::run(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            _out << kUsage;
            return 0;
        }
        if (argument == "--version") {
            _out << "orvalo-server " << ORVALO_VERSION << "\n";
            return 0;
        }
    }
    ServerOptions options;
    try {
        options = ServerOptions::parse(arguments);
        if (const char* threads = std::getenv("ORVALO_SERVER_THREADS"); threads && *threads)
            options.threads = static_cast<std::size_t>(std::max<std::int64_t>(1, parseCount("ORVALO_SERVER_THREADS", threads)));
        if (const char* url = std::getenv("ORVALO_DATABASE_URL");
            url && *url && options.databaseUrl.empty())
            options.databaseUrl = url;
        if (const char* proxies = std::getenv("ORVALO_TRUSTED_PROXIES"); proxies && *proxies)
            appendList(proxies, options.trustedProxies);
        server_log::setFormat(options.logFormat);
    } catch (const Exception& problem) {
        return _usageError(problem.message());
    }
    if (options.command.empty())
        return _serve(options);
    if (options.command.front() == "user")
        return _user(options);
    if (options.command.front() == "worker" && options.command.size() == 1)
        return _worker(options);
    return _usageError("unknown command '" + options.command.front() + "'");
}

int ServerCli::_usageError(const std::string& problem) {
    _err << "orvalo-server: " << problem << "\n" << kUsage;
    return 2;
}

int ServerCli::_serve(const ServerOptions& options) {
    return _untilStopSignal([&](const std::function<void()>& waitForStopSignal) {
        const SystemServerClock clock;
        std::shared_ptr<Mailer> mailer = SmtpMailer::fromEnvironment();
        if (!mailer && !options.identity.autoConfirm)
            _err << "orvalo-server: e-mail is not configured (ORVALO_SMTP_URL, ORVALO_SMTP_FROM); "
                    "sign-up will be refused. Use --auto-confirm on one machine.\n";
        OrvaloServer server(options,
                            OrvaloServer::Dependencies{mailer, clock, {}, GenerationSettings::fromEnvironment()});
        server.start();
        waitForStopSignal();
        server.stop();
    });
}

int ServerCli::_worker(const ServerOptions& options) {
    if (options.effectiveDatabaseUrl().rfind("postgres", 0) != 0)
        return _usageError("worker needs --database postgresql://...: on SQLite the serving process runs the jobs");
    return _untilStopSignal([&](const std::function<void()>& waitForStopSignal) {
        const SystemServerClock clock;
        Database database(options.effectiveDatabaseUrl(), 1);
        Schema::migrate(database);
        LessonStore lessons(database);
        GenerationJobStore jobs(database, lessons);
        GenerationWorker worker(jobs, GenerationSettings::fromEnvironment(), clock);
        worker.start();
        server_log::info("event=worker_started database=" +
                         url_redaction::redacted(options.effectiveDatabaseUrl()));
        waitForStopSignal();
        worker.stop();
    });
}

int ServerCli::_untilStopSignal(const std::function<void(const std::function<void()>&)>& run) {
    // Blocked before any thread starts, so only sigwait receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        run([&stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
        });
        return 0;
    } catch (const std::exception& failure) {
        _err << "orvalo-server: " << failure.what() << "\n";
        return 1;
    }
}

int ServerCli::_user(const ServerOptions& options) {
    const std::vector<std::string>& words = options.command;
    const bool list = words.size() == 2 && words[1] == "list";
    const bool setQuota =
        words.size() == 7 && words[1] == "set-quota" && words[3] == "--lessons" && words[5] == "--generations";
    if (!list && !setQuota)
        return _usageError("user needs 'list' or 'set-quota EMAIL --lessons N --generations N'");
    std::int64_t lessons = 0;
    std::int64_t generations = 0;
    try {
        if (setQuota) {
            lessons = parseCount("--lessons", words[4]);
            generations = parseCount("--generations", words[6]);
        }
    } catch (const Exception& problem) {
        return _usageError(problem.message());
    }
    try {
        // An admin command never creates an empty database: a wrong --data-dir must not look like
        // "no users".
        const auto sqlitePath = Database::sqlitePathOf(options.effectiveDatabaseUrl());
        if (sqlitePath && !std::filesystem::exists(*sqlitePath)) {
            _err << "orvalo-server: no database at " << *sqlitePath
                 << " (give the --data-dir or --database the server runs with)\n";
            return 1;
        }
        Database database(options.effectiveDatabaseUrl(), 1);
        Schema::migrate(database);
        UserStore users(database);
        if (list) {
            for (const UserRecord& user : users.list())
                _out << user.email << " confirmed=" << (user.confirmed ? "yes" : "no")
                     << " lessons=" << user.lessonQuota << " generations=" << user.generationQuota
                     << " created=" << user.createdAt << "\n";
            return 0;
        }
        if (!users.setQuota(words[2], lessons, generations)) {
            _err << "orvalo-server: no account " << words[2] << "\n";
            return 1;
        }
        _out << words[2] << " lessons=" << lessons << " generations=" << generations << "\n";
        return 0;
    } catch (const std::exception& failure) {
        _err << "orvalo-server: " << failure.what() << "\n";
        return 1;
    }
}

} // namespace orvalo
