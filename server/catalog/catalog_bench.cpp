// The product list at full size: 100,000 products in a temporary database,
// one page of 50 with a search, a sort and the total, as the list screens and
// the line editors ask for it. Figures are printed by scripts/bench.
#include "catalog/repo.h"
#include "catalog/service.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/test_dir.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <httplib.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavelo::catalog {
namespace {

// Codes run from SP000000 to SP099999, one per product index.
constexpr int PRODUCT_COUNT = 100'000;

// Indexed by i % 20, so each kind recurs once in every twenty products.
const char* const KINDS[] = {"Cà phê", "Trà", "Nước mắm", "Gạo", "Bánh quy", "Kẹo", "Sữa",
                             "Đường", "Muối", "Dầu ăn", "Mì gói", "Hạt điều", "Tiêu", "Nước ngọt",
                             "Bia", "Xà phòng", "Bột giặt", "Khăn giấy", "Nước rửa chén",
                             "Băng dính"};
// Indexed by (i / 20) % 10: it changes every 20 products and repeats every 200.
const char* const KINDS_OF[] = {"rang xay", "hòa tan", "đặc biệt", "hữu cơ", "loại một",
                                "xuất khẩu", "thượng hạng", "gia đình", "cao cấp", "truyền thống"};
// Indexed by (i / 200) % 8: it changes every 200 products and repeats every 1600. Kind, variant
// and size together identify i % 1600, and the "mẫu" suffix i / 1600 makes each name unique. For i
// = 4321 the name is "Trà thượng hạng 5kg mẫu 2" and the code SP004321.
const char* const SIZES[] = {"100g", "250g", "500g", "1kg", "2kg", "5kg", "330ml", "1 lít"};

// One database for every benchmark of the run, seeded once.
class Seeded {
  public:
    // A function-local static is built on first use, so the first benchmark to run pays the
    // seeding cost and all later ones reuse it.
    static Seeded& get() {
        static Seeded seeded;
        return seeded;
    }
    db::Database& db() { return *m_db; }
    // The database file inside the temporary folder, handed to the server process so it opens the
    // same seeded data.
    std::string path() const { return m_dir.file("bench.db"); }
    std::string folder() const { return m_dir.path().string(); }

  private:
    // Opens and migrates the database and aborts if either fails, since no benchmark can run
    // without it. It then seeds everything within one write call, whose first failed save returns
    // that error.
    Seeded() {
        m_db = std::move(db::Database::open(m_dir.file("bench.db")).value());
        if (!db::migrate(*m_db, db::embedded_migrations())) {
            std::abort();
        }
        auto seeded = m_db->write([](db::Connection& conn) -> Result<int, Error> {
            // The two units are saved before any product, because the products below refer to
            // units 1 and 2 in the order these are saved.
            for (const char* name : {"Gói", "Thùng"}) {
                if (auto added = repo::save_uom(conn, std::nullopt, name, name); !added) {
                    return unexpected(added.error());
                }
            }
            for (int i = 0; i < PRODUCT_COUNT; ++i) {
                repo::Product p;
                char code[16];
                std::snprintf(code, sizeof code, "SP%06d", i);
                p.code = code;
                p.name = std::string(KINDS[i % 20]) + " " + KINDS_OF[(i / 20) % 10] + " " +
                         SIZES[(i / 200) % 8] + " mẫu " + std::to_string(i / 1600);
                p.base_uom_id = 1;
                // Prices grow with i, so sorting by price would give no ties.
                p.purchase_price = 1'000'000 + i;
                p.sale_price = 1'500'000 + i;
                // One alternate unit, unit 2, per product.
                p.uoms = {{2, 24'000'000}};
                if (auto saved = repo::save_product(conn, std::nullopt, p); !saved) {
                    return unexpected(saved.error());
                }
            }
            return 0;
        });
        // A failed seed prints the error detail and aborts rather than timing an incomplete table.
        if (!seeded) {
            std::fprintf(stderr, "seeding failed: %s\n", seeded.error().detail.c_str());
            std::abort();
        }
    }

