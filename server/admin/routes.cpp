/*
 * Registers the company and logo endpoints, guarding reads with the company read right and changes
 * with the write right, and turns service results into JSON replies or errors.
 */
#include "admin/routes.h"

#include "admin/company.h"
#include "http/context.h"

namespace tavelo::admin {

namespace {

using http::Access;
using http::Body;
using http::Context;
using http::Method;
using http::Reply;

// Without a principal the Caller keeps user id 0, which the service records as no user.
Caller caller_of(const Context& ctx) {
    const http::Principal* principal = ctx.principal();
    return principal ? Caller{principal->user_id, principal->role} : Caller{};
}

// Errors pass through unchanged for the router to answer.
Result<Reply, Error> answer(Result<nlohmann::json, Error> outcome) {
    if (!outcome) {
        return unexpected(outcome.error());
    }
    return Reply::json(*outcome);
}

} // namespace

void add_company_routes(http::Router& router, db::Database& db) {
    // The service only holds the database, so each handler keeps a copy.
    const CompanyService company(db);
    // Each handler copies the service, which holds only the database reference, so db must outlive
    // the router's handlers.
    router.add({
        .method = Method::Get,
        .pattern = "company",
        .access = Access::right("company", "read"),
        .handler = [company](Context&) { return answer(company.get()); },
    });
    router.add({
        .method = Method::Put,
        .pattern = "company",
        .access = Access::right("company", "write"),
        .handler = [company](Context& ctx) {
            return answer(company.update(ctx.body(), caller_of(ctx)));
        },
        .body = Body::Json,
    });
    router.add({
        .method = Method::Get,
        .pattern = "company/logo",
        .access = Access::right("company", "read"),
        .handler = [company](Context&) { return answer(company.logo()); },
    });
    router.add({
        .method = Method::Put,
        .pattern = "company/logo",
        .access = Access::right("company", "write"),
        .handler = [company](Context& ctx) {
            return answer(company.set_logo(ctx.body(), caller_of(ctx)));
        },
        .body = Body::Json,
    });
    router.add({
        .method = Method::Delete,
        .pattern = "company/logo",
        .access = Access::right("company", "write"),
        .handler = [company](Context& ctx) -> Result<Reply, Error> {
            if (auto removed = company.delete_logo(caller_of(ctx)); !removed) {
                return unexpected(removed.error());
            }
            // A successful delete answers with no body, whether or not a logo was there.
            return Reply::no_content();
        },
    });
}

} // namespace tavelo::admin
