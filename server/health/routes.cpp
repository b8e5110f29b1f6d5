#include "routes.h"

#include "common/clock.h"
#include "http/context.h"

namespace tavelo::health {

void add_routes(http::Router& router, DatabaseCheck check_database) {
    router.add({
        .method = http::Method::Get,
        .pattern = "health",
        .access = http::Access::public_route(),
        .handler = [check =
                        std::move(check_database)](http::Context&) -> Result<http::Reply, Error> {
            if (auto usable = check(); !usable) {
                // The client reads anything but {"ok": true} as "unreachable",
                // so the failure is an answer here, not an error.
                return http::Reply::json(
                    {{"ok", false},
                     {"message", "Máy chủ chưa sẵn sàng: không đọc được cơ sở dữ liệu"}},
                    503);
            }
            return http::Reply::json(
                {{"ok", true}, {"version", TAVELO_SERVER_VERSION}, {"time", utc_now_iso()}});
        },
    });
}

} // namespace tavelo::health