    tavelo::testing::TestDir m_dir;
    std::unique_ptr<db::Database> m_db;
};

// The service, parsed query and caller are built once outside the loop, so each iteration times
// list_products alone. The last page's "total" is reported as a counter, so a result can be
// checked against how many products matched.
void products_page(benchmark::State& state, const char* query_string) {
    const CatalogService service(Seeded::get().db());
    const auto params = http::QueryParams::parse(query_string);
    const Caller caller{0, "thu_kho"};
    std::int64_t total = 0;
    for (auto _ : state) {
        auto page = service.list_products(params, caller);
        if (!page) {
            state.SkipWithError(page.error().detail.c_str());
            return;
        }
        total = (*page)["total"];
        // Keeps the returned page live so the call is not optimized away.
        benchmark::DoNotOptimize(page);
    }
    state.counters["total"] = static_cast<double>(total);
}

// The main case: a search typed in the product list, sorted by name.
BENCHMARK_CAPTURE(products_page, search_sorted, "q=ca+phe+rang&sort=name:asc&pageSize=50")
    ->Unit(benchmark::kMillisecond);
// A selective search, as the line editors send it.
BENCHMARK_CAPTURE(products_page, search_code, "q=sp0421&pageSize=20")
    ->Unit(benchmark::kMillisecond);
// A broad search matching one product in twenty.
BENCHMARK_CAPTURE(products_page, search_broad, "q=nuoc+mam&sort=code:desc&pageSize=50")
    ->Unit(benchmark::kMillisecond);
// No search: the maintained count gives the total.
BENCHMARK_CAPTURE(products_page, first_page, "sort=name:asc&pageSize=50")
    ->Unit(benchmark::kMillisecond);
// Page 2000 of 50 covers products 99,951 to 100,000, the final page of the seeded table.
BENCHMARK_CAPTURE(products_page, last_page, "sort=code&page=2000&pageSize=50")
    ->Unit(benchmark::kMillisecond);
// Two letters are below the trigram length and fall back to LIKE.
BENCHMARK_CAPTURE(products_page, search_two_letters, "q=ph&pageSize=50")
    ->Unit(benchmark::kMillisecond);

// The real server binary on a loopback port over the seeded database, with
// eight keep-alive connections asking for pages as fast as they are answered.
class ServerProcess {
  public:
    ServerProcess(const std::string& db_path, const std::string& data_dir) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {TAVELO_SERVER_BINARY, "--listen", "127.0.0.1:0",
                                         "--data", data_dir, "--db", db_path};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> env_text = {"TAVELO_ADMIN_PASSWORD=" + password()};
        std::vector<char*> env = {env_text[0].data(), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
            m_pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent must close its copy of the write end. Then read returns 0 once the child
        // exits or was never spawned, instead of blocking for ever.
        close(out[1]);
        // Reads stdout until the listening line names the port.
        std::string text;
        char buffer[256];
        while (m_port == 0) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            const std::size_t at = text.find("listening on http://127.0.0.1:");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                m_port = std::stoi(text.substr(at + 30));
            }
        }
        close(out[0]);
    }
    // Only a spawned child is signalled; waitpid reaps it so no zombie is left behind.
    ~ServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int port() const { return m_port; }
    static std::string password() { return "bench-only-password"; }

  private:
    pid_t m_pid = 0;
    int m_port = 0;
};

// Runs against the same seeded file as the in-process benchmarks. It signs in once as admin with
// the password passed through the environment, and every client thread shares the returned bearer
// token.
void http_products(benchmark::State& state) {
    Seeded& seeded = Seeded::get();
    ServerProcess server(seeded.path(), seeded.folder());
    if (server.port() == 0) {
        state.SkipWithError("the server did not start");
        return;
    }
    httplib::Client login("127.0.0.1", server.port());
    const auto signed_in = login.Post(
        "/auth/login",
        R"({"login":"admin","password":")" + ServerProcess::password() + R"("})",
        "application/json");
    if (!signed_in || signed_in->status != 200) {
        state.SkipWithError("sign-in failed");
        return;
    }
    const std::string token =
        nlohmann::json::parse(signed_in->body)["token"].get<std::string>();

    // Eight threads, each with its own keep-alive client, send requests back to back for three
    // seconds of wall time.
    constexpr int CONNECTIONS = 8;
    const auto duration = std::chrono::seconds(3);
    for (auto _ : state) {
        std::atomic<long> answered{0};
        std::atomic<long> failed{0};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < CONNECTIONS; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port());
                client.set_keep_alive(true);
                const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
                const char* const queries[] = {"q=ca+phe+rang&sort=name:asc", "q=sp04&sort=code",
                                               "q=nuoc+mam&sort=name:desc", "sort=code:asc"};
                // Each thread starts at a different query because i starts at the thread number.
                // Thread 0 sends queries[0] for page 2, then queries[1] for page 3, and so on;
                // pages cycle through 1 to 5.
                int i = c;
                while (std::chrono::steady_clock::now() - start < duration) {
                    ++i;
                    const std::string path = std::string("/products?pageSize=50&") +
                                             queries[(i - 1) % 4] + "&page=" +
                                             std::to_string(1 + i % 5);
                    auto answer = client.Get(path, headers);
                    (answer && answer->status == 200 ? answered : failed)++;
                }
            });
        }
        for (auto& client : clients) {
            client.join();
        }
        // Measured until every thread has joined, so requests still in flight at the three-second
        // mark count in the elapsed time.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only answers with status 200 count toward the rate; the others are reported as "failed".
        state.counters["requests_per_second"] = static_cast<double>(answered) / seconds;
        state.counters["failed"] = static_cast<double>(failed);
    }
}
// A single timed iteration in real time, because the work happens in other threads and another
// process, where the main thread's CPU time would not show it.
BENCHMARK(http_products)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace tavelo::catalog

// Supplies main(), which runs every benchmark registered above.
BENCHMARK_MAIN();
